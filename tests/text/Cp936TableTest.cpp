// Walks every UTF-16 code unit and every two-byte code and checks the
// conversions against a reference: natively ICU's windows-936-2000
// converter, with the C runtime's known differences (0xFF is no valid byte,
// U+F8F5 still encodes to it, and the characters ICU drops silently have no
// form at all); on Windows, where the C runtime converts, the tables that
// were generated from ICU with those differences.
#include <gtest/gtest.h>

#include <memory>

#include "TextConversion.h"

#if defined(_WIN32)
#include "Cp936Tables.h"
#else
#include <unicode/ucnv.h>
#endif

namespace {

using tavo::text::NarrowToWide;
using tavo::text::WideToNarrow;

#if defined(_WIN32)

class Cp936Table : public ::testing::Test {
  protected:
    std::string icuEncode(char16_t unit) {
        const std::uint16_t bytes = tavo::text::cp936::kUnitToBytes[unit];
        if (bytes == 0 || unit == 0xF8F5) return {};
        if (bytes < 0x100) return std::string(1, static_cast<char>(bytes));
        return {static_cast<char>(bytes >> 8), static_cast<char>(bytes & 0xFF)};
    }
    std::u16string icuDecode(const std::string& bytes) {
        return {tavo::text::cp936::DecodeDoubleByte(static_cast<unsigned char>(bytes[0]),
                                                    static_cast<unsigned char>(bytes[1]))};
    }
};

#else

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

class Cp936Table : public ::testing::Test {
  protected:
    void SetUp() override {
        UErrorCode status = U_ZERO_ERROR;
        m_converter.reset(ucnv_open("windows-936-2000", &status));
        ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        ucnv_setFromUCallBack(m_converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr,
                              nullptr, &status);
        ucnv_setToUCallBack(m_converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                            &status);
    }

    // ICU's encoding of one code unit; nothing where ICU fails.
    std::string icuEncode(char16_t unit) {
        UErrorCode status = U_ZERO_ERROR;
        ucnv_reset(m_converter.get());
        char bytes[8];
        const UChar source[] = {unit};
        const int32_t length =
            ucnv_fromUChars(m_converter.get(), bytes, sizeof bytes, source, 1, &status);
        return U_SUCCESS(status) ? std::string(bytes, static_cast<std::size_t>(length))
                                 : std::string();
    }

    // ICU's decoding of bytes; nothing where ICU fails.
    std::u16string icuDecode(const std::string& bytes) {
        UErrorCode status = U_ZERO_ERROR;
        ucnv_reset(m_converter.get());
        UChar units[8];
        const int32_t length = ucnv_toUChars(m_converter.get(), units, 8, bytes.data(),
                                             static_cast<int32_t>(bytes.size()), &status);
        return U_SUCCESS(status) ? std::u16string(reinterpret_cast<const char16_t*>(units),
                                                  static_cast<std::size_t>(length))
                                 : std::u16string();
    }

    std::unique_ptr<UConverter, ConverterCloser> m_converter;
};

#endif

TEST_F(Cp936Table, EveryCodeUnitEncodesAsTheRuntimeDoes) {
    int withForm = 0;
    for (unsigned unit = 1; unit <= 0xFFFF; ++unit) {
        const auto wide = std::u16string(1, static_cast<char16_t>(unit));
        // ICU gives an empty result without failing for the default-ignorable
        // characters; the runtime fails, which also gives the empty text.
        const std::string expected =
            unit == 0xF8F5 ? std::string("\xFF") : icuEncode(static_cast<char16_t>(unit));
        const std::string actual = WideToNarrow(wide);
        ASSERT_EQ(actual, expected) << "U+" << std::hex << unit;
        if (!actual.empty()) {
            ++withForm;
            if (unit != 0xF8F5) {
                ASSERT_EQ(NarrowToWide(actual), wide) << "U+" << std::hex << unit;
            }
        }
    }
    // 127 ASCII characters, the euro sign, the two-byte codes and U+F8F5.
    EXPECT_EQ(withForm, 127 + 1 + 23940 + 1);
}

TEST_F(Cp936Table, EveryTwoByteCodeDecodesAsTheRuntimeDoes) {
    int valid = 0;
    int privateUse = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x01; trail <= 0xFF; ++trail) {
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const bool validTrail =
                (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFE);
            const std::u16string actual = NarrowToWide(bytes);
            if (!validTrail) {
                ASSERT_EQ(actual, u"") << std::hex << lead << " " << trail;
                continue;
            }
            ASSERT_EQ(actual.size(), 1u) << std::hex << lead << " " << trail;
            ASSERT_EQ(actual, icuDecode(bytes)) << std::hex << lead << " " << trail;
            ++valid;
            if (actual[0] >= 0xE000 && actual[0] <= 0xE864) ++privateUse;
        }
    }
    EXPECT_EQ(valid, 23940);
    EXPECT_EQ(privateUse, 2149);
}

TEST_F(Cp936Table, OnlyAsciiAndTheEuroSignStandAloneAsOneByte) {
    for (unsigned byte = 0x01; byte <= 0x7F; ++byte) {
        ASSERT_EQ(NarrowToWide(std::string(1, static_cast<char>(byte))),
                  std::u16string(1, static_cast<char16_t>(byte)));
    }
    EXPECT_EQ(NarrowToWide("\x80"), u"\u20AC");
    for (unsigned byte = 0x81; byte <= 0xFF; ++byte) {
        ASSERT_EQ(NarrowToWide(std::string(1, static_cast<char>(byte))), u"") << std::hex << byte;
    }
}

}  // namespace
