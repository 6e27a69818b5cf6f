// The real locking library under Wine: keys and buttons sent with SendInput,
// the shell's windows hidden and shown, the log-on policies.
#include "kiosklock/Binding.h"
#include "tests/support/LockTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kiosklock::test {
namespace {

using namespace std::chrono_literals;

class KioskLockTest : public ::testing::Test {
  protected:
    // An ASSERT in SetUp ends the test before its body runs when the library cannot be loaded.
    void SetUp() override { ASSERT_TRUE(lock.load(lockLibraryPath())); }
    // Runs after every test, also after a failed one; UnloadingShowsWhatWasHidden checks that
    // unloading shows a taskbar left hidden.
    void TearDown() override { lock.unload(); }
    // One window for the suite: destroying a focused window costs Wine
    // seconds.
    static InputWindow& input() {
        static InputWindow window;
        // Cleared on each fetch so a test sees only the input it sends itself.
        window.clear();
        // Resets the message the window notes, so a message chosen by an earlier test does not
        // carry over; tests that check notes choose their own afterwards.
        window.noteMessage(0);
        // Foreground and focus, so keys sent with SendInput go to this window.
        SetForegroundWindow(window.get());
        SetFocus(window.get());
        return window;
    }
    // The shell's stand-in windows for the suite, shown again before each use.
    static ShellStandIn& shell() {
        static ShellStandIn* standIn = new ShellStandIn; // ends with the process
        return *standIn;
    }
    Binding lock;
};

struct KeyCase {
    const char* name;
    int virtualKey;
    int modifiers;
    // Pressed in order, released in reverse.
    std::vector<int> chord;
    // The key that must not reach the window while locked.
    int swallowed;
};

TEST_F(KioskLockTest, DisabledCombinationsDoNotReachTheWindowAndDoAgainWhenEnabled) {
    const KeyCase cases[] = {
        {"Alt+Tab", VK_TAB, kModAlt, {VK_MENU, VK_TAB}, VK_TAB},
        {"Alt+Esc", VK_ESCAPE, kModAlt, {VK_MENU, VK_ESCAPE}, VK_ESCAPE},
        {"Ctrl+Esc", VK_ESCAPE, kModCtrl, {VK_CONTROL, VK_ESCAPE}, VK_ESCAPE},
        {"Alt+F4", VK_F4, kModAlt, {VK_MENU, VK_F4}, VK_F4},
        {"application key", VK_APPS, 0, {VK_APPS}, VK_APPS},
        {"Windows key", 0, kModWin, {VK_LWIN}, VK_LWIN},
        {"Ctrl+Alt+Del",
         VK_DELETE,
         kModCtrl | kModAlt,
         {VK_CONTROL, VK_MENU, VK_DELETE},
         VK_DELETE},
    };
    InputWindow& window = input();
    // Each case disables, checks the key is held back, enables, then checks it arrives again, so a
    // failed enable shows up as a missing key in the second half.
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument 1 disables and 0 enables; the library answers 1 on success.
        ASSERT_EQ(lock.wlDisableKey(0, c.virtualKey, c.modifiers, 1), 1);
        EXPECT_EQ(lock.wlIsKeyDisabled(c.virtualKey, c.modifiers), 1);
        window.clear();
        pressChord(c.chord);
        // Only the named key is checked; the chord's modifiers may still arrive.
        EXPECT_FALSE(window.got(c.swallowed));

        ASSERT_EQ(lock.wlDisableKey(0, c.virtualKey, c.modifiers, 0), 1);
        EXPECT_EQ(lock.wlIsKeyDisabled(c.virtualKey, c.modifiers), 0);
        window.clear();
        pressChord(c.chord);
        EXPECT_TRUE(window.got(c.swallowed));
    }
}

