// The library's entry points. What each does beyond the names the runtime
// relies on is described in kiosklock/README.md.
#include "kiosklock/Exports.h"

#include "kiosklock/KeyLock.h"
#include "kiosklock/Lifetime.h"
#include "kiosklock/LogonPolicies.h"
#include "kiosklock/ShellItems.h"
#include "kiosklock/SystemQueries.h"

namespace {

// Nothing may leave an entry point by exception; a failure answers 0.
template <typename F> int guarded(F&& body) noexcept {
    // Any exception thrown by `body` becomes 0, so a caller cannot tell a throw from a body that
    // itself returned 0; the lambdas capture the entry point's arguments by reference and run
    // before it returns.
    try {
        return body();
    } catch (...) {
        return 0;
    }
}

} // namespace

using namespace kiosklock;

int WINAPI wlVersion() {
    return kVersion;
}

// Any nonzero `disable` counts as true; 0 comes back when the hooks could not be installed, and
// the rule is then dropped again.
int WINAPI wlDisableKey(int window, int virtualKey, int modifiers, int disable) {
    return guarded([&] { return keys::disableKey(window, virtualKey, modifiers, disable != 0); });
}

int WINAPI wlIsKeyDisabled(int virtualKey, int modifiers) {
    return guarded([&] { return keys::isKeyDisabled(virtualKey, modifiers) ? 1 : 0; });
}

// Each answer packs virtual key | modifiers << 16 in insertion order; a negative or past-the-end
// index gives -1, so a caller can count up from 0 until -1.
int WINAPI wlGetDisabledKey(int index) {
    return guarded([&] { return keys::disabledKey(index); });
}

// Returns the previous message, which lets a caller put it back later.
int WINAPI wlSetKeySendMessage(int message) {
    return keys::setSendMessage(message);
}

int WINAPI wlSetKeyPostMessage(int message) {
    return keys::setPostMessage(message);
}

// Only whether a callback was set before survives: the previous pointer itself is reduced to 1 or
// 0.
int WINAPI wlSetKeyCallback(std::intptr_t callback) {
    return keys::setCallback(callback) != 0 ? 1 : 0;
}

// Clears every rule and scan-code mapping, ends the hook thread and shows the hidden items; the
// notification settings stay, unlike in wlExit.
int WINAPI wlRestoreAll() {
    return guarded([] {
        restoreAll();
        return 1;
    });
}

int WINAPI wlDisableItem(int item, int disable) {
    return guarded([&] { return items::disableItem(item, disable != 0); });
}

int WINAPI wlIsItemDisabled(int item) {
    return guarded([&] { return items::isItemDisabled(item) ? 1 : 0; });
}

// The argument is ignored; install answers 1 at once when the policies are already recorded.
int WINAPI wlInstallGina(int) {
    return logon::install();
}

int WINAPI wlUninstallGina(int) {
    return logon::uninstall();
}

int WINAPI wlIsGinaInstalled() {
    return logon::installed() ? 1 : 0;
}

int WINAPI wlIsNTSystem() {
    return 1;
}

// The inverse of wlIsGinaInstalled.
int WINAPI wlNeedGinaInstall() {
    return logon::installed() ? 0 : 1;
}

int WINAPI wlExitWindows(int flags) {
    return sys::exitWindows(flags);
}

int WINAPI wlWinVersion() {
    return sys::windowsVersion();
}

int WINAPI wlGetKeyState(int virtualKey) {
    return sys::keyState(virtualKey);
}

int WINAPI wlSetKeyState(int virtualKey, int on) {
    return sys::setKeyState(virtualKey, on != 0);
}

int WINAPI wlIsAdmin() {
    return sys::isAdmin() ? 1 : 0;
}

// Automatic log-on needs a user's password stored readable in the machine's
// registry; the library does not offer that.
int WINAPI wlEnableAutologin(int) {
    return 0;
}

// A target equal to the source removes the mapping and 0 swallows the key; 0 comes back when the
// hook thread could not be started.
int WINAPI wlMapScancode(int fromScancode, int toScancode) {
    return guarded([&] { return keys::mapScancode(fromScancode, toScancode); });
}

int WINAPI wlDisableDesktopIcon(int index, int disable) {
    return guarded([&] { return items::disableDesktopIcon(index, disable != 0); });
}

int WINAPI wlDesktopIconCount() {
    return items::desktopIconCount();
}

int WINAPI wlRestoreDesktopIcons() {
    return guarded([] {
        items::restoreDesktopIcons();
        return 1;
    });
}

// Unlike wlRestoreAll, also drops the send and post messages and the callback, so rules added
// later notify nobody until these are set again.
int WINAPI wlExit() {
    return guarded([] {
        restoreAll();
        keys::forgetNotifications();
        return 1;
    });
}
