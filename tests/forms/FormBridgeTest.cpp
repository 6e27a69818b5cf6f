// A movie's road into the runtime and back, through real windows and the
// stand-in player: external calls answered through SetReturnValue, the error
// box of an unknown module, movies of old versions started through the bridge
// files, and files served under the working-folder prefix.
#include "FormsTestSupport.h"

#include "tests/support/DialogDriver.h"

#include "bridge/CommandWire.h"
#include "flashhost/FlashNotifications.h"
#include "forms/BridgeMovie.h"
#include "common/win/UniqueHandle.h"
#include "forms/ExternalResources.h"
#include "forms/ResourcePath.h"
#include "payload/WholeFile.h"
#include "sdk/RuntimeModule.h"

namespace lyr::forms::test {
namespace {

using swf::ScriptAction;

// Four calls run over two frames, and their answers must come back in call order, each wrapped in
// a string element. The two hasEI calls are expected to answer 000000 and then 000001. The later
// two answer with the registry's API description and forms list, after wire escaping.
TEST_F(FormsTest, HandshakeIsAnsweredWithTheExactTexts) {
    app.registry().setMessageBoxSink(std::make_unique<SystemMessageBoxSink>());
    Form& form = makeForm(0, formDefinition(scriptedMovie(
                                 10, {ScriptAction::call(1, "lyr.hasEI", {"{formid}", ""}),
                                      ScriptAction::call(1, "lyr.hasEI", {"{formid}", ""}),
                                      ScriptAction::call(2, "lyr.initialise", {"{formid}", ""}),
                                      ScriptAction::call(2, "lyr.initforms", {"{formid}", ""})})));
    ASSERT_TRUE(created);
    // Cleared after creation, so the only answers checked below are those of the stepped frames.
    transcript.clear();
    // Two steps, so the calls placed at 1 and at 2 have both run.
    step(form, 2);

    // Both texts are read after the step and passed through wire::escapeResult, so the test
    // expects the escaped text and not the raw one. The non-empty check keeps an empty description
    // from matching trivially.
    const std::wstring api = app.registry().apiDescription();
    const std::wstring formsList = app.registry().formsList(0);
    ASSERT_FALSE(api.empty());
    EXPECT_EQ(transcript.events(L"answer"),
              (std::vector<std::wstring>{
                  L"<string>000000</string>",
                  L"<string>000001</string>",
                  L"<string>" + wire::escapeResult(api) + L"</string>",
                  L"<string>" + wire::escapeResult(formsList) + L"</string>",
              }));
}

TEST_F(FormsTest, UnknownModuleShowsTheRuntimeErrorBoxAndAnswersEmpty) {
    // A real message box is needed here, because the dialog driver below looks for it among this
    // thread's windows.
    app.registry().setMessageBoxSink(std::make_unique<SystemMessageBoxSink>());
    Form& form = makeForm(
        0, formDefinition(scriptedMovie(10, {ScriptAction::call(1, "lyr.NoSuchModule.doIt",
                                                                {"{formid}", "<{pell}>\"x\""})})));
    ASSERT_TRUE(created);
    transcript.clear();

    std::wstring caption, text;
    // The driver watches this thread for a dialog, records its caption and message text, and then
    // presses OK. Without that press the modal box would hold step() until someone closed it.
    lyr::test::DialogDriver driver(GetCurrentThreadId(), [&](HWND dialog) {
        caption = lyr::test::windowText(dialog);
        // The static control with the message text.
        text = lyr::test::windowText(GetDlgItem(dialog, 0xFFFF));
        lyr::test::pressButton(dialog, IDOK);
    });
    step(form);
    // finish() is false when no dialog was seen during the step.
    ASSERT_TRUE(driver.finish()) << "no error box appeared";
    EXPECT_EQ(caption, L"RUNTIME ERROR");
    // The module name is the called name without its last dotted part, so lyr.NoSuchModule.doIt
    // gives lyr.NoSuchModule.
    EXPECT_EQ(text, L"Error: couldn't locate runtime module: lyr.NoSuchModule");
    // The call still gets an answer once the box is closed: an empty string element.
    EXPECT_EQ(transcript.events(L"answer"), (std::vector<std::wstring>{L"<string></string>"}));
}

// Answers "outer"; while it runs, the form gets another call of the movie,
// as when a method's message loop lets the player run, answered "inner".
class ReenteringMethod final : public ModuleMethod {
  public:
    // Takes a reference to the caller's pointer rather than its value. That lets the form be made
    // after the module is registered and still be found when invoke runs.
    explicit ReenteringMethod(Form*& form) : form_(form) {}
    // A first argument other than outer is echoed back, and no arguments at all answer an empty
    // text. Only outer triggers the nested call.
    const wchar_t* invoke(FormInterface*, const ArgumentList& arguments) override {
        if (arguments.empty() || arguments.front() != L"outer")
            return answer(arguments.empty() ? std::wstring() : arguments.front());
        // The XML of an external call to test.Calls.answer with id 000000 and a second argument
        // carrying inner in entity-escaped form.
        const std::wstring request =
            L"<invoke name=\"test.Calls.answer\" returntype=\"xml\"><arguments>"
            L"<string>000000</string><string>&lt;{pell}&gt;&quot;inner&quot;</string>"
            L"</arguments></invoke>";
        // hwndFrom must be the player window, because the form answers a call notification only
        // when its player sent it (see the WM_NOTIFY check in FormEventsTest). SendMessageW runs
        // the form's handler before it returns, so the inner call is handled completely inside
        // this invoke.
        flash::FlashCallNotify call{};
        call.header.hwndFrom = form_->playerWindow();
        call.header.code = flash::kNotifyFlashCall;
        call.request = request.c_str();
        SendMessageW(form_->window(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&call));
        // The outer answer is produced only after the nested call has returned. The test checks
        // that this answer arrives intact.
        return answer(L"outer");
    }
    std::wstring name() const override { return L"answer"; }

