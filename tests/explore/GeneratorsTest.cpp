// The generators: the values they draw keep to their bounds and characters,
// the same seed draws the same values, and the smaller values lead down.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "Generators.h"
#include "TextConversion.h"

namespace {

using tavo::scenario::CaseValues;
using tavo::scenario::Draw;
using tavo::scenario::Fitted;
using tavo::scenario::Generator;
using tavo::scenario::Random;
using tavo::scenario::RandomValue;
using tavo::scenario::RunSeed;
using tavo::scenario::Simplest;
using tavo::scenario::SmallerValues;

// A Draw of integers from min to max inclusive, as the bounds checks below assume.
Draw IntDraw(long long min, long long max) {
    Draw draw;
    draw.kind = Draw::Kind::Int;
    draw.min = min;
    draw.max = max;
    return draw;
}

// A Draw of texts whose lengths, counted in UTF-16 code units by the checks below, lie from min to
// max, with characters from chars.
Draw TextDraw(long long min, long long max, Generator::Chars chars) {
    Draw draw;
    draw.kind = Draw::Kind::Text;
    draw.min = min;
    draw.max = max;
    draw.chars = chars;
    return draw;
}

// Dereferences the optional, so every drawn value is assumed to be valid UTF-8.
std::u16string Utf16(const std::string& utf8) { return *tavo::text::Utf8ToUtf16(utf8); }

TEST(Generators, IntegersStayWithinTheirBoundsAndReachBoth) {
    constexpr long long kLowest = std::numeric_limits<long long>::min();
    constexpr long long kHighest = std::numeric_limits<long long>::max();
    const struct {
        const char* name;
        long long min;
        long long max;
    } kCases[] = {{"one value", 7, 7},
                  {"around zero", -3, 3},
                  {"amounts in fen", 1, 999999999999},
                  {"every long long", kLowest, kHighest}};
    // With a fixed seed, 500 draws must hit both ends of each range, even of the full long long
    // range, where a uniform pick would almost never land on an end; the simplest value is the
    // minimum.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const Draw draw = IntDraw(c.min, c.max);
        Random random(1);
        std::set<long long> seen;
        for (int i = 0; i < 500; ++i) {
            // RandomValue returns text, so each value is parsed back with stoll.
            const long long value = std::stoll(RandomValue(draw, random));
            ASSERT_GE(value, c.min);
            ASSERT_LE(value, c.max);
            seen.insert(value);
        }
        EXPECT_EQ(seen.count(c.min), 1U);
        EXPECT_EQ(seen.count(c.max), 1U);
        EXPECT_EQ(Simplest(draw), std::to_string(c.min));
    }
}

TEST(Generators, TextsKeepTheirLengthAndCharacters) {
    const struct {
        const char* name;
        Generator::Chars chars;
        bool (*fits)(char16_t);
    } kCases[] = {
        {"digits", Generator::Chars::Digits, [](char16_t c) { return c >= u'0' && c <= u'9'; }},
        {"ascii", Generator::Chars::Ascii, [](char16_t c) { return c >= 0x20 && c <= 0x7E; }},
        // Each character one that code page 936 encodes.
        {"cp936", Generator::Chars::Cp936,
         [](char16_t c) {
             // A unit fits when converting it alone gives a non-empty narrow string; control
             // characters below 0x20 are excluded.
             return c >= 0x20 && !tavo::text::WideToNarrow(std::u16string(1, c)).empty();
         }},
    };
    // 300 draws with lengths 2 to 12 must reach both lengths, every unit must fit, and the
    // simplest text has the minimum length of 2.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const Draw draw = TextDraw(2, 12, c.chars);
        Random random(2);
        std::set<std::size_t> lengths;
        for (int i = 0; i < 300; ++i) {
            const std::u16string text = Utf16(RandomValue(draw, random));
            ASSERT_GE(text.size(), 2U);
            ASSERT_LE(text.size(), 12U);
            lengths.insert(text.size());
            for (const char16_t unit : text) ASSERT_TRUE(c.fits(unit)) << int(unit);
        }
        EXPECT_EQ(lengths.count(2), 1U);
        EXPECT_EQ(lengths.count(12), 1U);
        EXPECT_EQ(Utf16(Simplest(draw)).size(), 2U);
    }
}

