// The stand-in control keeps the rules the real control documents, and the
// kit meets them: windowless only by the window mode read at activation,
// movies from memory as a persisted "fUfU" stream, external calls only under
// the access and networking the kit sets, the dual interface's table when
// IDispatch has no registered type library, calls on the control's own
// thread only, and a windowless control's cursor, focus and keys.
#include "common/win/UniqueHandle.h"
#include "flashhost/activex/ControlIds.h"
#include "flashhost/activex/PlayerAutomation.h"
#include "flashhost/standin/StandInPlayer.h"
#include "tests/flashhost/PlayerFixture.h"
#include "tests/support/StandInKit.h"
#include "tools/swf/ScriptedMovie.h"

#include <gtest/gtest.h>

#include <ocidl.h>

#include <cstring>
#include <thread>

namespace lyr::flash {
namespace {

using test::pumpUntil;
using test::TestParent;
using test::TranscriptFile;

std::string callingMovie() {
    return swf::writeScriptedMovie(
        {.header = {.version = 10, .width = 200, .height = 100, .frameRate = 30}},
        {.formId = "000000",
         .actions = {swf::ScriptAction::rawCall(1, "<invoke name=\"ping\"/>")}});
}

std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

win::UniqueCom<IStream> streamOf(const std::string& bytes) {
    win::UniqueCom<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
    stream->Write(bytes.data(), ULONG(bytes.size()), nullptr);
    const LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return stream;
}

std::string lengthOf(std::uint32_t n) {
    return {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
}

template <typename Interface> win::UniqueCom<Interface> controlAs(HWND player, REFIID iid) {
    win::UniqueCom<Interface> out;
    if (auto control = hostedControl(player))
        control->QueryInterface(iid, out.putVoid());
    return out;
}

std::wstring textOf(BSTR text) {
    std::wstring out = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return out;
}

class ControlFidelityTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(kit); }
    std::unique_ptr<FlashHost> makePlayer(bool transparent = false) {
        RECT rect = transparent ? RECT{100, 100, 400, 300} : parent.client();
        return kit->createPlayer({.parent = parent.hwnd, .rect = rect, .transparent = transparent});
    }

    std::unique_ptr<FlashKit> kit = test::standInKit();
    TranscriptFile transcript;
    TestParent parent;
};

// The window mode is read once, at activation: a transparent player's control
// is windowless because the kit asked for the transparent mode before, and a
// later mode changes nothing about it.
TEST_F(ControlFidelityTest, WindowlessByTheWindowModeAtActivation) {
    auto popup = makePlayer(true);
    ASSERT_TRUE(popup);
    ASSERT_EQ(popup->setWMode(L"window"), S_OK);
    EXPECT_EQ(standInState(popup->window())->wmode, L"window");
    auto windowless =
        controlAs<IOleInPlaceObjectWindowless>(popup->window(), IID_IOleInPlaceObjectWindowless);
    ASSERT_TRUE(windowless);
    HWND own = nullptr;
    EXPECT_TRUE(FAILED(windowless->GetWindow(&own))); // still windowless
    EXPECT_EQ(transcript.events().at(0), "create\t300x200\twindowless\ttransparent");
}

TEST_F(ControlFidelityTest, MoviesFromMemoryComeAsAPersistedStream) {
    auto player = makePlayer();
    ASSERT_TRUE(player);
    const std::string movie = callingMovie();
    ASSERT_EQ(player->loadMovieFromMemory(bytesOf(movie)), S_OK);
    EXPECT_EQ(standInState(player->window())->movieSource, L"memory");
    EXPECT_TRUE(standInState(player->window())->movieLoaded);

    // What the control refuses: no header, another header, a short movie.
    auto persist = controlAs<IPersistStreamInit>(player->window(), IID_IPersistStreamInit);
    ASSERT_TRUE(persist);
    const std::pair<const char*, std::string> refused[] = {
        {"bare movie", movie},
        {"other magic", "FWS\x0A" + lengthOf(std::uint32_t(movie.size())) + movie},
        {"short", "fUfU" + lengthOf(std::uint32_t(movie.size() + 1)) + movie},
    };
    for (const auto& [what, bytes] : refused) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(FAILED(persist->Load(streamOf(bytes).get())));
    }
    EXPECT_EQ(persist->Load(streamOf("fUfU" + lengthOf(std::uint32_t(movie.size())) + movie).get()),
              S_OK);
}

