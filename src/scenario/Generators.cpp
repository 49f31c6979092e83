// Drawing and shrinking generated values.
#include "Generators.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "TextConversion.h"

namespace tavo::scenario {

namespace {

// A text as its characters: code points, a surrogate pair as one.
std::u32string Characters(const std::string& utf8) {
    // A text that is not UTF-8 becomes no characters at all. A high surrogate is combined with the
    // unit after it, e.g. 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600; a high
    // surrogate at the very end is kept as it is.
    const std::u16string units = text::Utf8ToUtf16(utf8).value_or(u"");
    std::u32string characters;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size()) {
            characters +=
                static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10U) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            characters += unit;
        }
    }
    return characters;
}

// The reverse of Characters: U+1F600 gives 0xD800 + (0xF600 >> 10) = 0xD83D and 0xDC00 + (0xF600 &
// 0x3FF) = 0xDE00; code points below U+10000 stay single units before the conversion to UTF-8.
std::string Utf8(const std::u32string& characters) {
    std::u16string units;
    for (const char32_t c : characters) {
        if (c >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10U));
            units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FFU));
        } else {
            units += static_cast<char16_t>(c);
        }
    }
    return text::Utf16ToUtf8(units);
}

char32_t SimplestCharacter(Generator::Chars chars) {
    return chars == Generator::Chars::Digits ? U'0' : U'a';
}

// The characters of code page 936 that break code which reads its text a
// byte at a time: the single bytes above ASCII (the euro sign, and U+F8F5
// as 0xFF, which no strict reading takes back), and the two-byte characters
// whose second byte is an ASCII one ("\\", "|", "@" and letters among them).
struct AwkwardCharacters {
    std::vector<char16_t> singleBytes;
    std::vector<char16_t> asciiTrails;
};

// Built once, on first use, by putting each code page 936 character through text::WideToNarrow and
// sorting it by its bytes; a character of any other byte shape, such as printable ASCII or a
// two-byte one with a high second byte, is in neither list.
const AwkwardCharacters& AwkwardCp936Characters() {
    static const AwkwardCharacters awkward = [] {
        AwkwardCharacters found;
        for (const char16_t unit : Cp936Characters()) {
            const std::string bytes = text::WideToNarrow(std::u16string(1, unit));
            if (bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) >= 0x80) {
                found.singleBytes.push_back(unit);
            } else if (bytes.size() == 2 && static_cast<unsigned char>(bytes[1]) < 0x80) {
                found.asciiTrails.push_back(unit);
            }
        }
        return found;
    }();
    return awkward;
}

// Digits and Ascii draw evenly from '0' to '9' and from the printable range 0x20 to 0x7E; Cp936
// falls through to the weighted pick below.
char32_t RandomCharacter(Generator::Chars chars, Random& random) {
    switch (chars) {
        case Generator::Chars::Digits:
            return static_cast<char32_t>(U'0' + random.between(0, 9));
        case Generator::Chars::Ascii:
            return static_cast<char32_t>(random.between(0x20, 0x7E));
        case Generator::Chars::Cp936:
            break;
    }
    // One in eight ASCII, one in eight a single byte above it, a quarter
    // with an ASCII second byte, the rest any of them.
    const long long pick = random.between(0, 7);
    if (pick == 0) return static_cast<char32_t>(random.between(0x20, 0x7E));
    // Pick 1 takes a single high byte, picks 2 and 3 an ASCII second byte, picks 4 to 7 the whole
    // list, which holds the awkward characters as well, so they come up more often than a quarter
    // of the time.
    const std::vector<char16_t>& from = pick == 1   ? AwkwardCp936Characters().singleBytes
                                        : pick <= 3 ? AwkwardCp936Characters().asciiTrails
                                                    : Cp936Characters();
    return from[static_cast<std::size_t>(
        random.between(0, static_cast<long long>(from.size()) - 1))];
}

void AddSmaller(std::vector<std::string>& list, const std::string& value,
                const std::string& candidate) {
    // Keeps the candidates free of duplicates and of the value itself, so shrinking never tries
    // the case it starts from, and a candidate keeps the place where it was first added.
    if (candidate != value && std::find(list.begin(), list.end(), candidate) == list.end()) {
        list.push_back(candidate);
    }
}

}  // namespace

std::optional<long long> WholeNumber(const std::string& text) {
    long long value = 0;
    // The whole text must be read, so "12 ", "+5" and "0x1" give nothing, and a number beyond long
    // long gives nothing through from_chars's error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::uint64_t Random::next() {
    // splitmix64: small, fast and the same everywhere.
    m_state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = m_state;
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31U);
}

