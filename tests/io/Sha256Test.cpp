// The manifest's digests: the published test vectors of SHA-256.

#include "io/Sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace navorel {
namespace {

TEST(Sha256Hex, PublishedVectors) {
    struct Case {
        std::string data;
        const char *digest;
    };
    // The 56-byte text needs a second 64-byte block, because padding adds at least 9 bytes. The
    // last entry gives its length, since a C string would end at the leading NUL.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string("\0\xff\n", 3),
         "712450d3c4a79eea9509e75dc1dacdeff58034df538536cfae2da882bd8a0c50"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Sha256Hex(c.data), c.digest) << c.data.size() << " bytes";
        // The same bytes in pieces of several sizes, an empty one among them.
        Sha256Digest pieces;
        std::size_t at = 0;
        // Sizes run 0, 1, 3, 7, 15 and so on, and the last piece is cut to what remains: "abc"
        // goes in as 0, 1 and 2 bytes. Empty data skips the loop, so Hex is then asked without a
        // single Update.
        for (std::size_t size = 0; at < c.data.size(); size = size * 2 + 1) {
            const std::size_t n = std::min(size, c.data.size() - at);
            pieces.Update(std::string_view(c.data).substr(at, n));
            at += n;
        }
        EXPECT_EQ(pieces.Hex(), c.digest) << c.data.size() << " bytes in pieces";
    }
}

} // namespace
} // namespace navorel
