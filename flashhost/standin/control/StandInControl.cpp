#include "flashhost/standin/control/StandInControl.h"

#include "common/win/UniqueHandle.h"
#include "flashhost/standin/StandInPlayer.h"
#include "flashhost/standin/Transcript.h"
#include "flashhost/standin/control/ControlShell.h"
#include "flashhost/standin/control/HarnessEnvironment.h"
#include "flashhost/standin/control/Placeholder.h"
#include "flashhost/standin/control/UrlFetch.h"

#include <cmath>
#include <cwctype>
#include <new>
#include <optional>

namespace lyr::flash {
namespace {

// The frame clock's timer id on the clock window; timer() ignores any other id.
constexpr UINT_PTR kFrameTimer = 1;
// Posted when the clock starts on a movie that has shown no frame yet: a
// player shows a movie's first frame as soon as it has it, not one frame
// interval later.
constexpr WPARAM kFirstFrame = 1;
constexpr LONG kReadyStateComplete = 4;

// Shared by every engine in the module. It only ever counts up, so no two engines in one process
// get the same transcript number.
std::atomic<int> playerCount{0};

// The stand-in player behind the control shell: PlayerCore with a frame
// clock, a transcript and the private test interface.
class StandInEngine final : public PlayerEngine, private PlayerSink, private IStandInPlayer {
  public:
    // The harness settings are read once, here; a change to the environment later has no effect on
    // this player.
    StandInEngine() : core_(*this, PlayerVersion{8, 5}), number_(++playerCount) {
        if (auto path = transcriptPath())
            transcript_.emplace(*path);
        if (auto name = frameEventName())
            frameEvent_.reset(OpenEventW(EVENT_MODIFY_STATE, FALSE, name->c_str()));
        core_.setKeepAnswers(!forgetAnswers());
    }

    // PlayerEngine
    void attach(EngineHost& host) override { host_ = &host; }
    // Runs again on each re-activation. Each time it restarts the window mode, records a "create"
    // line with the size, the window kind and the mode, and restarts the clock on the current
    // clock window.
    void activated(const Activation& activation) override {
        activated_ = true;
        windowless_ = activation.windowless;
        core_.startInWindowMode(activation.windowMode);
        record("create",
               {std::to_wstring(activation.size.cx) + L"x" + std::to_wstring(activation.size.cy),
                activation.windowless ? L"windowless" : L"child", core_.state().wmode});
        runClock();
        host_->invalidate();
    }
    void detached() override {
        record("destroy", {});
        core_.detach();
    }