  private:
    // Refers to the test's local Form pointer, which must outlive this method.
    Form*& form_;
};

class CallsModule final : public RuntimeModule {
  public:
    // The third name matches the prefix of the call test.Calls.answer that the movie makes; answer
    // is the method's name.
    explicit CallsModule(Form*& form) : RuntimeModule(L"test", L"1", L"test.Calls"), form_(form) {}
    // Succeeds only if the method was added; the test asserts this before registering the module.
    bool init() override { return addMethod(std::make_unique<ReenteringMethod>(form_)); }

  private:
    Form*& form_;
};

TEST_F(FormsTest, ACallArrivingWhileAMethodRunsLeavesTheFirstAnswerWhole) {
    Form* form = nullptr;
    CallsModule calls(form);
    ASSERT_TRUE(calls.init());
    // The registry keeps a pointer to the stack object calls, which lives until the end of the
    // test.
    app.registry().addModule(calls.name(), &calls);
    // Assigning form here fills the pointer that the method holds by reference.
    form = &makeForm(
        0,
        formDefinition(scriptedMovie(
            10, {ScriptAction::call(1, "test.Calls.answer", {"{formid}", "<{pell}>\"outer\""})})));
    ASSERT_TRUE(created);
    transcript.clear();
    step(*form);
    // Exactly one answer is recorded, and it is outer. The inner call's answer neither replaces
    // nor joins the answer to the first call.
    EXPECT_EQ(transcript.events(L"answer"), (std::vector<std::wstring>{L"<string>outer</string>"}));
}

// When text is shorter than the prefix, compare checks only what remains of text and returns
// non-zero, so the result is false. For example, startsWith(L"ab", L"abc") is false.
bool startsWith(const std::wstring& text, const std::wstring& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The workspace files of a version 7 movie for a form id, and what the
// stand-in's bridge did with them.
void checkBridgedStart(const TestFormsApp& app, const TranscriptFile& transcript, int id,
                       const std::wstring& number, const char* digits) {
    SCOPED_TRACE(id);
    // The workspace file number is the form id plus one, as the callers show: id 0 uses ~swd1 and
    // id 12 uses ~swd13. The .dat file holds the movie and the .swf file holds the bridge.
    const std::wstring dat = app.workspace_ + L"\\~swd" + number + L".dat";
    const std::wstring swf = app.workspace_ + L"\\~swd" + number + L".swf";

    const auto movie = payload::readWholeFile(dat);
    ASSERT_TRUE(movie) << "no movie file";
    ASSERT_GT(movie->size(), 3u);
    // Byte 3 of the movie header is its version. The file written for a version 7 movie must carry
    // 8.
    EXPECT_EQ((*movie)[3], 8) << "the version 7 movie is played as version 8";

    const auto bridge = payload::readWholeFile(swf);
    ASSERT_TRUE(bridge) << "no bridge file";
    // The file is the same size as the bridge resource, because the six digits overwrite the
    // six-character marker without growing the file.
    ASSERT_EQ(bridge->size(), app.bridge_.size()) << "only the resource's bytes are written";
    const std::string content(bridge->begin(), bridge->end());
    const std::string original(app.bridge_.begin(), app.bridge_.end());
    // The marker is searched for in the resource rather than the written file, where it has
    // already been replaced. The three checks then require the digits at its place and every other
    // byte unchanged.
    const size_t marker = original.find("!}id}!");
    ASSERT_NE(marker, std::string::npos);
    EXPECT_EQ(content.substr(marker, 6), digits);
    EXPECT_EQ(content.substr(0, marker), original.substr(0, marker));
    EXPECT_EQ(content.substr(marker + 6), original.substr(marker + 6));

    // The player was given the bridge file, which loaded the numbered movie
    // beside it and read the id the form wrote into it.
    const auto movies = transcript.movies();
    // There are two movies: first the bridge .swf itself at version 8, then the .dat it loaded,
    // named relative to the bridge.
    ASSERT_EQ(movies.size(), 2u);
    EXPECT_PRED2(startsWith, movies[0], swf + L" | FWS | 8 | ");
    EXPECT_EQ(transcript.events(L"loadmovie"),
              (std::vector<std::wstring>{L"0 | ~swd" + number + L".dat"}));
    EXPECT_PRED2(startsWith, movies[1], L"~swd" + number + L".dat | FWS | 8 | ");
    const auto scripts = transcript.events(L"script");
    ASSERT_EQ(scripts.size(), 2u);
    // Only the first script event is pinned: 1 followed by the form id digits, for example 1 |
    // 000012 for form 12.
    EXPECT_EQ(scripts[0], L"1 | " + text::utf8ToWide(digits));
}

TEST_F(FormsTest, OldMoviesStartThroughTheBridgeFiles) {
    // A version 7 movie, which the form starts through the bridge files rather than from memory.
    const auto movie = scriptedMovie(7, {ScriptAction::call(1, "lyr.hasEI", {"{formid}", ""})});
    auto definition = formDefinition(movie);
    definition.backgroundColor = 0x00332211; // 0x00BBGGRR

    Form& main = makeForm(0, definition);
    ASSERT_TRUE(created);
    EXPECT_TRUE(main.isReady());
    step(main);
    // Form 0 writes the ~swd1 files and puts 000000 into the bridge.
    checkBridgedStart(app, transcript, 0, L"1", "000000");
    // 0x00332211 read as 0x00BBGGRR is blue 33, green 22 and red 11, reported in RGB order as
    // #112233.
    EXPECT_EQ(transcript.events(L"backgroundcolor"), (std::vector<std::wstring>{L"#112233"}));
    EXPECT_EQ(transcript.events(L"scale"), (std::vector<std::wstring>{L"ExactFit"}));

    // Cleared so that the second form's movies and scripts are counted on their own.
    transcript.clear();
    Form& twelfth = makeForm(12, definition);
    ASSERT_TRUE(created);
    step(twelfth);
    // For form 12 the files are numbered 13 and the digits are 000012.
    checkBridgedStart(app, transcript, 12, L"13", "000012");
}

TEST_F(FormsTest, NewMoviesStartFromMemoryWithTheWorkingFolderAsBase) {
    // The version number doubles as the form id, so the id digits in flashvars are 000009 and
    // 000010.
    for (std::uint8_t version : {9, 10}) {
        SCOPED_TRACE(version);
        // Cleared on each pass so that it sees only its own form's start.
        transcript.clear();
        auto definition = formDefinition(scriptedMovie(version, {}));
        definition.keepAspect = true;
        Form& form = makeForm(version, definition);
        ASSERT_TRUE(created);
        EXPECT_TRUE(form.isReady());
        // A memory movie gets the current directory as its base, in a single event.
        EXPECT_EQ(transcript.events(L"base"), (std::vector<std::wstring>{app.currentDirectory_}));
        EXPECT_EQ(transcript.events(L"flashvars"),
                  (std::vector<std::wstring>{version == 9 ? L"lyr_formid=000009"
                                                          : L"lyr_formid=000010"}));
        const auto movies = transcript.movies();
        ASSERT_EQ(movies.size(), 1u);
        // The movie source is memory, and the version byte is passed on as given.
        EXPECT_PRED2(startsWith, movies[0], L"memory | FWS | " + std::to_wstring(version) + L" | ");
        // With keepAspect set, this start reports ShowAll, as in the ShowAll rows of the scale
        // table below.
        EXPECT_EQ(transcript.events(L"scale"), (std::vector<std::wstring>{L"ShowAll"}));
        EXPECT_EQ(transcript.events(L"wmode"), (std::vector<std::wstring>{L"opaque"}));
        EXPECT_TRUE(flash::playerPassesRightButton(form.playerWindow()));
        EXPECT_EQ(form.getTitle(), L"test form");
        EXPECT_STREQ(form.getCreationTitle(), L"test form");
    }
    // No .dat file may exist in the workspace after both memory starts. The find handle is closed
    // only when a file was found.
    WIN32_FIND_DATAW data;
    HANDLE none = FindFirstFileW((app.workspace_ + L"\\*.dat").c_str(), &data);
    EXPECT_EQ(none, INVALID_HANDLE_VALUE) << "nothing is written for memory movies";
    if (none != INVALID_HANDLE_VALUE)
        FindClose(none);
}

// The scale word the player is given: from the scale and aspect switches, and
// on the bridge path always "NoScale" for a fixed movie area.
TEST_F(FormsTest, ScaleWordsByPathAndSwitches) {
    // Each row gives the version, scale, aspect, fixed-area switch and the word the player must
    // get. Without scale the word is NoScale whatever else is set. The fixed area changes the word
    // only on the version 7 path with scale and aspect both on, where ShowAll becomes NoScale;
    // version 10 with a fixed area keeps ExactFit.
    struct Case {
        std::uint8_t version;
        bool scale, aspect, fixed;
        const wchar_t* word;
    } cases[] = {
        {10, false, false, false, L"NoScale"}, {10, false, true, false, L"NoScale"},
        {10, true, false, false, L"ExactFit"}, {10, true, true, false, L"ShowAll"},
        {10, true, false, true, L"ExactFit"},  {7, false, false, false, L"NoScale"},
        {7, true, false, false, L"ExactFit"},  {7, true, true, false, L"ShowAll"},
        {7, true, true, true, L"NoScale"},
    };
    // Each row gets a new id, so no two forms in the loop share one.
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.version) << " scale " << c.scale << " aspect "
                                        << c.aspect << " fixed " << c.fixed);
        auto definition = formDefinition(scriptedMovie(c.version, {}));
        definition.scaleMovie = c.scale;
        definition.keepAspect = c.aspect;
        definition.fixedMovieArea = c.fixed;
        definition.movieAreaWidth = 100;
        definition.movieAreaHeight = 80;
        transcript.clear();
        Form& form = makeForm(id++, definition);
        ASSERT_TRUE(created);
        EXPECT_EQ(transcript.events(L"scale"), (std::vector<std::wstring>{c.word}));
        // The windows are destroyed on each pass, so the next row starts with no leftover window.
        form.destroyWindows();
    }
}

