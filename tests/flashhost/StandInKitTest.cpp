#include "common/text/Utf.h"
#include "flashhost/activex/ResourceTable.h"
#include "flashhost/standin/StandInPlayer.h"
#include "resources/ResourceIds.h"
#include "tests/flashhost/PlayerFixture.h"
#include "tests/support/StandInKit.h"
#include "tools/swf/ScriptedMovie.h"

#include <gtest/gtest.h>

#include <shlwapi.h>

namespace lyr::flash {
namespace {

using swf::MovieScript;
using swf::ScriptAction;
using test::answerFlashCall;
using test::TestParent;
using test::TranscriptFile;
using test::utf8;

// Views the string's bytes without copying, so the string must outlive the span. In the call
// below, the temporary from writeScriptedMovie lasts to the end of the full expression, which
// covers loadMovieFromMemory.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A control file is taken only when it loads and offers the player's class.
TEST(StandInKitTest, ControlFilesThatCannotServeAreRefusedWithTheReason) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring junk =
        std::wstring(temp) + L"lyr-junk-" + std::to_wstring(GetCurrentProcessId()) + L".ocx";
    {
        std::ofstream out(std::filesystem::path(junk), std::ios::binary);
        out << "MZ but not a program";
    }
    struct Case {
        std::wstring path;
        const wchar_t* reason;
    } cases[] = {
        {std::wstring(temp) + L"lyr-no-such-control.ocx", L"not found"},
        {junk, L"cannot be loaded"},
        // A DLL without the entry point of controls.
        {L"C:\\windows\\system32\\kernel32.dll", L"is not a control"},
    };
    for (const Case& c : cases) {
        std::wstring why;
        EXPECT_FALSE(loadControlFile(c.path, why)) << utf8(c.path);
        // rfind from position 0 can only match at the start, so this checks that the reason begins
        // with the expected words, e.g. "not found" followed by anything.
        EXPECT_EQ(why.rfind(c.reason, 0), 0u) << utf8(why);
    }
    DeleteFileW(junk.c_str());

