// The one way a window procedure of the runtime reaches its object.
//
//   windowProc<T, &T::attach, &T::onMessage>   the class procedure of windows
//       that have an object behind them: `attach` is called at WM_NCCREATE
//       with the creation data and returns the object to bind (null fails the
//       creation); every message from WM_NCCREATE on goes to `onMessage`. The
//       binding is cleared before WM_NCDESTROY, the last message the object
//       gets, so the object may let go of itself (or delete itself) there.
//   attachCreateParam<T, &T::member>           the `attach` of a window made with
//       its object as the creation parameter: keeps the window in `member`.
//   attachOwnedWindow<T, &T::owner>            the same for an object that owns
//       its window: `owner` (a UniqueHwnd) holds it from WM_NCCREATE on, so
//       the messages of its creation already find it there; check creation
//       with ownedWindowMade.
//   WindowSubclass<T, &T::onMessage>           an object's subclass of a window
//       that someone else made, through the runtime's own subclass chain
//       (common/win/SubclassChain.h): what the object does not consume goes
//       on with passOn. Several owners may subclass one window and let go in
//       any order. The subclass is taken off when its owner lets go, or after
//       the window's WM_NCDESTROY, which the object still sees.
//   registerWindowClass                        the class of such windows, once
//       per run.
//
// No exception crosses into the system's dispatch: a throwing handler gets the
// answer the window would have given without it.
#pragma once

#include "common/win/SubclassChain.h"
#include "common/win/UniqueHandle.h"

#include <windows.h>

namespace lyr::win {

template <typename Handler, typename Fallback>
LRESULT guardedMessage(Handler&& handler, Fallback&& fallback) noexcept {
    try {
        return handler();
    } catch (...) {
    }
    try {
        return fallback();
    } catch (...) {
        return 0;
    }
}

template <typename T, T* (*Attach)(HWND, const CREATESTRUCTW&),
          LRESULT (T::*OnMessage)(UINT, WPARAM, LPARAM)>
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    const auto byDefault = [&] { return DefWindowProcW(window, message, wParam, lParam); };
    T* object = nullptr;
    if (message == WM_NCCREATE) {
        try {
            object = Attach(window, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
        } catch (...) {
            object = nullptr;
        }
        if (!object)
            return FALSE;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    } else {
        object = reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!object)
            return byDefault();
        if (message == WM_NCDESTROY)
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    }
    return guardedMessage([&] { return (object->*OnMessage)(message, wParam, lParam); }, byDefault);
}

template <typename T, HWND T::*Window>
T* attachCreateParam(HWND window, const CREATESTRUCTW& create) {
    auto* object = static_cast<T*>(create.lpCreateParams);
    if (object)
        object->*Window = window;
    return object;
}

template <typename T, UniqueHwnd T::*Owner>
T* attachOwnedWindow(HWND window, const CREATESTRUCTW& create) {
    auto* object = static_cast<T*>(create.lpCreateParams);
    if (object)
        (object->*Owner).reset(window);
    return object;
}

// Whether CreateWindowExW made the window an attachOwnedWindow object owns.
// A window that failed after WM_NCCREATE is gone already: the owner lets go.
inline bool ownedWindowMade(HWND made, UniqueHwnd& owner) noexcept {
    if (made)
        return true;
    (void)owner.release();
    return false;
}

// What a window class has besides its procedure; each default is the
// system's "none".
struct WindowClassLook {
    UINT style = 0;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
};

// True when the class is registered now or already was (a later window of
// the same run: the first registration stands).
inline bool registerWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure,
                                const WindowClassLook& look = {}) noexcept {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = look.style;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hIcon = look.icon;
    wc.hCursor = look.cursor;
    wc.hbrBackground = look.background;
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The system colour brush of window backgrounds, as a class takes it.
inline HBRUSH windowColourBrush() noexcept {
    return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
}

template <typename T, LRESULT (T::*OnMessage)(UINT, WPARAM, LPARAM)>
class WindowSubclass : private SubclassLink {
  public:
    WindowSubclass() = default;
    // The window's chain points at this owner: it stays where it is.
    WindowSubclass(const WindowSubclass&) = delete;
    WindowSubclass& operator=(const WindowSubclass&) = delete;
    ~WindowSubclass() { remove(); }

    // Puts the object's procedure in front of the window's; false when that
    // failed (the window is then left as it was).
    bool install(HWND window, T* object) {
        remove();
        if (!object || !attachLink(window, this))
            return false;
        window_ = window;
        object_ = object;
        return true;
    }

    // Takes the subclass off the window, if it is still on.
    void remove() noexcept {
        if (window_)
            detachLink(window_, this);
        onWindowGone();
    }

    // What the window would have done without the object: the rest of the
    // chain, then the window's own procedure.
    LRESULT passOn(UINT message, WPARAM wParam, LPARAM lParam) const {
        return window_ ? passOnBelow(window_, this, message, wParam, lParam) : 0;
    }

    HWND window() const noexcept { return window_; }

  private:
    LRESULT onLinkMessage(UINT message, WPARAM wParam, LPARAM lParam) noexcept override {
        T* object = object_;
        return guardedMessage([&] { return (object->*OnMessage)(message, wParam, lParam); },
                              [&] { return passOn(message, wParam, lParam); });
    }

    void onWindowGone() noexcept override {
        window_ = nullptr;
        object_ = nullptr;
    }

    HWND window_ = nullptr;
    T* object_ = nullptr;
};

} // namespace lyr::win
