// The form's subclass of its player window: focus, keys, the mouse button
// modes, window drags and the screensaver's input checks. What it does not
// consume goes on to the player's own procedure.
#include "forms/Form.h"

#include "forms/DebugTrace.h"

#include <windowsx.h>

namespace lyr::forms {
namespace {

// Signed client coordinates of a mouse message, so a point left of or above the window stays
// negative.
Point mouseAt(LPARAM lParam) {
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

} // namespace

// When the subclass holds no window, messages get the system's default handling rather than the
// player's own procedure.
LRESULT Form::passToPlayer(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!playerSubclass_.window())
        return DefWindowProcW(player_->window(), message, wParam, lParam);
    return playerSubclass_.passOn(message, wParam, lParam);
}

LRESULT Form::onPlayerMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto passOn = [&] { return passToPlayer(message, wParam, lParam); };
    // Read once per message; screensaver_ is fed input only in screensaver runs.
    const bool screensaver = app_.startMode() == kStartModeScreensaver;
    // True when the mode consumed the button: swallowed, or a window drag.
    const auto buttonPress = [&](int mode, const char* line) -> bool {
        switch (buttonAction(mode)) {
        case ButtonAction::Swallow:
            debugTrace(line);
            return true;
        case ButtonAction::Drag:
            drag_.dragButtonPressed(player_->window(), mouseAt(lParam));
            return true;
        case ButtonAction::PassOn:
            break;
        }
        return false;
    };
    const auto buttonRelease = [&](int mode, const char* line) -> bool {
        switch (buttonAction(mode)) {
        case ButtonAction::Swallow:
            debugTrace(line);
            return true;
        case ButtonAction::Drag:
            drag_.dragButtonReleased();
            return true;
        case ButtonAction::PassOn:
            break;
        }
        return false;
    };

    switch (message) {
    case WM_NCDESTROY: {
        // The system is destroying the player with its form window.
        const LRESULT result = passOn();
        // playerWindowGone runs only after the player's own procedure has seen WM_NCDESTROY, the
        // last message its window gets.
        playerWindowGone();
        return result;
    }

    case WM_MOVE:
        // A transparent form keeps its player at the form's window rectangle, moving it each time
        // the player reports a move.
        if (transparent) {
            const RECT r = windowRect();
            MoveWindow(player_->window(), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
            debugTrace("subclass wm_move\n");
        }
        return passOn();

    // Consumed here: the player's procedure never sees focus gains or losses.
    case WM_SETFOCUS:
        debugTrace("setfocus child form", id_);
        return 0;

    case WM_KILLFOCUS:
        // Focus passing to the form's own window is not a focus change of the form.
        if (reinterpret_cast<HWND>(wParam) != window_.get())
            events::formChangeFocus(*this, false);
        debugTrace("killfocus child form", id_);
        return 0;

    case WM_ERASEBKGND:
        // Nonzero tells the system the background is erased, so nothing is painted under the
        // player.
        return 1;

    case WM_KEYDOWN:
        if (screensaver)
            screensaver_.keyPressed();
        if (escapeCloses_ && wParam == VK_ESCAPE)
            closeApplication();
        return passOn();

    case WM_SYSKEYDOWN:
        if (wParam == VK_F4) {
            // Alt+F4 goes to the form's own handler and is not passed on, so the player never sees
            // it.
            altF4();
            return 0;
        }
        return passOn();

    case WM_MOUSEMOVE:
        if (screensaver)
            screensaver_.mouseMoved();
        // Every move reaches the drag tracker, which is given the form window rather than the
        // player.
        drag_.mouseMoved(window_.get(), mouseAt(lParam));
        return passOn();

    case WM_LBUTTONDOWN:
        // A swallowed or dragging left button skips the screensaver check and the normal drag
        // start.
        if (buttonPress(leftButtonMode_, "WM_LBUTTONDOWN\n"))
            return 0;
        if (screensaver)
            screensaver_.buttonPressed();
        drag_.leftPressed(player_->window(), mouseAt(lParam));
        return passOn();

    case WM_LBUTTONUP:
        if (buttonRelease(leftButtonMode_, "WM_LBUTTONUP\n"))
            return 0;
        drag_.leftReleased();
        return passOn();

    case WM_RBUTTONDOWN:
        if (buttonPress(rightButtonMode_, "WM_RBUTTONDOWN\n"))
            return 0;
        return passOn();

    case WM_RBUTTONUP: {
        const ButtonAction action = buttonAction(rightButtonMode_);
        if (action == ButtonAction::Drag) {
            drag_.dragButtonReleased();
            return 0;
        }
        // A swallowed right release is only traced. Unlike the other swallowed buttons, it still
        // opens the context menu and reaches the player.
        if (action == ButtonAction::Swallow)
            debugTrace("WM_RBUTTONUP\n");
        // Client coordinates plus the player's screen origin: a release at (-5, 10) over a player
        // at (100, 200) gives (95, 210).
        RECT player{};
        GetWindowRect(player_->window(), &player);
        // Signed: a release outside the player (the mouse left it while the
        // button was held) lies left of or above it.
        const POINT at{GET_X_LPARAM(lParam) + player.left, GET_Y_LPARAM(lParam) + player.top};
        app_.showContextMenu(*this, at);
        return passOn();
    }

    case WM_MBUTTONDOWN:
        if (buttonPress(middleButtonMode_, "WM_MBUTTONDOWN\n"))
            return 0;
        return passOn();

    case WM_MBUTTONUP:
        if (buttonRelease(middleButtonMode_, "WM_MBUTTONUP\n"))
            return 0;
        return passOn();

    default:
        return passOn();
    }
}

} // namespace lyr::forms
