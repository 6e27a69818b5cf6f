/*
 * Tests that projectFromJson turns a JSON project description into ProjectSettings, resolving file
 * names against a temporary folder, and that projectToJson writes a dump that reads back. A stored
 * file may be given as a path, as {"text"}, as {"hex"} or as null. Numbers must fit 32 bits, and a
 * hex text is taken as its 32-bit pattern. Each refusal names the field by its JSON path in a
 * FieldError, and a field set before a refused load keeps its value.
 */
#include "tools/packer/ProjectJson.h"

#include "tests/support/ByteHelpers.h"

#include <gtest/gtest.h>

namespace lyr::pack {
namespace {

using namespace lyr::payload;
using Json = nlohmann::ordered_json;

// Gives each test its own temporary folder, from which the relative file names in the JSON are
// read.
class ProjectJsonTest : public ::testing::Test {
  protected:
    bool load(const char* text, ProjectSettings& settings, FieldError& error) {
        // Json::parse throws on malformed text, so only a well-formed document reaches
        // projectFromJson, and a syntax error ends the test instead of returning false.
        return projectFromJson(Json::parse(text), dir.path(), settings, error);
    }
    test::TempDir dir;
};

TEST_F(ProjectJsonTest, StoredFilesByPathTextHexOrNothing) {
    test::writeFile(dir / "movie.swf", test::bytesOf("FWS\x0a movie"));
    test::writeFile(dir / "ext.lyd", test::bytesOf("MZ module"));
    ProjectSettings s;
    lyr::FieldError error;
    // An empty movie path and an empty text both give an empty block rather than an error, unlike
    // a path that names no file. A module may be a bare path or an object with a file and a
    // reserved number.
    ASSERT_TRUE(load(R"({
        "forms": [{"movie": "movie.swf", "previewMovie": {"hex": "0a0b"},
                   "maskPicture": {"text": "mask"}, "reservedBlock": null},
                  {"movie": ""}],
        "extensionModules": ["ext.lyd", {"file": "ext.lyd", "reserved": 5}, {"text": ""}],
        "library": {"x.txt": {"text": "x"}}
    })",
                     s, error))
        << error;
    ASSERT_EQ(s.forms.size(), 2u);
    EXPECT_EQ(s.forms[0].movieContent(), test::bytesOf("FWS\x0a movie"));
    // The hex text 0a0b becomes the two bytes 0x0a and 0x0b.
    EXPECT_EQ(s.forms[0].previewMovieContent(), (Bytes{0x0a, 0x0b}));
    EXPECT_EQ(s.forms[0].maskPictureContent(), test::bytesOf("mask"));
    // A null value stores nothing.
    EXPECT_TRUE(s.forms[0].reservedBlock.empty());
    EXPECT_TRUE(s.forms[1].movie.empty());
    ASSERT_EQ(s.extensionModules.size(), 3u);
    EXPECT_EQ(s.extensionModules[0].content(), test::bytesOf("MZ module"));
    EXPECT_EQ(s.extensionModules[1].reserved, 5);
    EXPECT_EQ(s.extensionModules[1].content(), test::bytesOf("MZ module"));
    EXPECT_TRUE(s.extensionModules[2].block.empty());
    EXPECT_EQ(s.libraryFileAsText(L"x.txt"), L"x");
}

// A stored file's count is a signed 32-bit number. A file past that is
// refused by its size, before any of it is read (the files here are sparse:
// reading them would take seconds and gigabytes); one at the limit is taken
// without being read.
TEST_F(ProjectJsonTest, FileTooLargeForTheFormatIsRefusedBeforeReading) {
    // 2147483647 is the largest signed 32-bit count, and 2147483648, the second size tried, is one
    // past it.
    const std::uint64_t limit = 0x7FFFFFFF;
    for (const std::uint64_t size : {limit, limit + 1}) {
        SCOPED_TRACE(size);
        const auto path = dir / "huge.bin";
        test::writeFile(path, {});
        // resize_file extends the empty file without writing any data.
        std::filesystem::resize_file(path, size);
        ProjectSettings s;
        lyr::FieldError error;
        const bool loaded = load(R"({"library": {"huge.bin": "huge.bin"}})", s, error);
        if (size == limit) {
            ASSERT_TRUE(loaded) << error;
            // The block reports the full size of the file at the limit.
            EXPECT_EQ(s.library.at(L"huge.bin").block.size(), limit);
        } else {
            EXPECT_FALSE(loaded);
            // The error path quotes the library name as a JSON key.
            EXPECT_EQ(error.field, "library[\"huge.bin\"]");
            EXPECT_NE(error.message().find("2147483648 bytes"), std::string::npos) << error;
            EXPECT_NE(error.message().find("at most 2147483647 bytes"), std::string::npos) << error;
        }
        std::filesystem::remove(path);
    }
}

TEST_F(ProjectJsonTest, NumbersAndValues) {
    ProjectSettings s;
    lyr::FieldError error;
    // -2147483648 is INT32_MIN. The hex text 0xFFFFFFFF is taken as its 32-bit pattern, so
    // splashHeight becomes -1, while 0x00ff8800 gives the colour unchanged.
    ASSERT_TRUE(load(R"({
        "startMode": 2, "splashWidth": -2147483648, "splashHeight": "0xFFFFFFFF",
        "forms": [{"backgroundColor": "0x00ff8800", "x": 2147483647}],
        "secureValues": {"plain": "text \u00fc", "raw": {"ciphertext": "0001020304050607"}},
        "reservedValues": ["a", ""]
    })",
                     s, error))
        << error;
    EXPECT_EQ(s.startMode, 2);
    EXPECT_EQ(s.splashWidth, INT32_MIN);
    EXPECT_EQ(s.splashHeight, -1);
    EXPECT_EQ(s.forms[0].backgroundColor, 0x00FF8800);
    EXPECT_EQ(s.forms[0].x, INT32_MAX);
    // A secure value is given either as plain text or as hex ciphertext; the ciphertext comes back
    // byte for byte.
    EXPECT_EQ(s.secureValue(L"plain"), L"text \u00fc");
    EXPECT_EQ(test::hexOf(s.secureValues[L"raw"].ciphertext()), "0001020304050607");
    ASSERT_EQ(s.reservedValues.size(), 2u);
    // An empty text is kept as an empty entry, not dropped.
    EXPECT_TRUE(s.reservedValues[1].empty());
}

