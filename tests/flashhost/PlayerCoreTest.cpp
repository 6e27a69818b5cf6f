#include "common/text/Utf.h"
#include "flashhost/standin/InvokeRequest.h"
#include "flashhost/standin/PlayerCore.h"
#include "flashhost/standin/Transcript.h"
#include "tests/flashhost/SwfBytes.h"
#include "tools/swf/ScriptedMovie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace lyr::flash {
namespace {

using swf::MovieScript;
using swf::ScriptAction;
using test::bytesOf;

// Records what the core asks of its window, as transcript lines, and lets a
// test answer calls.
class FakeSink : public PlayerSink {
  public:
    // Holds the transcript lines in order, each stripped of player number and line feed.
    std::vector<std::string> lines;
    std::map<std::wstring, std::string> files; // resolved URL -> content
    // Holds every URL passed to fetch, whether it was found or not.
    std::vector<std::wstring> fetched;
    // Runs inside sendFlashCall, so a test can answer, reload, detach or advance again while the
    // call is in progress.
    std::function<void(const std::wstring&)> onCall;
    std::vector<std::wstring> requests;
    // Stays -1 until the core sets a rate, which tells "never set" apart from the 0 that a failed
    // load sets.
    double frameRate = -1;
    int closes = 0, quits = 0, loads = 0, lastQuit = 0;
    PlayerCore* core = nullptr;

