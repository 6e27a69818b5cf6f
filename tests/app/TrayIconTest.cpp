// The tray icon: the record each operation hands the shell (through a
// recorder), then Wine's own notification area showing, changing and
// removing the icon and reporting real clicks on it to its owner window.
#include "app/TrayIcon.h"
#include "common/win/IconPicture.h"
#include "common/win/WindowProc.h"
#include "tests/support/WineTray.h"
#include "tests/support/IconFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace lyr::app {
namespace {

// One call the tray made to the shell: the message and a copy of the whole record as it was then,
// so later changes to the tray cannot alter what an earlier call is seen to have sent.
struct ShellCall {
    DWORD message;
    NOTIFYICONDATAW record;
};
// Shared by every recorded test and cleared in SetUp; g_shellAnswer is what the recorder returns,
// so a test can make the shell refuse a call.
std::vector<ShellCall> g_calls;
BOOL g_shellAnswer = TRUE;

// Takes the place of the shell function handed to TrayIcon; it dereferences the record, so each
// call must pass one.
BOOL WINAPI recordingShell(DWORD message, PNOTIFYICONDATAW record) {
    g_calls.push_back({message, *record});
    return g_shellAnswer;
}

class RecordedTray : public testing::Test {
  protected:
    void SetUp() override {
        g_calls.clear();
        g_shellAnswer = TRUE;
    }
    // A made-up handle that is only compared, never used as a window, because the recorder stands
    // in for the shell.
    HWND owner = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
};

TEST_F(RecordedTray, EachOperationSendsItsFieldsAndTheRecordKeepsTheRest) {
    TrayIcon tray(recordingShell);
    HICON shared = LoadIconW(nullptr, IDI_APPLICATION);
    tray.setPicture(shared);

    ASSERT_TRUE(tray.add(owner));
    ASSERT_EQ(g_calls.size(), 1u);
    const NOTIFYICONDATAW& added = g_calls[0].record;
    EXPECT_EQ(g_calls[0].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(added.cbSize, static_cast<DWORD>(NOTIFYICONDATAW_V2_SIZE));
    EXPECT_EQ(added.hWnd, owner);
    EXPECT_EQ(added.uID, 1u);
    EXPECT_EQ(added.uCallbackMessage, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(added.uFlags, static_cast<UINT>(NIF_ICON | NIF_MESSAGE));
    EXPECT_EQ(added.hIcon, shared);
    EXPECT_STREQ(added.szTip, L"");

    // Each text is longer than its field: 200 > 127 for the tip, 100 > 63 for the title and 300 >
    // 255 for the text. Each expected cut is one less than the field's size (128, 64, 256), which
    // leaves room for the terminating zero.
    const std::wstring tip(200, L't'), title(100, L'T'), text(300, L'b');
    tray.setTooltip(tip);
    tray.showBalloon(title, text, L"warning", 4000);
    win::UniqueHicon fromFile = win::iconFromFile(test::iconFile({{16, 0xFF20C040}}), 16);
    const HICON replacement = fromFile.get();
    ASSERT_NE(replacement, nullptr);
    tray.replacePicture(std::move(fromFile));
    // Four calls in order: the add, the tooltip, the balloon and the new picture.
    ASSERT_EQ(g_calls.size(), 4u);

    const NOTIFYICONDATAW& tipped = g_calls[1].record;
    EXPECT_EQ(g_calls[1].message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(tipped.uFlags, static_cast<UINT>(NIF_TIP | NIF_ICON | NIF_MESSAGE));
    EXPECT_EQ(std::wstring(tipped.szTip), tip.substr(0, 127)) << "cut to 127 characters";

    const NOTIFYICONDATAW& balloon = g_calls[2].record;
    EXPECT_EQ(g_calls[2].message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(balloon.uFlags, static_cast<UINT>(NIF_INFO)) << "a balloon sends its own fields only";
    EXPECT_EQ(std::wstring(balloon.szInfoTitle), title.substr(0, 63));
    EXPECT_EQ(std::wstring(balloon.szInfo), text.substr(0, 255));
    EXPECT_EQ(balloon.dwInfoFlags, static_cast<DWORD>(NIIF_WARNING));
    EXPECT_EQ(balloon.uTimeout, 4000u);
    // The balloon's flags name only NIF_INFO, yet the tooltip set before still travels in the same
    // record.
    EXPECT_EQ(std::wstring(balloon.szTip), tip.substr(0, 127)) << "the tooltip stays in the record";

    const NOTIFYICONDATAW& pictured = g_calls[3].record;
    EXPECT_EQ(g_calls[3].message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(pictured.hIcon, replacement);
    EXPECT_EQ(pictured.uFlags & NIF_ICON, static_cast<UINT>(NIF_ICON))
        << "a new picture after a balloon is sent as a picture";
    EXPECT_EQ(pictured.uFlags & NIF_INFO, 0u) << "the balloon is not shown again";

    // The second remove sends nothing, so the count grows by one only.
    tray.remove();
    tray.remove();
    ASSERT_EQ(g_calls.size(), 5u) << "a removed icon is not removed again";
    EXPECT_EQ(g_calls[4].message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_FALSE(tray.shown());

    // The minimise to the tray adds a removed icon again, then modifies it,
    // with the picture and the tooltip set before.
    tray.show(owner);
    // The first show after a removal sends NIM_ADD and the second sends NIM_MODIFY. Both carry the
    // full flags, so the picture and the tooltip come back with the icon.
    tray.show(owner);
    ASSERT_EQ(g_calls.size(), 7u);
    EXPECT_EQ(g_calls[5].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(g_calls[6].message, static_cast<DWORD>(NIM_MODIFY));
    for (const ShellCall* call : {&g_calls[5], &g_calls[6]}) {
        EXPECT_EQ(call->record.hIcon, replacement);
        EXPECT_EQ(call->record.uFlags, static_cast<UINT>(NIF_ICON | NIF_MESSAGE | NIF_TIP));
        EXPECT_EQ(std::wstring(call->record.szTip), tip.substr(0, 127)) << "the tooltip is kept";
    }
}

// The match is exact and case-sensitive: a changed case, a trailing space or an empty kind all
// give NIIF_NONE.
TEST_F(RecordedTray, BalloonKindsCompareExactly) {
    const std::pair<const wchar_t*, DWORD> kinds[] = {
        {L"info", NIIF_INFO},  {L"error", NIIF_ERROR}, {L"warning", NIIF_WARNING},
        {L"Info", NIIF_NONE},  {L"ERROR", NIIF_NONE},  {L"", NIIF_NONE},
        {L"info ", NIIF_NONE}, {L"none", NIIF_NONE},
    };
    for (const auto& [kind, icon] : kinds)
        EXPECT_EQ(balloonIconOf(kind), icon) << "kind \"" << testing::PrintToString(kind) << "\"";
}

// When a shown tray is destroyed, it deletes its icon with the same owner and id 1 that the add
// used.
TEST_F(RecordedTray, AShownIconGoesWithItsOwner) {
    {
        TrayIcon tray(recordingShell);
        tray.add(owner);
    }
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[1].message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_EQ(g_calls[1].record.hWnd, owner);
    EXPECT_EQ(g_calls[1].record.uID, 1u);
}

// When the shell answers FALSE to the add, the tray counts as not shown, so the later remove sends
// nothing and only the refused add is recorded.
TEST_F(RecordedTray, AnIconTheShellRefusedIsNeitherShownNorRemoved) {
    TrayIcon tray(recordingShell);
    g_shellAnswer = FALSE;
    EXPECT_FALSE(tray.add(owner));
    EXPECT_FALSE(tray.shown());
    g_shellAnswer = TRUE;
    tray.remove();
    EXPECT_EQ(g_calls.size(), 1u);
}

// The image of an icon file nearest the size asked for, told apart by size.
TEST(IconFromFile, TakesTheImageNearestTheSizeAndRefusesDamagedFiles) {
    // The images are listed out of size order (16, 48, 32), each in its own colour. In the cases,
    // 12 gives 16, and 20 gives 32 because 4 away beats 12 away. 40 lies 8 from both 32 and 48 and
    // takes 48. 64 takes 48, the largest image.
    const auto file = test::iconFile({{16, 0xFFFF0000}, {48, 0xFF0000FF}, {32, 0xFF00FF00}});
    const struct {
        int asked;
        LONG expectedWidth;
    } cases[] = {{16, 16}, {12, 16}, {20, 32}, {32, 32}, {40, 48}, {64, 48}};
    for (const auto& c : cases) {
        const win::UniqueHicon icon = win::iconFromFile(file, c.asked);
        ASSERT_TRUE(icon) << c.asked;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon.get(), &info));
        BITMAP colour{};
        // GetIconInfo makes new bitmaps that the caller must delete; only the colour bitmap's
        // width is compared.
        GetObjectW(info.hbmColor, sizeof colour, &colour);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        EXPECT_EQ(colour.bmWidth, c.expectedWidth) << "asked for " << c.asked;
    }

    auto lyingOffset = file;
    // An icon file has a 6-byte header, then 16-byte entries; in each entry the byte count sits at
    // offset 8 and the image offset at offset 12.
    lyingOffset[6 + 12] = 0xF0; // the first image's offset points past the end
    auto lyingSize = file;
    lyingSize[6 + 8 + 2] = 0x7F; // the first image's byte count runs past the end
    // The cases are an empty file, a file shorter than the header, a header of type 2 claiming one
    // entry with none present, the two lying entries, and a copy cut at 40 bytes, inside the
    // 54-byte directory of three entries.
    const std::vector<std::uint8_t> damaged[] = {
        {},          {0, 0, 1, 0}, {0, 0, 2, 0, 1, 0},
        lyingOffset, lyingSize,    std::vector<std::uint8_t>(file.begin(), file.begin() + 40)};
    for (const auto& bytes : damaged)
        EXPECT_FALSE(win::iconFromFile(bytes, 16)) << bytes.size() << " bytes";
}

// The owner window of the real icon, keeping the callback messages it gets.
class TrayOwner {
  public:
    // Registers the class and creates the window without WS_VISIBLE, so it is never shown; it
    // exists only to receive the callback messages.
    TrayOwner() {
        constexpr wchar_t kClass[] = L"LyrTrayOwnerTest";
        HINSTANCE instance = GetModuleHandleW(nullptr);
        win::registerWindowClass(instance, kClass, &TrayOwner::procedure);
        window_ = CreateWindowW(kClass, L"tray owner", WS_OVERLAPPEDWINDOW, 500, 500, 100, 100,
                                nullptr, nullptr, instance, nullptr);
    }
    ~TrayOwner() { DestroyWindow(window_); }
    HWND window() const { return window_; }
    // Static because the window procedure is static and keeps no instance pointer; nothing here
    // clears it, so messages gather across the test.
    static std::vector<std::pair<WPARAM, LPARAM>> received;

  private:
    // Records only the tray's callback message, then hands every message on to DefWindowProc.
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
        if (message == TrayIcon::kCallbackMessage)
            received.emplace_back(w, l);
        return DefWindowProcW(window, message, w, l);
    }
    HWND window_;
};
std::vector<std::pair<WPARAM, LPARAM>> TrayOwner::received;

// Serves this thread's messages (the shell's callbacks) while waiting.
bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(20);
    }
    return true;
}

// A click counts only when wParam carries the tray's icon id and lParam the mouse message itself.
bool received(LPARAM mouseMessage) {
    for (const auto& [id, message] : TrayOwner::received)
        if (id == TrayIcon::kIconId && message == mouseMessage)
            return true;
    return false;
}

bool contains(const std::vector<std::wstring>& texts, const std::wstring& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(WineTray, ShowsTheIconItsTipAndBalloonReportsClicksAndRemovesIt) {
    TrayOwner owner;
    ASSERT_NE(owner.window(), nullptr);
    // Counting the icons already present lets the test pick out the new one as the last window.
    const size_t before = test::trayIconWindows().size();
    {
        TrayIcon tray;
        tray.setOwnedPicture(win::iconFromFile(test::iconFile({{16, 0xFF20C040}}), 16));
        ASSERT_TRUE(tray.add(owner.window()));
        HWND icon = nullptr;
        ASSERT_TRUE(pumpUntil(
            [&] {
                const auto icons = test::trayIconWindows();
                if (icons.size() != before + 1)
                    return false;
                icon = icons.back();
                return true;
            },
            10s))
            << "no icon window in Wine's notification area";
        const POINT centre = test::centreOf(icon);

        // 4 + 196 = 200 characters, of which the shell should show the first 127.
        const std::wstring tip = L"Tip " + std::wstring(196, L'x');
        ASSERT_TRUE(tray.setTooltip(tip));
        // Pointing at the icon shows the tip as the shell has it.
        test::mouseAt({centre.x - 1, centre.y}, {});
        test::mouseAt(centre, {});
        EXPECT_TRUE(pumpUntil(
            [&] { return contains(test::shownTooltips(false), tip.substr(0, 127)); }, 10s))
            << "the tooltip shown is not the first 127 characters";

        // Real clicks come back as the callback message with the icon's id.
        test::mouseAt(centre, {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP});
        EXPECT_TRUE(pumpUntil([] { return received(WM_RBUTTONDOWN); }, 10s));
        // Two quick left clicks in a row arrive as a double click.
        test::mouseAt(centre, {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN,
                               MOUSEEVENTF_LEFTUP});
        EXPECT_TRUE(pumpUntil([] { return received(WM_LBUTTONDBLCLK); }, 10s));

        ASSERT_TRUE(tray.showBalloon(L"Title", L"Balloon text", L"info", 10000));
        EXPECT_TRUE(
            pumpUntil([] { return contains(test::shownTooltips(true), L"Balloon text"); }, 15s))
            << "no balloon with the text";

        tray.remove();
        // Wine may destroy the icon's window or only hide it, so either one counts as removed.
        EXPECT_TRUE(pumpUntil([&] { return !IsWindow(icon) || !IsWindowVisible(icon); }, 10s))
            << "the icon stays after its removal";
        // After the removal the shell refuses to modify an icon it no longer has, and setTooltip
        // passes that refusal on.
        EXPECT_FALSE(tray.setTooltip(L"gone")) << "the shell no longer knows the icon";
    }
    // Once the tray is out of scope, the notification area holds as many icons as it did at the
    // start.
    EXPECT_EQ(test::trayIconWindows().size(), before);
}

} // namespace
} // namespace lyr::app