    std::wstring why;
    auto control = loadControlFile(test::standInControlFile().wstring(), why);
    ASSERT_TRUE(control) << utf8(why);
    EXPECT_TRUE(control->module);
    EXPECT_TRUE(control->factory);
}

TEST(StandInKitTest, TransparencyOnThisDisplay) {
    // The test display runs at 24 bits and Wine's user32 has layered windows.
    auto kit = test::standInKit();
    ASSERT_TRUE(kit);
    EXPECT_TRUE(kit->transparencyAvailable());
}

TEST(StandInKitTest, PlayersGoWithTheirKit) {
    TestParent parent;
    auto kit = test::standInKit();
    ASSERT_TRUE(kit);
    auto player = kit->createPlayer({.parent = parent.hwnd, .rect = parent.client()});
    ASSERT_TRUE(player);
    HWND window = player->window();
    // The kit is reset while the player object still lives, so the check shows the window went
    // with the kit rather than with the player.
    kit.reset();
    EXPECT_FALSE(IsWindow(window));
    player.reset(); // its window is already gone
}

// What a form registers: serves "http://lyr/<name>" from a folder.
struct Folder {
    std::wstring path;
    std::vector<std::wstring> asked;
};

HRESULT serveFolder(void* context, const wchar_t* url, IStream** stream) {
    auto* folder = static_cast<Folder*>(context);
    folder->asked.push_back(url);
    std::wstring prefix = L"http://lyr/";
    std::wstring u = url;
    if (u.compare(0, prefix.size(), prefix) != 0)
        return INET_E_USE_DEFAULT_PROTOCOLHANDLER;
    std::wstring path = folder->path + L"\\" + u.substr(prefix.size());
    HRESULT hr = SHCreateStreamOnFileEx(path.c_str(), STGM_READ | STGM_SHARE_DENY_NONE, 0, FALSE,
                                        nullptr, stream);
    if (SUCCEEDED(hr)) {
        // Hand it over at its end: the kit rewinds it.
        LARGE_INTEGER zero{};
        (*stream)->Seek(zero, STREAM_SEEK_END, nullptr);
    }
    return hr;
}

// Never claims a URL; it only counts how often it was asked, through the int behind context.
HRESULT refuseAll(void* context, const wchar_t*, IStream**) {
    ++*static_cast<int*>(context);
    return INET_E_USE_DEFAULT_PROTOCOLHANDLER;
}

TEST(StandInKitTest, ResourceHandlersServeTheMoviesRequests) {
    TranscriptFile transcript;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    Folder folder{std::wstring(temp) + L"lyr-kit-" + std::to_wstring(GetCurrentProcessId()), {}};
    CreateDirectoryW(folder.path.c_str(), nullptr);
    auto write = [&](const std::wstring& name, const std::string& content) {
        HANDLE h = CreateFileW((folder.path + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, 0, nullptr);
        DWORD done = 0;
        WriteFile(h, content.data(), DWORD(content.size()), &done, nullptr);
        CloseHandle(h);
    };
    write(L"data.txt", "hello");
    write(L"local.txt", "local file");

    TestParent parent;
    auto kit = test::standInKit();
    ASSERT_TRUE(kit);
    int refusals = 0;
    // The refuser is registered first, so each URL reaches it before the folder's handler. The two
    // registrations must get distinct ids so that removal targets only one.
    ResourceHandlerId refuser = kit->addResourceHandler(refuseAll, &refusals);
    ResourceHandlerId server = kit->addResourceHandler(serveFolder, &folder);
    EXPECT_NE(refuser, server);

    auto player = kit->createPlayer({.parent = parent.hwnd, .rect = parent.client()});
    ASSERT_TRUE(player);
    standInAutoPlay(player->window(), false);
    std::string local = text::wideToUtf8(folder.path) + "\\local.txt";
    // The script has four fetches over layers 1 and 2: two lyr URLs, a plain local path, and a
    // repeat of data.txt.
    MovieScript script{"",
                       {ScriptAction::fetch(1, "http://lyr/data.txt"),
                        ScriptAction::fetch(1, "http://lyr/missing.txt"),
                        ScriptAction::fetch(1, local),
                        ScriptAction::fetch(2, "http://lyr/data.txt")}};
    ASSERT_EQ(player->loadMovieFromMemory(bytesOf(swf::writeScriptedMovie({}, script))), S_OK);
    standInStep(player->window());

    // Each resource event lists the URL, the outcome, a byte count and a checksum; "hello" gives 5
    // here and "local file" gives 10 below.
    EXPECT_TRUE(transcript.has("resource\thttp://lyr/data.txt\tok\t5\t3610a686"));
    EXPECT_TRUE(transcript.has("resource\thttp://lyr/missing.txt\tfail"));
    std::string escaped; // as the transcript writes backslashes
    // For example, a path "C:\tmp\local.txt" must appear as "C:\\tmp\\local.txt".
    for (char c : local)
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    EXPECT_TRUE(transcript.has("resource\t" + escaped + "\tok\t10\tcb022bdd"));
    // Local paths are read from the disk; only URLs reach the handlers.
    EXPECT_EQ(refusals, 2);
    // The folder's handler sees exactly the URLs the refuser passed on, so both counts agree at 2.
    EXPECT_EQ(folder.asked.size(), 2u);

    // Without the folder's handler the movie's request fails.
    kit->removeResourceHandler(server);
    standInStep(player->window());
    EXPECT_EQ(transcript.indexOf("resource\thttp://lyr/data.txt\tfail"),
              long(transcript.events().size()) - 2); // then "scriptdone"
    // Only the refuser is left, so the one further URL request raises its count from 2 to 3.
    EXPECT_EQ(refusals, 3);

    DeleteFileW((folder.path + L"\\data.txt").c_str());
    DeleteFileW((folder.path + L"\\local.txt").c_str());
    RemoveDirectoryW(folder.path.c_str());
}

// Which requests get content, a local "not found", or go to the network:
// only URLs that no handler claims.
TEST(ResourceTableTest, OwnHostsAnswerLocallyAndOnlyOthersGoOut) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    Folder folder{std::wstring(temp) + L"lyr-table-" + std::to_wstring(GetCurrentProcessId()), {}};
    CreateDirectoryW(folder.path.c_str(), nullptr);
    const std::wstring file = folder.path + L"\\data.txt";
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD done = 0;
    WriteFile(h, "hello", 5, &done, nullptr);
    CloseHandle(h);

    ResourceTable table;
    int refusals = 0;
    table.addHandler(refuseAll, &refusals);
    table.addHandler(serveFolder, &folder);

    using Kind = ResourceTable::Answer::Kind;
    const struct {
        std::wstring url;
        Kind kind;
        std::size_t size;
    } cases[] = {
        {L"http://lyr/data.txt", Kind::Content, 5},
        {L"http://lyr/missing.txt", Kind::NotFound, 0},
        {L"http://lyrx/a", Kind::Network, 0},
        {L"http://any.host/news.xml?q=/../../../../data.txt", Kind::Network, 0},
    };
    for (const auto& c : cases) {
        // The refuser, added first, is asked for all four URLs, which is why refusals ends at 4.
        const auto answer = table.serve(c.url);
        EXPECT_EQ(answer.kind, c.kind) << text::wideToUtf8(c.url);
        EXPECT_EQ(answer.content.size(), c.size) << text::wideToUtf8(c.url);
    }
    EXPECT_EQ(refusals, 4) << "every handler is asked until one claims the URL";
    DeleteFileW(file.c_str());
    RemoveDirectoryW(folder.path.c_str());
}

TEST(StandInKitTest, MoviesFromFilesAndTheBridgeBesideThem) {
    TranscriptFile transcript;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring dir = std::wstring(temp) + L"lyr-bridge-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(dir.c_str(), nullptr);

    // The bridge resource as a form writes it for form 4.
    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(IDR_BIN_BRIDGE), L"BIN");
    ASSERT_NE(found, nullptr);
    std::string bridge(static_cast<const char*>(LockResource(LoadResource(self, found))),
                       SizeofResource(self, found));
    // Replaces the first occurrence of the six-character marker with the six-digit form id;
    // ResourcesTest checks there is only one occurrence.
    bridge.replace(bridge.find("!}id}!"), 6, "000004");
    // The authored movie is version 7, and its script, tagged with the same form id, calls
    // lyr.Application.hello with "{formid}" and an empty string. The last request shows the
    // placeholder arriving as 000004.
    std::string author = swf::writeScriptedMovie(
        {.header = {.version = 7}},
        {"000004", {ScriptAction::call(1, "lyr.Application.hello", {"{formid}", ""})}});
    // Writes the bridge as ~swd5.swf and the authored movie beside it as ~swd5.dat. The transcript
    // checks below show the bridge loading ~swd5.dat.
    for (auto [name, content] :
         {std::pair{L"~swd5.swf", &bridge}, std::pair{L"~swd5.dat", &author}}) {
        HANDLE h = CreateFileW((dir + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, 0, nullptr);
        DWORD done = 0;
        WriteFile(h, content->data(), DWORD(content->size()), &done, nullptr);
        CloseHandle(h);
    }

    TestParent parent;
    // Every FlashCall is answered with an empty string set as the player's return value.
    parent.onCall = [](const FlashCallNotify& call) {
        answerFlashCall(call, L"<string></string>");
    };
    auto kit = test::standInKit();
    ASSERT_TRUE(kit);
    auto player = kit->createPlayer({.parent = parent.hwnd, .rect = parent.client()});
    ASSERT_TRUE(player);
    standInAutoPlay(player->window(), false);
    // Loads the bridge from its file, then steps it twice before the checks.
    ASSERT_EQ(player->setMovie(dir + L"\\~swd5.swf"), S_OK);
    standInStep(player->window());
    standInStep(player->window());

    // The bridge's own calls come first (hasEI, initialise with the form id, initforms), followed
    // by the authored movie's call.
    ASSERT_EQ(parent.requests.size(), 4u);
    EXPECT_EQ(parent.requests[0],
              L"<invoke name=\"lyr.hasEI\" returntype=\"xml\"><arguments><null/>"
              L"</arguments></invoke>");
    EXPECT_EQ(parent.requests[1], L"<invoke name=\"lyr.initialise\" returntype=\"xml\"><arguments>"
                                  L"<string>000004</string><string>&lt;{pell}&gt;&quot;&quot;"
                                  L"</string></arguments></invoke>");
    // 34 characters reach exactly through "retur", so the call's name is pinned while its
    // arguments are not.
    EXPECT_EQ(parent.requests[2].substr(0, 34), L"<invoke name=\"lyr.initforms\" retur");
    EXPECT_EQ(parent.requests[3], L"<invoke name=\"lyr.Application.hello\" returntype=\"xml\">"
                                  L"<arguments><string>000004</string><string></string>"
                                  L"</arguments></invoke>");
    EXPECT_TRUE(transcript.has("loadmovie\t0\t~swd5.dat"));
    EXPECT_TRUE(transcript.has("movie\t~swd5.dat\tFWS\t7\t550x400\t24\t1\t#FFFFFF"));
    EXPECT_EQ(parent.readyNotices, 2);

    EXPECT_EQ(player->setMovie(dir + L"\\absent.swf"), E_FAIL);
    EXPECT_EQ(player->loadMovie(3, dir + L"\\~swd5.dat"), S_OK);
    EXPECT_EQ(standInState(player->window())->layers.at(3), dir + L"\\~swd5.dat");

    DeleteFileW((dir + L"\\~swd5.swf").c_str());
    DeleteFileW((dir + L"\\~swd5.dat").c_str());
    RemoveDirectoryW(dir.c_str());
}

} // namespace
} // namespace lyr::flash

