// Owners of Win32 handles. Every handle kind is one typedef of UniqueAny, a
// move-only owner whose "empty" value is part of its type: null for most
// handles, INVALID_HANDLE_VALUE for files and find handles.
//
//   UniqueFile f{CreateFileW(...)};  if (!f) ...;   f.get(), f.release(), f.reset()
//   UniqueHkey k;  RegOpenKeyExW(..., k.put());     put() frees the old value first
#pragma once

#include <windows.h>
#include <objbase.h>

#include <utility>

namespace lyr::win {

// Traits: `Type`, `invalid()` and `close(Type)`, which may be the system's
// own function. close is only called with a value different from invalid().
// The owner is empty while its old value closes, unless the traits set
// `kHeldWhileClosing`: then it still shows that value until close returns.
template <typename Traits> class UniqueAny {
  public:
    using Type = typename Traits::Type;

    UniqueAny() noexcept = default;
    explicit UniqueAny(Type value) noexcept : value_(value) {}
    UniqueAny(const UniqueAny&) = delete;
    UniqueAny& operator=(const UniqueAny&) = delete;
    UniqueAny(UniqueAny&& other) noexcept : value_(other.release()) {}
    UniqueAny& operator=(UniqueAny&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    ~UniqueAny() { reset(); }

    Type get() const noexcept { return value_; }
    bool valid() const noexcept { return value_ != Traits::invalid(); }
    explicit operator bool() const noexcept { return valid(); }

    // Gives up ownership without closing.
    [[nodiscard]] Type release() noexcept { return std::exchange(value_, Traits::invalid()); }

    void reset(Type value = Traits::invalid()) noexcept {
        if constexpr (heldWhileClosing()) {
            const Type old = value_;
            if (old != Traits::invalid())
                Traits::close(old);
            value_ = value;
        } else {
            Type old = std::exchange(value_, value);
            if (old != Traits::invalid())
                Traits::close(old);
        }
    }

    // For out-parameters: closes what is held and hands out the slot.
    Type* put() noexcept {
        reset();
        return &value_;
    }

    void swap(UniqueAny& other) noexcept { std::swap(value_, other.value_); }

  private:
    static constexpr bool heldWhileClosing() noexcept {
        if constexpr (requires { Traits::kHeldWhileClosing; })
            return Traits::kHeldWhileClosing;
        else
            return false;
    }

    Type value_ = Traits::invalid();
};

namespace detail {

template <typename T, auto Close> struct NullTraits {
    using Type = T;
    static constexpr Type invalid() noexcept { return nullptr; }
    static void close(Type value) noexcept { Close(value); }
};

template <auto Close> struct InvalidHandleTraits {
    using Type = HANDLE;
    static Type invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(Type value) noexcept { Close(value); }
};

// A window's procedure still runs while DestroyWindow takes the window down,
// and it reads the window from its owner: the owner holds the window until
// DestroyWindow returns.
struct WindowTraits : NullTraits<HWND, ::DestroyWindow> {
    static constexpr bool kHeldWhileClosing = true;
};

inline void processHeapFree(void* p) noexcept {
    ::HeapFree(::GetProcessHeap(), 0, p);
}
template <typename I> inline void comRelease(I* p) noexcept {
    p->Release();
}

} // namespace detail

// Kernel objects whose failure value is null: events, threads, processes, mutexes.
using UniqueHandle = UniqueAny<detail::NullTraits<HANDLE, ::CloseHandle>>;
// CreateFileW reports failure with INVALID_HANDLE_VALUE.
using UniqueFile = UniqueAny<detail::InvalidHandleTraits<::CloseHandle>>;
using UniqueFind = UniqueAny<detail::InvalidHandleTraits<::FindClose>>;
using UniqueHwnd = UniqueAny<detail::WindowTraits>;
using UniqueHmodule = UniqueAny<detail::NullTraits<HMODULE, ::FreeLibrary>>;
using UniqueHmenu = UniqueAny<detail::NullTraits<HMENU, ::DestroyMenu>>;
using UniqueHicon = UniqueAny<detail::NullTraits<HICON, ::DestroyIcon>>;
using UniqueHcursor = UniqueAny<detail::NullTraits<HCURSOR, ::DestroyCursor>>;
using UniqueHbitmap = UniqueAny<detail::NullTraits<HBITMAP, ::DeleteObject>>;
using UniqueHbrush = UniqueAny<detail::NullTraits<HBRUSH, ::DeleteObject>>;
using UniqueHpen = UniqueAny<detail::NullTraits<HPEN, ::DeleteObject>>;
using UniqueHfont = UniqueAny<detail::NullTraits<HFONT, ::DeleteObject>>;
using UniqueHrgn = UniqueAny<detail::NullTraits<HRGN, ::DeleteObject>>;
using UniqueHgdiobj = UniqueAny<detail::NullTraits<HGDIOBJ, ::DeleteObject>>;
// A DC of our own making (CreateCompatibleDC, CreateDCW); window DCs are WindowDc.
using UniqueHdc = UniqueAny<detail::NullTraits<HDC, ::DeleteDC>>;
using UniqueHhook = UniqueAny<detail::NullTraits<HHOOK, ::UnhookWindowsHookEx>>;
using UniqueHkey = UniqueAny<detail::NullTraits<HKEY, ::RegCloseKey>>;
using UniqueHglobal = UniqueAny<detail::NullTraits<HGLOBAL, ::GlobalFree>>;
// Memory from the COM task allocator (shell item lists, strings from COM calls).
template <typename T = void>
using UniqueCoTaskMem = UniqueAny<detail::NullTraits<T*, ::CoTaskMemFree>>;
// Memory from the process heap (what Wine's own path conversions hand back).
template <typename T = void>
using UniqueProcessHeapMem = UniqueAny<detail::NullTraits<T*, detail::processHeapFree>>;
// Memory from LocalAlloc (the argument list of CommandLineToArgvW).
template <typename T = void> using UniqueLocalMem = UniqueAny<detail::NullTraits<T*, ::LocalFree>>;

// A one-off clean-up that runs when the scope ends, however it ends, unless
// dismissed first: for what no owner type fits.
//   const auto wiped = scopeExit([&] { wipe(secret); });
template <typename F> class ScopeExit {
  public:
    explicit ScopeExit(F cleanUp) noexcept : cleanUp_(std::move(cleanUp)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() {
        if (armed_)
            cleanUp_();
    }
    void dismiss() noexcept { armed_ = false; }

  private:
    F cleanUp_;
    bool armed_ = true;
};
template <typename F> [[nodiscard]] ScopeExit<F> scopeExit(F cleanUp) noexcept {
    return ScopeExit<F>(std::move(cleanUp));
}

// A COM interface pointer owned by one reference: move-only like every other
// owner. `put()` fits QueryInterface-style out-parameters; CoCreateInstance
// wants `putVoid()`.
template <typename I>
class UniqueCom : public UniqueAny<detail::NullTraits<I*, detail::comRelease<I>>> {
    using Base = UniqueAny<detail::NullTraits<I*, detail::comRelease<I>>>;

  public:
    using Base::Base;
    I* operator->() const noexcept { return this->get(); }
    void** putVoid() noexcept { return reinterpret_cast<void**>(this->put()); }
};

// A window's DC, owned together with its window (GetDC/ReleaseDC).
class WindowDc {
  public:
    explicit WindowDc(HWND hwnd) noexcept : hwnd_(hwnd), hdc_(::GetDC(hwnd)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() {
        if (hdc_)
            ::ReleaseDC(hwnd_, hdc_);
    }
    HDC get() const noexcept { return hdc_; }
    explicit operator bool() const noexcept { return hdc_ != nullptr; }

  private:
    HWND hwnd_;
    HDC hdc_;
};

// BeginPaint/EndPaint for one WM_PAINT.
class PaintDc {
  public:
    explicit PaintDc(HWND hwnd) noexcept : hwnd_(hwnd) { hdc_ = ::BeginPaint(hwnd, &ps_); }
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;
    ~PaintDc() { ::EndPaint(hwnd_, &ps_); }
    HDC get() const noexcept { return hdc_; }
    const PAINTSTRUCT& paint() const noexcept { return ps_; }

  private:
    HWND hwnd_;
    HDC hdc_ = nullptr;
    PAINTSTRUCT ps_{};
};

// An object selected into a DC, restored when the scope ends.
class SelectedObject {
  public:
    SelectedObject(HDC hdc, HGDIOBJ obj) noexcept : hdc_(hdc), old_(::SelectObject(hdc, obj)) {}
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    ~SelectedObject() {
        if (old_ && old_ != HGDI_ERROR)
            ::SelectObject(hdc_, old_);
    }

  private:
    HDC hdc_;
    HGDIOBJ old_;
};

} // namespace lyr::win
