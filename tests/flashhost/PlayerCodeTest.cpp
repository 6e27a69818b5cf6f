#include "flashhost/standin/PlayerCode.h"
#include "tests/flashhost/SwfBytes.h"

#include <gtest/gtest.h>

namespace lyr::flash {
namespace {

using test::bytesOf;

TEST(PlayerCodeTest, RecordNamesItsVersion) {
    // 65535 is included to show that a version part spans 16 bits.
    for (PlayerVersion v : {PlayerVersion{8, 5}, PlayerVersion{7, 0}, PlayerVersion{65535, 1}}) {
        std::string code = makePlayerCode(v);
        EXPECT_EQ(code.size(), kPlayerCodeSize);
        EXPECT_EQ(checkPlayerCode(bytesOf(code)), v);
    }
}

TEST(PlayerCodeTest, ResourceBytesMatchTheRecord) {
    // resources/runtime.rc spells the record out; keep the two together.
    std::string code = makePlayerCode({8, 5});
    // After the 16-character tag, the major 8 and minor 5 appear as the little-endian 16-bit pairs
    // 08 00 and 05 00. The whole record is 16 + 8 + 4 = 28 bytes.
    std::string expected = std::string("LYRSTANDINPLAYER") +
                           std::string("\x01\x00\x08\x00\x05\x00\x00\x00", 8) +
                           std::string("\xc0\xc2\xd5\xeb", 4);
    EXPECT_EQ(code, expected);
}

TEST(PlayerCodeTest, EveryDamageIsRefused) {
    std::string good = makePlayerCode({8, 5});
    // 28 bytes times 8 bits gives 224 damaged copies, and each one must be refused.
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string bad = good;
            bad[i] = char(bad[i] ^ (1 << bit));
            EXPECT_FALSE(checkPlayerCode(bytesOf(bad)).has_value()) << i << ":" << bit;
        }
    }
    EXPECT_FALSE(checkPlayerCode(bytesOf("")).has_value());
    EXPECT_FALSE(checkPlayerCode(bytesOf(good.substr(0, 27))).has_value());
    EXPECT_FALSE(checkPlayerCode(bytesOf(good + '\0')).has_value());
}

} // namespace
} // namespace lyr::flash
