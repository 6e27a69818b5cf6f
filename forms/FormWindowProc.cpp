// The messages of every form window ("LYRPELL3WINDOW"), reached through
// formWindowProc, which binds the form passed as the creation parameter.
#include "forms/Form.h"

#include "bridge/RuntimeRegistry.h"
#include "flashhost/FlashNotifications.h"
#include "forms/DebugTrace.h"

#include <shellapi.h>

namespace lyr::forms {
namespace {

constexpr UINT kTrayCallbackMessage = WM_USER + 1;
// Posted when the movie's bridge library has set itself up: the events held
// for it go out once its own start-up call has returned.
constexpr UINT kHeldDeliveriesMessage = WM_APP + 0x53;
// Posted for the work handed to runSoon.
constexpr UINT kSoonWorkMessage = WM_APP + 0x55;
// The reply buffer kept between external calls; a larger answer's room (the
// API description, a file's contents) goes with its call.
constexpr size_t kKeptReplyCharacters = 64 * 1024;

// Runs what was queued, once; what the work queues meanwhile waits for the
// next message.
void runQueued(std::vector<std::function<void()>>& queue) {
    auto due = std::move(queue);
    queue.clear();
    for (const auto& work : due)
        work();
}
} // namespace

Form* Form::attachTo(HWND window, const CREATESTRUCTW& create) {
    auto* form = static_cast<Form*>(create.lpCreateParams);
    if (form)
        form->attachWindow(window);
    return form;
}

LRESULT Form::onFormMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND w = window_.get();
    const auto byDefault = [&] { return DefWindowProcW(w, message, wParam, lParam); };

    switch (message) {
    case WM_NCDESTROY:
        // The system destroyed the window with its owner or parent.
        formWindowGone();
        return byDefault();

    case WM_DESTROY:
        // When the system destroys this window with its owner, the fade thread
        // and the player go first, as in destroyWindows.
        fade_.stop();
        releasePlayer();
        if (id_ == 0) {
            app_.registry().stopPolling();
            app_.registry().shutdown();
        }
        return byDefault();

    case WM_MOVE:
    case WM_MOVING:
        if (transparent) {
            const RECT r = windowRect();
            SendMessageW(player_->window(), WM_MOVE, 0,
                         MAKELPARAM(static_cast<WORD>(r.left), static_cast<WORD>(r.top)));
        }
        {
            const RECT r = windowRect();
            events::formReposition(*this, r.left, r.top);
        }
        return byDefault();

    case WM_SIZE: {
        bool corrected = false;
        LRESULT result = 0;
        handleSize(wParam, result, corrected);
        return corrected ? result : byDefault();
    }

    case WM_SETFOCUS:
        events::formChangeFocus(*this, true);
        debugTrace("setfocus main form", id_);
        return 0;

    case WM_KILLFOCUS:
        if (reinterpret_cast<HWND>(wParam) != player_->window())
            events::formChangeFocus(*this, false);
        debugTrace("killfocus main form", id_);
        return 0;

    case WM_PAINT:
        paint();
        return 0;

    case WM_CLOSE:
        if (exitHandler_) {
            if (id_ == 0)
                events::appExit(*this);
            events::formClose(*this);
        } else if (id_ == 0) {
            closeApplication();
        } else {
            hide();
        }
        return 0;

    case WM_ERASEBKGND:
        return 1;

    case WM_ACTIVATEAPP:
        events::appChangeFocus(*this, wParam == 1);
        return byDefault();

    case WM_GETMINMAXINFO:
        if (sizeLimitsSet_) {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize = {minWidth_, minHeight_};
            info->ptMaxTrackSize = {maxWidth_, maxHeight_};
        }
        return byDefault();

    case WM_WINDOWPOSCHANGED:
        edgeTest();
        return byDefault();

    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->hwndFrom && header->hwndFrom == player_->window() &&
            header->code == flash::kNotifyFlashCall) {
            const auto* call = reinterpret_cast<const flash::FlashCallNotify*>(lParam);
            answerExternalCall(call->request ? std::wstring_view(call->request)
                                             : std::wstring_view());
            return 1;
        }
        return byDefault();
    }

    case WM_KEYDOWN:
        if (escapeCloses_ && wParam == VK_ESCAPE)
            closeApplication();
        return byDefault();

    case WM_SYSKEYDOWN:
        if (wParam == VK_F4) {
            altF4();
            return 0;
        }
        return byDefault();

    case WM_COMMAND:
        if (HIWORD(wParam) == 0)
            menuCommand(LOWORD(wParam));
        return byDefault();

    case WM_SYSCOMMAND:
        if (wParam == SC_MINIMIZE) {
            // The application's minimise does the minimising: by default the
            // system would show a main window hidden in the tray again.
            app_.minimizeApplication(id_);
            return 0;
        }
        if (wParam == SC_MAXIMIZE)
            events::formMaximize(*this, currentSize());
        else if (wParam == SC_RESTORE)
            events::formRestore(*this, currentSize());
        return byDefault();

    case WM_INITMENU:
        if (menuBar_.opens(reinterpret_cast<HMENU>(wParam)))
            menuBar_.rebuild(w);
        return byDefault();

    case WM_SIZING: {
        const RECT r = windowRect();
        events::formReposition(*this, r.left, r.top);
    }
        return byDefault();

    case WM_DROPFILES:
        dropFiles(reinterpret_cast<HDROP>(wParam));
        return byDefault();

    case kHeldDeliveriesMessage:
        runQueued(heldDeliveries_);
        return 0;

    case kSoonWorkMessage:
        runQueued(soonWork_);
        return 0;

    case kTrayCallbackMessage:
        if (id_ == 0)
            app_.trayNotification(wParam, lParam);
        if (lParam == NIN_BALLOONUSERCLICK)
            callMovieFunction(app_.balloonTag(), std::wstring(), std::wstring());
        return byDefault();

    default:
        return byDefault();
    }
}

