// The container side the control talks to: client site, in-place site (also
// windowless, for transparent players), frame, and the sink of the player's
// events. Each holds its player until detach(); the control may keep them
// longer than the player lives.
#pragma once

#include "common/win/ComObject.h"
#include "flashhost/activex/ControlIds.h"

#include <ocidl.h>
#include <oleidl.h>

namespace lyr::flash {

class AxPlayer;

// Client site, in-place site and frame are one object, which lets GetWindowContext return the site
// itself as the frame; most notifications are accepted with S_OK and nothing more.
class ControlSite final
    : public win::ComObject<
          ControlSite, win::Answer<IOleClientSite, IID_IUnknown, IID_IOleClientSite>,
          win::Answer<IOleInPlaceSiteWindowless, IID_IOleWindow, IID_IOleInPlaceSite,
                      IID_IOleInPlaceSiteEx, IID_IOleInPlaceSiteWindowless>,
          win::Answer<IOleInPlaceFrame, IID_IOleInPlaceUIWindow, IID_IOleInPlaceFrame>> {
  public:
    // The player is held by plain pointer without ownership; the windowless flag is fixed here and
    // decides every later CanWindowlessActivate answer.
    ControlSite(AxPlayer& player, HWND window, bool windowless)
        : player_(&player), window_(window), windowless_(windowless) {}
    // After this, CanInPlaceActivate answers S_FALSE, GetWindowContext reports an empty rectangle,
    // InvalidateRect does nothing and no player method is called.
    void detach() { player_ = nullptr; }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return S_OK; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer** out) override;
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (the site's and the frame's)
    STDMETHODIMP GetWindow(HWND* out) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return player_ ? S_OK : S_FALSE; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                  LPRECT position, LPRECT clip,
                                  LPOLEINPLACEFRAMEINFO info) override;
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceSiteEx
    STDMETHODIMP OnInPlaceActivateEx(BOOL* noRedraw, DWORD) override {
        // FALSE means the control must redraw its area itself on activation.
        if (noRedraw)
            *noRedraw = FALSE;
        return S_OK;
    }
    STDMETHODIMP OnInPlaceDeactivateEx(BOOL) override { return S_OK; }
    STDMETHODIMP RequestUIActivate() override { return S_OK; }

    // IOleInPlaceSiteWindowless: only transparent players are windowless.
    STDMETHODIMP CanWindowlessActivate() override { return windowless_ ? S_OK : S_FALSE; }
    // A windowless control has no window of its own, so the host window holding the mouse capture
    // or focus counts as the control holding it.
    STDMETHODIMP GetCapture() override { return ::GetCapture() == window_ ? S_OK : S_FALSE; }
    STDMETHODIMP SetCapture(BOOL capture) override;
    STDMETHODIMP GetFocus() override { return ::GetFocus() == window_ ? S_OK : S_FALSE; }
    STDMETHODIMP SetFocus(BOOL focus) override;
    // No device context is lent to the control through the site.
    STDMETHODIMP GetDC(LPCRECT, DWORD, HDC*) override { return E_NOTIMPL; }
    STDMETHODIMP ReleaseDC(HDC) override { return E_NOTIMPL; }
    STDMETHODIMP InvalidateRect(LPCRECT, BOOL) override;
    // The region is ignored and handled like an invalidation of the whole area.
    STDMETHODIMP InvalidateRgn(HRGN, BOOL) override { return InvalidateRect(nullptr, FALSE); }
    STDMETHODIMP ScrollRect(INT, INT, LPCRECT, LPCRECT) override { return E_NOTIMPL; }
    STDMETHODIMP AdjustRect(LPRECT) override { return S_OK; }
    STDMETHODIMP OnDefWindowMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                    LRESULT* result) override;

    // IOleInPlaceUIWindow, IOleInPlaceFrame: no tools, menus or status line.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE leaves every message untranslated, so it goes on to normal dispatch.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  private:
    // Null after detach(); each use in the site checks it first.
    AxPlayer* player_;
    HWND window_;
    bool windowless_;
};

// A dispatch-only sink that also answers the control's event interface id, so it can stand for
// that interface. It offers no type information and no names, so it is reached only by dispatch
// id.
class EventSink final
    : public win::ComObject<EventSink,
                            win::Answer<IDispatch, IID_IUnknown, IID_IDispatch, ids::kEvents>> {
  public:
    explicit EventSink(AxPlayer& player) : player_(&player) {}
    void detach() { player_ = nullptr; }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    STDMETHODIMP Invoke(DISPID event, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                        UINT*) override;

  private:
    // Null after detach(); Invoke checks it before looking at any event.
    AxPlayer* player_;
};

} // namespace lyr::flash
