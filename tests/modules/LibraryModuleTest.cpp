// The Library module in a packed projector under Wine: where the library
// files land, what extractToVar answers, and names that would leave their
// folder.
#include "tests/support/CommandSession.h"

#include "common/text/Utf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

using namespace std::chrono_literals;

namespace lyr::test {
namespace {

// Copies the characters of a narrow string byte for byte, so a string built with an explicit
// length keeps its embedded zero byte.
std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Command arguments go into the script as UTF-8, so the folder paths are converted from their wide
// form.
std::string utf8(const fs::path& path) {
    return text::wideToUtf8(path.wstring());
}

// One projector runs every command in a single scripted phase; what landed on disk is checked
// after it exits.
TEST(LibraryModule, ExtractionCommandsInOneProjector) {
    TempDir dir, temp, out;
    const fs::path transcript = dir / L"transcript.txt";
    fs::create_directories(dir / L"work");
    fs::create_directories(out / L"sub");
    fs::create_directories(out / L"again" / L"sub");
    const fs::path work = dir / L"work";
    // old.txt starts longer than "alpha", so the check after the run shows that extractToFile
    // replaces the whole file rather than writing over its start.
    writeFile(out / L"old.txt", bytes("a much longer old content"));

    CommandSession session(dir.path());
    // Each entry is a command, its arguments and the answer the transcript must show. zero.bin
    // answers "abcd", the text before its zero byte; latin.txt's one byte 0xE9 comes back as the
    // two bytes C3 A9. The folder "again" is given once with a trailing backslash to show both
    // spellings work.
    session.phase({
        {"Application.Library.extractAllToDir", {}, ""},
        {"Application.Library.extractToExecPath", {"a.txt"}, ""},
        {"Application.Library.extractToFile", {"a.txt"}, ""},
        {"Application.Library.extractToVar", {}, ""},
        {"Application.Library.extractToVar", {"a.txt"}, "\"alpha\""},
        {"Application.Library.extractToVar", {"zero.bin"}, "\"abcd\""},
        {"Application.Library.extractToVar", {"latin.txt"}, "\"caf\xc3\xa9\""},
        {"Application.Library.extractToVar", {"missing"}, "\"\""},
        {"Application.Library.extractToVar", {""}, "\"\""},
        {"Application.Library.extractAllToDir", {utf8(out.path())}, ""},
        {"Application.Library.extractAllToDir", {utf8(out / L"again") + "\\"}, ""},
        {"Application.Library.extractAllToDir", {utf8(out / L"nowhere")}, ""},
        {"Application.Library.extractAllToExecPath", {}, ""},
        {"Application.Library.extractToExecPath", {"a.txt", "renamed.txt"}, ""},
        {"Application.Library.extractToExecPath", {"a.txt", ""}, ""},
        {"Application.Library.extractToExecPath", {"a.txt", "..\\up.txt"}, ""},
        {"Application.Library.extractToFile", {"a.txt", utf8(out / L"old.txt")}, ""},
        {"Application.Library.extractToFile", {"missing", utf8(out / L"never.txt")}, ""},
        // Not a screensaver project: no Screensaver module.
        {"Application.Screensaver.keyPressExits", {"true"}, ""},
        {"Application.exit", {}, ""},
    });

    payload::ProjectSettings settings;
    settings.title = L"Library";
    // Besides ordinary names the library holds names with "..", a drive prefix and a stream colon;
    // the checks at the end require none of these to appear anywhere.
    const std::map<std::wstring, std::string> files = {
        {L"a.txt", "alpha"},        {L"zero.bin", std::string("abcd\0efg", 8)},
        {L"latin.txt", "caf\xe9"},  {L"sub\\inner.txt", "inner"},
        {L"..\\escape.txt", "bad"}, {L"sub\\..\\..\\escape2.txt", "bad"},
        {L"C:escape3.txt", "bad"},  {L"stream.txt:hidden", "bad"},
    };
    for (const auto& [name, content] : files)
        settings.library[name].setContent(bytes(content));
    settings.forms.push_back(scriptedForm(L"main", scriptedMovie(10, session.script()), 40));
    writeProjector(dir / L"lib.exe", settings);

    // The switches of a screensaver program mean nothing to other projects.
    ChildProcess child(dir / L"lib.exe", work, temp.path(),
                       {{L"LYR_PLAYER_TRANSCRIPT", transcript.wstring()}}, L"/c");
    ASSERT_TRUE(child.started());
    // The Screensaver call in a project without that module raises a runtime error dialog; a
    // separate thread answers it while session.run holds this thread.
    std::thread answerer([&] {
        EXPECT_TRUE(answerRuntimeError(
            child.id(), L"Error: couldn't locate runtime module: lyr.Application.Screensaver",
            60s));
    });
    session.run(transcript, kMainFormPlayer);
    answerer.join();
    // Application.exit in the phase ends the program with exit code 0.
    EXPECT_EQ(child.waitForExit(30s), 0u);

    // Both the folder given without a trailing backslash and the one given with it get the same
    // files; their sub folders were created before the run, since extraction creates no folders.
    for (const fs::path& folder : {out.path(), out / L"again"}) {
        EXPECT_EQ(readFile(folder / L"a.txt"), bytes("alpha")) << folder;
        EXPECT_EQ(readFile(folder / L"zero.bin"), bytes(std::string("abcd\0efg", 8)));
        EXPECT_EQ(readFile(folder / L"sub" / L"inner.txt"), bytes("inner"));
    }
    EXPECT_FALSE(fs::exists(out / L"nowhere")) << "folders are never created";
    // latin.txt in the working folder comes from extractAllToExecPath and keeps its raw byte,
    // unlike the extractToVar answer.
    EXPECT_EQ(readFile(work / L"latin.txt"), bytes("caf\xe9"));
    EXPECT_EQ(readFile(work / L"renamed.txt"), bytes("alpha"));
    EXPECT_EQ(readFile(out / L"old.txt"), bytes("alpha")) << "replaced completely";
    EXPECT_FALSE(fs::exists(out / L"never.txt"));
    // Names that would leave their folder are skipped.
    for (const fs::path& p : {dir / L"escape.txt", dir / L"escape2.txt", dir / L"up.txt",
                              out.path().parent_path() / L"escape.txt", work / L"escape3.txt"})
        EXPECT_FALSE(fs::exists(p)) << p;
    // The full listing of out proves that nothing else was written there: no never.txt, no nowhere
    // folder and none of the refused names.
    EXPECT_EQ(out.entries(),
              (std::vector<std::wstring>{L"a.txt", L"again", L"again\\a.txt", L"again\\latin.txt",
                                         L"again\\sub", L"again\\sub\\inner.txt",
                                         L"again\\zero.bin", L"latin.txt", L"old.txt", L"sub",
                                         L"sub\\inner.txt", L"zero.bin"}));
}

} // namespace
} // namespace lyr::test