long long Random::between(long long min, long long max) {
    // Unsigned subtraction gives the width of the range even when it crosses zero: between(-5, 5)
    // gives span 10 and count 11. The full range of long long has no count that fits in 64 bits,
    // so it returns next() as it is.
    const std::uint64_t span = static_cast<std::uint64_t>(max) - static_cast<std::uint64_t>(min);
    if (span == std::numeric_limits<std::uint64_t>::max()) return static_cast<long long>(next());
    const std::uint64_t count = span + 1;
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() -
                                std::numeric_limits<std::uint64_t>::max() % count;
    // limit is a multiple of count, so drawn % count hits each remainder equally often below it;
    // for count 10 the maximum leaves remainder 5, and the 6 values from limit up are drawn again.
    std::uint64_t drawn = next();
    while (drawn >= limit) drawn = next();
    // Adding in unsigned and casting back wraps to the right signed value: min -5 plus remainder 7
    // gives 2.
    const std::uint64_t value = static_cast<std::uint64_t>(min) + (drawn % count);
    return static_cast<long long>(value);
}

std::uint64_t RunSeed(std::uint64_t seed, std::size_t run) {
    // Only the exploration seed and the run number go in, so run k can be drawn again without the
    // runs before it.
    Random random(seed ^ (0xD1B54A32D192ED03ULL * static_cast<std::uint64_t>(run)));
    return random.next();
}

const std::vector<char16_t>& Cp936Characters() {
    static const std::vector<char16_t> characters = [] {
        std::vector<char16_t> found;
        // Every code point of the basic plane from U+0020 is tried, DEL and the surrogate range
        // left out; a character counts as encodable when text::WideToNarrow gives a non-empty text
        // for it.
        for (char32_t code = 0x20; code <= 0xFFFF; ++code) {
            if (code == 0x7F || (code >= 0xD800 && code <= 0xDFFF)) continue;
            const std::u16string unit(1, static_cast<char16_t>(code));
            if (!text::WideToNarrow(unit).empty()) found.push_back(unit[0]);
        }
        return found;
    }();
    return characters;
}

std::string Simplest(const Draw& draw) {
    switch (draw.kind) {
        case Draw::Kind::Int:
        case Draw::Kind::Repeat:
            // OneOf takes front(), so a draw needs at least one choice; a Text aims at min
            // characters all of the simplest one, e.g. "000" for a Digits text of length 3.
            return std::to_string(draw.min);
        case Draw::Kind::OneOf:
            return draw.choices.front();
        case Draw::Kind::Text:
            break;
    }
    return Utf8(std::u32string(static_cast<std::size_t>(draw.min), SimplestCharacter(draw.chars)));
}

std::string RandomValue(const Draw& draw, Random& random) {
    switch (draw.kind) {
        case Draw::Kind::Int:
        case Draw::Kind::Repeat: {
            // One in ten the minimum, one in ten the maximum.
            const long long edge = random.between(0, 9);
            // With edge 0 or 1 a bound is returned outright, so each bound comes up one time in
            // ten plus its share of the even draw of the other eight tenths.
            if (edge == 0) return std::to_string(draw.min);
            if (edge == 1) return std::to_string(draw.max);
            return std::to_string(random.between(draw.min, draw.max));
        }
        case Draw::Kind::OneOf:
            return draw.choices[static_cast<std::size_t>(
                random.between(0, static_cast<long long>(draw.choices.size()) - 1))];
        case Draw::Kind::Text:
            break;
    }
    // A text's length is drawn the same way, each bound one time in ten, and then each character
    // on its own, so how many numbers a run draws depends on the lengths.
    const long long edge = random.between(0, 9);
    const long long length = edge == 0   ? draw.min
                             : edge == 1 ? draw.max
                                         : random.between(draw.min, draw.max);
    std::u32string characters;
    for (long long i = 0; i < length; ++i) characters += RandomCharacter(draw.chars, random);
    return Utf8(characters);
}

std::optional<std::string> Fitted(const Draw& draw, const std::string& text) {
    switch (draw.kind) {
        case Draw::Kind::Int:
        case Draw::Kind::Repeat: {
            // A whole number outside the bounds is clamped, e.g. 250 for 1 to 100 gives "100"; a
            // text that is not a whole number gives nothing. OneOf wants an exact match.
            const auto value = WholeNumber(text);
            if (!value) return std::nullopt;
            return std::to_string(std::clamp(*value, draw.min, draw.max));
        }
        case Draw::Kind::OneOf:
            if (std::find(draw.choices.begin(), draw.choices.end(), text) == draw.choices.end()) {
                return std::nullopt;
            }
            return text;
        case Draw::Kind::Text:
            break;
    }
    // A text that is too long keeps its first max characters; one that is too short is filled at
    // the end with the simplest character, so "7" for a Digits text of 3 to 5 becomes "700".
    std::u32string characters = Characters(text);
    const auto min = static_cast<std::size_t>(draw.min);
    const auto max = static_cast<std::size_t>(draw.max);
    if (characters.size() > max) characters.resize(max);
    if (characters.size() < min) characters.resize(min, SimplestCharacter(draw.chars));
    return Utf8(characters);
}