TEST_F(KioskLockTest, ACombinationLeavesTheKeyAloneAndOtherModifiers) {
    InputWindow& window = input();
    // Only Alt+Tab is disabled: Tab alone and Ctrl+Tab arrive, Alt+Tab does not, so two Tab
    // presses are counted.
    ASSERT_EQ(lock.wlDisableKey(0, VK_TAB, kModAlt, 1), 1);
    pressChord({VK_TAB});
    pressChord({VK_CONTROL, VK_TAB});
    pressChord({VK_MENU, VK_TAB});
    EXPECT_EQ(std::count(window.received().begin(), window.received().end(), VK_TAB), 2);
}

TEST_F(KioskLockTest, RightButton) {
    InputWindow& window = input();
    ASSERT_EQ(lock.wlDisableKey(0, VK_RBUTTON, 0, 1), 1);
    clickRight(window.get());
    EXPECT_FALSE(window.got(VK_RBUTTON));
    ASSERT_EQ(lock.wlDisableKey(0, VK_RBUTTON, 0, 0), 1);
    clickRight(window.get());
    EXPECT_TRUE(window.got(VK_RBUTTON));
}

TEST_F(KioskLockTest, TheGivenWindowIsToldOfASwallowedCombination) {
    InputWindow& window = input();
    constexpr UINT kTold = WM_APP + 7;
    window.noteMessage(kTold);
    // Chooses the message to post; the window handle given to wlDisableKey is the one told.
    lock.wlSetKeyPostMessage(kTold);
    ASSERT_EQ(lock.wlDisableKey(HandleToLong(window.get()), VK_ESCAPE, kModAlt, 1), 1);
    pressChord({VK_MENU, VK_ESCAPE});
    ASSERT_TRUE(waitUntil([&] { return !window.notes().empty(); }, 1s));
    // The notice carries the swallowed key in wParam and the rule's modifiers in lParam, while the
    // key itself still does not arrive.
    EXPECT_EQ(window.notes().front().wParam, static_cast<WPARAM>(VK_ESCAPE));
    EXPECT_EQ(window.notes().front().lParam, kModAlt);
    EXPECT_FALSE(window.got(VK_ESCAPE));
}

// The hook thread tells a window without waiting for it: it answers the
// hooks, and a host busy with something else must not hold it.
TEST_F(KioskLockTest, TheSentMessageDoesNotWaitForTheWindow) {
    InputWindow& window = input();
    constexpr UINT kTold = WM_APP + 8;
    window.noteMessage(kTold);
    lock.wlSetKeySendMessage(kTold);
    ASSERT_EQ(lock.wlDisableKey(HandleToLong(window.get()), VK_F4, kModAlt, 1), 1);
    pressChord({VK_MENU, VK_F4});
    ASSERT_TRUE(waitUntil([&] { return !window.notes().empty(); }));
    const InputWindow::Note& note = window.notes().front();
    EXPECT_EQ(note.wParam, static_cast<WPARAM>(VK_F4));
    EXPECT_EQ(note.lParam, kModAlt);
    // ISMEX_NOTIFY without ISMEX_SEND means the message came as by SendNotifyMessage, whose sender
    // does not wait for the window to handle it.
    EXPECT_EQ(note.sentAs & (ISMEX_SEND | ISMEX_NOTIFY), static_cast<DWORD>(ISMEX_NOTIFY));
    EXPECT_FALSE(window.got(VK_F4));
}

