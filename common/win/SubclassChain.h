// The runtime's own chain of subclasses on a window, made by replacing the
// window's procedure (without the common controls, whose DLL would otherwise
// have to load before the first window).
//
// The first link put on a window puts one procedure of ours in front of the
// window's, and all links of the window hang in a list behind it, the last put
// on called first. A link may leave in any order: it is only taken out of the
// list. When the list is empty the window gets its procedure back, unless
// someone else has put a procedure in front of ours since: then ours stays as
// a plain pass-through to the procedure it replaced, since taking it out
// would cut that other procedure off. At WM_NCDESTROY, after the links have
// seen it, every link is told the window is gone and the chain is freed.
//
// A window and its links are used from the window's thread only.
#pragma once

#include <windows.h>

namespace lyr::win {

class SubclassLink {
  public:
    // A message for the link; what it does not consume goes on with
    // passOnBelow.
    virtual LRESULT onLinkMessage(UINT message, WPARAM wParam, LPARAM lParam) noexcept = 0;
    // The window is gone (after its WM_NCDESTROY): the link is off it.
    virtual void onWindowGone() noexcept = 0;

  protected:
    ~SubclassLink() = default;
};

// Puts the link in front of the window's other links; false when it could
// not (the window is then left as it was).
bool attachLink(HWND window, SubclassLink* link) noexcept;

// Takes the link off the window; nothing when it is not on it.
void detachLink(HWND window, const SubclassLink* link) noexcept;

// The message on to what is behind the link: the next link, or the window's
// own procedure.
LRESULT passOnBelow(HWND window, const SubclassLink* link, UINT message, WPARAM wParam,
                    LPARAM lParam) noexcept;

} // namespace lyr::win
