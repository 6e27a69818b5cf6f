// One player window of the ActiveX kit: a window of the kit's class that
// holds the control in place (windowed over the window's client area, or
// windowless for a transparent player whose picture goes into the layered
// window), drives every operation through the control's automation
// interface and turns the control's events into WM_NOTIFY to the window's
// parent (or owner). The control is apartment-threaded: an operation called
// on another thread than the window's is carried to the window's thread.
#pragma once

#include "common/win/UniqueHandle.h"
#include "common/win/WindowProc.h"
#include "flashhost/FlashHost.h"
#include "flashhost/activex/ControlSite.h"
#include "flashhost/activex/PlayerAutomation.h"
#include "flashhost/activex/ResourceTable.h"

#include <ocidl.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace lyr::flash {

inline constexpr wchar_t kPlayerClassName[] = L"LyrFlashHost";

// The kit's side of a player.
class PlayerOwner {
  public:
    virtual ~PlayerOwner() = default;
    virtual ResourceTable& resources() = 0;
    virtual void playerGone(class AxPlayer& player) = 0;
};

class AxPlayer final : public FlashHost {
  public:
    // Null with `why` set when the window or the control cannot be made or
    // the control will not be activated in place.
    static std::unique_ptr<AxPlayer> create(PlayerOwner& owner, IClassFactory& factory,
                                            const PlayerWindowSetup& setup, std::wstring& why);
    ~AxPlayer() override;

    HWND window() const override { return window_.get(); }
    IUnknown* control() const { return object_.get(); }
    int hostAlpha() const { return alpha_; }
    bool rightButtonPassesThrough() const { return rightButton_; }

    HRESULT loadMovieFromMemory(std::span<const std::uint8_t> data) override;
    HRESULT setRightButtonPassThrough(bool on) override;
    HRESULT setHostAlpha(int alpha) override;
    HRESULT callFunction(const std::wstring& request, std::wstring& response) override;
    HRESULT setReturnValue(const std::wstring& value) override;
    HRESULT gotoFrame(long frame) override;
    HRESULT loadMovie(int layer, const std::wstring& url) override;
    HRESULT tGotoLabel(const std::wstring& target, const std::wstring& label) override;
    HRESULT setVariable(const std::wstring& name, const std::wstring& value) override;
    HRESULT getVariable(const std::wstring& name, std::wstring& value) override;
    HRESULT setScaleMode(int mode) override;
    HRESULT setAlignMode(int mode) override;
    HRESULT setBackgroundColor(long rgb) override;
    HRESULT setMovie(const std::wstring& path) override;
    HRESULT setWMode(const std::wstring& mode) override;
    HRESULT setBase(const std::wstring& path) override;
    HRESULT setScale(const std::wstring& scale) override;
    HRESULT setBGColor(const std::wstring& color) override;
    HRESULT setFlashVars(const std::wstring& vars) override;

    // From the site and the event sink.
    void onFlashCall(const wchar_t* request);
    void onFsCommand(const std::wstring& command, const std::wstring& args);
    void onReadyStateChange(long state);
    void invalidate();
    RECT clientRect() const;

    // The player behind a window of the kit's class; null for other windows.
    static AxPlayer* fromWindow(HWND window);

  private:
    AxPlayer(PlayerOwner& owner, bool transparent) : owner_(owner), transparent_(transparent) {}
    HRESULT activate(IClassFactory& factory, std::wstring& why);
    void teardown();

    // Runs `call` on the window's thread: here when this is it, otherwise
    // through a message sent to the window.
    template <typename Call> HRESULT onPlayerThread(Call&& call);
    // The control's virtual table, kept alive while the member runs (the
    // control may call back into this player meanwhile); null without one.
    win::UniqueCom<IPlayerAutomation> typed() const;
    // The IDispatch route, for a control without the dual interface. Takes
    // the arguments (at most two) and clears them.
    HRESULT invoke(DISPID member, WORD flags, std::initializer_list<VARIANTARG> argsLeftToRight,
                   VARIANT* result = nullptr);
    using TextPut = HRESULT (STDMETHODCALLTYPE IPlayerAutomation::*)(BSTR);
    using NumberPut = HRESULT (STDMETHODCALLTYPE IPlayerAutomation::*)(int);
    HRESULT putText(TextPut put, DISPID property, const std::wstring& text);
    HRESULT putNumber(NumberPut put, DISPID property, int value);
    HRESULT loadFromStream(std::span<const std::uint8_t> data);
    void notifyParent(NMHDR& header);
    void render();

    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onControlMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT fromControl(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT toControl(UINT message, WPARAM wParam, LPARAM lParam);
    std::optional<LRESULT> toWindowless(UINT message, WPARAM wParam, LPARAM lParam);

    PlayerOwner& owner_;
    const bool transparent_;
    win::UniqueHwnd window_;
    DWORD thread_ = GetCurrentThreadId(); // the window's, which the control lives on
    // Where notifications go, read once: the kit never moves a player window
    // to another parent, and every external call would otherwise ask again.
    HWND notifyTo_ = nullptr;
    UINT_PTR notifyId_ = 0;
    win::UniqueCom<ControlSite> site_;
    win::UniqueCom<EventSink> sink_;
    win::UniqueCom<IOleObject> object_;
    win::UniqueCom<IPlayerAutomation> typed_;
    win::UniqueCom<IDispatch> automation_;
    win::UniqueCom<IPersistStreamInit> persist_;
    win::UniqueCom<IOleInPlaceObject> inPlace_;
    win::UniqueCom<IOleInPlaceObjectWindowless> windowless_;
    win::UniqueCom<IViewObject> view_;
    win::UniqueCom<IConnectionPoint> events_;
    DWORD cookie_ = 0;
    HWND controlWindow_ = nullptr;
    win::WindowSubclass<AxPlayer, &AxPlayer::onControlMessage> controlSubclass_;
    int alpha_ = 255;
    bool rightButton_ = false;
    bool renderPending_ = false;
    // Input of the control's window goes to this window first (where the
    // runtime subclasses it); what comes back here goes on to the control.
    UINT forwarding_ = 0;
    bool passOn_ = false;
    bool fromHost_ = false;
};

} // namespace lyr::flash
