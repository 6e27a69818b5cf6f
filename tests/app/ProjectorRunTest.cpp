// A packed projector of two forms running under Wine: a scripted movie of
// version 10 that goes through the handshake, and a version 7 movie started
// through the bridge files. Judged by the player transcript, the workspace
// while it runs, the exit code and what is left afterwards.
#include "tests/support/ProcessHarness.h"
#include "tests/support/ScriptedProject.h"

#include "common/text/Utf.h"
#include "tests/support/TranscriptReader.h"
#include "tools/swf/ScriptedMovie.h"

#include <gtest/gtest.h>

#include <shlobj.h>

using namespace std::chrono_literals;

namespace lyr::test {
namespace {

using swf::ScriptAction;

// The events of one player as UTF-8 texts, their fields joined with " | ".
std::vector<std::string> fieldsOf(const std::vector<TranscriptLine>& lines, int player,
                                  const std::string& event) {
    std::vector<std::string> out;
    for (const std::wstring& fields : transcriptEvents(lines, text::utf8ToWide(event), player)) {
        out.push_back(text::wideToUtf8(fields));
    }
    return out;
}

TEST(ProjectorRun, TwoFormsHandshakeBridgeEventsAndCleanExit) {
    TempDir dir, temp;
    payload::ProjectSettings settings;
    settings.title = L"E2E";
    settings.showInTaskbar = true;
    settings.forms.push_back(scriptedForm(
        L"main",
        scriptedMovie(10, {ScriptAction::call(1, "lyr.hasEI", {"{formid}", ""}),
                           ScriptAction::call(1, "lyr.hasEI", {"{formid}", ""}),
                           ScriptAction::call(2, "lyr.initforms", {"{formid}", ""}),
                           ScriptAction::call(2, "lyr.Gadgets.spin", {"{formid}", ""})}),
        40));
    settings.forms.push_back(scriptedForm(
        L"old", scriptedMovie(7, {ScriptAction::call(1, "lyr.hasEI", {"{formid}", ""})}), 420));
    const std::vector<std::uint8_t> module0{'M', 'Z', 0, 1, 2, 0xFF}, module1(3000, 0x5A);
    settings.extensionModules.resize(2);
    settings.extensionModules[0].setContent(module0);
    settings.extensionModules[1].setContent(module1);
    writeProjector(dir / L"run.exe", settings);

    const fs::path transcript = dir / L"transcript.txt";
    ChildProcess child(dir / L"run.exe", dir.path(), temp.path(),
                       {{L"LYR_PLAYER_TRANSCRIPT", transcript.wstring()}});
    ASSERT_TRUE(child.started());
    HWND main = waitForWindow(child.id(), L"LYRPELL3WINDOW", L"main window", 30s);
    ASSERT_NE(main, nullptr) << "the main form did not appear";

    // A command of a module nobody registered opens the error box; answer it.
    ASSERT_TRUE(
        answerRuntimeError(child.id(), L"Error: couldn't locate runtime module: lyr.Gadgets", 30s))
        << "no RUNTIME ERROR box";

    // While it runs: one workspace holding the modules and the old movie's files.
    fs::path workspace;
    ASSERT_TRUE(waitFor(
        [&] {
            for (const auto& entry : fs::directory_iterator(temp.path())) {
                if (fs::exists(entry.path() / L"~swd2.swf")) {
                    workspace = entry.path();
                    return true;
                }
            }
            return false;
        },
        20s))
        << "no workspace with the bridge files";
    EXPECT_EQ(workspace.filename().wstring().substr(0, 3), L"wrd");
    EXPECT_EQ(readFile(workspace / L"0.lyd"), module0);
    EXPECT_EQ(readFile(workspace / L"1.lyd"), module1);
    EXPECT_TRUE(fs::exists(workspace / L"~swd2.dat"));

    ASSERT_TRUE(waitFor(
        [&] {
            return !fieldsOf(readTranscript(transcript), kMainFormPlayer, "scriptdone").empty();
        },
        30s))
        << "the main movie's script did not finish";
    // The old movie's bridge loads its data movie on a frame of its own, which under
    // load can come after the main movie is done.
    ASSERT_TRUE(waitFor(
        [&] {
            return fieldsOf(readTranscript(transcript), kSecondFormPlayer, "movie").size() >= 2;
        },
        30s))
        << "the old movie's bridge did not load its data movie";

    // A resize of the main form reaches its movie as a legacy call and a record.
    SetWindowPos(main, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{}, outer{};
    GetClientRect(main, &client);
    GetWindowRect(main, &outer);
    const std::string sizes = std::to_string(client.right) + "!}}v{}!" +
                              std::to_string(client.bottom) + "!}}v{}!" +
                              std::to_string(outer.right - outer.left) + "!}}v{}!" +
                              std::to_string(outer.bottom - outer.top);
    const std::string legacy = "lyr.__callFunction | onFormResize!}}v{}!main!}}v{}!" + sizes;
    const std::string record =
        "lyr.__callFunction | lyr.__dispatchEvent!}}v{}!FormResize!}}v{}!Application!}}v{}!!}}v{}!"
        "formname<{p}>main<{!p!}>clientWidth<{p}>" +
        std::to_string(client.right) + "<{!p!}>clientHeight<{p}>" + std::to_string(client.bottom) +
        "<{!p!}>width<{p}>" + std::to_string(outer.right - outer.left) + "<{!p!}>height<{p}>" +
        std::to_string(outer.bottom - outer.top);
    ASSERT_TRUE(waitFor(
        [&] {
            auto set = fieldsOf(readTranscript(transcript), kMainFormPlayer, "setvariable");
            return std::find(set.begin(), set.end(), record) != set.end();
        },
        10s))
        << "no FormResize record for the new size";
    auto set = fieldsOf(readTranscript(transcript), kMainFormPlayer, "setvariable");
    auto legacyAt = std::find(set.begin(), set.end(), legacy);
    auto recordAt = std::find(set.begin(), set.end(), record);
    ASSERT_NE(legacyAt, set.end()) << "no onFormResize call for the new size";
    EXPECT_EQ(legacyAt + 1, recordAt) << "the legacy call goes right before the record";

    PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(child.waitForExit(30s), 0u);

    const auto lines = readTranscript(transcript);
    const auto answers = fieldsOf(lines, kMainFormPlayer, "answer");
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0], "<string>000000</string>");
    EXPECT_EQ(answers[1], "<string>000001</string>");
    // The forms list names both forms, the calling one as thisForm.
    EXPECT_NE(answers[2].find("main"), std::string::npos);
    EXPECT_NE(answers[2].find("old"), std::string::npos);
    EXPECT_EQ(answers[3], "<string></string>");
    EXPECT_EQ(fieldsOf(lines, kMainFormPlayer, "call")[0],
              "<invoke name=\"lyr.hasEI\" returntype=\"xml\"><arguments><string>000000</string>"
              "<string></string></arguments></invoke>");

