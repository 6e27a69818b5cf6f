// The bridge movie compiled from resources/bridge/BridgeLibrary.as: the
// movie the runtime needs, well-formed actions by our own strict reader, the
// form id marker once, and the stand-in player reading the id a form wrote.
// The build's BIN 137 file is the same movie.
#include "flashhost/swf/ActionReader.h"
#include "flashhost/swf/MovieScript.h"
#include "flashhost/swf/SwfHeader.h"
#include "tools/avm1/LibraryMovie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#ifndef LYR_SOURCE_DIR
#error "LYR_SOURCE_DIR names the source tree"
#endif

namespace lyr::avm1 {
namespace {

// Reads the whole file as raw bytes. A missing or unreadable file yields an empty string, so
// comparisons against it fail on content rather than throwing.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// A view of the string's bytes without copying; it stays valid only while that string lives, so
// each test keeps `movie` as a local for as long as it reads from it.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Compiles the bridge source into a movie. On a diagnostic, it records a non-fatal failure with
// the line and returns an empty string, so the caller's next read fails as well.
std::string libraryMovie() {
    auto movie = buildLibraryMovie(
        readFile(std::string(LYR_SOURCE_DIR) + "/resources/bridge/BridgeLibrary.as"));
    if (auto* problem = std::get_if<Diagnostic>(&movie)) {
        ADD_FAILURE() << "line " << problem->line << ": " << problem->message;
        return {};
    }
    return std::get<std::string>(movie);
}

TEST(BridgeLibraryTest, IsTheVersion8MovieAFormStarts) {
    const std::string movie = libraryMovie();
    auto read = swf::SwfMovie::read(bytesOf(movie));
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->truncated());
    EXPECT_EQ(read->header().signature, "FWS");
    EXPECT_EQ(read->header().version, 8);
    // An "FWS" movie is uncompressed, so the header's length must equal the whole byte count.
    EXPECT_EQ(read->header().fileLength, movie.size());
    EXPECT_EQ(read->header().widthPixels(), 550);
    EXPECT_EQ(read->header().heightPixels(), 400);
    EXPECT_EQ(read->header().frameRate(), 12.0);
    EXPECT_EQ(read->header().frameCount, 1);
    EXPECT_EQ(read->backgroundColor(), 0xFFFFFFu);

