/*
 * Out-of-line halves of the container objects and the event sink. Window questions are answered
 * with the host window fixed at construction. The in-place rectangles come from the player's
 * client rectangle, and repaint requests go back to the player. The sink decodes three events from
 * their dispatch arguments and hands them to the player as texts and numbers.
 */
#include "flashhost/activex/ControlSite.h"

#include "flashhost/activex/AxPlayer.h"
#include "flashhost/activex/DispatchArgs.h"

namespace lyr::flash {

// There is no container to enumerate, but the out pointer is still cleared so a caller never reads
// an uninitialised interface.
STDMETHODIMP ControlSite::GetContainer(IOleContainer** out) {
    if (out)
        *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP ControlSite::GetWindow(HWND* out) {
    if (!out)
        return E_POINTER;
    *out = window_;
    return S_OK;
}

STDMETHODIMP ControlSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                           LPRECT position, LPRECT clip,
                                           LPOLEINPLACEFRAMEINFO info) {
    if (!frame || !document || !position || !clip || !info)
        return E_POINTER;
    *frame = this;
    AddRef();
    *document = nullptr;
    // Stays all zero when detached, so the control is given an empty area.
    RECT client{};
    if (player_)
        client = player_->clientRect();
    *position = client;
    *clip = client;
    info->fMDIApp = FALSE;
    info->hwndFrame = window_;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

STDMETHODIMP ControlSite::SetCapture(BOOL capture) {
    // Capture is released only while the host window holds it, so a capture taken by another
    // window is left alone.
    if (capture)
        ::SetCapture(window_);
    else if (::GetCapture() == window_)
        ::ReleaseCapture();
    return S_OK;
}

STDMETHODIMP ControlSite::SetFocus(BOOL focus) {
    if (focus)
        ::SetFocus(window_);
    return S_OK;
}

STDMETHODIMP ControlSite::InvalidateRect(LPCRECT, BOOL) {
    // The given area and erase flag are not passed on; only the player's own invalidate() is
    // called.
    if (player_)
        player_->invalidate();
    return S_OK;
}

STDMETHODIMP ControlSite::OnDefWindowMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                             LRESULT* result) {
    // Messages the windowless control leaves unhandled get the host window's default handling.
    const LRESULT answer = DefWindowProcW(window_, message, wParam, lParam);
    if (result)
        *result = answer;
    return S_OK;
}

STDMETHODIMP EventSink::GetTypeInfoCount(UINT* count) {
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP EventSink::Invoke(DISPID event, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                               EXCEPINFO*, UINT*) {
    // Events after detach() are dropped with success.
    if (!player_ || !params)
        return S_OK;
    try {
        std::wstring first, second;
        long state = 0;
        switch (event) {
        case ids::kFlashCall:
            // A BSTR ends in a null, so the request goes on without a copy.
            if (const VARIANTARG* arg = argAt(*params, 0); arg && arg->vt == VT_BSTR)
                player_->onFlashCall(arg->bstrVal ? arg->bstrVal : L"");
            else if (SUCCEEDED(textArg(*params, 0, first)))
                player_->onFlashCall(first.c_str());
            break;
        case ids::kFSCommand:
            // Both texts must convert; a command missing either argument is dropped.
            if (SUCCEEDED(textArg(*params, 0, first)) && SUCCEEDED(textArg(*params, 1, second)))
                player_->onFsCommand(first, second);
            break;
        case ids::kOnReadyStateChange:
            if (SUCCEEDED(longArg(*params, 0, state)))
                player_->onReadyStateChange(state);
            break;
        // Any other event, progress included, is accepted and ignored.
        default:
            break;
        }
    } catch (...) {
        // Exceptions from the player or from string allocation must not cross the COM boundary, so
        // they become E_FAIL.
        return E_FAIL;
    }
    return S_OK;
}

} // namespace lyr::flash