std::vector<std::string> SmallerValues(const Draw& draw, const std::string& value) {
    std::vector<std::string> smaller;
    switch (draw.kind) {
        case Draw::Kind::Int:
        case Draw::Kind::Repeat: {
            const auto number = WholeNumber(value);
            // A value that is not a whole number, or that is already at the minimum, has nothing
            // smaller.
            if (!number || *number <= draw.min) return smaller;
            AddSmaller(smaller, value, std::to_string(draw.min));
            // The last digits alone keep what a fault may hang on ("ends in 7").
            if (draw.kind == Draw::Kind::Int && *number > 0) {
                // Repeat counts skip this and go straight to halving. For 1234 with min 0 the
                // tails are 4, 34 and 234, in that order after the minimum; a tail below the
                // minimum or not below the value is left out.
                for (long long ten = 10; ten <= *number && ten <= 1000000000000000000LL;
                     ten *= 10) {
                    const long long tail = *number % ten;
                    if (tail >= draw.min && tail < *number) {
                        AddSmaller(smaller, value, std::to_string(tail));
                    }
                }
            }
            // Then ever closer: halfway, a quarter of the way... one less, so
            // that the smallest failing value is found in a few steps.
            for (long long step = (*number - draw.min) / 2; step >= 1; step /= 2) {
                // For 100 with min 0 the steps are 50, 25, 12, 6, 3 and 1, giving 50, 75, 88, 94,
                // 97 and 99.
                AddSmaller(smaller, value, std::to_string(*number - step));
            }
            AddSmaller(smaller, value, std::to_string(*number - 1));
            return smaller;
        }
        case Draw::Kind::OneOf: {
            // Only the choices listed before the value are offered, in their order; a value that
            // is none of the choices gets all of them.
            for (const std::string& choice : draw.choices) {
                if (choice == value) break;
                AddSmaller(smaller, value, choice);
            }
            return smaller;
        }
        case Draw::Kind::Text:
            break;
    }
    const std::u32string characters = Characters(value);
    const auto min = static_cast<std::size_t>(draw.min);
    // The length shrinks first, when there is room above min: for "abcdefgh" with min 2 the
    // candidates are "ab", "abcd", "abcdefg" and "bcdefgh".
    if (characters.size() > min) {
        AddSmaller(smaller, value, Utf8(characters.substr(0, min)));
        AddSmaller(smaller, value,
                   Utf8(characters.substr(0, std::max(min, characters.size() / 2))));
        AddSmaller(smaller, value, Utf8(characters.substr(0, characters.size() - 1)));
        AddSmaller(smaller, value, Utf8(characters.substr(1)));
    }
    const char32_t simplest = SimplestCharacter(draw.chars);
    // Then the same length all of the simplest character, "aaaaaaaa" for the text above; it is
    // left out when the text is that already.
    AddSmaller(smaller, value, Utf8(std::u32string(characters.size(), simplest)));
    // One character at a time, from the first, so that the one a fault
    // needs stays; a long text is shortened first, so a few are enough.
    std::size_t tried = 0;
    // At most 16 single replacements are offered; characters that are already the simplest do not
    // count toward the 16.
    for (std::size_t i = 0; i < characters.size() && tried < 16; ++i) {
        if (characters[i] == simplest) continue;
        std::u32string one = characters;
        one[i] = simplest;
        AddSmaller(smaller, value, Utf8(one));
        ++tried;
    }
    return smaller;
}

std::string CaseValues::take(const Draw& draw) {
    std::optional<std::string> value;
    if (const auto given = m_given.find(draw.key); given != m_given.end()) {
        // A given value that Fitted refuses, a choice that is none of the choices or a text that
        // is not a number, is treated as if none were given. Every value, given or drawn, is
        // recorded with its draw, in order, so the case can be written out and shrunk.
        value = Fitted(draw, given->second);
    }
    if (!value) value = m_random ? RandomValue(draw, *m_random) : Simplest(draw);
    m_drawn.push_back({draw, *value});
    return *value;
}

}  // namespace tavo::scenario
