// The kit's own work around the control: older players, right clicks, the
// transparent player's layered picture.
#include "flashhost/activex/LayeredPicture.h"
#include "flashhost/standin/StandInPlayer.h"
#include "tests/flashhost/PlayerFixture.h"
#include "tests/support/StandInKit.h"
#include "tools/swf/ScriptedMovie.h"

#include <gtest/gtest.h>

#include <commctrl.h>

namespace lyr::flash {
namespace {

using swf::MovieScript;
using swf::ScriptAction;
using test::pumpPending;
using test::TestParent;
using test::TranscriptFile;

std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Counts right clicks at a player window as a form's subclass would, and
// takes them when asked to.
struct FormLike {
    bool takesIt = false;
    int seen = 0;

    static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR data) {
        auto* self = reinterpret_cast<FormLike*>(data);
        if (message == WM_RBUTTONUP) {
            ++self->seen;
            if (self->takesIt)
                return 0;
        }
        return DefSubclassProc(hwnd, message, wParam, lParam);
    }
};

std::string movieWith(const MovieScript& script) {
    return swf::writeScriptedMovie(
        {.header = {.version = 10, .width = 550, .height = 400}, .background = {0x33, 0x66, 0x99}},
        script);
}

class ActiveXKitTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(kit); }

    std::unique_ptr<FlashKit> kit = test::standInKit();
    TranscriptFile transcript;
    TestParent parent;
};

// CallFunction and SetReturnValue came with version 8 of the player.
TEST_F(ActiveXKitTest, AnOlderPlayerRefusesCallFunctionAndReturnValue) {
    auto player = kit->createPlayer({.parent = parent.hwnd, .rect = parent.client()});
    ASSERT_TRUE(player);
    standInAutoPlay(player->window(), false);
    ASSERT_TRUE(standInActAsVersion(player->window(), {7, 0}));
    ASSERT_EQ(player->loadMovieFromMemory(bytesOf(
                  movieWith({"",
                             {ScriptAction::call(1, "lyr.hasEI", {}),
                              ScriptAction::expose(1, "LYRAS3EVENTCALLBACK", "<undefined/>")}}))),
              S_OK);
    standInStep(player->window());
    EXPECT_TRUE(parent.requests.empty()) << "no FlashCall from an older player";
    std::wstring response = L"stale";
    EXPECT_TRUE(FAILED(player->callFunction(L"<invoke name=\"LYRAS3EVENTCALLBACK\" "
                                            L"returntype=\"xml\"><arguments/></invoke>",
                                            response)));
    EXPECT_EQ(response, L"");
    EXPECT_TRUE(FAILED(player->setReturnValue(L"<string>x</string>")));
    // The rest of the player works as before.
    EXPECT_EQ(player->setVariable(L"a", L"1"), S_OK);
    std::wstring value;
    EXPECT_EQ(player->getVariable(L"$version", value), S_OK);
    EXPECT_EQ(value, L"WIN 7,0,0,0");
}

// Right clicks reach the control only with the pass-through on, whether they
// arrive at the control's own window (and go by the player window, where a
// form may take them) or at the player window.
TEST_F(ActiveXKitTest, RightClicksReachTheControlOnlyWhenPassedThrough) {
    struct Case {
        const char* what;
        bool atControl;
        bool passThrough;
        bool formTakesIt;
        bool reaches;
    } cases[] = {
        {"at the control, passed through", true, true, false, true},
        {"at the control, held back", true, false, false, false},
        {"at the control, taken by the form", true, true, true, false},
        {"at the player window, passed through", false, true, false, true},
        {"at the player window, held back", false, false, false, false},
    };
    auto player = kit->createPlayer({.parent = parent.hwnd, .rect = parent.client()});
    ASSERT_TRUE(player);
    HWND window = player->window();
    HWND control = GetWindow(window, GW_CHILD);
    ASSERT_NE(control, nullptr) << "a windowed control has a window of its own";
    FormLike form;
    ASSERT_TRUE(SetWindowSubclass(window, FormLike::proc, 1, reinterpret_cast<DWORD_PTR>(&form)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        transcript.clear();
        form.seen = 0;
        form.takesIt = c.formTakesIt;
        ASSERT_EQ(player->setRightButtonPassThrough(c.passThrough), S_OK);
        SendMessageW(c.atControl ? control : window, WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
        EXPECT_EQ(form.seen, 1) << "the player window sees every click first";
        EXPECT_EQ(transcript.has("rightclick"), c.reaches);
    }
    RemoveWindowSubclass(window, FormLike::proc, 1);
}

// Coverage from a drawing on black and one on white: premultiplied BGRA.
TEST(LayeredPictureTest, CoverageFromTheTwoDrawings) {
    struct Case {
        std::uint32_t onBlack, onWhite, expected;
    } cases[] = {
        {0x00000000, 0x00FFFFFF, 0x00000000}, // nothing drawn
        {0x00336699, 0x00336699, 0xFF336699}, // opaque
        {0x00000000, 0x00000000, 0xFF000000}, // opaque black
        {0x00404040, 0x00C0C0C0, 0x7F404040}, // half covered grey
        {0x00800000, 0x00FF7F7F, 0x80800000}, // half covered red
    };
    for (const Case& c : cases) {
        std::uint32_t black[1] = {c.onBlack};
        const std::uint32_t white[1] = {c.onWhite};
        mergeCoverage(black, white);
        EXPECT_EQ(black[0], c.expected) << std::hex << c.onBlack << " " << c.onWhite;
    }
}

// The transparent player draws only its picture into the layered window.
TEST_F(ActiveXKitTest, TransparentPlayerPaintsIntoItsLayeredWindow) {
    // The owner stays hidden: nothing but the player lies on that part of the screen.
    const RECT area{100, 100, 700, 560};
    auto player = kit->createPlayer({.parent = parent.hwnd, .rect = area, .transparent = true});
    ASSERT_TRUE(player);
    HWND window = player->window();
    standInAutoPlay(window, false);
    ASSERT_EQ(player->loadMovieFromMemory(bytesOf(movieWith({}))), S_OK);
    ASSERT_EQ(player->setScale(L"NoScale"), S_OK);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    pumpPending();
    Sleep(200);
    pumpPending();

    // The stage outline is drawn in white (against the movie's dark blue),
    // where NoScale centres the 550 x 400 stage.
    const int left = area.left + (600 - 550) / 2, top = area.top + (460 - 400) / 2;
    const auto whiteOnTheOutline = [&] {
        HDC screen = GetDC(nullptr);
        int drawn = 0;
        for (int x = left; x < left + 550; ++x)
            drawn += GetPixel(screen, x, top) == RGB(255, 255, 255);
        ReleaseDC(nullptr, screen);
        return drawn;
    };
    EXPECT_GT(whiteOnTheOutline(), 100) << "the stage outline on the screen";

    // With no host alpha the same pixels are no longer the player's.
    ASSERT_EQ(player->setHostAlpha(0), S_OK);
    pumpPending();
    Sleep(200);
    EXPECT_LT(whiteOnTheOutline(), 10);
}

} // namespace
} // namespace lyr::flash