// Across 50 forty-character texts there must be a two-byte character, a two-byte character whose
// second byte is below 0x80, and a single byte at or above 0x80, and each whole text must still
// convert.
TEST(Generators, Cp936TextsHoldTwoByteCharactersAndTheAwkwardSingleBytes) {
    const Draw draw = TextDraw(40, 40, Generator::Chars::Cp936);
    Random random(3);
    bool twoBytes = false;
    bool asciiTrail = false;  // a second byte that reads as ASCII on its own
    bool highSingle = false;  // a single byte above ASCII
    for (int i = 0; i < 50; ++i) {
        const std::u16string text = Utf16(RandomValue(draw, random));
        ASSERT_FALSE(tavo::text::WideToNarrow(text).empty());
        for (const char16_t unit : text) {
            const std::string one = tavo::text::WideToNarrow(std::u16string(1, unit));
            twoBytes = twoBytes || one.size() == 2;
            asciiTrail =
                asciiTrail || (one.size() == 2 && static_cast<unsigned char>(one[1]) < 0x80);
            highSingle =
                highSingle || (one.size() == 1 && static_cast<unsigned char>(one[0]) >= 0x80);
        }
    }
    EXPECT_TRUE(twoBytes);
    EXPECT_TRUE(asciiTrail);
    EXPECT_TRUE(highSingle);
}

TEST(Generators, TheSameSeedDrawsTheSameValues) {
    Draw amount = IntDraw(1, 100000);
    amount.key = "amount";
    Draw title = TextDraw(0, 20, Generator::Chars::Cp936);
    title.key = "title";
    Draw method;
    method.kind = Draw::Kind::OneOf;
    method.key = "method";
    method.choices = {"WXPay", "ALIPay", "YLPay"};
    // Draws the three keyed values 20 times from a fresh CaseValues with no given values; equal
    // seeds must repeat the sequence, and changing either argument of RunSeed must change it.
    const auto drawAll = [&](std::uint64_t seed) {
        CaseValues values({}, seed);
        std::vector<std::string> drawn;
        for (int i = 0; i < 20; ++i) {
            for (const Draw* draw : {&amount, &title, &method}) drawn.push_back(values.take(*draw));
        }
        return drawn;
    };
    EXPECT_EQ(drawAll(RunSeed(42, 1)), drawAll(RunSeed(42, 1)));
    EXPECT_NE(drawAll(RunSeed(42, 1)), drawAll(RunSeed(42, 2)));
    EXPECT_NE(drawAll(RunSeed(42, 1)), drawAll(RunSeed(43, 1)));
}

// Integers are clamped ("4327" to 100, "-5" to 1) and a non-integer gives nullopt; texts are cut
// to the maximum or padded to the minimum ("7" to "700"), counting characters, so three two-byte
// characters with a maximum of 2 keep the first two.
TEST(Generators, GivenValuesAreFittedToTheBoundsOfTheRun) {
    const struct {
        const char* name;
        Draw draw;
        std::string given;
        std::optional<std::string> taken;
    } kCases[] = {
        {"an integer within", IntDraw(1, 100), "37", "37"},
        {"an integer above the maximum", IntDraw(1, 100), "4327", "100"},
        {"an integer below the minimum", IntDraw(1, 100), "-5", "1"},
        {"no integer", IntDraw(1, 100), "12a", std::nullopt},
        {"a text too long", TextDraw(0, 3, Generator::Chars::Ascii), "abcdef", "abc"},
        {"a text too short", TextDraw(3, 5, Generator::Chars::Digits), "7", "700"},
        {"a text of two-byte characters", TextDraw(0, 2, Generator::Chars::Cp936), "订单号",
         "订单"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Fitted(c.draw, c.given), c.taken);
    }
}

TEST(Generators, SmallerValuesAreSimplerAndKeepTheLastDigits) {
    // For 4327 the first candidate is the simplest value "1"; the list also holds the last digit
    // alone, "7", and the value one less, "4326", and every candidate is below 4327. The minimum
    // itself has none.
    const std::vector<std::string> ints = SmallerValues(IntDraw(1, 100000), "4327");
    ASSERT_FALSE(ints.empty());
    EXPECT_EQ(ints.front(), "1");
    // An amount that fails for its last digit keeps failing with them alone.
    EXPECT_NE(std::find(ints.begin(), ints.end(), "7"), ints.end());
    EXPECT_NE(std::find(ints.begin(), ints.end(), "4326"), ints.end());
    for (const std::string& value : ints) EXPECT_LT(std::stoll(value), 4327);
    EXPECT_TRUE(SmallerValues(IntDraw(1, 100000), "1").empty());

    // For a text the first candidate is its first character alone, the list holds a same-length
    // text of 'a's, and a one-character "a" has no smaller value.
    const Draw text = TextDraw(1, 10, Generator::Chars::Cp936);
    const std::vector<std::string> texts = SmallerValues(text, "订单号");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "订");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "aaa"), texts.end());
    EXPECT_TRUE(SmallerValues(text, "a").empty());
}

}  // namespace