TEST_F(KioskLockTest, DisabledKeysAreListedAndRestoreAllFreesThem) {
    InputWindow& window = input();
    ASSERT_EQ(lock.wlDisableKey(0, VK_TAB, kModAlt, 1), 1);
    ASSERT_EQ(lock.wlDisableKey(0, VK_APPS, 0, 1), 1);
    // Each entry packs the key into the low 16 bits and the modifiers above them, so Alt+Tab reads
    // as 9 | kModAlt << 16; entries follow the order of disabling.
    EXPECT_EQ(lock.wlGetDisabledKey(0), VK_TAB | kModAlt << 16);
    EXPECT_EQ(lock.wlGetDisabledKey(1), VK_APPS);
    // Past the end and negative indexes both answer -1.
    EXPECT_EQ(lock.wlGetDisabledKey(2), -1);
    EXPECT_EQ(lock.wlGetDisabledKey(-1), -1);
    ASSERT_EQ(lock.wlRestoreAll(), 1);
    EXPECT_EQ(lock.wlGetDisabledKey(0), -1);
    pressChord({VK_APPS});
    EXPECT_TRUE(window.got(VK_APPS));
}

TEST_F(KioskLockTest, AMappedScancodeArrivesAsTheOtherKey) {
    InputWindow& window = input();
    // MapVirtualKeyW with map type 0 turns a virtual key into its scancode; the library maps by
    // scancode.
    const int a = static_cast<int>(MapVirtualKeyW('A', 0));
    const int b = static_cast<int>(MapVirtualKeyW('B', 0));
    ASSERT_EQ(lock.wlMapScancode(a, b), 1);
    pressChord({'A'});
    EXPECT_FALSE(window.got('A'));
    EXPECT_TRUE(window.got('B'));
    // A mapping to 0 swallows the key, so nothing arrives at all.
    ASSERT_EQ(lock.wlMapScancode(a, 0), 1);
    window.clear();
    pressChord({'A'});
    EXPECT_TRUE(window.received().empty());
    // Mapping a scancode to itself removes the mapping, as in KeyRules, so A arrives again.
    ASSERT_EQ(lock.wlMapScancode(a, a), 1);
    pressChord({'A'});
    EXPECT_TRUE(window.got('A'));
}

TEST_F(KioskLockTest, ShellWindowsAreHiddenAndShownAgain) {
    ShellStandIn& shell = KioskLockTest::shell();
    struct ItemCase {
        const char* name;
        int item;
        HWND window;
    };
    const ItemCase cases[] = {
        {"taskbar", kItemTaskbar, shell.taskbar()},
        {"Start button", kItemStartButton, shell.startButton()},
        {"desktop", kItemDesktop, shell.desktop()},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs the previous case's enable to have shown its window again.
        ASSERT_TRUE(ShellStandIn::visible(c.window));
        ASSERT_EQ(lock.wlDisableItem(c.item, 1), 1);
        EXPECT_EQ(lock.wlIsItemDisabled(c.item), 1);
        EXPECT_TRUE(waitUntil([&] { return !ShellStandIn::visible(c.window); }));
        ASSERT_EQ(lock.wlDisableItem(c.item, 0), 1);
        EXPECT_EQ(lock.wlIsItemDisabled(c.item), 0);
        EXPECT_TRUE(waitUntil([&] { return ShellStandIn::visible(c.window); }));
    }
    // Item numbers 0 and 6 are refused with 0.
    EXPECT_EQ(lock.wlDisableItem(0, 1), 0);
    EXPECT_EQ(lock.wlDisableItem(6, 1), 0);
}

TEST_F(KioskLockTest, UnloadingShowsWhatWasHidden) {
    ShellStandIn& shell = KioskLockTest::shell();
    ASSERT_EQ(lock.wlDisableItem(kItemTaskbar, 1), 1);
    ASSERT_EQ(lock.wlDisableKey(0, VK_TAB, kModAlt, 1), 1);
    ASSERT_TRUE(waitUntil([&] { return !ShellStandIn::visible(shell.taskbar()); }));
    lock.unload();
    // The module is freed outright, and the taskbar it hid comes back.
    EXPECT_EQ(GetModuleHandleW(L"kiosklock.dll"), nullptr);
    EXPECT_TRUE(waitUntil([&] { return ShellStandIn::visible(shell.taskbar()); }));
}

// A registry value as it stands: its type and bytes.
struct RegistryValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
    // Defaulted, so both the type and the exact bytes must match.
    bool operator==(const RegistryValue&) const = default;
};

