// The vector kernel against the plain one: every conversion gives the same
// result on random text of every length up to 100 units, wherever the text
// starts in memory; and the conversions into a caller's string.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "AsciiRuns.h"
#include "TextConversion.h"

namespace {

using namespace tavo::text;
using detail::Kernel;

// TAVO_TEXT_TEST_KERNEL=plain runs the whole program on the plain kernel, so
// that every conversion test runs on both.
class KernelFromEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        const char* kernel = std::getenv("TAVO_TEXT_TEST_KERNEL");
        if (kernel != nullptr && std::strcmp(kernel, "plain") == 0) {
            detail::UseKernel(Kernel::Plain);
        }
    }
};
[[maybe_unused]] testing::Environment* const kKernelEnvironment =
    testing::AddGlobalTestEnvironment(new KernelFromEnvironment);

// Runs convert on each kernel and restores the one in use.
template <typename Convert>
auto OnBothKernels(Convert&& convert) {
    const Kernel before = detail::ActiveKernel();
    detail::UseKernel(Kernel::Plain);
    auto plain = convert();
    detail::UseKernel(Kernel::Vector);
    auto vector = convert();
    detail::UseKernel(before);
    return std::make_pair(plain, vector);
}

// Mostly ASCII in runs, with two-byte characters, the euro sign, the odd
// zero, and now and then a unit without a code page 936 form or a lone
// surrogate: every way out of an ASCII run, at every place in a 16-unit block.
std::u16string RandomWide(std::mt19937& random, std::size_t length) {
    static const char16_t kRare[] = {u'\0', u'\u20AC', u'\uF8F5', u'\x7F', u'\uE000'};
    static const char16_t kInvalid[] = {u'\u00B2', u'\xD83D', u'\xDE00', u'\u00E9'};
    std::u16string text;
    std::uniform_int_distribution<int> kind(0, 99);
    std::uniform_int_distribution<int> ascii(1, 0x7F);
    std::uniform_int_distribution<int> hanzi(0x4E00, 0x9FA5);
    std::uniform_int_distribution<std::size_t> rare(0, std::size(kRare) - 1);
    std::uniform_int_distribution<std::size_t> invalid(0, std::size(kInvalid) - 1);
    while (text.size() < length) {
        const int k = kind(random);
        if (k < 75) {
            text += static_cast<char16_t>(ascii(random));
        } else if (k < 97) {
            text += static_cast<char16_t>(hanzi(random));
        } else if (k < 99) {
            text += kRare[rare(random)];
        } else {
            text += kInvalid[invalid(random)];
        }
    }
    return text;
}

// Runs of ASCII and of hanzi, some from the extended and the user-defined
// ranges, each run broken off now and then by a unit that a block leaves to
// the encoder's rule: the euro sign or U+F8F5, which take one byte, a zero,
// or a unit without a form.
std::u16string RandomWideHanziRuns(std::mt19937& random, std::size_t length) {
    static const char16_t kBreaks[] = {u'\u20AC', u'\uF8F5', u'\0',    u'\u00B2',
                                       u'\xD83D', u'\u0080', u'\uFFFF'};
    std::uniform_int_distribution<int> runLength(0, 24);
    std::uniform_int_distribution<int> ascii(1, 0x7F);
    std::uniform_int_distribution<int> hanzi(0x4E00, 0x9FA5);
    std::uniform_int_distribution<int> userDefined(0xE000, 0xE4C5);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<std::size_t> breakKind(0, 3 * std::size(kBreaks) - 1);
    std::u16string text;
    while (text.size() < length) {
        for (int k = runLength(random); k > 0; --k) text += static_cast<char16_t>(ascii(random));
        for (int k = runLength(random); k > 0; --k) {
            text += static_cast<char16_t>(kind(random) == 0 ? userDefined(random) : hanzi(random));
        }
        const std::size_t b = breakKind(random);
        if (b < std::size(kBreaks)) text += kBreaks[b];
    }
    text.resize(length);
    return text;
}