    std::vector<std::uint16_t> codes;
    for (const swf::SwfTag& tag : read->tags()) {
        codes.push_back(tag.code);
    }
    // FileAttributes, ScriptLimits, background, shape, its placement at
    // depth 1, the library, the stand-in's script, ShowFrame (End closes the list).
    EXPECT_EQ(codes, (std::vector<std::uint16_t>{69, 65, 9, 2, 26, 12, 1001, 1}));
    const auto& tags = read->tags();
    // The ScriptLimits body holds two little-endian 16-bit values; the bytes D0 07, for example,
    // read as 0x07D0 = 2000.
    EXPECT_EQ(read->tagBody(tags[1]).size(), 4u);
    const auto limits = read->tagBody(tags[1]);
    EXPECT_EQ(limits[0] | limits[1] << 8, 2000);
    EXPECT_EQ(limits[2] | limits[3] << 8, 65535);
    // The placement tag's body is a flags byte followed by a little-endian 16-bit depth, five
    // bytes in all here.
    const auto place = read->tagBody(tags[4]);
    ASSERT_EQ(place.size(), 5u);
    EXPECT_EQ(place[1] | place[2] << 8, 1) << "depth";
}

TEST(BridgeLibraryTest, ActionsAreWellFormedWithTheMarkerOnceInThePool) {
    const std::string movie = libraryMovie();
    auto read = swf::SwfMovie::read(bytesOf(movie));
    ASSERT_TRUE(read.has_value());
    // Takes the first tag with code 12, the one the tag list above shows after the placement.
    const auto doAction = std::find_if(read->tags().begin(), read->tags().end(),
                                       [](const swf::SwfTag& t) { return t.code == 12; });
    ASSERT_NE(doAction, read->tags().end());
    swf::ActionProblem problem;
    // checkActions returns empty on a malformed action and fills `problem` with the message and
    // the byte offset, both of which are streamed on failure.
    auto check = swf::checkActions(read->tagBody(*doAction), &problem);
    ASSERT_TRUE(check) << problem.message << " at " << problem.offset;
    EXPECT_GT(check->functions, 40u);
    // Exactly one pool entry may hold the marker, and likewise the second marker below.
    EXPECT_EQ(std::count(check->pool.begin(), check->pool.end(), "!}id}!"), 1);
    EXPECT_EQ(std::count(check->pool.begin(), check->pool.end(), "!}os}!"), 1);
    for (const char* member :
         {"__callFunction", "__dispatchEvent", "__serialize", "__deserialize", "__initialiseObject",
          "__initialiseForm", "lyr.initialise", "lyr.initforms", "lyr.hasEI", "<{pell}>\""}) {
        EXPECT_NE(std::find(check->pool.begin(), check->pool.end(), member), check->pool.end())
            << member;
    }
    // The marker must also appear only once in the raw movie bytes, because the next test rewrites
    // only its first occurrence.
    const std::size_t first = movie.find("!}id}!");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(movie.find("!}id}!", first + 1), std::string::npos);
}

TEST(BridgeLibraryTest, StandInReadsTheIdAFormWroteOverTheMarker) {
    std::string movie = libraryMovie();
    // Overwrites the six marker bytes in place with a six-character id, so no length field in the
    // movie shifts.
    movie.replace(movie.find("!}id}!"), 6, "000012");
    auto read = swf::SwfMovie::read(bytesOf(movie));
    ASSERT_TRUE(read.has_value());
    auto script = swf::findMovieScript(*read);
    ASSERT_TRUE(script.has_value());
    EXPECT_EQ(script->formId, "000012");
    ASSERT_EQ(script->actions.size(), 4u);
    EXPECT_EQ(script->actions[1].texts,
              (std::vector<std::string>{"lyr.initialise", "{formid}", "<{pell}>\"\""}));
    EXPECT_EQ(script->actions[3].kind, swf::ScriptActionKind::LoadBridged);
}

TEST(BridgeLibraryTest, TheBuildsResourceIsTheCompiledSource) {
    // LYR_BRIDGE_MOVIE is the build's resource file, and it must match a fresh compile byte for
    // byte.
    EXPECT_EQ(readFile(LYR_BRIDGE_MOVIE), libraryMovie()) << LYR_BRIDGE_MOVIE;
}

TEST(BridgeLibraryTest, PlainMoviesHaveTheFrameWithoutMarkerOrStandInScript) {
    auto movie = buildPlainMovie("x = 1;");
    ASSERT_TRUE(std::holds_alternative<std::string>(movie));
    auto read = swf::SwfMovie::read(bytesOf(std::get<std::string>(movie)));
    ASSERT_TRUE(read.has_value());
    std::vector<std::uint16_t> codes;
    for (const swf::SwfTag& tag : read->tags()) {
        codes.push_back(tag.code);
    }
    EXPECT_EQ(codes, (std::vector<std::uint16_t>{69, 65, 9, 2, 26, 12, 1}));
    EXPECT_FALSE(swf::findMovieScript(*read));
}

TEST(BridgeLibraryTest, MarkerMissingOrTwiceIsRefused) {
    // One source lacks the marker, and the other has it twice (the second time inside "a!}id}!");
    // both must be refused with a message that mentions the marker.
    for (const char* source : {"x = 1;", "x = \"!}id}!\"; y = \"a!}id}!\";"}) {
        auto movie = buildLibraryMovie(source);
        auto* problem = std::get_if<Diagnostic>(&movie);
        ASSERT_NE(problem, nullptr) << source;
        EXPECT_NE(problem->message.find("marker"), std::string::npos) << problem->message;
    }
}

} // namespace
} // namespace lyr::avm1