void Form::handleSize(WPARAM wParam, LRESULT& result, bool& corrected) {
    if (wParam == SIZE_MAXIMIZED)
        events::formMaximize(*this, currentSize());
    else if (wParam == SIZE_RESTORED)
        events::formRestore(*this, currentSize());

    if (sizeLimitsSet_) {
        const RECT r = windowRect();
        const Size now{r.right - r.left, r.bottom - r.top};
        const Size limited = limitedSize(now, {minWidth_, minHeight_, maxWidth_, maxHeight_});
        if (limited != now) {
            // The move brings a new size notification of its own.
            moveWindowTo(r.left, r.top, limited.width, limited.height);
            result = 1;
            corrected = true;
            return;
        }
    }

    RECT client{};
    GetClientRect(window_.get(), &client);
    const Size clientSize{client.right - client.left, client.bottom - client.top};
    if (flags_ & FormFlag::FixedMovieArea) {
        centreFixedMovieArea(clientSize);
    } else {
        // A transparent form's player popup lands at the screen origin here;
        // its own move handling then puts it back over the form window.
        MoveWindow(player_->window(), 0, 0, clientSize.width, clientSize.height, TRUE);
    }
    events::formResize(*this, currentSize());
}

void Form::paint() {
    win::PaintDc dc(window_.get());
    if ((flags_ & FormFlag::FixedMovieArea) && created_) {
        RECT client{};
        GetClientRect(window_.get(), &client);
        win::UniqueHbrush brush(CreateSolidBrush(surroundColour_));
        win::SelectedObject selected(dc.get(), brush.get());
        Rectangle(dc.get(), client.left, client.top, client.right, client.bottom);
    }
    if ((flags_ & FormFlag::Shaped) && ready_.load() && shapeBitmap_) {
        BITMAP info{};
        GetObjectW(shapeBitmap_.get(), sizeof info, &info);
        win::UniqueHdc memory(CreateCompatibleDC(dc.get()));
        win::SelectedObject selected(memory.get(), shapeBitmap_.get());
        BitBlt(dc.get(), 0, 0, info.bmWidth, info.bmHeight, memory.get(), 0, 0, SRCCOPY);
    }
}

void Form::altF4() {
    if (exitHandler_)
        events::appExit(*this);
    else if (allowClose_)
        close();
}

void Form::edgeTest() {
    const RECT r = windowRect();
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const EdgeHits hits = edgesReached(boxOf(r), boxOf(work));
    if (hits.left)
        events::leftHit(*this);
    if (hits.right)
        events::rightHit(*this);
    if (hits.top)
        events::topHit(*this);
    if (hits.bottom)
        events::bottomHit(*this);
}

void Form::answerExternalCall(std::wstring_view request) {
    // A method that runs a message loop may let the movie call again before
    // this call is answered: the nested call finds the kept buffer taken and
    // builds its answer in one of its own.
    std::wstring reply = std::move(reply_);
    reply.assign(L"<string>");
    const BridgeCommand answered = app_.registry().handleExternalCall(request, reply);
    reply.append(L"</string>");
    player_->setReturnValue(reply);
    if (reply.capacity() <= kKeptReplyCharacters)
        reply_ = std::move(reply);
    // The forms list is the last call of the bridge library's start-up.
    if (!movieListens_ && answered == BridgeCommand::FormsList) {
        movieListens_ = true;
        if (!heldDeliveries_.empty())
            PostMessageW(window_.get(), kHeldDeliveriesMessage, 0, 0);
    }
}

void Form::deliverWhenMovieListens(std::function<void()> delivery) {
    if (movieListens_)
        delivery();
    else
        heldDeliveries_.push_back(std::move(delivery));
}

void Form::runSoon(std::function<void()> work) {
    if (soonWork_.empty() && !PostMessageW(window_.get(), kSoonWorkMessage, 0, 0))
        return;
    soonWork_.push_back(std::move(work));
}

} // namespace lyr::forms
