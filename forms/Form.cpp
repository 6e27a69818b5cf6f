// Construction, destruction, closing and the simple operations of a form.
#include "forms/Form.h"

#include "bridge/RuntimeRegistry.h"
#include "common/text/TextUtil.h"
#include "bridge/events/MovieDelivery.h"
#include "flashhost/NullFlashHost.h"
#include "forms/ExternalResources.h"
#include "forms/FormStyle.h"
#include "forms/FormWords.h"

#include <commctrl.h>
#include <shellapi.h>

namespace lyr::forms {
namespace {

constexpr int kTitleCapacity = 2048;
constexpr int kStatusBarId = 100;
constexpr int kShakeOffset = 2;
constexpr DWORD kShakePauseMs = 10;

std::unique_ptr<flash::FlashHost> noPlayer() {
    return std::make_unique<flash::NullFlashHost>();
}

} // namespace

// Copies the settings into the form's fields and gives the fade its own settings, with this form
// as the target it calls back. No window exists yet: create() makes them. The resource handler is
// registered with this form as its context and stays until the destructor.
Form::Form(FormsApp& app, int id, HWND parentWindow, HINSTANCE instance, HWND screensaverWindow,
           const FormSettings& settings)
    : app_(app), player_(noPlayer()), instance_(instance), id_(id), parentWindow_(parentWindow),
      escapeCloses_(settings.escapeCloses), allowClose_(settings.allowClose),
      leftButtonMode_(settings.leftButtonMode), middleButtonMode_(settings.middleButtonMode),
      rightButtonMode_(settings.rightButtonMode), fixedAreaWidth_(settings.fixedAreaWidth),
      fixedAreaHeight_(settings.fixedAreaHeight),
      surroundColour_(static_cast<COLORREF>(settings.surroundColour)),
      flags_(settings.traits.flags), screensaver_(screensaverWindow),
      fade_(*this, {settings.traits.fadeIn, settings.traits.fadeOut, settings.fadeStepTime,
                    settings.finalOpacity}) {
    name = settings.name;
    transparent = settings.traits.transparent;
    resourceHandler_ = app_.flashKit().addResourceHandler(externalResourceHandler, this);
}

// The windows, the player and the fade thread go first, and the resource handler is removed only
// after that.
Form::~Form() {
    destroyWindows();
    app_.flashKit().removeResourceHandler(resourceHandler_);
}

// The fade is stopped first because its thread calls into the form and touches the windows'
// opacity and visibility. The player goes before the form window, and the status bar before the
// form window that is its parent. On a second call every handle is already empty, so the resets do
// nothing.
void Form::destroyWindows() {
    fade_.stop();
    releasePlayer();
    retiredPlayer_.reset();
    statusBar_.reset();
    window_.reset();
    menuBar_.windowGone();
}

// The subclass comes off before the host is replaced, so the messages of the dying player window
// no longer reach onPlayerMessage.
void Form::releasePlayer() {
    playerSubclass_.remove();
    player_ = noPlayer(); // the old player host destroys its window
}

// The system has already destroyed these windows, so the handles are released without being
// destroyed; reset() would destroy them a second time.
void Form::formWindowGone() {
    (void)statusBar_.release();
    (void)window_.release();
    menuBar_.windowGone();
}

// The old host is kept in retiredPlayer_ rather than destroyed; destroyWindows drops it later.
void Form::playerWindowGone() {
    // The fade thread may be talking to the player host that is replaced here.
    fade_.stop();
    retiredPlayer_ = std::move(player_);
    player_ = noPlayer();
}

// Only the main form (id 0) ends the program; any other form is just hidden. With a fade-out,
// quit_ is set later by fadedOut once the fade ends; without one, it is set at once.
void Form::closeApplication() {
    if (id_ != 0) {
        ShowWindow(window_.get(), SW_HIDE);
        return;
    }
    if (fade_.fadesOut()) {
        fade_.beginFadeOut();
        return;
    }
    quit_ = true;
    ShowWindow(window_.get(), SW_HIDE);
}

// A form other than the main form is hidden, taken out of the registry, and loses its windows, in
// that order. It is then marked closed for good, so the form list may drop it.
void Form::close() {
    if (id_ == 0) {
        closeApplication();
        return;
    }
    ShowWindow(window_.get(), SW_HIDE);
    app_.registry().removeForm(id_);
    destroyWindows();
    closedForGood_ = true;
}

// A null host has no window, so before the player exists the FlashVars are dropped.
void Form::setFlashVars(const std::wstring& vars) {
    if (player_->window())
        player_->setFlashVars(vars);
}

RECT Form::windowRect() const {
    RECT r{};
    GetWindowRect(window_.get(), &r);
    return r;
}

// Client size first, then the outer size with the frame. For example, an 800 by 600 client area
// inside a frame 16 wide and 39 high gives {800, 600, 816, 639}.
events::FormSize Form::currentSize() const {
    RECT client{};
    GetClientRect(window_.get(), &client);
    const RECT outer = windowRect();
    return {client.right - client.left, client.bottom - client.top, outer.right - outer.left,
            outer.bottom - outer.top};
}

void Form::moveWindowTo(int x, int y, int width, int height) {
    MoveWindow(window_.get(), x, y, width, height, TRUE);
}

// The player window takes exactly the fixed area's size, at the point centredIn gives inside the
// client area.
void Form::centreFixedMovieArea(Size client) {
    const Size area{fixedAreaWidth_, fixedAreaHeight_};
    const Point at = centredIn(client, area);
    MoveWindow(player_->window(), at.x, at.y, area.width, area.height, TRUE);
}

// --- player operations -----------------------------------------------------

bool Form::callMovieFunction(const std::wstring& function, const std::wstring& arguments,
                             const std::wstring& separator) {
    return events::callMovieFunction(*this, function, arguments, separator);
}

bool Form::callMovieFunction(const wchar_t* function, const wchar_t* arguments,
                             const wchar_t* separator) {
    // Extension modules may hand over null texts; they count as empty.
    return events::callMovieFunction(*this, function ? function : L"", arguments ? arguments : L"",
                                     separator ? separator : L"");
}

// The player's reply is thrown away, and the result is true even when there is no player window.
bool Form::sendXmlToMovie(const std::wstring& request) {
    if (player_->window()) {
        std::wstring reply;
        player_->callFunction(request, reply);
    }
    return true;
}

// The call is packed into one variable value: the function, the joiner, then the joined arguments.
// For example, "f" with "a,b" gives "f", the joiner, then "a,b". The result is true only when the
// player accepted the variable.
bool Form::sendByVariable(const std::wstring& function, const std::wstring& joinedArguments) {
    std::wstring value = function;
    value.append(events::kArgumentJoiner).append(joinedArguments);
    return SUCCEEDED(player_->setVariable(std::wstring(events::kCallFunctionVariable), value));
}

void Form::gotoFrame(const std::wstring& frame) {
    // The frame number comes from the text through TextUtil::toInt.
    player_->gotoFrame(TextUtil::toInt(frame));
}

void Form::gotoLabel(const std::wstring& label) {
    // The label is looked up on the root timeline, "/".
    player_->tGotoLabel(L"/", label);
}

void Form::setBase(const std::wstring& path) {
    player_->setBase(path);
}

void Form::setBackgroundText(const std::wstring& colour) {
    player_->setBGColor(colour);
}

void Form::setVariable(const std::wstring& variable, const std::wstring& value) {
    player_->setVariable(variable, value);
}

bool Form::setScaleMode(int mode) {
    return SUCCEEDED(player_->setScaleMode(mode));
}

bool Form::setAlignMode(int mode) {
    return SUCCEEDED(player_->setAlignMode(mode));
}

// A failed read and an empty value both come back as an empty string.
std::wstring Form::getVariable(const std::wstring& variable) {
    std::wstring value;
    if (FAILED(player_->getVariable(variable, value)))
        return {};
    return value;
}

bool Form::loadMovieLayer(int layer, const std::wstring& url) {
    return SUCCEEDED(player_->loadMovie(layer, url));
}

// Unlike setBase and setVariable, the two checked forms below report whether the player accepted
// the call.
bool Form::setBaseChecked(const std::wstring& path) {
    return SUCCEEDED(player_->setBase(path));
}

bool Form::setVariableChecked(const std::wstring& variable, const std::wstring& value) {
    return SUCCEEDED(player_->setVariable(variable, value));
}

// --- visibility and state ----------------------------------------------------

void Form::hide() {
    // Both windows change, because a transparent form's movie plays in its own popup over the form
    // window.
    ShowWindow(window_.get(), SW_HIDE);
    ShowWindow(player_->window(), SW_HIDE);
}

void Form::show() {
    ShowWindow(window_.get(), SW_SHOW);
    ShowWindow(player_->window(), SW_SHOW);
}

bool Form::isVisible() {
    return IsWindowVisible(window_.get()) != FALSE;
}

// Only the exact text "false" hides the form; any other text, including "False" or an empty
// string, shows it.
void Form::setVisible(const std::wstring& visible) {
    if (visible == L"false")
        hide();
    else
        show();
}

void Form::maximize() {
    ShowWindow(window_.get(), SW_SHOWMAXIMIZED);
    // The size event is raised after the state change, so it carries the new size.
    events::formMaximize(*this, currentSize());
}

void Form::minimize() {
    ShowWindow(window_.get(), SW_SHOWMINIMIZED);
    events::formMinimize(*this, currentSize());
}

void Form::restore() {
    ShowWindow(window_.get(), SW_RESTORE);
    events::formRestore(*this, currentSize());
}

void Form::setFocus() {
    SetFocus(window_.get());
}

// The word is chosen from the style bits the window has now.
std::wstring Form::getState() {
    return std::wstring(
        windowStateWord(static_cast<std::uint32_t>(GetWindowLongPtrW(window_.get(), GWL_STYLE))));
}

// Runs a nested message loop until the form is hidden or the main form asks to quit. The result is
// whatever the application's modal result holds then; it is cleared first, so a value left from an
// earlier modal run is not returned.
std::wstring Form::showModal() {
    app_.clearModalResult();
    show();
    MSG msg;
    while (IsWindowVisible(window_.get()) && !applicationClosing()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The program is ending: leave the quit message for the main loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // GetMessageW gives -1 on an error; the loop stops, not spinning on the failure.
        if (got < 0)
            break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return app_.modalResult();
}

bool Form::applicationClosing() const {
    // The main loop ends on the main form's quit flag; a modal loop nested in
    // it must give way, or the program would run on behind a closed main form.
    const Form* main = app_.mainForm();
    return main != nullptr && main->quitRequested();
}

// --- title -------------------------------------------------------------------

void Form::setTitle(const std::wstring& title) {
    SetWindowTextW(window_.get(), title.c_str());
}

void Form::setTitle(const wchar_t* title) {
    SetWindowTextW(window_.get(), title ? title : L"");
}

std::wstring Form::getTitle() {
    // GetWindowTextW's count includes the terminating null, so at most 2047 characters come back.
    // A length of zero or less, for an empty title or a failure, gives an empty string.
    wchar_t text[kTitleCapacity + 1] = {};
    const int length = GetWindowTextW(window_.get(), text, kTitleCapacity);
    return std::wstring(text, length > 0 ? static_cast<size_t>(length) : 0);
}

// --- position and size -------------------------------------------------------

int Form::getX() {
    return windowRect().left;
}

int Form::getY() {
    return windowRect().top;
}

int Form::getWidth() {
    const RECT r = windowRect();
    return r.right - r.left;
}

int Form::getHeight() {
    const RECT r = windowRect();
    return r.bottom - r.top;
}

void Form::setX(const std::wstring& x) {
    // The other three values are read from the window at the time of the call, so only the x
    // position changes.
    moveWindowTo(TextUtil::toInt(x), getY(), getWidth(), getHeight());
}

void Form::setY(const std::wstring& y) {
    moveWindowTo(getX(), TextUtil::toInt(y), getWidth(), getHeight());
}

void Form::setWidth(const std::wstring& width) {
    moveWindowTo(getX(), getY(), TextUtil::toInt(width), getHeight());
}

void Form::setHeight(const std::wstring& height) {
    moveWindowTo(getX(), getY(), getWidth(), TextUtil::toInt(height));
}

// Only stores the limits and marks them set; nothing is applied to the window here.
void Form::setSizeLimits(const std::wstring& maxWidth, const std::wstring& maxHeight,
                         const std::wstring& minWidth, const std::wstring& minHeight) {
    maxWidth_ = TextUtil::toInt(maxWidth);
    maxHeight_ = TextUtil::toInt(maxHeight);
    minWidth_ = TextUtil::toInt(minWidth);
    minHeight_ = TextUtil::toInt(minHeight);
    sizeLimitsSet_ = true;
}

// Each round moves the window 2 pixels down-right, then 2 up-left of where it started, pausing 10
// ms after each move. For example, a count of 3 makes six moves and about 60 ms of sleep, all on
// the message thread. The last move always puts the window back, even for a count of zero or less.
void Form::shake(const std::wstring& count) {
    const RECT r = windowRect();
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    const int times = TextUtil::toInt(count);
    for (int i = 0; i < times; ++i) {
        moveWindowTo(r.left + kShakeOffset, r.top + kShakeOffset, width, height);
        Sleep(kShakePauseMs);
        moveWindowTo(r.left - kShakeOffset, r.top - kShakeOffset, width, height);
        Sleep(kShakePauseMs);
    }
    moveWindowTo(r.left, r.top, width, height);
}

// --- frame and style ---------------------------------------------------------

void Form::setCaptionHidden(const std::wstring& hidden) {
    HWND w = window_.get();
    const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
    if (hidden == L"false") {
        SetWindowLongPtrW(w, GWL_STYLE, style | WS_CAPTION);
        // Moving the window away and back makes the system redraw the frame.
        const RECT r = windowRect();
        moveWindowTo(r.left - 1, r.top, r.right - r.left, r.bottom - r.top);
        moveWindowTo(r.left, r.top, r.right - r.left, r.bottom - r.top);
        return;
    }
    // WS_CAPTION is two bits: this returns early only when neither is set.
    if ((style & WS_CAPTION) == 0)
        return;
    SetWindowLongPtrW(w, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_CAPTION));
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
}

// RDW_FRAME makes the system redraw the non-client area, where the boxes and the system menu are
// drawn.
void Form::setStyleBit(LONG bit, bool on) {
    HWND w = window_.get();
    const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
    SetWindowLongPtrW(w, GWL_STYLE, on ? (style | bit) : (style & ~static_cast<LONG_PTR>(bit)));
    RedrawWindow(w, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Form::setMaximizeBox(bool on) {
    setStyleBit(WS_MAXIMIZEBOX, on);
}

void Form::setMinimizeBox(bool on) {
    setStyleBit(WS_MINIMIZEBOX, on);
}

void Form::setSystemMenu(bool on) {
    setStyleBit(WS_SYSMENU, on);
}

// The new styles come from restyled(), working on the current pair. SWP_FRAMECHANGED makes the
// system take up the new frame. HWND_NOTOPMOST in that call also takes the window out of the
// topmost band.
void Form::setStyle(const std::wstring& style) {
    HWND w = window_.get();
    // The system keeps 32 bits of each.
    const WindowStyle now{static_cast<std::uint32_t>(GetWindowLongPtrW(w, GWL_STYLE)),
                          static_cast<std::uint32_t>(GetWindowLongPtrW(w, GWL_EXSTYLE))};
    const WindowStyle next = restyled(now, style);
    SetWindowLongPtrW(w, GWL_EXSTYLE, static_cast<LONG>(next.exStyle));
    SetWindowLongPtrW(w, GWL_STYLE, static_cast<LONG>(next.style));
    SetWindowPos(w, HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// --- dragging ----------------------------------------------------------------

void Form::enableDrag() {
    drag_.enable();
}

void Form::disableDrag() {
    drag_.disable();
}

// --- opacity and shapes ------------------------------------------------------

void Form::setOpacity(const std::wstring& opacity) {
    setOpacityValue(TextUtil::toInt(opacity));
}

// Only the low 8 bits count: 300 becomes 44. The fade is told the value before it is shown. A
// transparent form's alpha goes to the player host, and the result is true whatever the host does.
// Otherwise WS_EX_LAYERED is added once, and the result is the system's answer.
bool Form::setOpacityValue(int value) {
    fade_.noteShown(value & 0xFF);
    if (transparent) {
        player_->setHostAlpha(value & 0xFF);
        return true;
    }
    HWND w = window_.get();
    const LONG_PTR ex = GetWindowLongPtrW(w, GWL_EXSTYLE);
    if ((ex & WS_EX_LAYERED) == 0)
        SetWindowLongPtrW(w, GWL_EXSTYLE, ex | WS_EX_LAYERED);
    return SetLayeredWindowAttributes(w, 0, static_cast<BYTE>(value & 0xFF), LWA_ALPHA) != FALSE;
}

void Form::fadedOut(int restored) {
    // Both windows: a transparent form's movie plays in its popup, which gets
    // its opacity back next.
    hide();
    setOpacityValue(restored);
    // Only the main form's fade-out ends the program; any other form stays hidden with its opacity
    // restored.
    if (id_ == 0) {
        quit_ = true;
        // The main loop looks at the flag after a message; the window changes
        // above are sent, not posted, and do not wake it.
        PostMessageW(window_.get(), WM_NULL, 0, 0);
    }
}

void Form::clearShape() {
    // The region goes, but shapeBitmap_ is kept.
    flags_ &= ~FormFlag::Shaped;
    SetWindowRgn(window_.get(), nullptr, TRUE);
}

// --- status bar and file drop -------------------------------------------------

void Form::showStatusBar() {
    // The bar is created once, after the common controls' bar classes are set up; later calls only
    // show it again.
    if (!statusBarCreated_) {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        statusBar_.reset(CreateWindowExW(
            0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 1, 1, 100, 1,
            window_.get(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusBarId)), instance_,
            nullptr));
        statusBarCreated_ = true;
    }
    ShowWindow(statusBar_.get(), SW_SHOW);
}

void Form::setStatusText(const std::wstring& text) {
    // Before showStatusBar has created the bar, the text is dropped.
    if (statusBarCreated_)
        SendMessageW(statusBar_.get(), SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void Form::enableFileDrop() {
    DragAcceptFiles(window_.get(), TRUE);
}

void Form::disableFileDrop() {
    DragAcceptFiles(window_.get(), FALSE);
}

// Index 0xFFFFFFFF makes DragQueryFileW return the number of files. Each name is cut to 1023
// characters, and the buffer is cleared first, so a failed query gives an empty path. DragFinish
// frees the drop handle, so it must come after the last query.
void Form::dropFiles(HDROP drop) {
    constexpr UINT kPathCapacity = 1024;
    wchar_t path[kPathCapacity];
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, path, kPathCapacity);
    std::vector<std::wstring> paths;
    paths.reserve(count);
    for (UINT i = 0; i < count; ++i) {
        path[0] = L'\0';
        DragQueryFileW(drop, i, path, kPathCapacity);
        paths.emplace_back(path);
    }
    events::dragDrop(*this, paths);
    DragFinish(drop);
}

void Form::setDropMode(const std::wstring& mode) {
    // A negative result means an unknown word; the mode then stays as it was.
    const int m = dropModeOf(mode);
    if (m >= 0)
        dropMode_ = m;
}

// 0 for a known word and 1 for an unknown one.
int Form::checkDropMode(const std::wstring& mode) {
    return dropModeOf(mode) >= 0 ? 0 : 1;
}

int Form::checkDropMode(const wchar_t* mode) {
    return dropModeOf(mode ? mode : L"") >= 0 ? 0 : 1;
}

} // namespace lyr::forms
