// lyrpack end to end, run in-process: pack a project that uses every field,
// inspect and extract it, pack the extraction again.
#include "tools/packer/Cli.h"
#include "tools/packer/ProjectChecks.h"
#include "tools/packer/ProjectJson.h"

#include "payload/PayloadLocator.h"

#include "tests/support/RecordBuilder.h"
#include "tests/support/ByteHelpers.h"
#include "tests/support/IconFixture.h"
#include "tests/tools/FieldVersions.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace lyr::pack {
namespace {

using namespace lyr::payload;
using Json = nlohmann::ordered_json;

struct CliRun {
    int code;
    std::string out;
    std::string err;
};

// Runs lyrpack through runLyrpack with string streams in place of the console, so each case can
// assert on the exact text and exit code. The arguments start with the command, with no program
// name before it.
CliRun lyrpack(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = runLyrpack(args, out, err);
    return {code, out.str(), err.str()};
}

std::string utf8(const std::filesystem::path& p) {
    return pathToUtf8(p);
}

// Gives a null Json when the file cannot be read, so a missing extraction fails the later
// comparison instead of stopping here. A file that reads but is not JSON still throws from parse.
Json readJson(const std::filesystem::path& path) {
    const auto bytes = readWholeFile(path);
    return bytes ? Json::parse(bytes->begin(), bytes->end()) : Json();
}

// Indented by two spaces, written as raw UTF-8 bytes through the test helper.
void writeJson(const std::filesystem::path& path, const Json& json) {
    const std::string text = json.dump(2);
    test::writeFile(path, test::bytesOf(text));
}

// Keys whose string value names a file relative to the project folder. Settings keys
// (splashPicture, trayIcon) and form keys (movie, maskPicture, previewMovie, reservedBlock) share
// the one set, because resolved applies it at both levels.
const std::set<std::string> kFileFields = {"movie",         "maskPicture",   "previewMovie",
                                           "reservedBlock", "splashPicture", "trayIcon"};

// Stored files replaced by their contents, so that two projects in
// different folders compare by what they carry.
Json resolved(Json j, const std::filesystem::path& base) {
    // A non-string or an empty string is returned unchanged, so a field that names no file still
    // compares by its value. A non-empty name is read from base and dereferenced at once, so the
    // file must exist there.
    auto content = [&](const Json& entry) -> Json {
        if (entry.is_string() && !entry.get<std::string>().empty()) {
            return test::hexOf(*readWholeFile(base / pathFromUtf8(entry.get<std::string>())));
        }
        return entry;
    };
    // Binding the value by reference through items() replaces each file field in place, keeping
    // the key order of the ordered_json.
    for (auto& [key, value] : j.items()) {
        if (kFileFields.count(key) != 0) {
            value = content(value);
        }
    }
    // Each form is resolved by the same function against the same base folder, which swaps its
    // movie, mask and other file fields for their contents.
    if (j.contains("forms")) {
        for (auto& form : j["forms"]) {
            form = resolved(form, base);
        }
    }
    // extensionModules is an array and library an object; items() yields index keys for the array,
    // so one loop turns every value of either into file contents.
    for (const char* list : {"extensionModules", "library"}) {
        if (j.contains(list)) {
            for (auto& [key, value] : j[list].items()) {
                value = content(value);
            }
        }
    }
    return j;
}

// Every form field is set, mostly away from its default, so that a dropped or defaulted field
// shows up in the comparison. The seed only changes the name, so the two forms are told apart.
// Form formatVersion 10 is the highest form version the tests use.
Json fullForm(int seed) {
    return {
        {"formatVersion", 10},
        {"name", "form " + std::to_string(seed)},
        {"centred", true},
        {"x", -5},
        {"y", 6},
        {"sizeUnit", 1},
        {"width", 50},
        {"height", 60},
        {"shapeKind", 3},
        {"borderStyle", 5},
        {"maximizeBox", true},
        {"minimizeBox", true},
        {"systemMenu", true},
        {"windowState", 1},
        {"scaleMovie", true},
        {"keepAspect", true},
        {"visible", true},
        {"topmost", true},
        {"reservedNumbers", {7, 8}},
        {"finalOpacity", 128},
        {"fadeStepTime", 10},
        {"fadeIn", 1},
        {"fadeOut", 1},
        {"reservedText", "rt"},
        {"closeOnEscape", true},
        {"allowClose", true},
        {"movie", "movie.swf"},
        {"maskPicture", "mask.bmp"},
        {"backgroundColor", 0x00FF8800},
        {"popupStyle", false},
        {"leftMouseButton", 1},
        {"middleMouseButton", 2},
        {"rightMouseButton", 3},
        {"windowTitle", "Window \u00e9"},
        {"positionUnit", 1},
        {"previewMovie", "preview.swf"},
        {"reservedBlock", "reserved.bin"},
        {"fixedMovieArea", true},
        {"surroundColor", 0x00123456},
        {"movieAreaWidth", 30},
        {"movieAreaHeight", 40},
    };
}

// Every settings field at format version 11. Each file name here matches one that SetUp writes
// into the temporary folder, and library maps a stored name (which may contain a folder) to a file
// on disk.
Json fullProject() {
    return {
        {"formatVersion", 11},
        {"startMode", 2},
        {"title", "Every field"},
        {"reservedText1", "r1"},
        {"trayIconAtStart", true},
        {"showInTaskbar", true},
        {"splashEnabled", true},
        {"reservedText2", "r2"},
        {"splashWidth", 320},
        {"splashHeight", 200},
        {"splashDuration", 1500},
        {"forms", {fullForm(1), fullForm(2)}},
        {"extensionModules", {"ext0.lyd", "ext1.lyd"}},
        {"secureValues", {{"key", "secret"}, {"other", "\u00fcber"}}},
        {"library", {{"notes.txt", "notes.txt"}, {"data/blob.bin", "blob.bin"}}},
        {"reservedValues", {"reserved"}},
        {"reservedNumbers", {1, 2, 3, 4}},
        {"reservedFlag1", true},
        {"reservedText3", "r3"},
        {"askPassword", true},
        {"reservedNumber5", 5},
        {"splashPicture", "splash.bmp"},
        {"password", "open sesame"},
        {"trayIcon", "tray.ico"},
        {"globalVariables", {{"g", "global"}}},
        {"reservedTexts", {"a", "b", "c", "d", "e", "f", "g"}},
        {"reservedFlag2", true},
    };
}

// The project as a given pair of versions stores it.
Json atVersion(const Json& full, int version, int formVersion) {
    // A key is kept when the version that introduced it, from kSettingsFieldVersions, is at most
    // the requested version. at() throws for a key missing from the table, so every key of
    // fullProject, formatVersion included, must be listed there. formatVersion is then overwritten
    // with the requested number.
    Json j = Json::object();
    for (const auto& [key, value] : full.items()) {
        if (kSettingsFieldVersions.at(key) <= version) {
            j[key] = value;
        }
    }
    j["formatVersion"] = version;
    // Forms are filtered in the same way against kFormFieldVersions, each with the form version
    // rather than the settings version.
    for (auto& form : j["forms"]) {
        Json kept = Json::object();
        for (const auto& [key, value] : form.items()) {
            if (kFormFieldVersions.at(key) <= formVersion) {
                kept[key] = value;
            }
        }
        kept["formatVersion"] = formVersion;
        form = kept;
    }
    return j;
}

class LyrpackTest : public ::testing::Test {
  protected:
    // Writes every file that fullProject names into the test's own folder, so a pack of that
    // project finds them all. The headers, sizes and seeds differ per file, so two stored files
    // never compare equal by accident.
    void SetUp() override {
        // Made-up contents behind the headers that lyrpack checks.
        const std::pair<const char*, Bytes> files[] = {
            {"movie.swf", test::headedBytes("FWS", 2000, 1)},
            {"mask.bmp", test::headedBytes("BM", 3000, 2)},
            {"preview.swf", test::headedBytes("CWS", 100, 3)},
            {"reserved.bin", test::patternBytes(9, 4)},
            {"ext0.lyd", test::peFile(0x8664, true, 500)},
            {"ext1.lyd", test::peFile(0x014C, true, 501)},
            {"notes.txt", test::bytesOf("notes")},
            {"blob.bin", test::patternBytes(400, 7)},
            {"splash.bmp", test::headedBytes("BM", 6000, 8)},
            {"tray.ico", test::iconFile({{16, 0xFF00FF00}, {32, 0xFF0000FF}})},
        };
        for (const auto& [name, content] : files) {
            test::writeFile(dir / name, content);
        }
    }
    // A fresh temporary folder for each test, holding the inputs, outputs and extractions.
    test::TempDir dir;
};

TEST_F(LyrpackTest, PackThenInspectGivesBackEveryFieldAtEveryVersion) {
    const Json full = fullProject();
    // The form version follows the settings version except at 11, where forms stay at 10. For
    // example, version 7 packs with forms at 7, and version 11 with forms at 10.
    for (int version = 1; version <= 11; ++version) {
        const int formVersion = version == 11 ? 10 : version;
        SCOPED_TRACE("version " + std::to_string(version));
        const Json project = atVersion(full, version, formVersion);
        writeJson(dir / "project.json", project);
        const auto side = dir / "side.bin";
        // --side-file with -o writes the payload alone, without a runtime in front of it. The
        // usage cases below require exactly one of --side-file and --runtime.
        const CliRun packed =
            lyrpack({"pack", utf8(dir / "project.json"), "--side-file", "-o", utf8(side)});
        ASSERT_EQ(packed.code, 0) << packed.err;

        const auto extracted = dir / ("out" + std::to_string(version));
        const CliRun inspected = lyrpack({"inspect", utf8(side), "--extract", utf8(extracted)});
        ASSERT_EQ(inspected.code, 0) << inspected.err;
        // inspect prints a JSON report on stdout, and its settings member must equal the
        // project.json that --extract wrote.
        const Json report = Json::parse(inspected.out);
        const Json back = readJson(extracted / "project.json");
        EXPECT_EQ(report["settings"], back);

        // Every field named in the project comes back with its value.
        // Plain JSON objects: the maps come back in name order.
        const nlohmann::json want = nlohmann::json::parse(resolved(project, dir.path()).dump());
        const nlohmann::json got = nlohmann::json::parse(resolved(back, extracted).dump());
        // Only the keys of the packed project are checked, so fields that the extraction adds
        // beyond them do not fail the test.
        for (const auto& [key, value] : want.items()) {
            EXPECT_EQ(got[key], value) << key;
        }
        // Every stored file is listed with its size.
        for (const Json& file : report["files"]) {
            EXPECT_EQ(file["size"].get<std::uint64_t>(),
                      std::filesystem::file_size(extracted /
                                                 pathFromUtf8(file["path"].get<std::string>())));
        }
        // The extraction packs into the very same payload.
        const auto again = dir / "again.bin";
        // Packing the extraction again must give a byte-identical payload: anything lost,
        // reordered or re-encoded by the round trip would change the bytes.
        ASSERT_EQ(
            lyrpack({"pack", utf8(extracted / "project.json"), "--side-file", "-o", utf8(again)})
                .code,
            0);
        EXPECT_EQ(readWholeFile(again), readWholeFile(side));
    }
}

TEST_F(LyrpackTest, ProjectorIsTheRuntimeWithThePayloadAppended) {
    writeJson(dir / "project.json", {{"title", "appended"}, {"forms", {{{"movie", "movie.swf"}}}}});
    // A stand-alone PE image used as the runtime; the pack must copy it unchanged to the front of
    // the projector.
    const Bytes runtime = test::peFile(0x8664, false, 100000);
    test::writeFile(dir / "runtime.exe", runtime);
    const auto projector = dir / "projector.exe";
    const CliRun run = lyrpack({"pack", utf8(dir / "project.json"), "--runtime",
                                utf8(dir / "runtime.exe"), "-o", utf8(projector)});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto bytes = readWholeFile(projector);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(std::equal(runtime.begin(), runtime.end(), bytes->begin()));
    // findPayload must report the payload starting 8 bytes past the end of the runtime bytes, e.g.
    // 100008 for this 100000-byte runtime.
    EXPECT_EQ(findPayload(projector), runtime.size() + 8);
    ProjectSettings settings;
    ASSERT_TRUE(loadPayload(projector, settings));
    EXPECT_EQ(settings.title, L"appended");

    // A packed projector as the runtime would hide the new payload behind the old.
    const CliRun twice = lyrpack({"pack", utf8(dir / "project.json"), "--runtime", utf8(projector),
                                  "-o", utf8(dir / "twice.exe")});
    // Exit code 1, an error naming the payload magic, and no twice.exe written, so a refused pack
    // leaves nothing behind.
    EXPECT_EQ(twice.code, 1);
    EXPECT_NE(twice.err.find("already holds the payload magic"), std::string::npos) << twice.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "twice.exe"));
}

