// The bridge movie kept as BIN 137 (resources/bridge.swf) is written from
// the definition below; this test keeps the file and the definition equal.
// After changing the definition, regenerate the file with
//   LYR_WRITE_BRIDGE_MOVIE=resources/bridge.swf flashhost_unit_tests --gtest_filter='Bridge*'
#include "tests/flashhost/SwfBytes.h"
#include "tools/swf/ScriptedMovie.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#ifndef LYR_SOURCE_DIR
#error "LYR_SOURCE_DIR names the source tree"
#endif

namespace lyr::swf {
namespace {

// The stand-in's bridge: the start-up handshake of the movie-side library,
// then the author's movie "~swd" + (id + 1) + ".dat" from beside the bridge.
std::string bridgeMovie() {
    const std::string sync = "<{pell}>\"\"";
    MovieScript script{
        "!}id}!",
        {
            ScriptAction::rawCall(1, "<invoke name=\"lyr.hasEI\" returntype=\"xml\"><arguments>"
                                     "<null/></arguments></invoke>"),
            ScriptAction::call(1, "lyr.initialise", {"{formid}", sync}),
            ScriptAction::call(1, "lyr.initforms", {"{formid}", sync}),
            ScriptAction::loadBridged(1),
        }};
    return writeScriptedMovie(
        {.header = {.version = 8, .width = 550, .height = 400, .frameRate = 12},
         .background = {0xFF, 0xFF, 0xFF},
         .frames = 1},
        script);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

TEST(BridgeMovieTest, CheckedInFileMatchesItsDefinition) {
    std::string movie = bridgeMovie();
    if (const char* target = std::getenv("LYR_WRITE_BRIDGE_MOVIE")) {
        std::ofstream(target, std::ios::binary) << movie;
        GTEST_SKIP() << "wrote " << target;
    }
    EXPECT_EQ(readFile(std::string(LYR_SOURCE_DIR) + "/resources/bridge.swf"), movie);
}

TEST(BridgeMovieTest, IsAnUncompressedVersion8MovieWithTheMarkerOnce) {
    std::string movie = bridgeMovie();
    auto read = SwfMovie::read(test::bytesOf(movie));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->header().signature, "FWS");
    EXPECT_EQ(read->header().version, 8);
    EXPECT_EQ(read->header().widthPixels(), 550);
    EXPECT_EQ(read->header().heightPixels(), 400);
    EXPECT_EQ(read->header().frameRate(), 12.0);
    EXPECT_EQ(read->header().frameCount, 1);
    EXPECT_EQ(read->backgroundColor(), 0xFFFFFFu);
    std::size_t first = movie.find("!}id}!");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(movie.find("!}id}!", first + 1), std::string::npos);

    // Patched as a form patches it, the script names the form.
    movie.replace(first, 6, "000012");
    auto patched = SwfMovie::read(test::bytesOf(movie));
    ASSERT_TRUE(patched.has_value());
    auto script = findMovieScript(*patched);
    ASSERT_TRUE(script.has_value());
    EXPECT_EQ(script->formId, "000012");
}

} // namespace
} // namespace lyr::swf