    // The old movie: the bridge file with the id digits, which loads ~swd2.dat.
    const auto movies = fieldsOf(lines, kSecondFormPlayer, "movie");
    ASSERT_EQ(movies.size(), 2u);
    EXPECT_NE(movies[0].find("~swd2.swf | FWS | 8"), std::string::npos) << movies[0];
    EXPECT_EQ(movies[1].rfind("~swd2.dat | FWS | 8", 0), 0u) << movies[1];
    // The bridge movie's script carries the digits the form wrote over its marker.
    const auto scripts = fieldsOf(lines, kSecondFormPlayer, "script");
    ASSERT_FALSE(scripts.empty());
    EXPECT_EQ(scripts[0].substr(scripts[0].find(" | ")), " | 000001");

    EXPECT_TRUE(temp.entries().empty())
        << "left in the temporary folder: " << testing::PrintToString(temp.entries());
}

// The default values of one class's properties in an API description, by name.
std::map<std::wstring, std::wstring> classDefaults(std::wstring description,
                                                   const std::wstring& className) {
    for (auto [escaped, plain] : {std::pair{L"&lt;", L"<"}, {L"&gt;", L">"}, {L"&quot;", L"\""}}) {
        for (size_t at = description.find(escaped); at != std::wstring::npos;
             at = description.find(escaped, at + 1))
            description.replace(at, std::wcslen(escaped), plain);
    }
    std::map<std::wstring, std::wstring> out;
    // Classes follow one another with nothing between them.
    description.insert(0, L"<{!p!!}>");
    const std::wstring start = L"<{!p!!}>" + className + L"<{!!p!!}>";
    size_t from = description.find(start);
    if (from == std::wstring::npos)
        return out;
    from += start.size();
    const size_t end = description.find(L"<{!p!!}>", from);
    while (from < end) {
        const size_t entryEnd = description.find(L"<{!p!}>", from);
        if (entryEnd == std::wstring::npos || entryEnd > end)
            break;
        std::vector<std::wstring> fields;
        for (size_t f = from; f <= entryEnd;) {
            const size_t next = std::min(description.find(L"<{p}>", f), entryEnd);
            fields.push_back(description.substr(f, next - f));
            f = next + (next == entryEnd ? 1 : 5);
        }
        if (fields.size() == 4)
            out[fields[0]] = fields[3];
        from = entryEnd + 7;
    }
    return out;
}

// The shell's own location of a special folder, with the one backslash the
// description adds. (Wine names some folders with a trailing backslash
// already; the description keeps the shell's text as it is.)
std::wstring shellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    ITEMIDLIST* items = nullptr;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, csidl, &items)) && items) {
        SHGetPathFromIDListW(items, path);
        CoTaskMemFree(items);
    }
    EXPECT_NE(path[0], L'\0') << "the shell names no folder " << csidl;
    return std::wstring(path) + L"\\";
}