TEST_F(FormsTest, BridgeWithoutMarkerOrResourceFailsCreate) {
    // A version 6 movie, which needs the bridge resource in order to start.
    const auto movie = scriptedMovie(6, {});
    // A bridge resource built without the id marker: creation must fail and the form must not be
    // ready.
    app.bridge_ = scriptedMovie(8, {}, "no-marker");
    Form& a = makeForm(1, formDefinition(movie));
    EXPECT_FALSE(created);
    EXPECT_FALSE(a.isReady());
    // An empty resource is the second failing case.
    app.bridge_.clear();
    Form& b = makeForm(2, formDefinition(movie));
    EXPECT_FALSE(created);
    EXPECT_FALSE(b.isReady());
}

TEST_F(FormsTest, WorkingFolderUrlsServeInsideFilesOnly) {
    // Inside the working folder there is a 7-byte file, plus a 6-byte file in a subfolder.
    folders.file(L"data.txt", "inside!");
    folders.dir(L"sub");
    folders.file(L"sub\\deep.txt", "deeper");
    // A file beside the working folder, reachable by a parent step.
    lyr::test::TempDir outside;
    outside.file(L"secret.txt", "secret");
    app.currentDirectory_ = folders.path().wstring();
    // A relative path from the working folder to the outside file: ../, then the outside folder's
    // last path component, then secret.txt.
    const std::wstring toOutside =
        L"../" + outside.path().wstring().substr(outside.path().wstring().find_last_of(L'\\') + 1) +
        L"/secret.txt";

    // A foreign URL whose query climbs to that file when read as a path:
    // up to the root from wherever the process runs, then down to the file.
    std::string down = text::wideToUtf8(outside.pathOf(L"secret.txt"));
    // Drops everything up to the first backslash, which is the drive, and turns the rest into a
    // forward-slash path. For example, C:\t\a\secret.txt becomes t/a/secret.txt.
    down = down.substr(down.find('\\') + 1);
    std::replace(down.begin(), down.end(), '\\', '/');
    std::string climb;
    // Forty parent steps are taken as enough to reach the root from the process's folder.
    for (int i = 0; i < 40; ++i)
        climb += "../";
    const std::string foreign = "http://127.0.0.1:9/news.xml?q=/" + climb + down;
    // Names the URL layer writes with escapes.
    folders.file(L"my file.txt", "spaced");
    folders.file(L"\u00e9t\u00e9.txt", "summer");

    // Eight fetches run in frame 1, and the resource events come back in the same order, one per
    // fetch.
    Form& form = makeForm(
        0, formDefinition(scriptedMovie(
               10, {ScriptAction::fetch(1, "http://workdir/data.txt"),
                    ScriptAction::fetch(1, "http://workdir/sub/deep.txt"),
                    ScriptAction::fetch(1, "http://workdir/" + text::wideToUtf8(toOutside)),
                    ScriptAction::fetch(1, "http://workdir/missing.txt"),
                    ScriptAction::fetch(1, foreign),
                    ScriptAction::fetch(1, "http://workdir/my file.txt?v=2"),
                    ScriptAction::fetch(1, "http://workdir/%C3%A9t%C3%A9.txt#top"),
                    ScriptAction::fetch(1, "http://workdir/\xC3\xA9t\xC3\xA9.txt")})));
    ASSERT_TRUE(created);
    transcript.clear();
    step(form);
    const auto resources = transcript.events(L"resource");
    ASSERT_EQ(resources.size(), 8u);
    // 7 is the byte length of inside!; the files below are 6 bytes each.
    EXPECT_PRED2(startsWith, resources[0], L"http://workdir/data.txt | ok | 7 | ");
    EXPECT_PRED2(startsWith, resources[1], L"http://workdir/sub/deep.txt | ok | 6 | ");
    // A parent step out of the working folder fails even though the file exists.
    EXPECT_EQ(resources[2], L"http://workdir/" + toOutside + L" | fail");
    EXPECT_EQ(resources[3], L"http://workdir/missing.txt | fail");
    // The foreign URL is not served from disk, whatever its query resolves to when read as a path.
    EXPECT_EQ(resources[4], text::utf8ToWide(foreign) + L" | fail") << "a local file was served";
    // The query is ignored when the name is mapped, and the space in the name still finds my
    // file.txt.
    EXPECT_PRED2(startsWith, resources[5], L"http://workdir/my file.txt?v=2 | ok | 6 | ");
    // Percent-escaped UTF-8 is decoded and the fragment is dropped, which reaches été.txt.
    EXPECT_PRED2(startsWith, resources[6], L"http://workdir/%C3%A9t%C3%A9.txt#top | ok | 6 | ");
    // Raw UTF-8 bytes in the URL reach the same file, and the event records the name as wide text.
    EXPECT_PRED2(startsWith, resources[7], L"http://workdir/\u00e9t\u00e9.txt | ok | 6 | ");
}

