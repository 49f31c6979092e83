// Masking: the secret members of a request keep their length and layout,
// other text is masked only for secrets long enough to be told apart.
#include <gtest/gtest.h>

#include "SecretMasker.h"
#include "TextConversion.h"

namespace {

using tavo::record::SecretDisplay;
using tavo::record::SecretMasker;

// The devKey value is written in its JSON-escaped form, eight bytes (K, E, Y, backslash,
// backslash, backslash, quote, Z), while the secret it holds decodes to the six characters KEY\"Z.
const std::string kRequest =
    "{\n   \"amount\" : \"908172\",\n   \"devKey\" : \"KEY\\\\\\\"Z\",\n"
    "   \"merchantTradeSN\" : \"1111\",\n   \"paymentCode\" : \"1\"\n}\n";

TEST(SecretMasker, MasksTheSecretMembersOfARequestByteForByte) {
    // The first secret masks the devKey member and the second masks the paymentCode member, as the
    // expected text shows.
    const SecretMasker masker({u"KEY\\\"Z", u"1"}, SecretDisplay::Masked);
    const std::string masked = masker.maskRequest(kRequest);
    // Member masking covers the value as written: the escaped devKey becomes eight stars, not six.
    // "1" is masked only as paymentCode's whole value, so the 1s inside merchantTradeSN are left
    // alone.
    EXPECT_EQ(masked,
              "{\n   \"amount\" : \"908172\",\n   \"devKey\" : \"********\",\n"
              "   \"merchantTradeSN\" : \"1111\",\n   \"paymentCode\" : \"*\"\n}\n");
    // Because masking replaces characters one for one, the layout of the request is unchanged.
    EXPECT_EQ(masked.size(), kRequest.size());
    // The same in UTF-16: one star per code unit.
    const std::u16string wide = tavo::text::NarrowToWide(kRequest);
    // The request is plain ASCII, so widening it gives one unit per byte, and the wide request
    // must mask to the widened narrow result.
    EXPECT_EQ(masker.maskRequest(wide), tavo::text::NarrowToWide(masked));
}

TEST(SecretMasker, AValueThatMerelyLooksLikeAKeyIsNotAMember) {
    // The attachment's value carries an escaped line feed and an escaped "devKey" key. It is part
    // of a value, not a member of its own, so it must stay as it is.
    const std::string request =
        "{\n   \"attachment\" : \"\\n   \\\"devKey\\\" : \\\"x\",\n   \"devKey\" : \"K\"\n}\n";
    const SecretMasker masker({u"K", u""}, SecretDisplay::Masked);
    EXPECT_EQ(
        masker.maskRequest(request),
        "{\n   \"attachment\" : \"\\n   \\\"devKey\\\" : \\\"x\",\n   \"devKey\" : \"*\"\n}\n");
}

// 12345 has five characters, so it stays visible in free text and is reported by tooShort under
// the device key's name. 908172 has six, so it becomes six stars in every width.
TEST(SecretMasker, OnlySecretsOfSixCharactersAndMoreAreMaskedElsewhere) {
    const SecretMasker masker({u"12345", u"908172"}, SecretDisplay::Masked);
    EXPECT_EQ(masker.maskWide(u"code 908172, key 12345"), u"code ******, key 12345");
    EXPECT_EQ(masker.maskNarrow("code 908172, key 12345"), "code ******, key 12345");
    EXPECT_EQ(masker.maskUtf8("订 908172"), "订 ******");
    EXPECT_EQ(masker.tooShort(), std::vector<std::string>{"device key"});
}

TEST(SecretMasker, ShownSecretsChangeNothing) {
    // With SecretDisplay::Shown, every kind of masking returns its input as it was given.
    const SecretMasker masker({u"KEY\\\"Z", u"908172"}, SecretDisplay::Shown);
    EXPECT_EQ(masker.maskRequest(kRequest), kRequest);
    EXPECT_EQ(masker.maskWide(u"908172"), u"908172");
    EXPECT_TRUE(masker.tooShort().empty());
}

}  // namespace