// The description a packed run hands its movie carries this machine's values,
// as the runtime finds them there, not the ones of a test double.
TEST(ProjectorRun, InitialiseAnswersWithThisMachinesValues) {
    TempDir dir, temp, work;
    payload::ProjectSettings settings;
    settings.title = L"Init";
    settings.forms.push_back(scriptedForm(
        L"main", scriptedMovie(10, {ScriptAction::call(1, "lyr.initialise", {"{formid}", ""})}),
        40));
    writeProjector(dir / L"init.exe", settings);

    const fs::path transcript = dir / L"transcript.txt";
    ChildProcess child(dir / L"init.exe", work.path(), temp.path(),
                       {{L"LYR_PLAYER_TRANSCRIPT", transcript.wstring()}});
    ASSERT_TRUE(child.started());
    HWND main = waitForWindow(child.id(), L"LYRPELL3WINDOW", L"main window", 30s);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(waitFor(
        [&] {
            return !fieldsOf(readTranscript(transcript), kMainFormPlayer, "scriptdone").empty();
        },
        30s));
    PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(child.waitForExit(30s), 0u);

    const auto answers = transcriptEvents(readTranscript(transcript), L"answer", kMainFormPlayer);
    ASSERT_EQ(answers.size(), 1u);
    wchar_t workDir[MAX_PATH] = {};
    GetFullPathNameW(work.path().c_str(), MAX_PATH, workDir, nullptr);
    const std::wstring workFolder = std::wstring(workDir) + L"\\";
    const struct {
        const wchar_t* className;
        std::map<std::wstring, std::wstring> values;
    } expected[] = {
        {L"Application",
         {{L"path", workFolder},
          {L"pathUnicode", workFolder},
          {L"filename", L"init.exe"},
          {L"filenameUnicode", L"init.exe"}}},
        {L"System",
         {{L"screenWidth", std::to_wstring(GetSystemMetrics(SM_CXFULLSCREEN))},
          {L"screenHeight", std::to_wstring(GetSystemMetrics(SM_CYFULLSCREEN))}}},
        {L"System.Paths",
         {{L"windows", shellFolder(CSIDL_WINDOWS)},
          {L"system", shellFolder(CSIDL_SYSTEM)},
          {L"programFiles", shellFolder(CSIDL_PROGRAM_FILES)},
          {L"programs", shellFolder(CSIDL_PROGRAMS)},
          {L"personal", shellFolder(CSIDL_PERSONAL)},
          {L"desktop", shellFolder(CSIDL_DESKTOP)},
          {L"appData", shellFolder(CSIDL_APPDATA)},
          {L"fonts", shellFolder(CSIDL_FONTS)},
          {L"commonAppData", shellFolder(CSIDL_COMMON_APPDATA)}}},
    };
    for (const auto& c : expected) {
        const auto defaults = classDefaults(answers[0], c.className);
        for (const auto& [name, value] : c.values) {
            const auto it = defaults.find(name);
            ASSERT_NE(it, defaults.end())
                << text::wideToUtf8(c.className) << "." << text::wideToUtf8(name);
            EXPECT_EQ(it->second, value) << text::wideToUtf8(name);
        }
    }
}