TEST_F(ProjectJsonTest, MistakesAreNamed) {
    // Each document holds one mistake, and the expected message is matched as a substring.
    // password is stored from settings version 7 and windowTitle from form version 6, so both are
    // refused at the lower versions given. 0x1FFFFFFFF needs 33 bits, whereas 0xFFFFFFFF in the
    // previous test fits.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"titel": "x"})", "field titel: is not a field"},
        {R"({"formatVersion": 6, "password": "x"})",
         "field password: is not a field, or is not stored at format version 6"},
        {R"({"forms": [{"formatVersion": 5, "windowTitle": "x"}]})",
         "field forms[0].windowTitle: is not a field"},
        {R"({"formatVersion": 12})", "field formatVersion: must be between 1 and 11"},
        {R"({"forms": [{"formatVersion": 0}]})",
         "field forms[0].formatVersion: must be between 1 and 10"},
        {R"({"splashWidth": 2147483648})", "field splashWidth: must be a 32-bit integer"},
        {R"({"splashWidth": -2147483649})", "field splashWidth: must be a 32-bit integer"},
        {R"({"splashWidth": 1.5})", "field splashWidth: must be a 32-bit integer"},
        {R"({"splashWidth": "0x1FFFFFFFF"})", "field splashWidth: must be a 32-bit integer"},
        {R"({"showInTaskbar": 1})", "field showInTaskbar: must be true or false"},
        {R"({"title": 3})", "field title: must be a text"},
        {R"({"reservedNumbers": [1, 2, 3]})",
         "field reservedNumbers: must be an array of 4 values"},
        {R"({"forms": [{"movie": "absent.swf"}]})",
         "field forms[0].movie: names a file that cannot be read"},
        {R"({"forms": [{"movie": {"hex": "abc"}}]})",
         "field forms[0].movie.hex: is not an even count"},
        {R"({"forms": [{"movie": {"text": "a", "hex": "00"}}]})", "needs exactly one of"},
        {R"({"forms": [{"movie": {"url": "x"}}]})", "unknown key \"url\""},
        {R"({"forms": {}})", "field forms: must be an array"},
        {R"({"library": {"a": 5}})", "field library[\"a\"]: must be a path or an object"},
        {R"({"secureValues": {"a": 5}})",
         "field secureValues[\"a\"]: must be a text or {\"ciphertext\": hex}"},
        {R"({"globalVariables": {"a": {"ciphertext": "zz"}}})",
         "field globalVariables[\"a\"].ciphertext: is not"},
        {R"([1, 2])", "must be a JSON object"},
    };
    for (const auto& [text, message] : cases) {
        ProjectSettings s;
        // The title is set before the load, so the last check can tell that a refused load left it
        // alone.
        s.title = L"untouched";
        FieldError error;
        EXPECT_FALSE(load(text, s, error)) << text;
        EXPECT_NE(error.message().find(message), std::string::npos)
            << text << "\n  gave: " << error;
        EXPECT_EQ(s.title, L"untouched");
    }
}

// Inspect's JSON goes back into the packer unchanged in meaning, including a
// value whose ciphertext is not a whole block.
TEST_F(ProjectJsonTest, DumpReadsBack) {
    ProjectSettings s;
    s.title = L"dumped";
    // The movie is set with the movie scramble variant; movieContent must still return the same 50
    // bytes after the round trip.
    s.forms.emplace_back().movie.setContent(test::patternBytes(50), ScrambleVariant::Movie);
    s.library[L"../../evil name.txt"].setContent(test::bytesOf("e"));
    s.secureValues[L"odd"].setCiphertext(test::patternBytes(12));
    s.extensionModules.emplace_back().reserved = 3;
    ProjectDump dump;
    lyr::FieldError error;
    // With FileStyle::Paths each stored file is written under the given folder, and the JSON holds
    // its relative path there.
    ASSERT_TRUE(projectToJson(s, FileStyle::Paths, &dir.path(), dump, error)) << error;
    // Names never lead out of the extraction folder.
    EXPECT_EQ(dump.settings["library"]["../../evil name.txt"], "library/0_.._.._evil_name.txt");
    // The slashes and the space of the library name become underscores, which keeps the written
    // file under library/.
    EXPECT_TRUE(std::filesystem::exists(dir / "library/0_.._.._evil_name.txt"));

    ProjectSettings back;
    // The dump is read back against the same folder, so its relative paths resolve to the files
    // just written.
    ASSERT_TRUE(projectFromJson(dump.settings, dir.path(), back, error)) << error;
    EXPECT_EQ(back.title, L"dumped");
    EXPECT_EQ(back.forms[0].movieContent(), test::patternBytes(50));
    EXPECT_EQ(back.libraryFileAsText(L"../../evil name.txt"), L"e");
    // 12 bytes is not a whole block, yet it comes back unchanged.
    EXPECT_EQ(back.secureValues[L"odd"].ciphertext(), test::patternBytes(12));
    EXPECT_EQ(back.extensionModules[0].reserved, 3);
}

} // namespace
} // namespace lyr::pack