// The kit's players start with the access and networking that let their
// movies call the runtime; any other pair keeps the calls from the host.
TEST_F(ControlFidelityTest, ExternalCallsReachTheHostOnlyUnderTheKitsAccess) {
    struct Case {
        const wchar_t* access;
        const wchar_t* networking;
        bool reaches;
    };
    const Case cases[] = {
        {nullptr, nullptr, true}, // as the kit sets them
        {L"sameDomain", L"all", false},  {L"never", L"all", false},
        {L"always", L"internal", false}, {L"always", L"none", false},
    };
    const std::string movie = callingMovie();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.access ? test::utf8(c.access) + "/" + test::utf8(c.networking) : "kit");
        parent.requests.clear();
        auto player = makePlayer();
        ASSERT_TRUE(player);
        auto automation = controlAs<IPlayerAutomation>(player->window(), ids::kAutomation);
        ASSERT_TRUE(automation);
        if (c.access) {
            BSTR access = SysAllocString(c.access), networking = SysAllocString(c.networking);
            EXPECT_EQ(automation->put_AllowScriptAccess(access), S_OK);
            EXPECT_EQ(automation->put_AllowNetworking(networking), S_OK);
            SysFreeString(access);
            SysFreeString(networking);
        } else {
            BSTR access = nullptr, networking = nullptr;
            ASSERT_EQ(automation->get_AllowScriptAccess(&access), S_OK);
            ASSERT_EQ(automation->get_AllowNetworking(&networking), S_OK);
            EXPECT_EQ(textOf(access), L"always");
            EXPECT_EQ(textOf(networking), L"all");
        }
        standInAutoPlay(player->window(), false);
        ASSERT_EQ(player->loadMovieFromMemory(bytesOf(movie)), S_OK);
        ASSERT_TRUE(standInStep(player->window()));
        EXPECT_EQ(parent.requests.size(), c.reaches ? 1u : 0u);
    }
}

// A control loaded from a file was never registered: its IDispatch has no
// type library and fails, while the dual interface's table answers.
TEST_F(ControlFidelityTest, TheVirtualTableAnswersWhereDispatchFails) {
    auto player = makePlayer();
    ASSERT_TRUE(player);
    auto dispatch = controlAs<IDispatch>(player->window(), IID_IDispatch);
    ASSERT_TRUE(dispatch);
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none{};
    EXPECT_EQ(dispatch->Invoke(ids::kWMode, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                               &none, &result, nullptr, nullptr),
              TYPE_E_LIBNOTREGISTERED);

    // Every operation of the kit goes through the table.
    EXPECT_EQ(player->setBase(L"C:\\work"), S_OK);
    EXPECT_EQ(player->setVariable(L"a", L"1"), S_OK);
    std::wstring value;
    EXPECT_EQ(player->getVariable(L"a", value), S_OK);
    EXPECT_EQ(value, L"1");
    EXPECT_EQ(standInState(player->window())->base, L"C:\\work");
}

// The control refuses a call from another thread than its own; the kit
// carries such calls to the player window's thread.
TEST_F(ControlFidelityTest, CallsFromAnotherThreadRunOnThePlayersThread) {
    auto player = makePlayer();
    ASSERT_TRUE(player);
    auto automation = controlAs<IPlayerAutomation>(player->window(), ids::kAutomation);
    ASSERT_TRUE(automation);

    HRESULT direct = S_OK, carried = E_FAIL, read = E_FAIL;
    std::wstring value;
    std::atomic<bool> done{false};
    std::thread other([&] {
        BSTR name = SysAllocString(L"direct"), text = SysAllocString(L"x");
        direct = automation->SetVariable(name, text);
        SysFreeString(name);
        SysFreeString(text);
        carried = player->setVariable(L"carried", L"2");
        read = player->getVariable(L"carried", value);
        done = true;
    });
    const bool finished = pumpUntil([&] { return done.load(); });
    other.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(direct, RPC_E_WRONG_THREAD);
    EXPECT_EQ(carried, S_OK);
    EXPECT_EQ(read, S_OK);
    EXPECT_EQ(value, L"2");
    EXPECT_EQ(standInState(player->window())->variables.count(L"direct"), 0u);
}

TEST_F(ControlFidelityTest, AWindowlessControlTakesCursorFocusAndKeys) {
    auto popup = makePlayer(true);
    ASSERT_TRUE(popup);
    HWND w = popup->window();
    EXPECT_TRUE(SendMessageW(w, WM_SETCURSOR, WPARAM(w), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    SendMessageW(w, WM_SETFOCUS, 0, 0);
    SendMessageW(w, WM_KEYDOWN, 'A', 0);
    SendMessageW(w, WM_KILLFOCUS, 0, 0);
    auto events = transcript.events();
    events.erase(events.begin()); // create
    EXPECT_EQ(events, (std::vector<std::string>{"cursor", "focus\tin", "key\t65", "focus\tout"}));
}

// The control's code stays loaded after the kit and its players are gone.
TEST(ControlModuleTest, StaysLoadedAfterTheKit) {
    {
        auto kit = test::standInKit();
        ASSERT_TRUE(kit);
        TestParent parent;
        auto player = kit->createPlayer({.parent = parent.hwnd, .rect = parent.client()});
        ASSERT_TRUE(player);
    }
    EXPECT_TRUE(GetModuleHandleW(test::standInControlFile().wstring().c_str()));
}

} // namespace
} // namespace lyr::flash
