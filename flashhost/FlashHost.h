// The runtime's view of the Flash player: a kit that makes player windows,
// and a host object per player window with every player operation. The
// ActiveX kit (activex/ActiveXKit.h) implements both for the player control
// or the stand-in control (standin/control/).
#pragma once

#include <windows.h>
#include <objidl.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace lyr::flash {

// One player window. Every operation reports an HRESULT; the control's
// events reach the window's parent as the notifications of
// FlashNotifications.h. Operations are called on the window's thread, except
// setHostAlpha, which any thread may call.
class FlashHost {
  public:
    virtual ~FlashHost() = default;

    virtual HWND window() const = 0;

    virtual HRESULT loadMovieFromMemory(std::span<const std::uint8_t> data) = 0;
    virtual HRESULT setRightButtonPassThrough(bool on) = 0;
    virtual HRESULT setHostAlpha(int alpha) = 0;
    virtual HRESULT callFunction(const std::wstring& request, std::wstring& response) = 0;
    virtual HRESULT setReturnValue(const std::wstring& value) = 0;
    virtual HRESULT gotoFrame(long frame) = 0;
    virtual HRESULT loadMovie(int layer, const std::wstring& url) = 0;
    virtual HRESULT tGotoLabel(const std::wstring& target, const std::wstring& label) = 0;
    virtual HRESULT setVariable(const std::wstring& name, const std::wstring& value) = 0;
    virtual HRESULT getVariable(const std::wstring& name, std::wstring& value) = 0;
    virtual HRESULT setScaleMode(int mode) = 0;
    virtual HRESULT setAlignMode(int mode) = 0;
    virtual HRESULT setBackgroundColor(long rgb) = 0;
    virtual HRESULT setMovie(const std::wstring& path) = 0;
    virtual HRESULT setWMode(const std::wstring& mode) = 0;
    virtual HRESULT setBase(const std::wstring& path) = 0;
    virtual HRESULT setScale(const std::wstring& scale) = 0;
    virtual HRESULT setBGColor(const std::wstring& color) = 0;
    virtual HRESULT setFlashVars(const std::wstring& vars) = 0;
};

// Serves a URL the movie requests: S_OK with a stream positioned at its
// start (the kit releases it); INET_E_USE_DEFAULT_PROTOCOLHANDLER for a URL
// that is not the handler's, which the next handler is then asked about; any
// other failure answers the request as not found there and then. Called on
// the player's thread; must not throw.
using ResourceHandler = HRESULT (*)(void* context, const wchar_t* url, IStream** stream);

// The largest content the kit hands a player for one request.
inline constexpr std::uint64_t kMaxResourceSize = 256u << 20;
using ResourceHandlerId = unsigned;

struct PlayerWindowSetup {
    HWND parent = nullptr; // the form window: parent, or owner of a transparent player
    RECT rect{};           // client area of the parent, or screen rectangle when transparent
    bool transparent = false;
    HINSTANCE instance = nullptr;
};

class FlashKit {
  public:
    virtual ~FlashKit() = default;

    // Handlers are asked in the order they were added; the first S_OK wins.
    virtual ResourceHandlerId addResourceHandler(ResourceHandler handler, void* context) = 0;
    virtual void removeResourceHandler(ResourceHandlerId id) = 0;

    // More than 15 bits per pixel and UpdateLayeredWindow in user32.
    virtual bool transparencyAvailable() const = 0;

    // A normal player is a child (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | 1)
    // over the rectangle; a transparent one a layered popup (WS_POPUP | 1)
    // owned by the parent. Null when the window or the control fails.
    // The host destroys its window when it is destroyed first; destroying the
    // parent first is fine too. The kit destroys the players still open when
    // it goes.
    virtual std::unique_ptr<FlashHost> createPlayer(const PlayerWindowSetup& params) = 0;
};

} // namespace lyr::flash