namespace lyr::flash {
namespace {

// A harness on Linux names the transcript with a Unix path.
TEST(StandInKitTest, TranscriptNamedByAUnixPath) {
    using ToUnix = char*(CDECL*)(LPCWSTR);
    // wine_get_unix_file_name is looked up at run time; kernel32 exports it only under Wine, so a
    // null result skips the test.
    auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix)
        GTEST_SKIP() << "not running under Wine";
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring windowsName = std::wstring(temp) + L"lyr-unix-transcript.txt";
    DeleteFileW(windowsName.c_str());
    // The converted name must be an absolute Unix path. It is freed from the process heap once
    // copied into a wide string.
    char* unixName = toUnix(windowsName.c_str());
    ASSERT_NE(unixName, nullptr);
    ASSERT_EQ(unixName[0], '/');
    std::wstring unixWide = text::utf8ToWide(unixName);
    HeapFree(GetProcessHeap(), 0, unixName);
    TestParent parent;
    auto kit = test::standInKit(); // before the transcript: its trial player writes nothing
    ASSERT_TRUE(kit);
    // The variable is set only around createPlayer, and the file is then read through its Windows
    // name. So the player must have reached that file through the Unix name.
    SetEnvironmentVariableW(L"LYR_PLAYER_TRANSCRIPT", unixWide.c_str());
    auto player = kit->createPlayer({.parent = parent.hwnd, .rect = {0, 0, 20, 10}});
    SetEnvironmentVariableW(L"LYR_PLAYER_TRANSCRIPT", nullptr);
    ASSERT_TRUE(player);

    std::ifstream in(std::filesystem::path(windowsName), std::ios::binary);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // After the player number, the first event is the create line, whose 20x10 is the rect's width
    // and height.
    EXPECT_EQ(line.substr(line.find('\t') + 1), "create\t20x10\tchild\ttransparent");
    in.close();
    player.reset();
    DeleteFileW(windowsName.c_str());
}

} // namespace
} // namespace lyr::flash