    HRESULT getText(ids::Member property, std::wstring& value) override {
        const PlayerState& state = core_.state();
        switch (property) {
        case ids::kMovie:
            value = state.movieSource;
            return S_OK;
        case ids::kWMode:
            value = state.wmode;
            return S_OK;
        case ids::kBase:
            value = state.base;
            return S_OK;
        case ids::kScale:
            value = state.scale;
            return S_OK;
        case ids::kBGColor:
            value = state.bgColor;
            return S_OK;
        case ids::kFlashVars:
            value = state.flashVars;
            return S_OK;
        // The two access settings live in the engine rather than in PlayerCore, because
        // hostReachable is what reads them.
        case ids::kAllowScriptAccess:
            value = scriptAccess_;
            return S_OK;
        case ids::kAllowNetworking:
            value = networking_;
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }
    HRESULT putText(ids::Member property, const std::wstring& value) override {
        switch (property) {
        case ids::kMovie:
            return core_.setMovie(value);
        case ids::kWMode:
            // A mode given before activation is the one the player starts
            // in, which the "create" line shows.
            if (!activated_) {
                core_.startInWindowMode(value);
                return S_OK;
            }
            return core_.setWMode(value);
        case ids::kBase:
            return core_.setBase(value);
        case ids::kScale:
            return core_.setScale(value);
        case ids::kBGColor:
            return core_.setBGColor(value);
        case ids::kFlashVars:
            return core_.setFlashVars(value);
        case ids::kAllowScriptAccess:
            scriptAccess_ = value;
            return S_OK;
        case ids::kAllowNetworking:
            networking_ = value;
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }
    HRESULT getNumber(ids::Member property, long& value) override {
        const PlayerState& state = core_.state();
        switch (property) {
        case ids::kScaleMode:
            value = long(state.scaleMode);
            return S_OK;
        case ids::kAlignMode:
            value = state.alignMode;
            return S_OK;
        case ids::kBackgroundColor:
            value = state.backgroundColor;
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }
    HRESULT putNumber(ids::Member property, long value) override {
        switch (property) {
        case ids::kScaleMode:
            return core_.setScaleMode(int(value));
        case ids::kAlignMode:
            return core_.setAlignMode(int(value));
        case ids::kBackgroundColor:
            return core_.setBackgroundColor(value);
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

    HRESULT gotoFrame(long frame) override { return core_.gotoFrame(frame); }
    HRESULT loadMovie(int layer, const std::wstring& url) override {
        return core_.loadMovie(layer, url);
    }
    HRESULT tGotoLabel(const std::wstring& target, const std::wstring& label) override {
        return core_.gotoLabel(target, label);
    }
    HRESULT setVariable(const std::wstring& name, const std::wstring& value) override {
        return core_.setVariable(name, value);
    }
    HRESULT getVariable(const std::wstring& name, std::wstring& value) override {
        return core_.getVariable(name, value);
    }
    HRESULT callFunction(const std::wstring& request, std::wstring& response) override {
        return core_.callFunction(request, response);
    }
    HRESULT setReturnValue(const std::wstring& value) override {
        return core_.setReturnValue(value);
    }
    HRESULT loadMovieBytes(std::span<const std::uint8_t> movie) override {
        return core_.loadMovieFromMemory(movie);
    }

    void paint(HDC dc, const RECT& area, bool ownWindow) override {
        // The background is always filled in the control's own window. In a container's Draw it is
        // filled unless the mode is "transparent", where only the drawn parts belong to the
        // player.
        paintPlaceholder(dc, area, core_, ownWindow || core_.state().wmode != L"transparent");
    }
    bool input(UINT message, WPARAM wParam, LPARAM) override {
        // A right click is recorded and counted as used, whether the control is windowed or
        // windowless.
        if (message == WM_RBUTTONUP) {
            record("rightclick", {});
            return true;
        }
        if (!windowless_) // the control's own window has its cursor, focus and keys
            return false;
        switch (message) {
        case WM_SETCURSOR:
            // Returning true from WM_SETCURSOR tells the windowless container that the cursor has
            // already been set.
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            record("cursor", {});
            return true;
        case WM_SETFOCUS:
            record("focus", {L"in"});
            return true;
        case WM_KILLFOCUS:
            record("focus", {L"out"});
            return true;
        case WM_KEYDOWN:
        case WM_CHAR:
            // wParam is recorded as a number: the virtual key code for WM_KEYDOWN, the character
            // code for WM_CHAR.
            record(message == WM_KEYDOWN ? "key" : "char", {std::to_wstring(wParam)});
            return true;
        default:
            return false;
        }
    }
    void timer(UINT_PTR id) override {
        if (id == kFrameTimer)
            core_.advanceFrame();
    }
    void posted(WPARAM code) override {
        // The clock may have been held, or a frame shown, since this was posted.
        if (code == kFirstFrame && autoPlay_ && frameInterval_ > 0 &&
            core_.state().framesShown == 0)
            core_.advanceFrame();
    }
    void* privateInterface(REFIID iid) override {
        return iid == kStandInPlayerIid ? static_cast<IStandInPlayer*>(this) : nullptr;
    }

  private:
    // Called on activation, on an autoplay switch and on a frame-rate change. Before activation
    // there is no clock window, so the call does nothing and activated() calls it again later.
    // SetTimer with the same id replaces the existing timer, so repeated calls do not stack.
    void runClock() {
        HWND clock = host_->clockWindow();
        if (!clock)
            return;
        if (autoPlay_ && frameInterval_ > 0) {
            SetTimer(clock, kFrameTimer, frameInterval_, nullptr);
            // The first frame is posted rather than waited for, so it appears without a full
            // interval's delay; posted() checks again before running it.
            if (core_.state().movieLoaded && core_.state().framesShown == 0)
                host_->post(kFirstFrame);
        } else {
            KillTimer(clock, kFrameTimer);
        }
    }

    // IStandInPlayer, with the control's reference count
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        // All three calls go to the control's IUnknown, so this interface shares the control's
        // identity and lifetime, as privateInterface requires.
        return host_->controlUnknown()->QueryInterface(iid, out);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return host_->controlUnknown()->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return host_->controlUnknown()->Release(); }
    // Works with autoplay off as well, so a test can step the movie frame by frame.
    BOOL STDMETHODCALLTYPE step() override { return core_.advanceFrame() ? TRUE : FALSE; }
    void STDMETHODCALLTYPE autoPlay(BOOL on) override {
        autoPlay_ = on != FALSE;
        runClock();
    }
    const PlayerState* STDMETHODCALLTYPE state() override { return &core_.state(); }
    void STDMETHODCALLTYPE actAsVersion(WORD major, WORD minor) override {
        core_.setVersion({major, minor});
    }

    // Whether the movie may reach the host: the container has no page whose
    // domain "sameDomain" could match, so only "always" lets it; a networking
    // mode other than "all" takes the external calls and commands away.
    bool hostReachable() {
        // The comparison ignores case, so "Always" and "ALL" also pass. With the defaults
        // "sameDomain" and "all", nothing reaches the host, and each refusal is recorded.
        const bool reachable =
            lowered(scriptAccess_) == L"always" && lowered(networking_) == L"all";
        if (!reachable)
            record("refused", {scriptAccess_, networking_});
        return reachable;
    }
    static std::wstring lowered(std::wstring text) {
        for (wchar_t& c : text)
            c = wchar_t(std::towlower(c));
        return text;
    }

    // PlayerSink
    void sendFlashCall(const std::wstring& request) override {
        if (hostReachable())
            host_->fireFlashCall(request);
    }
    void sendFsCommand(const std::wstring& command, const std::wstring& args) override {
        if (hostReachable())
            host_->fireFsCommand(command, args);
    }
    std::optional<std::vector<std::uint8_t>> fetch(const std::wstring& url) override {
        return fetchUrl(url);
    }
    void requestClose() override {
        // Posted: the form closes after the frame that asked for it is done.
        if (HWND form = GetParent(host_->containerWindow()))
            PostMessageW(form, WM_CLOSE, 0, 0);
    }
    // Ends the control thread's message loop, which then exits with exitCode.
    void requestQuit(int exitCode) override { PostQuitMessage(exitCode); }
    void setFrameRate(double framesPerSecond) override {
        // The interval is rounded to whole milliseconds: 12 fps gives 1000/12 = 83.33, so 83 ms. A
        // rate of 0 or below gives 0, and runClock then kills the timer.
        frameInterval_ = framesPerSecond > 0 ? UINT(std::lround(1000.0 / framesPerSecond)) : 0;
        runClock();
    }
    void repaint() override { host_->invalidate(); }
    void movieLoaded() override { host_->fireReadyStateChange(kReadyStateComplete); }
    void record(std::string_view event, std::initializer_list<std::wstring_view> fields) override {
        if (transcript_)
            transcript_->write(number_, event, fields);
        // Only a "frame" record whose single field is "1" sets the event, so later frames never
        // wake the harness.
        if (frameEvent_ && event == "frame" && fields.size() == 1 && *fields.begin() == L"1")
            SetEvent(frameEvent_.get());
    }

    // Null until attach(). The shell calls attach() before anything else, so every other member
    // may dereference it.
    EngineHost* host_ = nullptr;
    PlayerCore core_;
    std::optional<Transcript> transcript_;
    win::UniqueHandle frameEvent_;
    int number_;
    // Starts on and changes only through IStandInPlayer::autoPlay.
    bool autoPlay_ = true;
    bool activated_ = false;
    bool windowless_ = false;
    // The control's documented defaults.
    std::wstring scriptAccess_ = L"sameDomain";
    std::wstring networking_ = L"all";
    UINT frameInterval_ = 0; // ms; 0 while nothing plays
};

} // namespace

HRESULT createStandInControl(REFIID iid, void** out) {
    // With nothrow new, an allocation failure becomes E_OUTOFMEMORY instead of an exception
    // escaping the class factory call.
    auto engine = std::unique_ptr<StandInEngine>(new (std::nothrow) StandInEngine);
    if (!engine)
        return E_OUTOFMEMORY;
    // The shell takes ownership of the engine and counts the control in standInObjects, which
    // DllCanUnloadNow checks before the module may unload.
    return createControlShell(std::move(engine), standInObjects, iid, out);
}

} // namespace lyr::flash