// Random bytes with the same mix: ASCII runs, two-byte codes (a few with
// an invalid trail byte) and now and then any byte at all.
std::string RandomNarrow(std::mt19937& random, std::size_t length) {
    std::string text;
    std::uniform_int_distribution<int> kind(0, 99);
    std::uniform_int_distribution<int> byte(0, 0xFF);
    std::uniform_int_distribution<int> ascii(1, 0x7F);
    std::uniform_int_distribution<int> lead(0x81, 0xFE);
    std::uniform_int_distribution<int> trail(0x40, 0xFE);
    while (text.size() < length) {
        const int k = kind(random);
        if (k < 75) {
            text += static_cast<char>(ascii(random));
        } else if (k < 99) {
            text += static_cast<char>(lead(random));
            text += static_cast<char>(trail(random));
        } else {
            text += static_cast<char>(byte(random));
        }
    }
    text.resize(length);
    return text;
}

// Runs of ASCII and of two-byte codes whose bytes are all from 0x81 up, long
// enough to fill whole 16-byte blocks, each run broken off now and then by a
// byte that a block leaves to the decoder's rule: the euro sign, 0xFF, a zero
// byte, a lead byte before a trail byte below 0x81 (valid from 0x40 but for
// 0x7F), or a lead byte before the next run's ASCII.
std::string RandomHanziRuns(std::mt19937& random, std::size_t length) {
    std::uniform_int_distribution<int> runLength(0, 24);
    std::uniform_int_distribution<int> ascii(1, 0x7F);
    std::uniform_int_distribution<int> high(0x81, 0xFE);
    std::uniform_int_distribution<int> lowTrail(0x30, 0x80);
    std::uniform_int_distribution<int> breakKind(0, 19);
    std::string text;
    while (text.size() < length) {
        for (int k = runLength(random); k > 0; --k) text += static_cast<char>(ascii(random));
        for (int k = runLength(random); k > 0; --k) {
            text += static_cast<char>(high(random));
            text += static_cast<char>(high(random));
        }
        switch (breakKind(random)) {
            case 0:
                text += '\x80';
                break;
            case 1:
                text += '\xFF';
                break;
            case 2:
                text += '\0';
                break;
            case 3:
            case 4:
                text += static_cast<char>(high(random));
                text += static_cast<char>(lowTrail(random));
                break;
            case 5:
                text += static_cast<char>(high(random));
                break;
            default:
                break;
        }
    }
    text.resize(length);  // which may leave a lead byte at the end
    return text;
}

// Well-formed UTF-8 of the random wide text, with a stray byte now and then.
std::string RandomUtf8(std::mt19937& random, std::size_t length) {
    std::string text = Utf16ToUtf8(RandomWide(random, length));
    if (!text.empty() && random() % 4 == 0) text[random() % text.size()] = '\xC0';
    return text;
}

// A copy of the text that starts offset characters into its storage.
template <typename Char>
class Misaligned {
  public:
    Misaligned(std::basic_string_view<Char> text, std::size_t offset)
        : m_storage(offset + text.size() + 1), m_offset(offset) {
        std::copy(text.begin(), text.end(),
                  m_storage.begin() + static_cast<std::ptrdiff_t>(offset));
        m_size = text.size();
    }
    std::basic_string_view<Char> view() const { return {m_storage.data() + m_offset, m_size}; }

  private:
    std::vector<Char> m_storage;
    std::size_t m_offset;
    std::size_t m_size = 0;
};

constexpr std::size_t kLongest = 100;
constexpr std::size_t kOffsets = 32;  // every place in two 16-byte blocks

class KernelComparison : public testing::Test {
  protected:
    void SetUp() override {
        if (!detail::HasVectorKernel()) GTEST_SKIP() << "this build has only the plain kernel";
    }
    std::mt19937 m_random{20170713};
};

// Both narrowing conversions give the same result on both kernels, for the
// whole text and for a copy of it at every offset.
void ExpectWideTextConvertsTheSameOnBothKernels(const std::u16string& wide) {
    for (std::size_t offset = 0; offset < kOffsets; ++offset) {
        SCOPED_TRACE(testing::Message() << "length " << wide.size() << ", offset " << offset);
        const Misaligned<char16_t> input(wide, offset);
        const auto narrow = OnBothKernels([&] {
            std::string out;
            WideToNarrow(input.view(), out);
            return out;
        });
        ASSERT_EQ(narrow.first, narrow.second);
        const auto utf8 = OnBothKernels([&] { return Utf16ToUtf8(input.view()); });
        ASSERT_EQ(utf8.first, utf8.second);
    }
    const auto whole = OnBothKernels([&] { return WideToNarrow(wide); });
    ASSERT_EQ(whole.first, whole.second) << "length " << wide.size();
}