// Reads in 256-byte pieces until a read fails or returns nothing. A failed read ends the text
// early instead of reporting an error, and the content comparison then catches the difference.
std::string readStream(IStream* stream) {
    std::string out;
    char buffer[256];
    ULONG read = 0;
    while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &read)) && read > 0)
        out.append(buffer, read);
    return out;
}

TEST_F(FormsTest, ResourceHandlerStreamsWholeFilesFromTheStart) {
    // Just over 3 MiB, with a digit every 4099 bytes. Because 4099 does not line up with the
    // 256-byte reads, a lost, repeated or reordered piece changes the text.
    std::string big(3 * 1048576 + 17, 'a');
    for (size_t i = 0; i < big.size(); i += 4099)
        big[i] = static_cast<char>('0' + i % 10);
    folders.file(L"big.bin", big);
    // An empty file must open as S_OK with an empty stream, not be reported as missing.
    folders.file(L"empty.bin", "");

    // Workdir names inside the folder open, with or without a query. A parent step, an absolute
    // path after workdir, or a missing file each give resource-not-found. A plain local path and a
    // foreign URL are handed back with use-default-handler. substr(3) drops the drive prefix, for
    // example C:\, from the folder path.
    struct Case {
        std::wstring url;
        HRESULT result;
        std::string content;
    } cases[] = {
        {L"http://workdir/big.bin", S_OK, big},
        {L"http://workdir/empty.bin", S_OK, ""},
        {L"http://workdir/big.bin?v=1", S_OK, big},
        {L"http://workdir/../big.bin", INET_E_RESOURCE_NOT_FOUND, ""},
        {L"http://workdir/" + folders.pathOf(L"big.bin"), INET_E_RESOURCE_NOT_FOUND, ""},
        {L"http://workdir/nothere.bin", INET_E_RESOURCE_NOT_FOUND, ""},
        // Not ours: a local path, and a foreign URL that folds onto the file.
        {folders.pathOf(L"big.bin"), INET_E_USE_DEFAULT_PROTOCOLHANDLER, ""},
        {L"http://other/x?/../../../../" + folders.pathOf(L"big.bin").substr(3),
         INET_E_USE_DEFAULT_PROTOCOLHANDLER, ""},
    };
    for (const Case& c : cases) {
        win::UniqueCom<IStream> stream;
        // Each case gets a fresh stream holder, so a failing case must leave it empty.
        EXPECT_EQ(openExternalResource(c.url, folders.path().wstring(), stream.put()), c.result)
            << text::wideToUtf8(c.url);
        if (c.result == S_OK) {
            ASSERT_TRUE(stream);
            // Using == inside EXPECT_TRUE keeps a mismatch from printing megabytes of content.
            EXPECT_TRUE(readStream(stream.get()) == c.content) << text::wideToUtf8(c.url);
        } else {
            EXPECT_FALSE(stream);
        }
    }
}

