#include "modules/kiosk/KioskModule.h"

#include "kiosklock/Binding.h"
#include "sdk/FormInterface.h"

#include <windows.h>

namespace lyr::modules {
namespace {

// The value each login-screen command hands the library.
constexpr int kInstallCode = 25;
constexpr int kUninstallCode = 26;

// A key combination with its disable and enable commands ("disable" and
// "enable" followed by the name).
struct KeyCombination {
    const wchar_t* name;
    int virtualKey;
    int modifiers;
    // The disable command hands the library the calling form's window.
    bool windowOnDisable;
    // Only while the log-on policies are installed.
    bool needsLoginScreen;
};

struct ShellItem {
    const wchar_t* name;
    int item;
};

constexpr KeyCombination kKeys[] = {
    {L"AltEsc", VK_ESCAPE, kiosklock::kModAlt, true, false},
    {L"AltF4", VK_F4, kiosklock::kModAlt, false, false},
    {L"AltTab", VK_TAB, kiosklock::kModAlt, false, false},
    {L"AppKey", VK_APPS, 0, false, false},
    {L"CtrlAltDel", VK_DELETE, kiosklock::kModCtrl | kiosklock::kModAlt, false, true},
    {L"CtrlEsc", VK_ESCAPE, kiosklock::kModCtrl, false, false},
    {L"RMouseButton", VK_RBUTTON, 0, false, false},
    {L"WinKey", 0, kiosklock::kModWin, false, false},
};
constexpr ShellItem kItems[] = {
    {L"WindowsDesktop", kiosklock::kItemDesktop},
    {L"WindowsStartButton", kiosklock::kItemStartButton},
    {L"WindowsTaskbar", kiosklock::kItemTaskbar},
};

// The window as the library's 32-bit argument: window handles are 32-bit
// values on 64-bit Windows too, sign-extended.
int windowArgument(FormInterface& form) {
    return HandleToLong(static_cast<HWND>(form.getWindow()));
}

bool loginScreenInstalled(const kiosklock::Binding& lock) {
    return lock.wlIsGinaInstalled != nullptr && lock.wlIsGinaInstalled() != 0;
}

} // namespace

KioskModule::KioskModule(std::function<const kiosklock::Binding*()> prepareLibrary,
                         std::wstring libraryFolder)
    : BuiltInModule(L"lyr.Application.Kiosk"), prepareLibrary_(std::move(prepareLibrary)),
      libraryFolder_(std::move(libraryFolder)) {}

bool KioskModule::init() {
    lock_ = prepareLibrary_ ? prepareLibrary_() : nullptr;
    if (lock_ == nullptr)
        return false;
    const kiosklock::Binding* lock = lock_;
    auto addKey = [&](const KeyCombination& c, bool disable) {
        const std::wstring name = (disable ? L"disable" : L"enable") + std::wstring(c.name);
        addCommand(name, 0, [lock, c, disable](FormInterface& form, const ArgumentList&) {
            if (c.needsLoginScreen && !loginScreenInstalled(*lock))
                return std::wstring();
            if (lock->wlDisableKey != nullptr)
                lock->wlDisableKey(disable && c.windowOnDisable ? windowArgument(form) : 0,
                                   c.virtualKey, c.modifiers, disable ? 1 : 0);
            return std::wstring();
        });
    };
    auto addItem = [&](const ShellItem& c, bool disable) {
        const std::wstring name = (disable ? L"disable" : L"enable") + std::wstring(c.name);
        addCommand(name, 0, [lock, c, disable](FormInterface&, const ArgumentList&) {
            if (lock->wlDisableItem != nullptr)
                lock->wlDisableItem(c.item, disable ? 1 : 0);
            return std::wstring();
        });
    };
    for (const bool disable : {true, false}) {
        for (const KeyCombination& c : kKeys)
            addKey(c, disable);
        for (const ShellItem& c : kItems)
            addItem(c, disable);
    }
    addCommand(L"installLoginScreen", 0, [this](FormInterface&, const ArgumentList&) {
        installLoginScreen();
        return std::wstring();
    });
    addCommand(L"uninstallLoginScreen", 0, [lock](FormInterface&, const ArgumentList&) {
        if (loginScreenInstalled(*lock) && lock->wlUninstallGina != nullptr)
            lock->wlUninstallGina(kUninstallCode);
        return std::wstring();
    });
    return true;
}

// The library is asked with its own folder as the current one, and the
// caller's current folder is put back afterwards (whatever its length).
void KioskModule::installLoginScreen() const {
    const kiosklock::Binding& lock = *lock_;
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    std::wstring previous(length, L'\0');
    const DWORD written = GetCurrentDirectoryW(length, previous.data());
    previous.resize(written < length ? written : 0);
    SetCurrentDirectoryW(libraryFolder_.c_str());
    if (!loginScreenInstalled(lock) && lock.wlInstallGina != nullptr)
        lock.wlInstallGina(kInstallCode);
    if (!previous.empty())
        SetCurrentDirectoryW(previous.c_str());
}

} // namespace lyr::modules
