/*
 * Tests the binary movie-script format in four parts: the validator movieScriptProblem, the
 * encodeMovieScript/decodeMovieScript pair, the integer parser used for layer and exit-code texts,
 * and embedding a script in a generated SWF for findMovieScript to read back. A script that passes
 * validation must decode to an equal script after encoding. Truncated or patched bodies must be
 * refused. The expected byte layout is written out by hand, so any change to the encoder must be
 * mirrored here.
 */
#include "flashhost/swf/MovieScript.h"
#include "tests/flashhost/SwfBytes.h"
#include "tools/swf/ScriptedMovie.h"

#include <gtest/gtest.h>

namespace lyr::swf {
namespace {

using test::bytesOf;

// Builds a script with one action of each kind, plus extremes. Frame 70000 does not fit in 16
// bits, the name is 300 bytes and the argument is 100000 bytes. The text also holds multi-byte
// UTF-8, so lengths and frames wider than 16 bits are exercised.
MovieScript everyKind() {
    MovieScript script;
    script.formId = "!}id}!";
    script.actions = {
        ScriptAction::call(1, "lyr.hasEI", {"{formid}", ""}),
        ScriptAction::call(1, "lyr.Application.setTitle",
                           {"000000", "<{pell}>\"t\u00eftle \xe2\x82\xac\""}),
        ScriptAction::call(2, "noargs", {}),
        ScriptAction::rawCall(3, "<invoke name=\"x\"><arguments><null/></arguments></invoke>"),
        ScriptAction::expose(3, "LYRAS3EVENTCALLBACK", "<undefined/>"),
        ScriptAction::fetch(4, "http://lyr/data.txt"),
        ScriptAction::loadMovie(5, 3, "other.swf"),
        ScriptAction::fsCommand(5, "quit", ""),
        ScriptAction::loadBridged(6),
        ScriptAction::close(7),
        ScriptAction::quit(8, -1),
        ScriptAction::waitFor(9, "C:\\gate"),
        ScriptAction::call(70000, std::string(300, 'n'), {std::string(100000, 'a')}),
    };
    return script;
}

TEST(MovieScriptTest, RoundTripsEveryKind) {
    // Covers an empty script, a script with an id but no actions, and the full set. Each must
    // validate before it is encoded, because the round trip is only promised for valid scripts.
    const MovieScript scripts[] = {MovieScript{}, MovieScript{"000012", {}}, everyKind()};
    for (const MovieScript& script : scripts) {
        ASSERT_FALSE(movieScriptProblem(script).has_value());
        std::string body = encodeMovieScript(script);
        auto decoded = decodeMovieScript(bytesOf(body));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, script);
    }
}

TEST(MovieScriptTest, EncodingFollowsTheDocumentedLayout) {
    MovieScript script{"07", {ScriptAction::call(258, "f", {"x"})}};
    // The layout is the magic "LYRS" and layout byte 1, the form id length as 4-byte little-endian
    // (2) followed by "07", then a 2-byte action count. Each action is a kind byte (1 for call), a
    // 4-byte frame (258 = 0x102 gives 02 01 00 00), a one-byte text count, and each text as a
    // 4-byte length plus its bytes. A call's texts are its name followed by its arguments.
    std::string expected = std::string("LYRS\x01", 5) + std::string("\x02\x00\x00\x00", 4) + "07" +
                           std::string("\x01\x00", 2) +                 // one action
                           std::string("\x01\x02\x01\x00\x00\x02", 6) + // call, frame 258, 2 texts
                           std::string("\x01\x00\x00\x00", 4) + "f" +
                           std::string("\x01\x00\x00\x00", 4) + "x";
    EXPECT_EQ(encodeMovieScript(script), expected);
}

TEST(MovieScriptTest, ProblemsAreNamed) {
    struct Case {
        const char* name;
        ScriptAction action;
    };
    // Each case breaks one rule. Frames start at 1. A call needs at least a name. A raw call may
    // not carry two texts and close may carry none. The kind must be known. Layers and exit codes
    // must parse as an int. All text must be valid UTF-8.
    const Case cases[] = {
        {"frame 0", ScriptAction::call(0, "f", {})},
        {"call without name", {ScriptActionKind::Call, 1, {}}},
        {"raw call with two texts", {ScriptActionKind::RawCall, 1, {"a", "b"}}},
        {"close with a text", {ScriptActionKind::Close, 1, {"x"}}},
        {"unknown kind", {ScriptActionKind(42), 1, {}}},
        {"layer not a number", {ScriptActionKind::LoadMovie, 1, {"one", "a.swf"}}},
        {"exit code too large", {ScriptActionKind::Quit, 1, {"99999999999"}}},
        {"bad UTF-8", ScriptAction::fetch(1, "\xff\xfe")},
    };
    for (const Case& c : cases) {
        // The empty form id validates, so any problem found comes from the action alone.
        MovieScript script{"", {c.action}};
        EXPECT_TRUE(movieScriptProblem(script).has_value()) << c.name;
    }
    // The form id itself must also be valid UTF-8.
    EXPECT_TRUE(movieScriptProblem(MovieScript{"\xc3", {}}).has_value());
}

TEST(MovieScriptTest, IntegersOfLayersAndExitCodes) {
    struct Row {
        const char* text;
        std::optional<int> value;
    };
    // Only plain decimal digits with an optional leading minus, inside the int range, are
    // accepted. The minimum is written as -2147483647 - 1 because 2147483648 alone is not an int
    // literal.
    for (Row row : {Row{"0", 0}, Row{"-1", -1}, Row{"2147483647", 2147483647},
                    Row{"-2147483648", -2147483647 - 1}, Row{"2147483648", std::nullopt},
                    Row{"", std::nullopt}, Row{"-", std::nullopt}, Row{" 1", std::nullopt},
                    Row{"1x", std::nullopt}, Row{"+1", std::nullopt}})
        EXPECT_EQ(parseScriptInteger(row.text), row.value) << row.text;
}

TEST(MovieScriptTest, RejectsDamagedBodies) {
    std::string good = encodeMovieScript(everyKind());
    // Every proper prefix is incomplete.
    for (std::size_t n = 0; n < good.size(); n += (n < 64 ? 1 : 997))
        EXPECT_FALSE(decodeMovieScript(bytesOf(good.substr(0, n))).has_value()) << n;

    std::string small = encodeMovieScript(MovieScript{"id", {ScriptAction::close(1)}});
    auto patched = [&](std::size_t offset, std::string bytes) {
        std::string copy = small;
        copy.replace(offset, bytes.size(), bytes);
        return copy;
    };
    // Offsets: magic 0, version 4, form id length 5, form id 9, count 11,
    // kind 13, frame 14, text count 18.
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Each entry breaks one field of a close-only script. Close takes no texts, so setting the
    // count at offset 18 to 1 must be refused.
    const Case cases[] = {
        {"trailing byte", small + "x"},
        {"magic", patched(0, "LYRX")},
        {"layout version", patched(4, "\x02")},
        {"form id longer than the body", patched(5, std::string("\xff\xff\xff\x7f", 4))},
        {"more actions than present", patched(11, "\x02")},
        {"unknown kind", patched(13, "\x63")},
        {"frame 0", patched(14, std::string("\x00\x00\x00\x00", 4))},
        {"texts where none belong", patched(18, "\x01")},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(decodeMovieScript(bytesOf(c.bytes)).has_value()) << c.name;
    // The unpatched body still decodes, so the failures above come from the patches alone.
    EXPECT_TRUE(decodeMovieScript(bytesOf(small)).has_value());

    // Runs 20000 single-byte corruptions with a fixed seed, so any failure repeats. The result is
    // discarded: this only demands that the decoder returns on arbitrary bytes.
    test::Lcg lcg(99);
    for (int round = 0; round < 20000; ++round) {
        std::string copy = good.substr(0, 600);
        copy[lcg.next() % copy.size()] = char(lcg.next());
        (void)decodeMovieScript(bytesOf(copy));
    }
}

TEST(MovieScriptTest, ScriptedMovieCarriesItsScript) {
    MovieScript script = everyKind();
    // The background bytes 0x10, 0x20, 0x30 are expected back packed as 0x102030.
    ScriptedMovieSpec params{.header = {.version = 8, .width = 320, .height = 240, .frameRate = 30},
                             .background = {0x10, 0x20, 0x30},
                             .frames = 4};
    // The script must come through SwfMovie::read from both the compressed and the uncompressed
    // file.
    for (bool compressed : {false, true}) {
        params.header.compressed = compressed;
        std::string file = writeScriptedMovie(params, script);
        auto movie = SwfMovie::read(bytesOf(file));
        ASSERT_TRUE(movie.has_value());
        EXPECT_EQ(movie->header().frameCount, 4);
        EXPECT_EQ(movie->backgroundColor(), 0x102030u);
        EXPECT_EQ(findMovieScript(*movie), script);
    }
    // A plain movie with no script yields no script rather than an empty one.
    EXPECT_FALSE(findMovieScript(*SwfMovie::read(bytesOf(simpleMovie({}, {}, 1)))).has_value());
    const MovieScript badScript{"", {ScriptAction::call(0, "f", {})}};
    // An invalid script makes the writer return an empty string, and scriptedMovieProblem blames
    // the "script" field. Zero frames is refused even with an empty script.
    EXPECT_EQ(writeScriptedMovie(params, badScript), "");
    EXPECT_EQ(scriptedMovieProblem(params, badScript).value_or(FieldError{}).field, "script");
    params.frames = 0;
    EXPECT_TRUE(scriptedMovieProblem(params, MovieScript{}).has_value());
}

} // namespace
} // namespace lyr::swf
