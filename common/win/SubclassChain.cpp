/*
 * Implements the subclass chain: a Chain stored as a window property records the procedure
 * chainProc replaced and the attached links. chainProc gives each message to the newest link, and
 * passOnBelow leads down to the replaced procedure. releaseIfIdle frees the chain only when no
 * message is under way.
 */
#include "common/win/SubclassChain.h"

#include <algorithm>
#include <new>
#include <vector>

namespace lyr::win {
namespace {

constexpr wchar_t kChainProperty[] = L"LyrSubclassChain";

struct Chain {
    WNDPROC replaced = nullptr;
    std::vector<SubclassLink*> links; // the first put on first
    // Depth of nested chainProc calls for this window; the chain is never freed while it is above
    // zero.
    int dispatching = 0;              // messages of the window under way
    // Set once WM_NCDESTROY is seen. The property is already gone then, and the chain is freed
    // without touching the window.
    bool windowGone = false;
};

LRESULT CALLBACK chainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

Chain* chainOf(HWND window) noexcept {
    return static_cast<Chain*>(GetPropW(window, kChainProperty));
}

bool onTop(HWND window) noexcept {
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) == &chainProc;
}

// Frees a chain nothing uses any more. While a message is under way the
// chain stays: the procedure on the stack still reads it.
void releaseIfIdle(HWND window, Chain* chain) noexcept {
    if (chain->dispatching > 0)
        return;
    if (!chain->windowGone) {
        if (!chain->links.empty() || !onTop(window))
            return;
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(chain->replaced));
        RemovePropW(window, kChainProperty);
    }
    delete chain;
}

LRESULT CALLBACK chainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    Chain* chain = chainOf(window);
    // Once the property is removed at WM_NCDESTROY, later messages to this procedure go straight
    // to default handling.
    if (!chain)
        return DefWindowProcW(window, message, wParam, lParam);
    ++chain->dispatching;
    const LRESULT result = chain->links.empty()
                               ? CallWindowProcW(chain->replaced, window, message, wParam, lParam)
                               : chain->links.back()->onLinkMessage(message, wParam, lParam);
    if (message == WM_NCDESTROY && !chain->windowGone) {
        chain->windowGone = true;
        RemovePropW(window, kChainProperty);
        // A link may leave as it is told: each one is taken out first.
        while (!chain->links.empty()) {
            SubclassLink* link = chain->links.back();
            chain->links.pop_back();
            link->onWindowGone();
        }
    }
    --chain->dispatching;
    // A chain emptied, or a window destroyed, during nested messages is freed only here, when the
    // outermost dispatch ends.
    releaseIfIdle(window, chain);
    return result;
}

} // namespace

bool attachLink(HWND window, SubclassLink* link) noexcept {
    if (!window || !link || !IsWindow(window))
        return false;
    Chain* chain = chainOf(window);
    const bool fresh = chain == nullptr;
    if (fresh) {
        chain = new (std::nothrow) Chain;
        if (!chain)
            return false;
        if (!SetPropW(window, kChainProperty, chain)) {
            delete chain;
            return false;
        }
        // SetWindowLongPtrW returns zero both on failure and when the previous value was zero, so
        // the last error is cleared first to tell the two apart.
        SetLastError(0);
        chain->replaced = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&chainProc)));
        if (!chain->replaced && GetLastError() != 0) {
            RemovePropW(window, kChainProperty);
            delete chain;
            return false;
        }
    }
    try {
        chain->links.push_back(link);
    } catch (...) {
        // A fresh chain has no links and ours is on top, so releaseIfIdle puts the old procedure
        // back and frees the chain.
        if (fresh)
            releaseIfIdle(window, chain);
        return false;
    }
    return true;
}

void detachLink(HWND window, const SubclassLink* link) noexcept {
    Chain* chain = window ? chainOf(window) : nullptr;
    if (!chain)
        return;
    std::erase(chain->links, link);
    releaseIfIdle(window, chain);
}

LRESULT passOnBelow(HWND window, const SubclassLink* link, UINT message, WPARAM wParam,
                    LPARAM lParam) noexcept {
    Chain* chain = chainOf(window);
    if (!chain)
        return DefWindowProcW(window, message, wParam, lParam);
    const auto at = std::find(chain->links.begin(), chain->links.end(), link);
    // The oldest link, or one no longer listed, passes on to the replaced procedure. Any other
    // link passes to the link attached just before it.
    if (at == chain->links.begin() || at == chain->links.end())
        return CallWindowProcW(chain->replaced, window, message, wParam, lParam);
    return (*(at - 1))->onLinkMessage(message, wParam, lParam);
}

} // namespace lyr::win
