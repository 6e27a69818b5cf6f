// The shared byte reader and writer: little-endian values, the sticky failure
// flag, reads at the very end and at offsets that would wrap, zero-terminated
// texts, and what the writer puts down reading back the same.
#include "common/bytes/ByteReader.h"
#include "common/bytes/ByteWriter.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace lyr::bytes {
namespace {

// One byte, then 0x1234 and 0x12345678 little-endian, then 0xFF. That is eight bytes, so reading
// one value of each width leaves the cursor at 7.
const std::vector<std::uint8_t> kSample{0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFF};

TEST(ByteReader, ReadsLittleEndianInOrder) {
    ByteReader in(kSample);
    EXPECT_EQ(in.u8(), 0x01);
    EXPECT_EQ(in.u16(), 0x1234);
    EXPECT_EQ(in.u32(), 0x12345678u);
    EXPECT_EQ(in.offset(), 7u);
    EXPECT_EQ(in.remaining(), 1u);
    EXPECT_EQ(in.u8(), 0xFF);
    EXPECT_TRUE(in.atEnd());
    EXPECT_TRUE(in.ok());
}

// Each case skips ahead and then reads past the end; for example, 5 bytes skipped leave 3 for a
// 4-byte read. The read gives 0 or an empty span, clears ok and leaves nothing remaining, so even
// u8At(0) fails afterwards.
TEST(ByteReader, AFailedReadStaysFailed) {
    struct Case {
        const char* name;
        std::size_t before; // bytes read before the read that does not fit
        int width;          // of that read
    };
    for (const Case& c :
         {Case{"u16 over the last byte", 7, 2}, Case{"u32 over the last three", 5, 4},
          Case{"u8 at the end", 8, 1}, Case{"span longer than all", 0, 9}}) {
        SCOPED_TRACE(c.name);
        ByteReader in(kSample);
        in.skip(c.before);
        ASSERT_TRUE(in.ok());
        switch (c.width) {
        case 1:
            EXPECT_EQ(in.u8(), 0);
            break;
        case 2:
            EXPECT_EQ(in.u16(), 0);
            break;
        case 4:
            EXPECT_EQ(in.u32(), 0u);
            break;
        default:
            EXPECT_TRUE(in.bytes(static_cast<std::size_t>(c.width)).empty());
            break;
        }
        EXPECT_FALSE(in.ok());
        EXPECT_EQ(in.remaining(), 0u);
        // Reads that would fit on their own still give nothing now.
        EXPECT_EQ(in.u8At(0), 0);
        EXPECT_FALSE(in.ok());
    }
}

// Absolute reads never move the cursor. An offset near the top of the range must not wrap: kMax -
// 1 plus 2 bytes would wrap to 0, yet it is refused. Offset 6 reads the bytes 0x12 and 0xFF as
// 0xFF12.
TEST(ByteReader, ReadsAtOffsetsWithoutWrapping) {
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        std::uint64_t at;
        int width;
        std::uint32_t expected; // 0 with ok false when it does not fit
        bool fits;
    };
    for (const Case& c :
         {Case{1, 2, 0x1234, true}, Case{3, 4, 0x12345678, true}, Case{6, 2, 0xFF12, true},
          Case{7, 1, 0xFF, true}, Case{7, 2, 0, false}, Case{5, 4, 0, false}, Case{8, 1, 0, false},
          Case{kMax, 1, 0, false}, Case{kMax - 1, 2, 0, false}, Case{kMax - 3, 4, 0, false}}) {
        SCOPED_TRACE(testing::Message() << "offset " << c.at << ", " << c.width << " bytes");
        ByteReader in(kSample);
        const std::uint32_t value = c.width == 1   ? in.u8At(c.at)
                                    : c.width == 2 ? in.u16At(c.at)
                                                   : in.u32At(c.at);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(in.ok(), c.fits);
        EXPECT_EQ(in.offset(), 0u) << "an absolute read moved the cursor";
    }
}

// Each call returns the text up to the next zero and steps past it, so two zeros in a row give
// empty text. The trailing z has no zero, which fails the reader, and later calls still give
// nothing.
TEST(ByteReader, ZeroTerminatedText) {
    const std::string bytes("ab\0c\0\0z", 7);
    ByteReader in(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(in.zeroTerminated(), "ab");
    EXPECT_EQ(in.zeroTerminated(), "c");
    EXPECT_EQ(in.zeroTerminated(), "");
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.zeroTerminated(), std::nullopt) << "no terminator after z";
    EXPECT_FALSE(in.ok());
    EXPECT_EQ(in.zeroTerminated(), std::nullopt);
}

// The same put calls write into a std::string and a vector alike, lowest byte first: 0xBEEF goes
// down as EF BE.
TEST(ByteWriter, WritesWhatTheReaderReadsBack) {
    std::string text;
    std::vector<std::uint8_t> vector;
    putU8(text, 0xAB);
    putU16(text, 0xBEEF);
    putU32(text, 0xDEADBEEF);
    putU8(vector, 0xAB);
    putU16(vector, 0xBEEF);
    putU32(vector, 0xDEADBEEF);
    const std::vector<std::uint8_t> expected{0xAB, 0xEF, 0xBE, 0xEF, 0xBE, 0xAD, 0xDE};
    EXPECT_EQ(vector, expected);
    EXPECT_EQ(std::vector<std::uint8_t>(text.begin(), text.end()), expected);

    ByteReader in(vector);
    EXPECT_EQ(in.u8(), 0xAB);
    EXPECT_EQ(in.u16(), 0xBEEF);
    EXPECT_EQ(in.u32(), 0xDEADBEEFu);
    EXPECT_TRUE(in.atEnd());
}

} // namespace
} // namespace lyr::bytes
