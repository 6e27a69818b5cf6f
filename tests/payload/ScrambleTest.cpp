/*
 * Tests the in-place payload scrambler. scramble XORs data with a keystream chosen by variant, so
 * a second pass must restore the input. For the block variants, every byte gets a value built from
 * the data length, its position and per-variant build constants. scrambleRange must reproduce that
 * on any slice when given the total length and the slice's offset. The String variant changes only
 * one byte per full 512-byte block plus the whole tail, and the tests pin exactly which bytes
 * change, including texts long enough that block positions run past the data.
 */
#include "payload/Scramble.h"

#include "tests/support/ByteHelpers.h"

#include <lyr/BuildSettings.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace lyr::payload {
namespace {

using test::Bytes;

// Lists every variant so the round-trip test covers each one.
constexpr ScrambleVariant kAllVariants[] = {ScrambleVariant::String, ScrambleVariant::Movie,
                                            ScrambleVariant::Splash, ScrambleVariant::Tray,
                                            ScrambleVariant::File};

// Keeps the low eight bits, the wrap the keystream bytes are compared under; for example, 300
// gives 44.
std::uint8_t low(std::size_t v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}

TEST(Scramble, TwiceGivesTheDataBack) {
    // The sizes sit on both sides of 256 and 512 and include 1030 (two full blocks plus a 6-byte
    // tail), so both block and tail paths are covered.
    for (const std::size_t size : {0u, 1u, 255u, 256u, 257u, 511u, 512u, 513u, 1030u, 70000u}) {
        for (const auto variant : kAllVariants) {
            // The pattern is seeded by the size, so each size scrambles different content.
            const Bytes original = test::patternBytes(size, static_cast<unsigned>(size));
            Bytes data = original;
            scramble(data, variant);
            // A change is demanded only from four bytes on; shorter inputs are checked only for
            // the round trip.
            if (size >= 4) {
                EXPECT_NE(data, original) << size;
            }
            scramble(data, variant);
            EXPECT_EQ(data, original)
                << "size " << size << " variant " << static_cast<int>(variant);
        }
    }
}

TEST(Scramble, BlockVariantsXorPositionAndLength) {
    const std::pair<ScrambleVariant, unsigned> variants[] = {
        {ScrambleVariant::Movie, build::kScrambleAddMovie},
        {ScrambleVariant::Splash, build::kScrambleAddSplash},
        {ScrambleVariant::Tray, build::kScrambleAddTray},
        {ScrambleVariant::File, build::kScrambleAddFile},
    };
    for (const auto& [variant, addend] : variants) {
        // Lengths and positions wrap modulo 256. For n = 300, byte 0 must be low(300 + addend),
        // and byte i adds multiplier * i.
        for (const std::size_t n : {1u, 7u, 300u, 1030u}) {
            Bytes zeros(n, 0);
            scramble(zeros, variant);
            for (std::size_t i = 0; i < n; ++i) {
                ASSERT_EQ(zeros[i], low(n + addend + build::kScrambleMultiplier * i))
                    << "n " << n << " i " << i;
                // The standalone keystream function must agree with what scramble applied, byte
                // for byte.
                ASSERT_EQ(blockKeystreamByte(n, i, variant), zeros[i]);
            }
        }
    }
}

// Which bytes of zeroed text change, and to what.
TEST(Scramble, TextsChangeOneByteEachFullBlockAndTheWholeTail) {
    const unsigned a = build::kScrambleAddString;
    const unsigned m = build::kScrambleMultiplier;
    struct Case {
        std::size_t n;
        std::vector<std::pair<std::size_t, std::uint8_t>> changed;
    };
    std::vector<Case> cases;
    // A 512-byte text is one full block with no tail, and block 0 changes only its byte 0, to
    // low(a).
    cases.push_back({512, {{0, low(a)}}});
    // Block 1 changes byte 513 (513 * 1) to low(a + m); bytes 1024..1029 form the 6-byte tail.
    Case c1030{1030, {{0, low(a)}, {513, low(a + m)}}};
    for (std::size_t j = 0; j < 6; ++j) {
        // Tail byte j uses the tail's length, 6, where the block formula uses n, and its position
        // within the tail.
        c1030.changed.push_back({1024 + j, low(6 + a + m * j)});
    }
    cases.push_back(c1030);
    Case c5{5, {}};
    // With fewer than 512 bytes there is no full block, so all five bytes are tail, keyed with
    // length 5.
    for (std::size_t j = 0; j < 5; ++j) {
        c5.changed.push_back({j, low(5 + a + m * j)});
    }
    cases.push_back(c5);

    for (const Case& c : cases) {
        Bytes expected(c.n, 0);
        for (const auto& [pos, value] : c.changed) {
            expected[pos] = value;
        }
        Bytes data(c.n, 0);
        scramble(data, ScrambleVariant::String);
        EXPECT_EQ(data, expected) << "n " << c.n;
    }
}

// From block 513 on the block pass's position 513 * k leaves the block and
// then the text; those keystream bytes must land inside the data or nowhere.
TEST(Scramble, VeryLongTextsStayInsideTheirBytes) {
    // 513 * k stays below 307200 only for k up to 598, so 599 of the 600 block positions land in
    // the data.
    const std::size_t n = 512 * 600; // 600 full blocks, no tail
    Bytes data(n, 0);
    scramble(data, ScrambleVariant::String);
    std::size_t changed = 0;
    for (std::size_t k = 0; k < 600; ++k) {
        if (513 * k < n) {
            EXPECT_EQ(data[513 * k],
                      low(build::kScrambleAddString + build::kScrambleMultiplier * k));
            ++changed;
        }
    }
    std::size_t nonZero = 0;
    for (const std::uint8_t b : data) {
        nonZero += b != 0 ? 1 : 0;
    }
    // Bytes that are not zero can only be block positions, so nothing outside them was written.
    // The count uses at most rather than exactly because a keystream byte may itself be zero.
    EXPECT_LE(nonZero, changed);
    // Confirms that at least one block position fell outside the data and was skipped.
    EXPECT_LT(changed, 600u);
}

// A large block is unscrambled a piece at a time; the pieces, wherever they
// are cut, must give what scrambling it whole gives.
TEST(Scramble, PiecesOfABlockMatchTheWholeBlock) {
    // 3001 bytes is not a multiple of any of the piece sizes, so the last piece is short each
    // time.
    const Bytes original = test::patternBytes(3001, 7);
    for (const auto variant : {ScrambleVariant::Movie, ScrambleVariant::File}) {
        Bytes whole = original;
        scramble(whole, variant);
        for (const std::size_t piece : {1u, 255u, 256u, 1000u, 3001u}) {
            Bytes pieces = original;
            for (std::size_t at = 0; at < pieces.size(); at += piece) {
                const std::size_t n = std::min(piece, pieces.size() - at);
                // Passing the full length and the absolute offset lets each piece use the same
                // keystream bytes as the whole buffer.
                scrambleRange(std::span(pieces).subspan(at, n), pieces.size(), at, variant);
            }
            EXPECT_EQ(pieces, whole) << "pieces of " << piece;
        }
    }
}

} // namespace
} // namespace lyr::payload