TEST_F(KernelComparison, WideTextConvertsTheSameOnBothKernels) {
    for (std::size_t length = 0; length <= kLongest; ++length) {
        ExpectWideTextConvertsTheSameOnBothKernels(RandomWide(m_random, length));
        if (HasFatalFailure()) return;
    }
}

// Where blocks of hanzi start and end, as for the narrow text below; and texts
// long enough for a new result to be sized to fit, with no room to spare for
// a store past the end.
TEST_F(KernelComparison, WideTextInHanziRunsConvertsTheSameOnBothKernels) {
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length <= 2 * kLongest; ++length) lengths.push_back(length);
    lengths.insert(lengths.end(), {1025, 1100, 1500, 2000});
    for (const std::size_t length : lengths) {
        for (int text = 0; text < 4; ++text) {
            ExpectWideTextConvertsTheSameOnBothKernels(RandomWideHanziRuns(m_random, length));
            if (HasFatalFailure()) return;
        }
    }
}

// Both code page 936 decoders give the same result on both kernels, for the
// whole text and for a copy of it at every offset.
void ExpectNarrowTextDecodesTheSameOnBothKernels(const std::string& narrow) {
    for (std::size_t offset = 0; offset < kOffsets; ++offset) {
        SCOPED_TRACE(testing::Message() << "length " << narrow.size() << ", offset " << offset);
        const Misaligned<char> input(narrow, offset);
        const auto strict = OnBothKernels([&] {
            std::u16string out;
            NarrowToWide(input.view(), out);
            return out;
        });
        ASSERT_EQ(strict.first, strict.second);
        const auto display = OnBothKernels([&] { return DecodeNarrowForDisplay(input.view()); });
        ASSERT_EQ(display.first, display.second);
    }
    const auto whole = OnBothKernels([&] { return NarrowToWide(narrow); });
    ASSERT_EQ(whole.first, whole.second) << "length " << narrow.size();
}

TEST_F(KernelComparison, NarrowTextConvertsTheSameOnBothKernels) {
    for (std::size_t length = 0; length <= kLongest; ++length) {
        ExpectNarrowTextDecodesTheSameOnBothKernels(RandomNarrow(m_random, length));
        if (HasFatalFailure()) return;
    }
}

// Where blocks of two-byte codes start and end: a block boundary inside a
// pair, a lead byte as a block's last byte, a byte the blocks cannot take
// anywhere in one, and the last bytes, too few for a block, after them; and
// texts long enough for a new result to be sized to fit.
TEST_F(KernelComparison, NarrowTextInHanziRunsConvertsTheSameOnBothKernels) {
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length <= 2 * kLongest; ++length) lengths.push_back(length);
    lengths.insert(lengths.end(), {1025, 1100, 1500, 2000});  // results sized to fit
    for (const std::size_t length : lengths) {
        for (int text = 0; text < 4; ++text) {
            ExpectNarrowTextDecodesTheSameOnBothKernels(RandomHanziRuns(m_random, length));
            if (HasFatalFailure()) return;
        }
    }
}

TEST_F(KernelComparison, Utf8ConvertsTheSameOnBothKernels) {
    for (std::size_t length = 0; length <= kLongest; ++length) {
        const std::string utf8 = RandomUtf8(m_random, length);
        for (std::size_t offset = 0; offset < kOffsets; ++offset) {
            SCOPED_TRACE(testing::Message() << "length " << length << ", offset " << offset);
            const Misaligned<char> input(utf8, offset);
            const auto utf16 = OnBothKernels([&] { return Utf8ToUtf16(input.view()); });
            ASSERT_EQ(utf16.first, utf16.second);
        }
    }
}