// A file over the kit's limit is refused by its size, before any of it is
// read; made by setting its end, it takes no disk here.
TEST_F(FormsTest, ResourceHandlerRefusesAFileOverTheLimitByItsSize) {
    const std::wstring path = folders.pathOf(L"huge.bin");
    {
        // The enclosing block closes the handle before the open call below.
        win::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file);
        LARGE_INTEGER size{};
        // One byte over the limit. SetEndOfFile at that pointer gives the file this size without
        // writing any data.
        size.QuadPart = static_cast<LONGLONG>(flash::kMaxResourceSize) + 1;
        ASSERT_TRUE(SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(file.get()));
    }
    win::UniqueCom<IStream> stream;
    // The file is refused as not found, and no stream is handed out.
    EXPECT_EQ(
        openExternalResource(L"http://workdir/huge.bin", folders.path().wstring(), stream.put()),
        INET_E_RESOURCE_NOT_FOUND);
    EXPECT_FALSE(stream);
}

// Events held for a movie that cannot take them yet go out once, after the
// movie's bridge has answered its forms list; later ones go out at once.
TEST_F(FormsTest, HeldEventsWaitForTheBridgesFormsListThenGoOutOnce) {
    // The calls at 1 to 4 are hasEI, initialise, and then initforms twice.
    Form& form = makeForm(0, formDefinition(scriptedMovie(
                                 10, {ScriptAction::call(1, "lyr.hasEI", {"{formid}", ""}),
                                      ScriptAction::call(2, "lyr.initialise", {"{formid}", ""}),
                                      ScriptAction::call(3, "lyr.initforms", {"{formid}", ""}),
                                      ScriptAction::call(4, "lyr.initforms", {"{formid}", ""})})));
    ASSERT_TRUE(created);
    transcript.clear();
    // Queued while the movie is not yet listening.
    form.deliverWhenMovieListens([&] { events::splashClosed(form); });
    // After hasEI and initialise, the event is still held.
    step(form, 2);
    EXPECT_TRUE(transcript.deliveries().empty()) << "sent before the forms list was asked for";

    // The first initforms releases the event: the legacy variable first, then the dispatched
    // record.
    step(form);
    const std::vector<std::wstring> splashClosed{
        var({L"onSplashClosed", L""}),
        var({L"lyr.__dispatchEvent", L"SplashClosed", L"Application", L"", L"status<{p}>true"})};
    EXPECT_EQ(transcript.deliveries(), splashClosed);

    transcript.clear();
    // The second initforms sends nothing more.
    step(form);
    EXPECT_TRUE(transcript.deliveries().empty()) << "held events go out once";
    // The movie is listening now, so the event goes out inside this call.
    form.deliverWhenMovieListens([&] { events::splashClosed(form); });
    EXPECT_EQ(transcript.deliveries(), splashClosed) << "a listening movie is told at once";
}

