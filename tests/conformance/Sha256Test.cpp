// The file digest against the published test vectors, in pieces of every
// size, so that a block boundary inside an add or the padding is caught.
#include <gtest/gtest.h>

#include "Sha256.h"

namespace {

using tavo::conformance::Sha256;

TEST(Sha256, MatchesTheStandardsVectorsHoweverTheBytesArrive) {
    const struct Case {
        const char* what;
        std::string bytes;
        const char* digest;
    } kCases[] = {
        {"nothing", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two blocks of padding", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"a million a", std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        for (const std::size_t piece : {std::size_t{1}, std::size_t{63}, std::size_t{64},
                                        std::size_t{65}, std::size_t{4096}}) {
            Sha256 digest;
            for (std::size_t at = 0; at < c.bytes.size(); at += piece) {
                digest.add(std::string_view(c.bytes).substr(at, piece));
            }
            EXPECT_EQ(digest.hexDigest(), c.digest) << "in pieces of " << piece;
        }
    }
}

}  // namespace