// An ASCII run long enough for its bytes to be streamed past the cache, its
// result starting at any place in a 16-byte block, and ended anywhere: before
// the streaming starts, just after, inside, near the text's end or not at all;
// by a zero unit too, which the UTF-8 form keeps. The results' storage is
// reused, since a fresh text this long costs more in page faults than the
// conversions take.
TEST_F(KernelComparison, LongAsciiRunsConvertTheSameOnBothKernels) {
    const std::size_t length = detail::kStreamedUnits + 100;
    const std::size_t kEnds[] = {100, detail::kStreamedAfter + 3, length / 2 + 7, length - 5,
                                 length};
    std::string narrow[2];
    std::string utf8[2];
    const Kernel before = detail::ActiveKernel();
    for (const std::u16string prefix : {u"", u"€", u"订订订"}) {
        const std::u16string pattern = u"merchantScanPay 2017071375200299\n";
        std::u16string wide = prefix;
        while (wide.size() < prefix.size() + length) wide += pattern;
        wide.resize(prefix.size() + length);
        for (const std::size_t end : kEnds) {
            for (const char16_t last : {u'订', u'\0'}) {
                SCOPED_TRACE(testing::Message() << "prefix " << prefix.size() << ", end " << end
                                                << ", last unit " << static_cast<int>(last));
                const std::size_t at = prefix.size() + std::min(end, length - 1);
                const char16_t kept = wide[at];
                if (end < length) wide[at] = last;
                for (const Kernel kernel : {Kernel::Plain, Kernel::Vector}) {
                    detail::UseKernel(kernel);
                    WideToNarrow(wide, narrow[kernel == Kernel::Vector]);
                    Utf16ToUtf8(wide, utf8[kernel == Kernel::Vector]);
                }
                detail::UseKernel(before);
                wide[at] = kept;
                ASSERT_TRUE(narrow[0] == narrow[1]);
                ASSERT_TRUE(utf8[0] == utf8[1]);
                if (end == length) break;  // the same text for every last unit
            }
        }
    }
}

// Texts long enough for the vector runs, and corners at their edges.
TEST(ConversionIntoAString, ReplacesWhatTheStringHeld) {
    const std::u16string wide = std::u16string(40, u'a') + u"订单" + std::u16string(40, u'b');
    const std::string narrow = std::string(40, 'a') + "\xB6\xA9\xB5\xA5" + std::string(40, 'b');
    std::string narrowOut(300, 'x');
    WideToNarrow(wide, narrowOut);
    EXPECT_EQ(narrowOut, narrow);
    std::u16string wideOut(300, u'x');
    NarrowToWide(narrow, wideOut);
    EXPECT_EQ(wideOut, wide);
    DecodeNarrowForDisplay(narrow, wideOut);
    EXPECT_EQ(wideOut, wide);
    std::string utf8Out = "old";
    Utf16ToUtf8(wide, utf8Out);
    EXPECT_EQ(utf8Out, std::string(40, 'a') + "\xE8\xAE\xA2\xE5\x8D\x95" + std::string(40, 'b'));
    std::u16string utf16Out = u"old";
    ASSERT_TRUE(Utf8ToUtf16(utf8Out, utf16Out));
    EXPECT_EQ(utf16Out, wide);
}

TEST(ConversionIntoAString, InvalidInputLeavesItEmpty) {
    std::string narrowOut = "old";
    WideToNarrow(std::u16string(40, u'a') + u"\u00B2", narrowOut);
    EXPECT_EQ(narrowOut, "");
    std::u16string wideOut = u"old";
    NarrowToWide(std::string(40, 'a') + "\xB6", wideOut);
    EXPECT_EQ(wideOut, u"");
    wideOut = u"old";
    EXPECT_FALSE(Utf8ToUtf16(std::string(40, 'a') + "\xC0\x80", wideOut));
    EXPECT_EQ(wideOut, u"");
}

TEST(ConversionIntoAString, StopsAtTheFirstZeroAfterALongRun) {
    std::string narrowOut;
    WideToNarrow(std::u16string(20, u'a') + u'\0' + u"bc", narrowOut);
    EXPECT_EQ(narrowOut, std::string(20, 'a'));
    std::u16string wideOut;
    NarrowToWide(std::string(20, 'a') + '\0' + "\xFF", wideOut);
    EXPECT_EQ(wideOut, std::u16string(20, u'a'));
}

TEST(Utf16LeBytes, EveryUnitComesBackFromItsBytes) {
    std::u16string every(0x10000, u'\0');
    for (std::size_t unit = 0; unit < every.size(); ++unit)
        every[unit] = static_cast<char16_t>(unit);
    const std::string bytes = ToUtf16LeBytes(every);
    ASSERT_EQ(bytes.size(), 2 * every.size());
    EXPECT_EQ(bytes.substr(2 * 0x1234, 2), "\x34\x12");
    EXPECT_EQ(FromUtf16LeBytes(bytes + "z"), every);
}

}  // namespace
