#include "flashhost/standin/StandInWindow.h"

#include "common/text/Utf.h"
#include "common/win/UniqueHandle.h"
#include "common/win/WindowProc.h"
#include "flashhost/FlashMessages.h"
#include "flashhost/standin/PlayerCore.h"
#include "flashhost/standin/StandInKit.h"
#include "flashhost/standin/Transcript.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

namespace lyr::flash {
namespace {

// Id of the single frame timer; WM_TIMER with other ids is ignored.
constexpr UINT_PTR kFrameTimer = 1;

// The first call gives the size including the terminator, the second the length without it. An
// unset variable, or one that grew between the two calls, gives nothing.
std::optional<std::wstring> environmentVariable(const wchar_t* name) {
    DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0)
        return std::nullopt;
    std::wstring value(needed, L'\0');
    DWORD got = GetEnvironmentVariableW(name, value.data(), needed);
    if (got == 0 || got >= needed)
        return std::nullopt;
    value.resize(got);
    return value;
}

// A test harness on Linux may name the transcript with a Unix path; Wine
// knows which drive path that is. Elsewhere the path is taken as it is.
std::wstring windowsPath(const std::wstring& path) {
    // Only paths beginning with '/' are converted. The conversion function is looked up at run
    // time, so where kernel32 lacks it the path is used unchanged.
    if (path.empty() || path[0] != L'/')
        return path;
    using Convert = LPWSTR(CDECL*)(LPCSTR);
    auto convert = reinterpret_cast<Convert>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (!convert)
        return path;
    std::string unixPath = text::wideToUtf8(path);
    LPWSTR dos = convert(unixPath.c_str());
    if (!dos)
        return path;
    std::wstring converted = dos;
    // The result is copied into the returned string before its buffer is given back to the process
    // heap.
    HeapFree(GetProcessHeap(), 0, dos);
    return converted;
}

const wchar_t* scaleName(ScaleMode mode) {
    switch (mode) {
    case ScaleMode::ShowAll:
        return L"ShowAll";
    case ScaleMode::NoBorder:
        return L"NoBorder";
    case ScaleMode::ExactFit:
        return L"ExactFit";
    case ScaleMode::NoScale:
        return L"NoScale";
    }
    // Reached only for a value outside the four enumerators.
    return L"?";
}

COLORREF colorRef(std::uint32_t rgb) {
    // Moves 0xRRGGBB into COLORREF order, which keeps red in the low byte; 0x336699 becomes
    // RGB(0x33, 0x66, 0x99).
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Black or white, whichever stands out against the colour.
COLORREF contrastTo(std::uint32_t rgb) {
    // The weights sum to 1000, so 128000 means an average channel of 128. For 0x336699: 51*299 +
    // 102*587 + 153*114 = 92565, which gives white ink; pure white gives 255000 and black ink.
    unsigned luma = ((rgb >> 16) & 0xFF) * 299 + ((rgb >> 8) & 0xFF) * 587 + (rgb & 0xFF) * 114;
    return luma > 128000 ? RGB(0, 0, 0) : RGB(255, 255, 255);
}

// "C:\dir\a.swf" gives "a.swf"; a source with no separator, such as "memory", is returned whole.
std::wstring fileNameOf(const std::wstring& source) {
    std::size_t slash = source.find_last_of(L"\\/");
    return slash == std::wstring::npos ? source : source.substr(slash + 1);
}

class StandInWindow final : public PlayerSink {
  public:
    // Made for its window at WM_NCCREATE; deletes itself once the window has
    // gone and no message of it is being handled.
    static StandInWindow* attachTo(HWND hwnd, const CREATESTRUCTW& create);
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    StandInWindow(HWND hwnd, StandInServices& services)
        : hwnd_(hwnd), services_(services), core_(*this, services.playerVersion()),
          number_(++playerCount) {
        // The transcript opens only when the variable is set and not empty.
        if (auto path = environmentVariable(L"LYR_PLAYER_TRANSCRIPT"); path && !path->empty())
            transcript_.emplace(windowsPath(*path));
    }

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    // The LPARAM of a player message points to the caller's argument block; results are written
    // back into it.
    template <typename Args> static Args& args(LPARAM lParam) {
        return *reinterpret_cast<Args*>(lParam);
    }
    void getVariable(GetVariableArgs& a);
    void paint();
    void notifyParent(UINT code);
    void runClock();

    // PlayerSink
    void sendFlashCall(const std::wstring& request) override;
    void sendFsCommand(const std::wstring& command, const std::wstring& args) override;
    std::optional<std::vector<std::uint8_t>> fetch(const std::wstring& url) override {
        return services_.fetch(url);
    }
    void requestClose() override;
    void requestQuit(int exitCode) override { PostQuitMessage(exitCode); }
    void setFrameRate(double framesPerSecond) override;
    void repaint() override { InvalidateRect(hwnd_, nullptr, FALSE); }
    void record(std::string_view event, const std::vector<std::wstring>& fields) override {
        if (transcript_)
            transcript_->write(number_, event, fields);
    }
    void movieLoaded() override { notifyParent(kNotifyReadyState); }

    static inline std::atomic<int> playerCount{0};

    HWND hwnd_;
    StandInServices& services_;
    PlayerCore core_;
    std::optional<Transcript> transcript_;
    int number_;
    // Messages being handled; the object outlives its window until the
    // outermost one returns, as a parent may destroy the player while the
    // player waits for it.
    int busy_ = 0;
    bool destroyed_ = false;
    bool autoPlay_ = true;
    UINT frameInterval_ = 0; // ms; 0 while nothing plays
    // Name of the last length-only variable query, so the copy that follows can skip its
    // transcript line.
    std::optional<std::wstring> lengthAskedFor_;
};

// Returns null, and registers nothing with the kit, when creation brought no services or the
// allocation failed.
StandInWindow* StandInWindow::attachTo(HWND hwnd, const CREATESTRUCTW& create) {
    auto* creation = static_cast<StandInCreation*>(create.lpCreateParams);
    if (!creation || !creation->services)
        return nullptr;
    auto* self = new (std::nothrow) StandInWindow(hwnd, *creation->services);
    if (self)
        creation->services->playerCreated(hwnd);
    return self;
}

LRESULT StandInWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Decrements in a destructor so the count drops even when handle leaves by an exception. The
    // delete happens only after the outermost message returns following WM_NCDESTROY.
    struct Busy {
        StandInWindow* self;
        ~Busy() {
            if (--self->busy_ == 0 && self->destroyed_)
                delete self;
        }
    };
    ++busy_;
    const Busy busy{this};
    return handle(message, wParam, lParam);
}

LRESULT StandInWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        bool transparent = (create->style & 1) || (create->dwExStyle & WS_EX_LAYERED);
        // A layered window stays invisible until its attributes are set; 255 makes it fully
        // opaque.
        if (create->dwExStyle & WS_EX_LAYERED)
            SetLayeredWindowAttributes(hwnd_, 0, 255, LWA_ALPHA);
        core_.startInWindowMode(transparent ? L"transparent" : L"window");
        record("create", {std::to_wstring(create->cx) + L"x" + std::to_wstring(create->cy),
                          (create->style & WS_CHILD) ? L"child" : L"popup", core_.state().wmode});
        return 0;
    }
    // The timer is stopped and the core detached first, so nothing calls out after this point.
    // destroyed_ lets the busy count free the object once the outermost handler returns.
    case WM_NCDESTROY:
        KillTimer(hwnd_, kFrameTimer);
        record("destroy", {});
        core_.detach();
        services_.playerDestroyed(hwnd_);
        destroyed_ = true;
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    // Erasing is skipped because paint fills the whole client area itself.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paint();
        return 0;
    case WM_TIMER:
        if (wParam == kFrameTimer)
            core_.advanceFrame();
        return 0;

    case kMsgLoadMovieFromMemory: {
        auto& a = args<MemoryArgs>(lParam);
        // Null data is accepted only with a size of 0; otherwise the call fails with E_INVALIDARG
        // without reaching the core.
        a.result = a.data || a.size == 0
                       ? core_.loadMovieFromMemory(
                             {static_cast<const std::uint8_t*>(a.data), std::size_t(a.size)})
                       : E_INVALIDARG;
        // Each handled player message returns 1; the operation's own result goes back through
        // a.result.
        return 1;
    }
    case kMsgRightButtonPassThrough: {
        auto& a = args<FlagArgs>(lParam);
        core_.setRightButtonPassThrough(a.flag != 0);
        a.result = S_OK;
        return 1;
    }
    case kMsgHostAlpha: {
        auto& a = args<NumberArgs>(lParam);
        core_.setHostAlpha(a.value);
        // Only a layered window shows the alpha; on other windows the core just keeps the value.
        if (GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_LAYERED)
            SetLayeredWindowAttributes(hwnd_, 0, BYTE(core_.state().hostAlpha), LWA_ALPHA);
        a.result = S_OK;
        return 1;
    }
    case kMsgCallFunction: {
        auto& a = args<CallFunctionArgs>(lParam);
        std::wstring response;
        // A null request is treated as empty, and the response is copied out only when the caller
        // gave somewhere to put it.
        a.result = core_.callFunction(a.request ? a.request : L"", response);
        if (a.response)
            *a.response = response;
        return 1;
    }
    case kMsgSetReturnValue: {
        auto& a = args<TextArgs>(lParam);
        a.result = core_.setReturnValue(a.text ? a.text : L"");
        return 1;
    }
    case kMsgGotoFrame: {
        auto& a = args<NumberArgs>(lParam);
        a.result = core_.gotoFrame(a.value);
        return 1;
    }
    case kMsgLoadMovie: {
        auto& a = args<LoadMovieArgs>(lParam);
        a.result = core_.loadMovie(a.layer, a.url ? a.url : L"");
        return 1;
    }
    case kMsgTGotoLabel: {
        auto& a = args<TwoTextArgs>(lParam);
        a.result = core_.gotoLabel(a.first ? a.first : L"", a.second ? a.second : L"");
        return 1;
    }
    case kMsgSetVariable: {
        auto& a = args<TwoTextArgs>(lParam);
        a.result = core_.setVariable(a.first ? a.first : L"", a.second ? a.second : L"");
        return 1;
    }
    case kMsgGetVariable:
        getVariable(args<GetVariableArgs>(lParam));
        return 1;
    case kMsgPutScaleMode: {
        auto& a = args<NumberArgs>(lParam);
        a.result = core_.setScaleMode(a.value);
        return 1;
    }
    case kMsgPutAlignMode: {
        auto& a = args<NumberArgs>(lParam);
        a.result = core_.setAlignMode(a.value);
        return 1;
    }
    case kMsgPutBackgroundColor: {
        auto& a = args<NumberArgs>(lParam);
        a.result = core_.setBackgroundColor(a.value);
        return 1;
    }
    case kMsgPutMovie: {
        auto& a = args<TextArgs>(lParam);
        a.result = core_.setMovie(a.text ? a.text : L"");
        return 1;
    }
    case kMsgPutWMode:
    case kMsgPutBase:
    case kMsgPutScale:
    case kMsgPutBGColor:
    case kMsgPutFlashVars: {
        auto& a = args<TextArgs>(lParam);
        std::wstring text = a.text ? a.text : L"";
        // The five text properties share one case and are told apart by the message.
        a.result = message == kMsgPutWMode     ? core_.setWMode(text)
                   : message == kMsgPutBase    ? core_.setBase(text)
                   : message == kMsgPutScale   ? core_.setScale(text)
                   : message == kMsgPutBGColor ? core_.setBGColor(text)
                                               : core_.setFlashVars(text);
        return 1;
    }

    case kMsgStandInStep:
        // Returns 1 only when the core showed a frame.
        return core_.advanceFrame() ? 1 : 0;
    case kMsgStandInAutoPlay:
        autoPlay_ = wParam != 0;
        // Starts or stops the timer at once under the current frame interval.
        runClock();
        return 1;
    case kMsgStandInState:
        // The pointer refers into this object's core and lasts only as long as the object.
        return reinterpret_cast<LRESULT>(&core_.state());
    default:
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}