    void sendFlashCall(const std::wstring& request) override {
        requests.push_back(request);
        if (onCall)
            onCall(request);
    }
    void sendFsCommand(const std::wstring&, const std::wstring&) override {}
    // Returns nullopt for any URL not in files; the core reports that as unavailable or fail.
    // Adding a file here is also what releases a waiting action.
    std::optional<std::vector<std::uint8_t>> fetch(const std::wstring& url) override {
        fetched.push_back(url);
        auto found = files.find(url);
        if (found == files.end())
            return std::nullopt;
        return std::vector<std::uint8_t>(found->second.begin(), found->second.end());
    }
    void requestClose() override { ++closes; }
    void requestQuit(int code) override {
        ++quits;
        lastQuit = code;
    }
    void setFrameRate(double fps) override { frameRate = fps; }
    void repaint() override {}
    void movieLoaded() override { ++loads; }
    void record(std::string_view event, std::initializer_list<std::wstring_view> fields) override {
        std::string line = transcriptLine(1, event, fields);
        // transcriptLine for player 1 starts with "1\t" and ends with a line feed, so substr(2,
        // size - 3) keeps only the event and its fields.
        lines.push_back(line.substr(2, line.size() - 3)); // without player number and LF
    }
    // Matches a whole line exactly, at any position in the transcript.
    bool saw(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// Builds a version 8, 550x400 movie; the defaults are one frame at 12 fps.
std::string scriptedMovie(const MovieScript& script, std::uint16_t frames = 1, double fps = 12) {
    return swf::writeScriptedMovie(
        {.header = {.version = 8, .width = 550, .height = 400, .frameRate = fps}, .frames = frames},
        script);
}

class PlayerCoreTest : public ::testing::Test {
  protected:
    void load(const std::string& movie) {
        // A fatal ASSERT in a helper returns only from the helper, so a failed load does not stop
        // the calling test.
        ASSERT_EQ(core.loadMovieFromMemory(bytesOf(movie)), kOk);
    }

    FakeSink sink;
    // Version 8.5 is used because the core sends external calls only from version 8 on.
    PlayerCore core{sink, PlayerVersion{8, 5}};
};

TEST_F(PlayerCoreTest, CallsFireAtTheirFramesAndTakeTheAnswer) {
    MovieScript script{"000003",
                       {ScriptAction::call(1, "lyr.hasEI", {"{formid}", ""}),
                        ScriptAction::call(3, "lyr.Application.setTitle",
                                           {"{formid}", "<{pell}>\"it's & <b>\""})}};
    load(scriptedMovie(script, 2));
    // The movie line reads: loaded from memory, uncompressed FWS, version 8, 550x400, 12 fps, 2
    // frames, background #FFFFFF.
    EXPECT_TRUE(sink.saw("movie\tmemory\tFWS\t8\t550x400\t12\t2\t#FFFFFF"));
    EXPECT_TRUE(sink.saw("script\t2\t000003"));
    EXPECT_EQ(sink.frameRate, 12);
    EXPECT_EQ(sink.loads, 1);

    int answered = 0;
    // Answers from inside each call, numbering the answers from 0.
    sink.onCall = [&](const std::wstring&) {
        EXPECT_EQ(core.setReturnValue(L"<string>" + std::to_wstring(answered++) + L"</string>"),
                  kOk);
    };
    // The first advance shows frame 1, and "{formid}" is replaced by the script's form id 000003.
    EXPECT_TRUE(core.advanceFrame());
    ASSERT_EQ(sink.requests.size(), 1u);
    EXPECT_EQ(sink.requests[0], L"<invoke name=\"lyr.hasEI\" returntype=\"xml\"><arguments>"
                                L"<string>000003</string><string></string></arguments></invoke>");
    // Frame 2 has no action, so the frame-3 call remains pending.
    EXPECT_TRUE(core.advanceFrame());
    EXPECT_EQ(sink.requests.size(), 1u);
    EXPECT_EQ(core.state().actionsPending, 1u);
    // The third advance reaches script frame 3 even though the movie has two frames: script frames
    // count frames shown, not timeline positions.
    EXPECT_TRUE(core.advanceFrame());
    ASSERT_EQ(sink.requests.size(), 2u);
    EXPECT_EQ(sink.requests[1],
              L"<invoke name=\"lyr.Application.setTitle\" returntype=\"xml\"><arguments>"
              L"<string>000003</string><string>&lt;{pell}&gt;&quot;it&apos;s &amp; "
              L"&lt;b&gt;&quot;</string></arguments></invoke>");
    EXPECT_EQ(core.state().answers,
              (std::vector<std::wstring>{L"<string>0</string>", L"<string>1</string>"}));
    EXPECT_EQ(core.state().frame, 0u); // two frames: 0, 1, back to 0
    EXPECT_EQ(core.state().framesShown, 3u);

    std::vector<std::string> expected = {
        "frame\t1",  "call\t" + text::wideToUtf8(sink.requests[0]), "answer\t<string>0</string>",
        "frame\t3",  "call\t" + text::wideToUtf8(sink.requests[1]), "answer\t<string>1</string>",
        "scriptdone"};
    // Compares only the tail, because loading wrote the movie and script lines first.
    std::vector<std::string> tail(sink.lines.end() - std::ptrdiff_t(expected.size()),
                                  sink.lines.end());
    EXPECT_EQ(tail, expected);
}

TEST_F(PlayerCoreTest, UnansweredCallsAndStrayReturnValues) {
    load(scriptedMovie({"", {ScriptAction::call(1, "f", {})}}));
    // With no call in progress, setReturnValue fails and logs outside-call.
    EXPECT_EQ(core.setReturnValue(L"early"), kFail);
    EXPECT_TRUE(sink.saw("returnvalue\tearly\toutside-call"));
    core.advanceFrame();
    // A call the sink leaves unanswered logs noanswer and stores no answer.
    EXPECT_TRUE(sink.saw("noanswer"));
    EXPECT_TRUE(core.state().answers.empty());
}

TEST_F(PlayerCoreTest, NoFrameAdvancesWhileACallWaits) {
    load(scriptedMovie({"", {ScriptAction::call(1, "f", {}), ScriptAction::call(2, "g", {})}}));
    bool nested = true;
    // An advance from inside the call returns false. The frame-2 call is not sent and only one
    // frame counts as shown.
    sink.onCall = [&](const std::wstring&) { nested = core.advanceFrame(); };
    core.advanceFrame();
    EXPECT_FALSE(nested);
    EXPECT_EQ(sink.requests.size(), 1u);
    EXPECT_EQ(core.state().framesShown, 1u);
}

TEST_F(PlayerCoreTest, AMovieLoadedDuringACallEndsTheOldScript) {
    std::string second = scriptedMovie({"", {ScriptAction::call(1, "second", {})}});
    // "never" shares frame 1 with "first". Loading the second movie inside the first call drops
    // it, and the next advance runs the new script from its frame 1.
    load(scriptedMovie(
        {"", {ScriptAction::call(1, "first", {}), ScriptAction::call(1, "never", {})}}));
    sink.onCall = [&](const std::wstring& request) {
        if (invokeRequestName(request) == L"first")
            core.loadMovieFromMemory(bytesOf(second));
    };
    core.advanceFrame();
    core.advanceFrame();
    ASSERT_EQ(sink.requests.size(), 2u);
    EXPECT_EQ(invokeRequestName(sink.requests[1]), L"second");
}

TEST_F(PlayerCoreTest, ADetachedPlayerStopsCallingOut) {
    load(scriptedMovie({"", {ScriptAction::call(1, "first", {}), ScriptAction::close(1)}}));
    // Detaching inside the call suppresses the close queued at the same frame, and every later
    // advance returns false.
    sink.onCall = [&](const std::wstring&) { core.detach(); };
    core.advanceFrame();
    EXPECT_EQ(sink.requests.size(), 1u);
    EXPECT_EQ(sink.closes, 0);
    EXPECT_FALSE(core.advanceFrame());
}

TEST_F(PlayerCoreTest, CallbacksExposedByTheMovie) {
    std::wstring response = L"left alone";
    std::wstring request = buildInvokeRequest(L"LYRAS3EVENTCALLBACK", {L"event"});
    // The response starts non-empty so the test can show that a failed call clears it.
    EXPECT_EQ(core.callFunction(request, response), kFail); // no movie
    load(scriptedMovie({"", {ScriptAction::expose(1, "LYRAS3EVENTCALLBACK", "<true/>")}}));
    // A callback is exposed only once its expose action's frame has run.
    EXPECT_EQ(core.callFunction(request, response), kFail); // not exposed yet
    EXPECT_EQ(response, L"");
    core.advanceFrame();
    EXPECT_EQ(core.callFunction(request, response), kOk);
    EXPECT_EQ(response, L"<true/>");
    EXPECT_TRUE(sink.saw("callfunction\t" + text::wideToUtf8(request) + "\t<true/>"));
    // Only exposed names are answered.
    EXPECT_EQ(core.callFunction(buildInvokeRequest(L"other", {}), response), kFail);
}

TEST(PlayerCoreVersionTest, ExternalCallsNeedVersion8) {
    FakeSink sink;
    PlayerCore core{sink, PlayerVersion{7, 0}};
    std::string movie = scriptedMovie({"", {ScriptAction::call(1, "f", {})}});
    ASSERT_EQ(core.loadMovieFromMemory(bytesOf(movie)), kOk);
    // Below version 8 the call is not sent; it is logged with its request and "unavailable".
    // callFunction and setReturnValue fail, and $version reports major 7.
    core.advanceFrame();
    EXPECT_TRUE(sink.requests.empty());
    EXPECT_TRUE(
        sink.saw("call\t" + text::wideToUtf8(buildInvokeRequest(L"f", {})) + "\tunavailable"));
    std::wstring response;
    EXPECT_EQ(core.callFunction(L"<invoke name=\"f\"/>", response), kFail);
    EXPECT_EQ(core.setReturnValue(L"x"), kFail);
    std::wstring version;
    EXPECT_EQ(core.getVariable(L"$version", version), kOk);
    EXPECT_EQ(version, L"WIN 7,0,0,0");
}

TEST_F(PlayerCoreTest, KeepsWhatItIsTold) {
    load(scriptedMovie({}));
    std::wstring value;
    // Reading an unset variable fails and logs "unset".
    EXPECT_EQ(core.getVariable(L"lyr.__callFunction", value), kFail);
    EXPECT_EQ(core.setVariable(L"lyr.__callFunction", L"onFormResize!}}v{}!10"), kOk);
    EXPECT_EQ(core.getVariable(L"lyr.__callFunction", value), kOk);
    EXPECT_EQ(value, L"onFormResize!}}v{}!10");
    // An empty variable name is refused as an invalid argument.
    EXPECT_EQ(core.setVariable(L"", L"x"), kInvalidArg);
    EXPECT_EQ(core.setBase(L"C:\\work"), kOk);
    EXPECT_EQ(core.setWMode(L"opaque"), kOk);
    EXPECT_EQ(core.setFlashVars(L"a=1&b=2"), kOk);
    const PlayerState& s = core.state();
    EXPECT_EQ(s.base, L"C:\\work");
    EXPECT_EQ(s.wmode, L"opaque");
    EXPECT_EQ(s.flashVars, L"a=1&b=2");
    // Transcript fields double each backslash, so the base C:\work appears as C:\\work.
    for (const char* line :
         {"setvariable\tlyr.__callFunction\tonFormResize!}}v{}!10", "base\tC:\\\\work",
          "wmode\topaque", "flashvars\ta=1&b=2", "getvariable\tlyr.__callFunction\tunset"})
        EXPECT_TRUE(sink.saw(line)) << line;

    // Settings of the host survive a new movie; the movie's variables do not.
    load(scriptedMovie({}));
    EXPECT_EQ(core.state().base, L"C:\\work");
    EXPECT_TRUE(core.state().variables.empty());
}

TEST_F(PlayerCoreTest, FramesAndLabels) {
    // Writes three frames, with "menu" written after the first showFrame, so the label names frame
    // 1 counting from 0.
    swf::SwfWriter writer({.version = 8});
    writer.showFrame();
    writer.addTag(swf::kTagCodeFrameLabel, std::string("menu\0", 5));
    writer.showFrame();
    writer.showFrame();
    std::string movie = writer.finish();
    EXPECT_EQ(core.gotoFrame(1), kFail); // nothing loaded
    load(movie);
    EXPECT_EQ(core.gotoFrame(2), kOk);
    EXPECT_EQ(core.state().frame, 2u);
    // A frame past the end succeeds but leaves the frame at 2, the last one.
    EXPECT_EQ(core.gotoFrame(99), kOk);
    EXPECT_EQ(core.state().frame, 2u);
    EXPECT_EQ(core.gotoFrame(-1), kInvalidArg);
    // With target "/", the label "menu" moves the frame to 1.
    EXPECT_EQ(core.gotoLabel(L"/", L"menu"), kOk);
    EXPECT_EQ(core.state().frame, 1u);
    // An unknown label on another target succeeds, keeps the frame and remembers the label.
    EXPECT_EQ(core.gotoLabel(L"_root.clip", L"other"), kOk);
    EXPECT_EQ(core.state().frame, 1u);
    EXPECT_EQ(core.state().label, L"other");
    EXPECT_TRUE(sink.saw("gotoframe\t2"));
    EXPECT_TRUE(sink.saw("gotolabel\t/\tmenu"));
}

TEST_F(PlayerCoreTest, BackgroundColour) {
    // With no movie the background is white; after loading it is the movie's own colour.
    EXPECT_EQ(core.effectiveBackground(), 0xFFFFFFu);
    load(swf::simpleMovie({.version = 8}, {0x11, 0x22, 0x33}, 1));
    EXPECT_EQ(core.effectiveBackground(), 0x112233u);
    // setBackgroundColor overrides the movie's colour and refuses values above 0xFFFFFF. Passing
    // -1 drops the override, giving 0x112233 again.
    EXPECT_EQ(core.setBackgroundColor(0x00ABCDEF), kOk);
    EXPECT_EQ(core.effectiveBackground(), 0xABCDEFu);
    EXPECT_EQ(core.setBackgroundColor(0x1000000), kInvalidArg);
    EXPECT_EQ(core.setBackgroundColor(-1), kOk);
    EXPECT_EQ(core.effectiveBackground(), 0x112233u);
    struct Row {
        const wchar_t* text;
        Result result;
        std::uint32_t colour;
    };
    // setBGColor takes six hex digits, with or without '#'. A refused text leaves the previous
    // colour A0B0C0 in force.
    for (Row row : {Row{L"#102030", kOk, 0x102030}, Row{L"a0b0c0", kOk, 0xA0B0C0},
                    Row{L"#12345", kInvalidArg, 0xA0B0C0}, Row{L"#12345g", kInvalidArg, 0xA0B0C0},
                    Row{L"", kInvalidArg, 0xA0B0C0}}) {
        EXPECT_EQ(core.setBGColor(row.text), row.result) << row.text;
        EXPECT_EQ(core.effectiveBackground(), row.colour) << row.text;
    }
    // The numeric override is logged as #RRGGBB and -1 as written. A rejected bgcolor text is
    // logged too.
    EXPECT_TRUE(sink.saw("backgroundcolor\t#ABCDEF"));
    EXPECT_TRUE(sink.saw("backgroundcolor\t-1"));
    EXPECT_TRUE(sink.saw("bgcolor\t#12345g"));
}

TEST_F(PlayerCoreTest, ScaleWordsAndModes) {
    struct Row {
        const wchar_t* word;
        ScaleMode mode;
    };
    // Words match regardless of case, and an unknown word falls back to ShowAll. The word itself
    // is kept verbatim in scale.
    for (Row row : {Row{L"NoScale", ScaleMode::NoScale}, Row{L"noscale", ScaleMode::NoScale},
                    Row{L"ExactFit", ScaleMode::ExactFit}, Row{L"NoBorder", ScaleMode::NoBorder},
                    Row{L"ShowAll", ScaleMode::ShowAll}, Row{L"NoScale", ScaleMode::NoScale},
                    Row{L"whatever", ScaleMode::ShowAll}}) {
        EXPECT_EQ(core.setScale(row.word), kOk);
        EXPECT_EQ(core.state().scaleMode, row.mode) << row.word;
        EXPECT_EQ(core.state().scale, row.word);
    }
    // Numeric mode 2 is ExactFit. Scale mode 4 and align value 16 are out of range.
    EXPECT_EQ(core.setScaleMode(2), kOk);
    EXPECT_EQ(core.state().scaleMode, ScaleMode::ExactFit);
    EXPECT_EQ(core.setScaleMode(4), kInvalidArg);
    EXPECT_EQ(core.setAlignMode(16), kInvalidArg);
}

TEST_F(PlayerCoreTest, StageFollowsScaleAndAlignModes) {
    load(swf::simpleMovie({.version = 8, .width = 400, .height = 200}, {}, 1));
    struct Row {
        ScaleMode mode;
        int align;
        int width, height;
        StageRect stage;
    };
    // StageRect is left, top, right, bottom for a 400x200 movie. ShowAll scales by the smaller
    // ratio: in 800x800 the factor is 2, giving 800x400 centred at top 200. NoBorder uses the
    // larger ratio: 4 gives 1600x800 and left -400. NoScale keeps 400x200, centred at 100,100 in
    // 600x400. Aligned right and bottom in 300x100, it starts at -100,-100.
    const Row rows[] = {
        {ScaleMode::ShowAll, 0, 800, 800, {0, 200, 800, 600}},
        {ScaleMode::ShowAll, 0, 300, 600, {0, 225, 300, 375}},
        {ScaleMode::ShowAll, kAlignTop, 800, 800, {0, 0, 800, 400}},
        {ScaleMode::ShowAll, kAlignBottom, 800, 800, {0, 400, 800, 800}},
        {ScaleMode::ShowAll, 0, 1000, 200, {300, 0, 700, 200}},
        {ScaleMode::ShowAll, kAlignRight, 1000, 200, {600, 0, 1000, 200}},
        {ScaleMode::NoBorder, 0, 800, 800, {-400, 0, 1200, 800}},
        {ScaleMode::ExactFit, kAlignLeft, 123, 45, {0, 0, 123, 45}},
        {ScaleMode::NoScale, 0, 600, 400, {100, 100, 500, 300}},
        {ScaleMode::NoScale, kAlignLeft | kAlignTop, 600, 400, {0, 0, 400, 200}},
        {ScaleMode::NoScale, kAlignRight | kAlignBottom, 300, 100, {-100, -100, 300, 100}},
    };
    for (const Row& row : rows) {
        core.setScaleMode(int(row.mode));
        core.setAlignMode(row.align);
        EXPECT_EQ(core.stageRect(row.width, row.height), row.stage)
            << int(row.mode) << " " << row.align << " " << row.width << "x" << row.height;
    }
}

TEST_F(PlayerCoreTest, RelativeUrlsResolveAgainstBaseThenMovie) {
    struct Row {
        const wchar_t* base;
        const wchar_t* url;
        const wchar_t* resolved;
    };
    // An empty base leaves the URL as is. A base is joined with a backslash, or with '/' for http.
    // Drive paths, URLs and UNC paths ignore the base.
    const Row before[] = {
        {L"", L"a.swf", L"a.swf"},
        {L"C:\\work", L"a.swf", L"C:\\work\\a.swf"},
        {L"C:\\work\\", L"sub\\a.swf", L"C:\\work\\sub\\a.swf"},
        {L"http://lyr/dir/", L"a.txt", L"http://lyr/dir/a.txt"},
        {L"http://lyr/dir", L"a.txt", L"http://lyr/dir/a.txt"},
        {L"C:\\work", L"D:\\x.swf", L"D:\\x.swf"},
        {L"C:\\work", L"http://lyr/x.txt", L"http://lyr/x.txt"},
        {L"C:\\work", L"\\\\server\\x.swf", L"\\\\server\\x.swf"},
    };
    for (const Row& row : before) {
        core.setBase(row.base);
        EXPECT_EQ(core.resolveUrl(row.url), row.resolved) << row.url;
    }
    core.setBase(L"");
    // With an empty base, relative URLs resolve against the directory of the loaded movie.
    sink.files[L"C:\\movies\\start.swf"] = scriptedMovie({});
    EXPECT_EQ(core.setMovie(L"C:\\movies\\start.swf"), kOk);
    EXPECT_EQ(core.resolveUrl(L"next.swf"), L"C:\\movies\\next.swf");
}

TEST_F(PlayerCoreTest, ResourcesAndOtherLayers) {
    sink.files[L"C:\\movies\\data.txt"] = "hello";
    sink.files[L"http://lyr/page.txt"] = "";
    sink.files[L"C:\\movies\\layer.swf"] = scriptedMovie({});
    sink.files[L"C:\\movies\\junk.swf"] = "not a movie";
    sink.files[L"C:\\movies\\start.swf"] = scriptedMovie(
        {"",
         {ScriptAction::fetch(1, "data.txt"), ScriptAction::fetch(1, "http://lyr/page.txt"),
          ScriptAction::fetch(1, "missing.txt"), ScriptAction::loadMovie(1, 2, "layer.swf"),
          ScriptAction::loadMovie(1, 3, "junk.swf"), ScriptAction::loadMovie(1, 4, "gone.swf")}});
    EXPECT_EQ(core.setMovie(L"C:\\movies\\start.swf"), kOk);
    core.advanceFrame();
    // A resource line carries the URL as written, ok, the byte count and eight hex digits, all
    // zeros for empty content. A missing file logs fail. loadmovie reports ok, unreadable for
    // content that is not a movie, and unavailable for a missing file.
    for (const char* line :
         {"resource\tdata.txt\tok\t5\t3610a686", "resource\thttp://lyr/page.txt\tok\t0\t00000000",
          "resource\tmissing.txt\tfail", "loadmovie\t2\tlayer.swf\tok",
          "loadmovie\t3\tjunk.swf\tunreadable", "loadmovie\t4\tgone.swf\tunavailable"})
        EXPECT_TRUE(sink.saw(line)) << line;
    // Only the layer that loaded is recorded, and the main movie's source is unchanged.
    EXPECT_EQ(core.state().layers, (std::map<int, std::wstring>{{2, L"layer.swf"}}));
    EXPECT_EQ(core.state().movieSource, L"C:\\movies\\start.swf");
}

// A waiting action holds itself and everything after it until its file
// exists; the frames go on meanwhile.
TEST_F(PlayerCoreTest, WaitingActionsHoldTheScriptUntilTheirFileExists) {
    sink.files[L"C:\\movies\\start.swf"] =
        scriptedMovie({"",
                       {ScriptAction::call(1, "before", {}), ScriptAction::waitFor(1, "C:\\gate"),
                        ScriptAction::call(1, "after", {}), ScriptAction::call(2, "later", {})}});
    EXPECT_EQ(core.setMovie(L"C:\\movies\\start.swf"), kOk);
    // Three advances send only "before"; the wait, "after" and "later" stay pending.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(core.advanceFrame());
    ASSERT_EQ(sink.requests.size(), 1u);
    EXPECT_FALSE(sink.saw("waited\tC:\\\\gate"));
    EXPECT_EQ(core.state().actionsPending, 3u);

    // Making the gate fetchable releases the wait on the next advance.
    sink.files[L"C:\\gate"] = "";
    core.advanceFrame();
    EXPECT_TRUE(sink.saw("waited\tC:\\\\gate"));
    ASSERT_EQ(sink.requests.size(), 3u) << "both held calls are overdue and run at once";
    EXPECT_EQ(sink.requests[1], buildInvokeRequest(L"after", {}));
    EXPECT_EQ(sink.requests[2], buildInvokeRequest(L"later", {}));
    EXPECT_TRUE(sink.saw("scriptdone"));
}

TEST_F(PlayerCoreTest, MissingOrBrokenMoviesAreReported) {
    // A missing file fails and logs unavailable, with the backslash doubled in the transcript.
    EXPECT_EQ(core.setMovie(L"C:\\nowhere.swf"), kFail);
    EXPECT_TRUE(sink.saw("movie\tC:\\\\nowhere.swf\tunavailable"));
    // The bytes start like an uncompressed movie but are too short for its header.
    std::string junk = "FWS\x08garbage";
    EXPECT_EQ(core.loadMovieFromMemory(bytesOf(junk)), kFail);
    EXPECT_TRUE(sink.saw("movie\tmemory\tunreadable\ttoo short"));
    EXPECT_FALSE(core.state().movieLoaded);
    // A failed load sets the frame rate to 0, and no frame can advance.
    EXPECT_EQ(sink.frameRate, 0);
    EXPECT_FALSE(core.advanceFrame());
    // A negative layer is an invalid argument.
    EXPECT_EQ(core.loadMovie(-1, L"x.swf"), kInvalidArg);
}

// The bridge movie: form id patched into the script, handshake, then the
// author's movie beside it.
TEST_F(PlayerCoreTest, BridgeLoadsTheAuthorsMovieOfItsForm) {
    // The bridge's call receives form id 000012; then loadBridged loads a .dat named from that id
    // into layer 0.
    MovieScript bridge{"000012",
                       {ScriptAction::call(1, "lyr.initialise", {"{formid}", "<{pell}>\"\""}),
                        ScriptAction::loadBridged(1)}};
    sink.files[L"C:\\ws\\~swd13.swf"] = scriptedMovie(bridge);
    sink.files[L"C:\\ws\\~swd13.dat"] =
        scriptedMovie({"000012", {ScriptAction::call(1, "author", {"{formid}"})}});
    EXPECT_EQ(core.setMovie(L"C:\\ws\\~swd13.swf"), kOk);
    core.advanceFrame();
    // Form id 000012 yields ~swd13.dat, found beside the bridge in C:\ws, and it becomes the movie
    // source.
    EXPECT_TRUE(sink.saw("loadmovie\t0\t~swd13.dat"));
    EXPECT_EQ(core.state().movieSource, L"~swd13.dat");
    // The next advance runs the author movie's frame-1 call with that movie's own form id.
    core.advanceFrame();
    ASSERT_EQ(sink.requests.size(), 2u);
    EXPECT_EQ(sink.requests[0],
              buildInvokeRequest(L"lyr.initialise", {L"000012", L"<{pell}>\"\""}));
    EXPECT_EQ(sink.requests[1], buildInvokeRequest(L"author", {L"000012"}));

    // An id the form never patched in.
    sink.files[L"C:\\ws\\raw.swf"] = scriptedMovie({"!}id}!", {ScriptAction::loadBridged(1)}});
    EXPECT_EQ(core.setMovie(L"C:\\ws\\raw.swf"), kOk);
    core.advanceFrame();
    // The unpatched id yields ~swdNaN.dat, which is not found and is logged as unavailable.
    EXPECT_TRUE(sink.saw("movie\t~swdNaN.dat\tunavailable"));
}

TEST_F(PlayerCoreTest, CloseAndQuitActions) {
    // Both actions sit at frame 2, so nothing happens on the first advance. The second advance
    // runs both, logs the quit code and ends the script.
    load(scriptedMovie({"", {ScriptAction::close(2), ScriptAction::quit(2, 7)}}));
    core.advanceFrame();
    EXPECT_EQ(sink.closes + sink.quits, 0);
    core.advanceFrame();
    EXPECT_EQ(sink.closes, 1);
    EXPECT_EQ(sink.quits, 1);
    EXPECT_EQ(sink.lastQuit, 7);
    EXPECT_TRUE(sink.saw("quit\t7"));
    EXPECT_TRUE(sink.saw("scriptdone"));
}

} // namespace
} // namespace lyr::flash
