/*
 * Tests the SWF writer by reading its output back with a small parser defined here, which checks
 * the header, the 8.8 frame rate, the frame rectangle in twips, and each tag's code, body and
 * header form. simpleMovie is checked for several header kinds, and SwfWriter for where tags fall
 * among frames. A bad header or a misuse must leave finish() empty, with the first problem kept as
 * a FieldError that names the field.
 */
#include "tools/swf/SwfWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>
#include <vector>

namespace lyr::swf {
namespace {

// An independent reading of what the writer produced.
struct Tag {
    std::uint16_t code;
    std::string body;
    // True when the tag used the 6-byte header with a 32-bit length.
    bool longHeader;
};
struct ParsedSwf {
    std::string signature;
    int version = 0;
    std::uint32_t length = 0;
    // xMin, xMax, yMin and yMax in twips, sign-extended from the rectangle's bit field.
    std::int32_t rect[4] = {};
    // The rate is 8.8 fixed point, with the whole part in the high byte.
    std::uint16_t rate = 0;
    std::uint16_t frames = 0;
    std::vector<Tag> tags;
};

// Reads bytes little-endian starting at at. string::at throws on a read past the end, so a short
// file fails the test rather than reading out of range.
std::uint32_t le(const std::string& s, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = v << 8 | static_cast<std::uint8_t>(s.at(at + static_cast<std::size_t>(i)));
    }
    return v;
}

// Returns nullopt for an unknown signature, a length that disagrees with the file, a failed
// inflation, or bytes left after End.
std::optional<ParsedSwf> parse(const std::string& file) {
    ParsedSwf p;
    p.signature = file.substr(0, 3);
    p.version = static_cast<std::uint8_t>(file.at(3));
    p.length = le(file, 4, 4);
    std::string body = file.substr(8);
    if (p.signature == "CWS") {
        // For CWS the header length is the size of the whole uncompressed file, header included,
        // so the inflated body must be exactly length - 8 bytes.
        std::string plain(p.length - 8, '\0');
        uLongf size = static_cast<uLongf>(plain.size());
        if (uncompress(reinterpret_cast<Bytef*>(plain.data()), &size,
                       reinterpret_cast<const Bytef*>(body.data()),
                       static_cast<uLong>(body.size())) != Z_OK ||
            size != plain.size()) {
            return std::nullopt;
        }
        body = plain;
    } else if (p.signature != "FWS" || file.size() != p.length) {
        return std::nullopt;
    }
    std::size_t bit = 0;
    // Reads n bits, most significant first, keeping the bit position across calls.
    auto bits = [&](unsigned n) {
        std::uint32_t v = 0;
        for (unsigned i = 0; i < n; ++i, ++bit) {
            v = v << 1 | ((static_cast<std::uint8_t>(body.at(bit / 8)) >> (7 - bit % 8)) & 1);
        }
        return v;
    };
    // The first 5 bits give the width of each of the four coordinates.
    const unsigned n = bits(5);
    for (auto& coordinate : p.rect) {
        const std::uint32_t raw = bits(n);
        // A set top bit makes the value negative: with n = 5, raw 31 gives 31 - 32 = -1.
        coordinate = (n > 0 && (raw >> (n - 1)) & 1) ? static_cast<std::int32_t>(raw - (1u << n))
                                                     : static_cast<std::int32_t>(raw);
    }
    // The rectangle is padded to the next whole byte.
    std::size_t at = (bit + 7) / 8;
    p.rate = static_cast<std::uint16_t>(le(body, at, 2));
    p.frames = static_cast<std::uint16_t>(le(body, at + 2, 2));
    at += 4;
    while (at < body.size()) {
        const std::uint32_t head = le(body, at, 2);
        at += 2;
        // The low 6 bits hold the length and the high 10 bits the code; a length of 0x3F means a
        // 32-bit length follows.
        std::uint32_t length = head & 0x3F;
        const bool longHeader = length == 0x3F;
        if (longHeader) {
            length = le(body, at, 4);
            at += 4;
        }
        p.tags.push_back(
            {static_cast<std::uint16_t>(head >> 6), body.substr(at, length), longHeader});
        at += length;
        // End closes the tag list; anything after it is caught by the check below.
        if (p.tags.back().code == kTagCodeEnd) {
            break;
        }
    }
    if (at != body.size()) {
        return std::nullopt; // bytes after End, or a tag running past the end
    }
    return p;
}

TEST(SwfWriter, SimpleMoviesParseBack) {
    struct Case {
        MovieHeader header;
        Rgb background;
        std::uint16_t frames;
        std::uint16_t rate;
    };
    // Rates are 8.8 fixed point: 24.0 is 24 << 8, 12.5 is 0x0C80 (12 plus 128/256), and 255.5 is
    // 0xFF80. Sizes are in pixels, and the rectangle below expects twips, 20 per pixel.
    const Case cases[] = {
        {{10, 400, 300, 24.0, false, 0}, {0xFF, 0x88, 0x00}, 1, 24 << 8},
        {{10, 400, 300, 24.0, true, 0}, {0xFF, 0x88, 0x00}, 3, 24 << 8},
        {{6, 1, 1, 12.5, true, 0}, {0, 0, 0}, 2, 0x0C80},
        {{7, 0, 0, 0.0, false, 0}, {1, 2, 3}, 1, 0},
        {{4, 2880, 2048, 255.5, false, 0}, {9, 9, 9}, 5, 0xFF80},
        {{9, 65535, 1, 30.0, false, kAttrActionScript3}, {0x33, 0x66, 0xCC}, 1, 30 << 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.header.version) + (c.header.compressed ? " CWS" : " FWS"));
        const std::string file = simpleMovie(c.header, c.background, c.frames);
        const auto p = parse(file);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->signature, c.header.compressed ? "CWS" : "FWS");
        EXPECT_EQ(p->version, c.header.version);
        const std::int32_t expectedRect[4] = {0, c.header.width * 20, 0, c.header.height * 20};
        EXPECT_TRUE(std::equal(std::begin(p->rect), std::end(p->rect), expectedRect));
        EXPECT_EQ(p->rate, c.rate);
        EXPECT_EQ(p->frames, c.frames);