// A main window whose project keeps it off the taskbar: the transparent kind
// becomes a tool window (the taskbar list cannot take a layered window's
// button away).
TEST(ProjectorRun, TransparentMainWindowLeavesTheTaskbarWhenAsked) {
    struct Case {
        const char* name;
        bool showInTaskbar;
        int shapeKind;
        bool toolWindow;
    };
    for (const Case& c : {Case{"transparent, off the taskbar", false, 3, true},
                          Case{"transparent, on the taskbar", true, 3, false},
                          Case{"ordinary, on the taskbar", true, 0, false}}) {
        SCOPED_TRACE(c.name);
        TempDir dir, temp;
        payload::ProjectSettings settings;
        settings.title = L"Taskbar";
        settings.showInTaskbar = c.showInTaskbar;
        settings.forms.push_back(scriptedForm(L"main", scriptedMovie(10, {}), 40));
        settings.forms.back().shapeKind = c.shapeKind;
        writeProjector(dir / L"bar.exe", settings);

        const fs::path transcript = dir / L"transcript.txt";
        ChildProcess child(dir / L"bar.exe", dir.path(), temp.path(),
                           {{L"LYR_PLAYER_TRANSCRIPT", transcript.wstring()}});
        ASSERT_TRUE(child.started());
        HWND main = waitForWindow(child.id(), L"LYRPELL3WINDOW", L"main window", 30s);
        ASSERT_NE(main, nullptr);
        // The style is changed once the forms are made, before the movie's
        // first frame can be shown.
        ASSERT_TRUE(waitFor(
            [&] { return !fieldsOf(readTranscript(transcript), kMainFormPlayer, "frame").empty(); },
            30s))
            << "no first frame";
        const bool tool = (GetWindowLongPtrW(main, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
        EXPECT_EQ(tool, c.toolWindow);

        PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_EQ(child.waitForExit(30s), 0u);
    }
}

// Main forms that fade out when the movie ends the program: the program
// ends by itself once the fade is over, the transparent kind too.
TEST(ProjectorRun, FadingOutMainFormEndsTheProgram) {
    for (const int shapeKind : {1, 3}) {
        SCOPED_TRACE(shapeKind);
        TempDir dir, temp;
        payload::ProjectSettings settings;
        settings.title = L"Fade out";
        settings.forms.push_back(scriptedForm(
            L"main",
            scriptedMovie(10, {ScriptAction::call(2, "lyr.Application.exit", {"{formid}", ""})}),
            40));
        payload::FormDefinition& form = settings.forms.back();
        form.shapeKind = shapeKind;
        form.finalOpacity = 200;
        form.fadeOut = 1;
        form.fadeStepTime = 2;
        writeProjector(dir / L"fade.exe", settings);

        ChildProcess child(dir / L"fade.exe", dir.path(), temp.path());
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.waitForExit(60s), 0u);
    }
}

} // namespace
} // namespace lyr::test