// One transcript line per look-up: the length query records it, the copy
// that follows for the same name does not.
void StandInWindow::getVariable(GetVariableArgs& a) {
    // Two-call protocol. A call without a buffer returns the length including the terminator and
    // remembers the name. The following copy for that same name uses peekVariable, so only one
    // transcript line is written. For the value "abc" the length is 4; a buffer of length 3 gets
    // ERROR_INSUFFICIENT_BUFFER.
    std::wstring name = a.name ? a.name : L"";
    std::wstring value;
    if (!a.buffer) {
        a.result = core_.getVariable(name, value);
        a.length = SUCCEEDED(a.result) ? DWORD(value.size() + 1) : 0;
        lengthAskedFor_ = name;
        return;
    }
    bool asked = lengthAskedFor_ && *lengthAskedFor_ == name;
    // Cleared on every copy, so a remembered name affects only the very next copy call.
    lengthAskedFor_.reset();
    a.result = asked ? core_.peekVariable(name, value) : core_.getVariable(name, value);
    if (FAILED(a.result))
        return;
    if (value.size() + 1 > a.length) {
        a.result = HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
        return;
    }
    std::copy(value.begin(), value.end(), a.buffer);
    a.buffer[value.size()] = L'\0';
}

void StandInWindow::notifyParent(UINT code) {
    HWND parent = GetParent(hwnd_);
    // With no parent, or once the window is gone, the notification is dropped.
    if (!parent || destroyed_)
        return;
    NMHDR header{hwnd_, UINT_PTR(GetWindowLongPtrW(hwnd_, GWLP_ID)), code};
    SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void StandInWindow::sendFlashCall(const std::wstring& request) {
    HWND parent = GetParent(hwnd_);
    if (!parent || destroyed_)
        return;
    FlashCallNotify call{};
    call.header = {hwnd_, UINT_PTR(GetWindowLongPtrW(hwnd_, GWLP_ID)), kNotifyFlashCall};
    // The request pointer is valid only while SendMessageW runs; the parent must copy it to keep
    // it.
    call.request = request.c_str();
    SendMessageW(parent, WM_NOTIFY, call.header.idFrom, reinterpret_cast<LPARAM>(&call));
}

void StandInWindow::sendFsCommand(const std::wstring& command, const std::wstring& args) {
    HWND parent = GetParent(hwnd_);
    if (!parent || destroyed_)
        return;
    FsCommandNotify notify{};
    notify.header = {hwnd_, UINT_PTR(GetWindowLongPtrW(hwnd_, GWLP_ID)), kNotifyFsCommand};
    notify.command = command.c_str();
    notify.args = args.c_str();
    SendMessageW(parent, WM_NOTIFY, notify.header.idFrom, reinterpret_cast<LPARAM>(&notify));
}

void StandInWindow::requestClose() {
    // Posted: the form closes after the frame that asked for it is done.
    if (HWND parent = GetParent(hwnd_))
        PostMessageW(parent, WM_CLOSE, 0, 0);
}

void StandInWindow::setFrameRate(double framesPerSecond) {
    // At 24 fps, lround(41.67) gives 42 ms. Zero or a negative rate gives 0, which stops the
    // clock.
    frameInterval_ = framesPerSecond > 0 ? UINT(std::lround(1000.0 / framesPerSecond)) : 0;
    runClock();
}

void StandInWindow::runClock() {
    // The timer runs only with auto play on, a positive interval and a live window. SetTimer with
    // the same id just replaces the interval.
    if (autoPlay_ && frameInterval_ > 0 && !destroyed_)
        SetTimer(hwnd_, kFrameTimer, frameInterval_, nullptr);
    else
        KillTimer(hwnd_, kFrameTimer);
}

void StandInWindow::paint() {
    win::PaintDc dc(hwnd_);
    RECT client{};
    GetClientRect(hwnd_, &client);
    std::uint32_t background = core_.effectiveBackground();
    win::UniqueHbrush brush{CreateSolidBrush(colorRef(background))};
    FillRect(dc.get(), &client, brush.get());

    const PlayerState& state = core_.state();
    // The client rectangle starts at 0,0, so right and bottom are the width and height.
    StageRect stage = core_.stageRect(client.right, client.bottom);
    RECT stageRect{stage.left, stage.top, stage.right, stage.bottom};
    COLORREF ink = contrastTo(background);
    win::UniqueHpen pen{CreatePen(PS_DOT, 1, ink)};
    {
        win::SelectedObject selectedPen(dc.get(), pen.get());
        // The hollow brush makes Rectangle draw only the dotted outline.
        win::SelectedObject hollow(dc.get(), GetStockObject(HOLLOW_BRUSH));
        Rectangle(dc.get(), stageRect.left, stageRect.top, stageRect.right, stageRect.bottom);
    }

    std::wstring text = L"stand-in player\n";
    if (state.movieLoaded) {
        text += fileNameOf(state.movieSource) + L"\n";
        wchar_t line[160];
        std::wstring signature = text::utf8ToWide(state.header.signature);
        // Frames show 1-based, and the count is at least 1, so a header with 0 frames reads "frame
        // 1 of 1".
        swprintf(line, 160, L"%ls %u, %dx%d, %g fps\nframe %u of %u\nscale %ls", signature.c_str(),
                 unsigned(state.header.version), state.header.widthPixels(),
                 state.header.heightPixels(), state.header.frameRate(), unsigned(state.frame + 1),
                 unsigned(std::max<std::uint16_t>(1, state.header.frameCount)),
                 scaleName(state.scaleMode));
        text += line;
    } else {
        text += L"no movie";
    }
    // The text sits 4 pixels inside the stage outline.
    InflateRect(&stageRect, -4, -4);
    win::SelectedObject font(dc.get(), GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc.get(), TRANSPARENT);
    SetTextColor(dc.get(), ink);
    DrawTextW(dc.get(), text.c_str(), int(text.size()), &stageRect, DT_LEFT | DT_TOP | DT_NOPREFIX);
}

} // namespace

bool registerStandInClass(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc =
        win::windowProc<StandInWindow, &StandInWindow::attachTo, &StandInWindow::onMessage>;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kStandInClassName;
    // A class already registered counts as success, so every createPlayer can call this.
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool isStandInPlayer(HWND window) {
    DWORD process = 0;
    if (!window || !GetWindowThreadProcessId(window, &process) || process != GetCurrentProcessId())
        return false;
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    // The class name must match exactly; the 32-character buffer holds "LyrFlashHost" with room to
    // spare.
    return lstrcmpW(className, kStandInClassName) == 0;
}

} // namespace lyr::flash
