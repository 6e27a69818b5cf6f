/*
 * Builds the ActiveX FlashKit around a loaded player control and a shared table of resource
 * handlers, and tracks each AxPlayer it makes by raw pointer so it can destroy those still open
 * when it goes. createPlayerKit chooses where the control comes from, and createActiveXKit proves
 * each candidate with one trial player before returning the kit. The functions at the end map a
 * player window back to its AxPlayer.
 */
#include "flashhost/activex/ActiveXKit.h"

#include "common/win/WindowProc.h"
#include "flashhost/activex/AxPlayer.h"
#include "flashhost/activex/ControlIds.h"
#include "flashhost/activex/ResourceTable.h"
#include "flashhost/activex/UrlNamespace.h"

#include <algorithm>
#include <vector>

namespace lyr::flash {
namespace {

class ActiveXKit final : public FlashKit, public PlayerOwner {
  public:
    ActiveXKit(HINSTANCE instance, PlayerControl control)
        : instance_(instance), control_(std::move(control)) {
        urls_.registerFor(resources_);
    }
    ~ActiveXKit() override {
        // Players must not outlive the control's code.
        const std::vector<AxPlayer*> players = players_;
        for (AxPlayer* player : players)
            DestroyWindow(player->window());
    }

    ResourceHandlerId addResourceHandler(ResourceHandler handler, void* context) override {
        return resources_->addHandler(handler, context);
    }
    void removeResourceHandler(ResourceHandlerId id) override { resources_->removeHandler(id); }

    bool transparencyAvailable() const override {
        win::WindowDc screen(nullptr);
        // A depth of 15 bits or less rules transparency out; 16 and more pass. UpdateLayeredWindow
        // is looked up at run time instead of linked.
        if (!screen || GetDeviceCaps(screen.get(), BITSPIXEL) <= 15)
            return false;
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        return user32 && GetProcAddress(user32, "UpdateLayeredWindow");
    }

    std::unique_ptr<FlashHost> createPlayer(const PlayerWindowSetup& setup) override {
        std::wstring why;
        return makePlayer(setup, why);
    }

    // The kit keeps only a raw pointer; the caller owns the player through the returned
    // unique_ptr, and playerGone takes the pointer out. A setup without an instance gets the
    // kit's.
    std::unique_ptr<AxPlayer> makePlayer(const PlayerWindowSetup& setup, std::wstring& why) {
        PlayerWindowSetup withInstance = setup;
        if (!withInstance.instance)
            withInstance.instance = instance_;
        auto player = AxPlayer::create(*this, *control_.factory.get(), withInstance, why);
        if (player)
            players_.push_back(player.get());
        return player;
    }

    // PlayerOwner
    ResourceTable& resources() override { return *resources_; }
    void playerGone(AxPlayer& player) override { std::erase(players_, &player); }

  private:
    HINSTANCE instance_;
    PlayerControl control_; // its code stays loaded until every player is gone
    std::shared_ptr<ResourceTable> resources_ = std::make_shared<ResourceTable>();
    UrlNamespace urls_;
    std::vector<AxPlayer*> players_;
};

// Makes one player in a hidden window and lets it go again. The window is of
// a plain class of our own: a system class such as STATIC is redirected to
// the common controls by the manifest, which would load them for nothing.
bool activatesInPlace(ActiveXKit& kit, HINSTANCE instance, std::wstring& why) {
    constexpr wchar_t kTrialClass[] = L"LyrTrialPlayerHost";
    if (!win::registerWindowClass(instance, kTrialClass, DefWindowProcW)) {
        why = L"no window for a trial player";
        return false;
    }
    win::UniqueHwnd probe{CreateWindowExW(0, kTrialClass, L"", WS_POPUP, 0, 0, 64, 64, nullptr,
                                          nullptr, instance, nullptr)};
    if (!probe) {
        why = L"no window for a trial player";
        return false;
    }
    // The trial player is dropped as soon as the result is known, before the probe window goes at
    // return.
    return kit.makePlayer({probe.get(), {0, 0, 64, 64}, false, instance}, why) != nullptr;
}

} // namespace

std::unique_ptr<FlashKit> createActiveXKit(HINSTANCE instance, PlayerControl control,
                                           std::wstring& why) {
    if (!instance)
        instance = GetModuleHandleW(nullptr);
    auto kit = std::make_unique<ActiveXKit>(instance, std::move(control));
    // A control that cannot make a trial player fails here instead of at the first form: the kit
    // is destroyed and why holds the reason.
    if (!activatesInPlace(*kit, instance, why))
        return nullptr;
    return kit;
}

std::unique_ptr<FlashKit> createPlayerKit(HINSTANCE instance, const std::wstring& folder,
                                          ControlSources sources, std::wstring& report) {
    // Example: folder "bin" becomes "bin\" followed by kControlFileName; an empty folder gives the
    // bare file name.
    std::wstring file = folder;
    if (!file.empty() && file.back() != L'\\')
        file += L'\\';
    file += kControlFileName;

    std::wstring fileWhy, registeredWhy;
    // Only FileThenRegistered tries the file; the registered control is tried in every case, and
    // each source keeps its own failure text for the report.
    if (sources == ControlSources::FileThenRegistered) {
        if (auto control = loadControlFile(file, fileWhy)) {
            if (auto kit = createActiveXKit(instance, std::move(*control), fileWhy))
                return kit;
        }
    }
    if (auto control = registeredControl(registeredWhy)) {
        if (auto kit = createActiveXKit(instance, std::move(*control), registeredWhy))
            return kit;
    }
    if (sources == ControlSources::RegisteredOnly) {
        report = L"No player control could be started.\n\nLooked for:\n- the player control "
                 L"registered on this computer: " +
                 registeredWhy +
                 L"\n\nThis program uses only the installed player control: install it.";
        return nullptr;
    }
    report = L"No player control could be started.\n\nLooked for:\n- " + file + L": " + fileWhy +
             L"\n- the player control registered on this computer: " + registeredWhy +
             L"\n\nShip the control file " + kControlFileName +
             L" beside the program, or install the player control.";
    return nullptr;
}

win::UniqueCom<IUnknown> hostedControl(HWND player) {
    win::UniqueCom<IUnknown> control;
    // Null when the window is no player or has no control; otherwise QueryInterface adds a
    // reference that the returned holder owns.
    if (AxPlayer* p = AxPlayer::fromWindow(player); p && p->control())
        p->control()->QueryInterface(IID_IUnknown, control.putVoid());
    return control;
}

FlashHost* playerHost(HWND player) {
    return AxPlayer::fromWindow(player);
}

int playerHostAlpha(HWND player) {
    AxPlayer* p = AxPlayer::fromWindow(player);
    // -1 marks a window that is no player, outside the 0..255 alpha range.
    return p ? p->hostAlpha() : -1;
}

bool playerPassesRightButton(HWND player) {
    AxPlayer* p = AxPlayer::fromWindow(player);
    return p && p->rightButtonPassesThrough();
}

} // namespace lyr::flash