// Reads a value under HKEY_CURRENT_USER in two calls: the first asks only for the size, the second
// fills a buffer of that size. It gives nullopt when either call fails, including for a missing
// value.
std::optional<RegistryValue> readValue(const wchar_t* key, const wchar_t* name) {
    RegistryValue value;
    DWORD size = 0;
    // RRF_RT_ANY accepts every type and RRF_NOEXPAND keeps expandable strings unexpanded, so the
    // bytes are as stored.
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &value.type, nullptr,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    value.bytes.resize(size);
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &value.type,
                     value.bytes.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    value.bytes.resize(size);
    return value;
}

RegistryValue dword(DWORD number) {
    // The number's bytes in memory order, as a REG_DWORD value is read back.
    const auto* bytes = reinterpret_cast<const BYTE*>(&number);
    return {REG_DWORD, {bytes, bytes + sizeof number}};
}

// The policies that take the task manager, locking, logging off and the
// password change off the secure-attention screen; what was there before,
// of whatever type, is put back as it was.
TEST_F(KioskLockTest, LogonPoliciesAreInstalledAndPutBackAsTheyWere) {
    const wchar_t* system = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
    const wchar_t* explorer = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
    const wchar_t text[] = L"0";
    const auto* textBytes = reinterpret_cast<const BYTE*>(text);
    struct PolicyCase {
        const wchar_t* key;
        const wchar_t* name;
        std::optional<RegistryValue> before; // set beforehand by someone else
    };
    // One case per prior state (missing, a string, a DWORD 0, an empty REG_NONE), so putting back
    // is checked across types.
    const PolicyCase cases[] = {
        {system, L"DisableTaskMgr", std::nullopt},
        {system, L"DisableLockWorkstation",
         RegistryValue{REG_SZ, {textBytes, textBytes + sizeof text}}},
        {system, L"DisableChangePassword", dword(0)},
        {explorer, L"NoLogoff", RegistryValue{REG_NONE, {}}},
    };
    for (const PolicyCase& c : cases) {
        // Deleted first so each value starts exactly as before says, whatever an earlier run left.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, c.key, c.name);
        if (c.before)
            ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, c.key, c.name, c.before->type,
                                      c.before->bytes.data(),
                                      static_cast<DWORD>(c.before->bytes.size())),
                      ERROR_SUCCESS);
    }
    ASSERT_EQ(lock.wlIsGinaInstalled(), 0);
    // Reports 1 while the policies are not installed and 0 once they are.
    EXPECT_EQ(lock.wlNeedGinaInstall(), 1);

    ASSERT_EQ(lock.wlInstallGina(25), 1);
    EXPECT_EQ(lock.wlIsGinaInstalled(), 1);
    EXPECT_EQ(lock.wlNeedGinaInstall(), 0);
    // Installing sets every policy to DWORD 1, whatever type stood there.
    for (const PolicyCase& c : cases)
        EXPECT_EQ(readValue(c.key, c.name), dword(1));
    EXPECT_EQ(lock.wlInstallGina(25), 1);

    // Policies outlive the library: installed explicitly, removed explicitly.
    lock.unload();
    // A fresh load still reports the policies installed, so that state is not lost with the
    // library.
    ASSERT_TRUE(lock.load(lockLibraryPath()));
    EXPECT_EQ(lock.wlIsGinaInstalled(), 1);

    ASSERT_EQ(lock.wlUninstallGina(26), 1);
    EXPECT_EQ(lock.wlIsGinaInstalled(), 0);
    for (const PolicyCase& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        // Each value is back exactly as before; a value missing before is missing again.
        EXPECT_EQ(readValue(c.key, c.name), c.before);
        RegDeleteKeyValueW(HKEY_CURRENT_USER, c.key, c.name);
    }
    // Uninstalling with nothing installed still answers 1.
    EXPECT_EQ(lock.wlUninstallGina(26), 1);
}

