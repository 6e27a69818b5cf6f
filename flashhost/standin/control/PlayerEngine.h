// What a test control's engine is to the control shell (ControlShell.h), and
// what the shell offers the engine back. The shell does every piece of COM:
// the OLE object, in-place activation, the picture, the automation members
// and the events' connection point. The engine is the player behind it: it
// keeps the properties, plays movies and says when an event fires.
//
// Every call either way is made on the control's own thread; no call of the
// engine may let an exception out.
#pragma once

#include "flashhost/activex/ControlIds.h"

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>

namespace lyr::flash {

// The shell, as the engine sees it.
class EngineHost {
  public:
    // The control's events, sent to every advised sink before they return.
    virtual void fireFlashCall(const std::wstring& request) = 0;
    virtual void fireFsCommand(const std::wstring& command, const std::wstring& args) = 0;
    virtual void fireReadyStateChange(long state) = 0;
    virtual void fireProgress(long percent) = 0;
    // The picture changed: the container (or the control's own window) repaints.
    virtual void invalidate() = 0;
    // The control's window while it is active, null otherwise. Windowless,
    // it is a message-only window. Its timers and posted engine messages come
    // back as PlayerEngine::timer and PlayerEngine::posted.
    virtual HWND clockWindow() = 0;
    // Posts `code` to the clock window, to come back through posted().
    virtual void post(WPARAM code) = 0;
    // The container's window while active (the window the control sits in).
    virtual HWND containerWindow() = 0;
    // The control's own IUnknown, for an engine's private interfaces.
    virtual IUnknown* controlUnknown() = 0;

  protected:
    ~EngineHost() = default;
};

// How the control was activated in place.
struct Activation {
    SIZE size{};
    bool windowless = false;
    std::wstring windowMode; // the WMode the player runs in
};

class PlayerEngine {
  public:
    virtual ~PlayerEngine() = default;

    // The shell the engine lives in; called once, before anything else.
    virtual void attach(EngineHost& host) = 0;
    // Activated in place (again); the clock window exists now.
    virtual void activated(const Activation& activation) = 0;
    // The control was closed: no more events or requests to the host after this.
    virtual void detached() = 0;

    // Properties by their dispatch id (ControlIds.h), as text or as number.
    // A member the engine does not know answers DISP_E_MEMBERNOTFOUND.
    virtual HRESULT getText(ids::Member property, std::wstring& value) = 0;
    virtual HRESULT putText(ids::Member property, const std::wstring& value) = 0;
    virtual HRESULT getNumber(ids::Member property, long& value) = 0;
    virtual HRESULT putNumber(ids::Member property, long value) = 0;

    // The methods.
    virtual HRESULT gotoFrame(long frame) = 0;
    virtual HRESULT loadMovie(int layer, const std::wstring& url) = 0;
    virtual HRESULT tGotoLabel(const std::wstring& target, const std::wstring& label) = 0;
    virtual HRESULT setVariable(const std::wstring& name, const std::wstring& value) = 0;
    virtual HRESULT getVariable(const std::wstring& name, std::wstring& value) = 0;
    virtual HRESULT callFunction(const std::wstring& request, std::wstring& response) = 0;
    virtual HRESULT setReturnValue(const std::wstring& value) = 0;

    // A movie given as bytes (from a persisted stream) rather than a URL.
    virtual HRESULT loadMovieBytes(std::span<const std::uint8_t> movie) = 0;

    // Paints the player into `dc` over `area`. `ownWindow`: into the
    // control's own window; otherwise for a container's IViewObject::Draw.
    virtual void paint(HDC dc, const RECT& area, bool ownWindow) = 0;
    // Input the control's window or a windowless container passes on; true
    // when the engine used it.
    virtual bool input(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // A timer of the clock window, or a code given to EngineHost::post.
    virtual void timer(UINT_PTR id) = 0;
    virtual void posted(WPARAM code) = 0;

    // An engine's own interfaces beyond the control's (for tests); their
    // AddRef and Release must be the control's. Null for none.
    virtual void* privateInterface(REFIID iid) = 0;
};

} // namespace lyr::flash