TEST_F(LyrpackTest, DamagedPayloadNamesTheFieldAndOffset) {
    writeJson(dir / "project.json", {{"forms", {{{"name", "main"}, {"movie", "movie.swf"}}}}});
    const auto side = dir / "side.bin";
    ASSERT_EQ(lyrpack({"pack", utf8(dir / "project.json"), "--side-file", "-o", utf8(side)}).code,
              0);
    // Removing the last 1500 bytes leaves the record ending inside the stored movie, the only
    // stored file of this one-form project, so the error must name forms[0].movie.
    Bytes cutInMovie = *readWholeFile(side);
    cutInMovie.resize(cutInMovie.size() - 1500);

    // A splash picture whose stored bytes are no zlib stream: the record
    // reads, the content fails.
    PayloadWriter badSplash;
    // A payload built by hand: the magic, a version-6 settings head with a title, the tail, then
    // the splash block. splashAt is taken before the block is written, so the expected offset is
    // the block's first byte.
    badSplash.magic();
    test::writeSettingsHead(badSplash, 6, L"t");
    test::writeSettingsTail(badSplash, 5);
    const std::uint64_t splashAt = badSplash.bytes().size();
    // Forty pattern bytes declared to unpack to 1000 bytes; they are no zlib stream, so reading
    // the content fails after the record itself has read.
    badSplash.packedBlock(test::patternBytes(40), 1000);

    struct Case {
        const char* name;
        Bytes file;
        std::string message;
        bool readsRecord;
    };
    const Case cases[] = {
        {"record cut inside the movie", cutInMovie, "field forms[0].movie at byte offset ", false},
        {"no payload", test::patternBytes(100), "no payload magic", false},
        {"packed block that does not inflate", badSplash.take(),
         "field splashPicture at byte offset " + std::to_string(splashAt) + ": does not inflate",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(dir / "damaged.bin", c.file);
        const CliRun run = lyrpack({"inspect", utf8(dir / "damaged.bin")});
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // stdout stays empty exactly when the record cannot be read. The bad splash case reads the
        // record and prints before its content fails.
        EXPECT_EQ(run.out.empty(), !c.readsRecord);
    }
}

TEST_F(LyrpackTest, UsageAndProjectErrors) {
    writeJson(dir / "project.json", Json::object());
    writeJson(dir / "bad.json", {{"forms", {{{"movie", "absent.swf"}}}}});
    test::writeFile(dir / "broken.json", test::bytesOf("{ not json"));
    test::writeFile(dir / "broken3.json", test::bytesOf("{\n  \"title\": \"x\",\n  oops\n}"));
    test::writeFile(dir / "twice.json",
                    test::bytesOf(R"({"forms": [{"name": "a"}, {"name": "b", "x": 1, "x": 2}]})"));
    writeJson(dir / "typo.json", {{"splashWidht", 320}});
    writeJson(dir / "stores.json", {{"library", {{"notes.txt", "notes.txt"}}}});
    test::writeFile(dir / "notes.txt", test::bytesOf("the author's notes"));
    const std::string project = utf8(dir / "project.json");
    const std::string out = utf8(dir / "out.bin");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    // Exit code 2 marks usage errors in the arguments, and 1 marks project or file errors. The
    // empty message of the first case matches any text. For broken.json, byte offset 3 and column
    // 4 name the same character, the 'o' of "not", because offsets count from zero and columns
    // from one.
    const Case cases[] = {
        {{}, 2, ""},
        {{"pack", project, "-o", out}, 2, "either --runtime"},
        {{"pack", project, "--side-file", "--runtime", project, "-o", out}, 2, "either --runtime"},
        {{"pack", utf8(dir / "bad.json"), "--side-file", "-o", out},
         1,
         "field forms[0].movie: names a file"},
        {{"pack", utf8(dir / "broken.json"), "--side-file", "-o", out},
         1,
         "at byte offset 3: " + utf8(dir / "broken.json") +
             " line 1, column 4: is not valid JSON: syntax error"},
        {{"pack", utf8(dir / "broken3.json"), "--side-file", "-o", out},
         1,
         " line 3, column 3: is not valid JSON: syntax error"},
        {{"pack", utf8(dir / "twice.json"), "--side-file", "-o", out},
         1,
         "lyrpack pack: field forms[1].x: occurs twice in its object; give each field once\n"},
        {{"pack", utf8(dir / "typo.json"), "--side-file", "-o", out},
         1,
         "lyrpack pack: field splashWidht: is not a field, or is not stored at format version "
         "11; did you mean \"splashWidth\"?\n"},
        {{"pack", project, "--side-file", "-o", project},
         1,
         "lyrpack pack: field --output: is the project file\n"},
        {{"pack", utf8(dir / "stores.json"), "--side-file", "-o", utf8(dir / "notes.txt")},
         1,
         "lyrpack pack: field --output: is a file the project stores, library[\"notes.txt\"]\n"},
        {{"swf", "--background", "0x01ffffff", "-o", out}, 2, "takes a colour 0x00BBGGRR"},
        {{"pack", utf8(dir / "absent.json"), "--side-file", "-o", out}, 1, "cannot read"},
        {{"swf", "--background", "12345", "-o", out}, 2, "six hexadecimal digits"},
        {{"swf", "--version", "5", "--compressed", "-o", out}, 2, "version 6 or later"},
    };
    for (const Case& c : cases) {
        const CliRun run = lyrpack(c.args);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.message << "\n" << run.err;
    }
    // No failing case may leave an output file, and the refused -o that named a stored file must
    // leave notes.txt untouched.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.bin"));
    EXPECT_EQ(readWholeFile(dir / "notes.txt"), test::bytesOf("the author's notes"));
}

// lyrpack swf takes the project file's colour form as well as RRGGBB.
TEST(Swf, BackgroundInEitherColourForm) {
    test::TempDir dir;
    ASSERT_EQ(lyrpack({"swf", "--background", "ff8800", "-o", utf8(dir / "rgb.swf")}).code, 0);
    // 0x000088ff is the project's 0x00BBGGRR form: blue 00, green 88, red ff, the same colour as
    // ff8800. Both must give identical movies.
    ASSERT_EQ(lyrpack({"swf", "--background", "0x000088ff", "-o", utf8(dir / "bgr.swf")}).code, 0);
    const auto rgb = readWholeFile(dir / "rgb.swf");
    ASSERT_TRUE(rgb);
    EXPECT_EQ(readWholeFile(dir / "bgr.swf"), rgb);
    const std::string movie(rgb->begin(), rgb->end());
    // The movie must hold the colour as the three bytes FF 88 00, in red, green, blue order.
    EXPECT_NE(movie.find("\xFF\x88\x00"), std::string::npos) << "red, green, blue in the file";
}

TEST_F(LyrpackTest, WarningsDoNotStopPacking) {
    writeJson(dir / "project.json", {{"library", {{"data/notes.txt", "notes.txt"}}}});
    const CliRun run =
        lyrpack({"pack", utf8(dir / "project.json"), "--side-file", "-o", utf8(dir / "side.bin")});
    EXPECT_EQ(run.code, 0);
    // The warning goes to stderr word for word, and the pack still exits 0.
    EXPECT_EQ(run.err, "lyrpack pack: warning: field library[\"data/notes.txt\"]: has a folder "
                       "part: the Library commands never create folders, so this file can only "
                       "be extracted where that folder already exists\n");
}

#ifdef LYR_SAMPLE_DIR
// The sample as the build assembles it: movies compiled from ActionScript,
// the extension module of this build beside them.
TEST(Sample, PacksAndReads) {
    test::TempDir dir;
    // LYR_SAMPLE_DIR is a compile-time string, so this test exists only in builds that define it.
    const std::filesystem::path sample = pathFromUtf8(LYR_SAMPLE_DIR);
    const CliRun run = lyrpack(
        {"pack", utf8(sample / "project.json"), "--side-file", "-o", utf8(dir / "side.bin")});
    ASSERT_EQ(run.code, 0) << run.err;
    // The sample must pack without any warning, not only without error.
    EXPECT_EQ(run.err, "");
    ProjectSettings s;
    LoadError error;
    ASSERT_TRUE(loadPayload(dir / "side.bin", s, error)) << error.message();
    EXPECT_EQ(s.title, L"lyr sample");
    ASSERT_EQ(s.forms.size(), 2u);
    EXPECT_EQ(s.forms[0].name, L"main");
    // Both sample forms must carry version-8 movies, read from the packed payload.
    EXPECT_EQ(s.forms[0].movieVersion(), 8);
    EXPECT_EQ(s.forms[1].movieVersion(), 8);
    EXPECT_EQ(s.extensionModules.size(), 1u);
    EXPECT_EQ(s.secureValue(L"greeting"), L"Hello from a protected value");
    EXPECT_EQ(s.globalVariable(L"edition"), L"sample");
    EXPECT_NE(s.libraryFileAsText(L"readme.txt").find(L"library file"), std::wstring::npos);
}
#endif

} // namespace
} // namespace lyr::pack