TEST_F(KioskLockTest, SystemQueries) {
    EXPECT_EQ(lock.wlVersion(), kVersion);
    EXPECT_EQ(lock.wlIsNTSystem(), 1);
    // The part of the version above the low 8 bits must be at least 5.
    EXPECT_GE(lock.wlWinVersion() >> 8, 5);
    const int admin = lock.wlIsAdmin();
    EXPECT_TRUE(admin == 0 || admin == 1);
    // Autologin, desktop icons and setting the state of A are refused with 0.
    EXPECT_EQ(lock.wlEnableAutologin(1), 0);
    EXPECT_EQ(lock.wlDisableDesktopIcon(3, 1), 0);
    EXPECT_EQ(lock.wlSetKeyState('A', 1), 0);
    const int caps = lock.wlGetKeyState(VK_CAPITAL);
    // Flips Caps Lock, lets the change settle, checks the flip and sets the old state back, so the
    // test leaves Caps Lock as it found it.
    ASSERT_EQ(lock.wlSetKeyState(VK_CAPITAL, caps == 0), 1);
    pumpFor(100ms);
    EXPECT_EQ(lock.wlGetKeyState(VK_CAPITAL), caps == 0 ? 1 : 0);
    ASSERT_EQ(lock.wlSetKeyState(VK_CAPITAL, caps != 0), 1);
}

} // namespace
} // namespace kiosklock::test

namespace kiosklock::test {
namespace {

// A process that locked the session and then ended: how it ended decides
// what is left.
TEST_F(KioskLockTest, AProcessThatEndsOrCrashesLeavesNothingLocked) {
    struct EndCase {
        const wchar_t* mode;
        DWORD exitCode;
    };
    // A clean exit ends with 0, a crash with the access-violation exception code.
    const EndCase cases[] = {
        {L"exit", 0},
        {L"crash", static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION)},
    };
    ShellStandIn& shell = KioskLockTest::shell();
    for (const EndCase& c : cases) {
        SCOPED_TRACE(std::string(c.mode, c.mode + wcslen(c.mode)));
        ASSERT_TRUE(ShellStandIn::visible(shell.taskbar()));
        LockChild child(c.mode);
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(waitUntil([&] { return !ShellStandIn::visible(shell.taskbar()); }));
        const auto code = child.waitForExit(10s);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, c.exitCode);
        // After either ending the taskbar comes back and Alt+Tab reaches the window again.
        EXPECT_TRUE(waitUntil([&] { return ShellStandIn::visible(shell.taskbar()); }));
        InputWindow& window = input();
        pressChord({VK_MENU, VK_TAB});
        EXPECT_TRUE(window.got(VK_TAB));
    }
}

// Killed outright, a process runs nothing more: the keys come free (the
// system drops the hooks of an ended thread) but a hidden window stays
// hidden.
TEST_F(KioskLockTest, AKilledProcessLeavesHiddenWindowsHidden) {
    ShellStandIn& shell = KioskLockTest::shell();
    ASSERT_TRUE(ShellStandIn::visible(shell.taskbar()));
    {
        LockChild child(L"wait");
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(waitUntil([&] { return !ShellStandIn::visible(shell.taskbar()); }));
        child.kill();
    }
    // A full second gives a late show time to happen before the taskbar is checked.
    pumpFor(1s);
    EXPECT_FALSE(ShellStandIn::visible(shell.taskbar()));
    InputWindow& window = input();
    pressChord({VK_MENU, VK_TAB});
    EXPECT_TRUE(window.got(VK_TAB));
    ShowWindowAsync(shell.taskbar(), SW_SHOWNA);
    EXPECT_TRUE(waitUntil([&] { return ShellStandIn::visible(shell.taskbar()); }));
}

} // namespace
} // namespace kiosklock::test