// Work handed to runSoon waits behind what is already posted to the thread,
// runs once, and is dropped when the form's windows go first.
TEST_F(FormsTest, SoonWorkRunsOnceAfterWhatIsAlreadyPosted) {
    // A thread message id of the test's own. It is told apart from the form's work because it has
    // no window.
    constexpr UINT kEarlier = WM_APP + 0x300;
    Form& form = makeForm(0, formDefinition(scriptedMovie(10, {})));
    ASSERT_TRUE(created);
    std::vector<int> order;
    // Thread messages with this id are recorded as 1. Everything else is dispatched, and that
    // dispatch is how work queued by runSoon gets to run.
    const auto pumpRecording = [&] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.hwnd == nullptr && msg.message == kEarlier)
                order.push_back(1);
            else
                DispatchMessageW(&msg);
        }
    };
    // Posted before the two runSoon calls, so it must be seen first.
    ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), kEarlier, 0, 0));
    form.runSoon([&] { order.push_back(2); });
    form.runSoon([&] { order.push_back(3); });
    // runSoon only queues the work; nothing has run before the pump.
    EXPECT_TRUE(order.empty()) << "run at once";
    pumpRecording();
    // A second pump would expose any work that ran twice; order still holding three entries shows
    // each ran once.
    pumpRecording();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    form.runSoon([&] { order.push_back(4); });
    // Destroying the windows before the pump drops work 4.
    form.destroyWindows();
    pumpRecording();
    EXPECT_EQ(order.size(), 3u) << "ran without its window";
}

} // namespace
} // namespace lyr::forms::test