        std::vector<Tag> expected;
        // From version 8 a FileAttributes tag comes first, its flags stored as 4 little-endian
        // bytes. Below version 8 the tags start with the background colour.
        if (c.header.version >= 8) {
            const std::uint32_t a = c.header.fileAttributes;
            expected.push_back({kTagCodeFileAttributes,
                                std::string{static_cast<char>(a), static_cast<char>(a >> 8),
                                            static_cast<char>(a >> 16), static_cast<char>(a >> 24)},
                                false});
        }
        expected.push_back(
            {kTagCodeSetBackgroundColor,
             std::string{static_cast<char>(c.background.r), static_cast<char>(c.background.g),
                         static_cast<char>(c.background.b)},
             false});
        for (int i = 0; i < c.frames; ++i) {
            expected.push_back({kTagCodeShowFrame, "", false});
        }
        expected.push_back({kTagCodeEnd, "", false});
        ASSERT_EQ(p->tags.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(p->tags[i].code, expected[i].code) << i;
            EXPECT_EQ(p->tags[i].body, expected[i].body) << i;
        }
    }
}

TEST(SwfWriter, TagsGoIntoTheirFramesWithTheRightHeader) {
    SwfWriter w({8, 100, 100, 24.0, false, 0});
    // 62 bytes fits the short header's 6-bit length. 63 is the escape value, so that tag must take
    // the long header.
    w.addTag(700, std::string(62, 'a'));
    w.addTag(701, std::string(63, 'b'));
    w.showFrame();
    // TagLength::Long forces the long header even for a one-byte body.
    w.addTag(702, "x", TagLength::Long);
    w.addTag(703, std::string(70000, 'c'));
    w.showFrame();
    // A tag after the last showFrame is still written before End, but it is not counted as a
    // frame.
    w.addTag(704, "left over");
    EXPECT_EQ(w.frameCount(), 2);
    const auto p = parse(w.finish());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->frames, 2);
    const std::pair<std::uint16_t, bool> expected[] = {
        {kTagCodeFileAttributes, false}, {700, false}, {701, true},
        {kTagCodeShowFrame, false},      {702, true},  {703, true},
        {kTagCodeShowFrame, false},      {704, false}, {kTagCodeEnd, false},
    };
    ASSERT_EQ(p->tags.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(p->tags[i].code, expected[i].first) << i;
        EXPECT_EQ(p->tags[i].longHeader, expected[i].second) << i;
    }
    EXPECT_EQ(p->tags[5].body.size(), 70000u);
}

TEST(SwfWriter, HeadersThatCannotMakeAValidMovie) {
    // Each case pairs a header with the field name that both headerProblem and the writer must
    // report.
    const std::pair<MovieHeader, const char*> bad[] = {
        {{5, 10, 10, 24.0, true, 0}, "compressed"}, // CWS needs 6
        {{0, 10, 10, 24.0, false, 0}, "version"},
        {{10, -1, 10, 24.0, false, 0}, "width"},
        {{10, 10, 60000000, 24.0, false, 0}, "height"},
        {{10, 10, 10, 256.0, false, 0}, "frameRate"}, // beyond 8.8 fixed point
        {{10, 10, 10, -1.0, false, 0}, "frameRate"},
    };
    for (const auto& [h, field] : bad) {
        // value_or gives an empty field when no problem is found, so a missing refusal fails the
        // comparison rather than dereferencing an empty optional.
        EXPECT_EQ(headerProblem(h).value_or(FieldError{}).field, field);
        SwfWriter writer(h);
        // A writer built with a bad header finishes with an empty text.
        EXPECT_EQ(writer.finish(), "");
        EXPECT_EQ(writer.problem().value_or(FieldError{}).field, field);
    }
    // The same compressed header is accepted at version 6.
    EXPECT_FALSE(headerProblem({6, 10, 10, 24.0, true, 0}));
}

// The first misuse is kept and named; what follows it is ignored.
TEST(SwfWriter, MisuseIsKeptNotThrown) {
    // Tag 700 is accepted. 0x400 = 1024 is one past the 10-bit maximum of 1023 and becomes the
    // kept problem, so the later tag and the showFrame are ignored and frameCount stays 0.
    SwfWriter writer({});
    writer.addTag(700, "a");
    writer.addTag(0x400, "b");
    writer.addTag(0x7FF, "c");
    writer.showFrame();
    EXPECT_EQ(writer.finish(), "");
    EXPECT_EQ(writer.frameCount(), 0);
    ASSERT_TRUE(writer.problem());
    EXPECT_EQ(writer.problem()->message(),
              "field tags[1].code: 1024 does not fit the 10 bits of a tag code");

    SwfWriter frames({});
    // 0x10000 frames is one more than the 16-bit frame count holds. The count stops at 0xFFFF, and
    // the problem names frameCount.
    for (int i = 0; i < 0x10000; ++i) {
        frames.showFrame();
    }
    EXPECT_EQ(frames.frameCount(), 0xFFFF);
    EXPECT_EQ(frames.problem().value_or(FieldError{}).field, "frameCount");
}

} // namespace
} // namespace lyr::swf
