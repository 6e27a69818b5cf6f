#include "flashhost/standin/control/StandInControl.h"

#include "common/win/ComObject.h"
#include "common/win/UniqueHandle.h"
#include "common/win/WindowProc.h"
#include "flashhost/activex/ControlIds.h"
#include "flashhost/activex/DispatchArgs.h"
#include "flashhost/standin/StandInPlayer.h"
#include "flashhost/standin/Transcript.h"
#include "flashhost/standin/control/Placeholder.h"
#include "flashhost/standin/control/HarnessEnvironment.h"
#include "flashhost/standin/control/UrlFetch.h"

#include <ocidl.h>
#include <olectl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <new>
#include <optional>
#include <vector>

namespace lyr::flash {
namespace {

constexpr wchar_t kWindowClass[] = L"LyrStandInPlayer";
constexpr UINT_PTR kFrameTimer = 1;
// Posted when the clock starts on a movie that has shown no frame yet: a
// player shows a movie's first frame as soon as it has it, not one frame
// interval later.
constexpr UINT kFirstFrameMessage = WM_APP + 1;
constexpr LONG kReadyStateComplete = 4;

std::atomic<int> playerCount{0};

class StandInControl;

// The one connection point: the player's events.
class EventPoint final
    : public win::ComInterfaces<win::Answer<IConnectionPoint, IID_IUnknown, IID_IConnectionPoint>> {
  public:
    explicit EventPoint(StandInControl& owner) : owner_(owner) {}

    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetConnectionInterface(IID* iid) override {
        if (!iid)
            return E_POINTER;
        *iid = ids::kEvents;
        return S_OK;
    }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** out) override;
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override {
        if (!sink || !cookie)
            return E_POINTER;
        win::UniqueCom<IDispatch> dispatch;
        if (FAILED(sink->QueryInterface(IID_IDispatch, dispatch.putVoid())))
            return CONNECT_E_CANNOTCONNECT;
        *cookie = ++lastCookie_;
        sinks_.emplace(*cookie, std::move(dispatch));
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD cookie) override {
        return sinks_.erase(cookie) ? S_OK : CONNECT_E_NOCONNECTION;
    }
    STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

    // Calls every sink of the moment; a sink may unadvise or advise while it
    // runs. Hosts advise one sink, so the list of the moment fits on the stack.
    void fire(DISPID event, DISPPARAMS& params) {
        std::array<IDispatch*, 4> few;
        std::vector<IDispatch*> many;
        IDispatch** sinks = few.data();
        if (sinks_.size() > few.size()) {
            many.resize(sinks_.size());
            sinks = many.data();
        }
        std::size_t count = 0;
        for (auto& [cookie, sink] : sinks_) {
            sink->AddRef();
            sinks[count++] = sink.get();
        }
        for (std::size_t i = 0; i < count; ++i) {
            sinks[i]->Invoke(event, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                             nullptr, nullptr, nullptr);
            sinks[i]->Release();
        }
    }
    void clear() { sinks_.clear(); }

  private:
    StandInControl& owner_;
    std::map<DWORD, win::UniqueCom<IDispatch>> sinks_;
    DWORD lastCookie_ = 0;
};

class StandInControl final
    : public win::ComObject<StandInControl, win::Answer<IOleObject, IID_IUnknown, IID_IOleObject>,
                            win::Answer<IOleInPlaceObjectWindowless, IID_IOleWindow,
                                        IID_IOleInPlaceObject, IID_IOleInPlaceObjectWindowless>,
                            win::Answer<IViewObject, IID_IViewObject>,
                            win::Answer<IDispatch, IID_IDispatch, ids::kAutomation>,
                            win::Answer<IConnectionPointContainer, IID_IConnectionPointContainer>,
                            win::Answer<IPersistStreamInit, IID_IPersistStreamInit>,
                            win::Answer<IStandInPlayer, kStandInPlayerIid>>,
      private PlayerSink {
  public:
    StandInControl() : core_(*this, PlayerVersion{8, 5}), events_(*this), number_(++playerCount) {
        ++standInObjects;
        if (auto path = transcriptPath())
            transcript_.emplace(*path);
        if (auto name = frameEventName())
            frameEvent_.reset(OpenEventW(EVENT_MODIFY_STATE, FALSE, name->c_str()));
    }
    ~StandInControl() { --standInObjects; }

    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override {
        if (site)
            site->AddRef();
        site_.reset(site);
        return S_OK;
    }
    STDMETHODIMP GetClientSite(IOleClientSite** out) override {
        if (!out)
            return E_POINTER;
        *out = site_.get();
        if (*out)
            (*out)->AddRef();
        return S_OK;
    }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD) override {
        deactivate();
        if (!closed_) {
            closed_ = true;
            record("destroy", {});
            core_.detach();
        }
        events_.clear();
        return S_OK;
    }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND, LPCRECT) override {
        switch (verb) {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_INPLACEACTIVATE:
        case OLEIVERB_UIACTIVATE:
            return activate(site ? site : site_.get());
        case OLEIVERB_HIDE:
            deactivate();
            return S_OK;
        default:
            return OLEOBJ_S_INVALIDVERB;
        }
    }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* clsid) override {
        if (!clsid)
            return E_POINTER;
        *clsid = ids::kControlClass;
        return S_OK;
    }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return OLE_S_USEREG; }
    STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return S_OK; }
    STDMETHODIMP GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override {
        if (!status)
            return E_POINTER;
        *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
                  OLEMISC_RECOMPOSEONRESIZE;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject(Windowless)
    STDMETHODIMP GetWindow(HWND* out) override {
        if (!out)
            return E_POINTER;
        *out = windowless_ ? nullptr : window_;
        return *out ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override {
        deactivate();
        return S_OK;
    }
    STDMETHODIMP UIDeactivate() override { return S_OK; }
    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT) override {
        if (!position)
            return E_POINTER;
        rect_ = *position;
        if (window_ && !windowless_)
            MoveWindow(window_, rect_.left, rect_.top, rect_.right - rect_.left,
                       rect_.bottom - rect_.top, TRUE);
        repaint();
        return S_OK;
    }
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnWindowMessage(UINT message, WPARAM, LPARAM, LRESULT* result) override {
        if (result)
            *result = 0;
        return input(message) ? S_OK : S_FALSE;
    }
    STDMETHODIMP GetDropTarget(IDropTarget**) override { return E_NOTIMPL; }

    // IViewObject
    STDMETHODIMP Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds,
                      LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
        if (aspect != DVASPECT_CONTENT)
            return DV_E_DVASPECT;
        if (!dc)
            return E_INVALIDARG;
        RECT area = bounds ? RECT{bounds->left, bounds->top, bounds->right, bounds->bottom} : rect_;
        paintPlaceholder(dc, area, core_, core_.state().wmode != L"transparent");
        return S_OK;
    }
    STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetAdvise(DWORD, DWORD, IAdviseSink*) override { return E_NOTIMPL; }
    STDMETHODIMP GetAdvise(DWORD*, DWORD*, IAdviseSink**) override { return E_NOTIMPL; }

    // IDispatch: the members by their dispatch ids only; there is no type library.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO*, UINT*) override;

    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid != ids::kEvents)
            return CONNECT_E_NOCONNECTION;
        *out = &events_;
        AddRef();
        return S_OK;
    }

    // IPersistStreamInit: nothing is kept between sessions.
    STDMETHODIMP GetClassID(CLSID* clsid) override { return GetUserClassID(clsid); }
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP Load(LPSTREAM) override { return E_NOTIMPL; }
    STDMETHODIMP Save(LPSTREAM, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP InitNew() override { return S_OK; }

    // IStandInPlayer
    BOOL STDMETHODCALLTYPE step() override { return core_.advanceFrame() ? TRUE : FALSE; }
    void STDMETHODCALLTYPE autoPlay(BOOL on) override {
        autoPlay_ = on != FALSE;
        runClock();
    }
    const PlayerState* STDMETHODCALLTYPE state() override { return &core_.state(); }
    void STDMETHODCALLTYPE actAsVersion(WORD major, WORD minor) override {
        core_.setVersion({major, minor});
    }

  private:
    static bool registerWindowClass();
    HRESULT activate(IOleClientSite* site);
    void deactivate();
    HRESULT invokeMember(DISPID member, WORD flags, const DISPPARAMS& params, VARIANT* result);
    void fire(DISPID event, std::initializer_list<VARIANTARG> argsRightToLeft);
    bool input(UINT message);
    void runClock();
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    // PlayerSink
    void sendFlashCall(const std::wstring& request) override {
        fire(ids::kFlashCall, {makeText(request)});
    }
    void sendFsCommand(const std::wstring& command, const std::wstring& args) override {
        fire(ids::kFSCommand, {makeText(args), makeText(command)});
    }
    std::optional<std::vector<std::uint8_t>> fetch(const std::wstring& url) override {
        return fetchUrl(url);
    }
    void requestClose() override {
        // Posted: the form closes after the frame that asked for it is done.
        if (HWND form = GetParent(container_))
            PostMessageW(form, WM_CLOSE, 0, 0);
    }
    void requestQuit(int exitCode) override { PostQuitMessage(exitCode); }
    void setFrameRate(double framesPerSecond) override {
        frameInterval_ = framesPerSecond > 0 ? UINT(std::lround(1000.0 / framesPerSecond)) : 0;
        runClock();
    }
    void repaint() override {
        if (windowless_ && windowlessSite_)
            windowlessSite_->InvalidateRect(nullptr, FALSE);
        else if (window_)
            InvalidateRect(window_, nullptr, FALSE);
    }
    void movieLoaded() override { fire(ids::kOnReadyStateChange, {makeLong(kReadyStateComplete)}); }
    void record(std::string_view event, std::initializer_list<std::wstring_view> fields) override {
        if (transcript_)
            transcript_->write(number_, event, fields);
        if (frameEvent_ && event == "frame" && fields.size() == 1 && *fields.begin() == L"1")
            SetEvent(frameEvent_.get());
    }

    PlayerCore core_;
    EventPoint events_;
    std::optional<Transcript> transcript_;
    win::UniqueHandle frameEvent_;
    int number_;
    win::UniqueCom<IOleClientSite> site_;
    win::UniqueCom<IOleInPlaceSite> inPlaceSite_;
    win::UniqueCom<IOleInPlaceSiteWindowless> windowlessSite_;
    HWND container_ = nullptr;
    HWND window_ = nullptr;     // the picture when windowed, the clock's only when windowless
    HWND procWindow_ = nullptr; // the same, for its procedure until its last message
    RECT rect_{};
    bool windowless_ = false;
    bool closed_ = false;
    bool autoPlay_ = true;
    UINT frameInterval_ = 0; // ms; 0 while nothing plays
};

STDMETHODIMP_(ULONG) EventPoint::AddRef() {
    return owner_.AddRef();
}
STDMETHODIMP_(ULONG) EventPoint::Release() {
    return owner_.Release();
}
STDMETHODIMP EventPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
    if (!out)
        return E_POINTER;
    return owner_.QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(out));
}

// The DLL's own instance: the class and the windows are the module's.
HINSTANCE thisModule() {
    HINSTANCE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&thisModule), &module);
    return module;
}

bool StandInControl::registerWindowClass() {
    static const bool registered = win::registerWindowClass(
        thisModule(), kWindowClass,
        win::windowProc<StandInControl,
                        &win::attachCreateParam<StandInControl, &StandInControl::procWindow_>,
                        &StandInControl::onMessage>,
        {CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, nullptr, LoadCursorW(nullptr, IDC_ARROW)});
    return registered;
}

HRESULT StandInControl::activate(IOleClientSite* site) {
    if (window_)
        return S_OK;
    if (!site || closed_)
        return E_UNEXPECTED;
    win::UniqueCom<IOleInPlaceSite> inPlace;
    if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, inPlace.putVoid())))
        return E_NOINTERFACE;
    if (inPlace->CanInPlaceActivate() != S_OK)
        return E_FAIL;
    win::UniqueCom<IOleInPlaceSiteWindowless> windowless;
    if (SUCCEEDED(site->QueryInterface(IID_IOleInPlaceSiteWindowless, windowless.putVoid())) &&
        windowless->CanWindowlessActivate() != S_OK)
        windowless.reset();
    HWND container = nullptr;
    if (FAILED(inPlace->GetWindow(&container)) || !container)
        return E_FAIL;
    win::UniqueCom<IOleInPlaceFrame> frame;
    win::UniqueCom<IOleInPlaceUIWindow> document;
    RECT position{}, clip{};
    OLEINPLACEFRAMEINFO frameInfo{};
    frameInfo.cb = sizeof frameInfo;
    if (FAILED(
            inPlace->GetWindowContext(frame.put(), document.put(), &position, &clip, &frameInfo)))
        return E_FAIL;
    if (!registerWindowClass())
        return E_FAIL;

    windowless_ = windowless.valid();
    rect_ = position;
    container_ = container;
    HINSTANCE module = thisModule();
    window_ =
        windowless_
            ? CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module,
                              this)
            : CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                              position.left, position.top, position.right - position.left,
                              position.bottom - position.top, container, nullptr, module, this);
    if (!window_)
        return E_FAIL;
    if (windowless_) {
        BOOL noRedraw = FALSE;
        windowless->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS);
    } else {
        inPlace->OnInPlaceActivate();
    }
    inPlaceSite_ = std::move(inPlace);
    windowlessSite_ = std::move(windowless);
    // Style bit 1 or a layered container starts the player in the transparent window mode.
    const bool transparent = (GetWindowLongPtrW(container, GWL_STYLE) & 1) ||
                             (GetWindowLongPtrW(container, GWL_EXSTYLE) & WS_EX_LAYERED);
    core_.startInWindowMode(transparent ? L"transparent" : L"window");
    record("create", {std::to_wstring(position.right - position.left) + L"x" +
                          std::to_wstring(position.bottom - position.top),
                      windowless_ ? L"windowless" : L"child", core_.state().wmode});
    runClock();
    repaint();
    return S_OK;
}

void StandInControl::deactivate() {
    if (!window_)
        return;
    HWND window = window_;
    window_ = nullptr;
    DestroyWindow(window);
    if (windowlessSite_)
        windowlessSite_->OnInPlaceDeactivateEx(TRUE);
    else if (inPlaceSite_)
        inPlaceSite_->OnInPlaceDeactivate();
    windowlessSite_.reset();
    inPlaceSite_.reset();
}

void StandInControl::fire(DISPID event, std::initializer_list<VARIANTARG> argsRightToLeft) {
    // Writable copies for DISPPARAMS; no event has more than two arguments.
    std::array<VARIANTARG, 2> args{};
    const std::size_t count = std::min(argsRightToLeft.size(), args.size());
    std::copy_n(argsRightToLeft.begin(), count, args.begin());
    if (!closed_) {
        AddRef(); // a sink may let the host release the player
        DISPPARAMS params{args.data(), nullptr, UINT(count), 0};
        events_.fire(event, params);
        Release();
    }
    for (std::size_t i = 0; i < count; ++i)
        VariantClear(&args[i]);
}

bool StandInControl::input(UINT message) {
    if (message != WM_RBUTTONUP)
        return false;
    record("rightclick", {});
    return true;
}

void StandInControl::runClock() {
    if (!window_)
        return;
    if (autoPlay_ && frameInterval_ > 0) {
        SetTimer(window_, kFrameTimer, frameInterval_, nullptr);
        if (core_.state().movieLoaded && core_.state().framesShown == 0)
            PostMessageW(window_, kFirstFrameMessage, 0, 0);
    } else {
        KillTimer(window_, kFrameTimer);
    }
}

LRESULT StandInControl::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    AddRef(); // a frame may end with the host releasing the player
    struct Release {
        StandInControl* self;
        ~Release() { self->Release(); }
    } release{this};
    return handle(message, wParam, lParam);
}

LRESULT StandInControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = procWindow_;
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        win::PaintDc dc(hwnd);
        RECT client{};
        GetClientRect(hwnd, &client);
        paintPlaceholder(dc.get(), client, core_, true);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kFrameTimer)
            core_.advanceFrame();
        return 0;
    case kFirstFrameMessage:
        // The clock may have been held, or a frame shown, since this was posted.
        if (autoPlay_ && frameInterval_ > 0 && core_.state().framesShown == 0)
            core_.advanceFrame();
        return 0;
    case WM_RBUTTONUP:
        input(message);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

STDMETHODIMP StandInControl::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                    VARIANT* result, EXCEPINFO*, UINT*) {
    static DISPPARAMS none{};
    if (result)
        VariantInit(result);
    AddRef();
    HRESULT hr = E_FAIL;
    try {
        hr = invokeMember(member, flags, params ? *params : none, result);
    } catch (...) {
        hr = E_FAIL;
    }
    Release();
    return hr;
}

HRESULT StandInControl::invokeMember(DISPID member, WORD flags, const DISPPARAMS& params,
                                     VARIANT* result) {
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    const bool get = !put && (flags & DISPATCH_PROPERTYGET) != 0;
    const PlayerState& state = core_.state();
    std::wstring text, second;
    long number = 0;
    HRESULT hr = S_OK;

    // A text property: put sets it through `setter`, get answers the kept text.
    const auto textProperty = [&](auto setter, const std::wstring& kept) -> HRESULT {
        if (put) {
            if (FAILED(hr = textArg(params, 0, text)))
                return hr;
            return setter(text);
        }
        return putText(result, kept);
    };
    const auto numberProperty = [&](auto setter, long kept) -> HRESULT {
        if (put) {
            if (FAILED(hr = longArg(params, 0, number)))
                return hr;
            return setter(number);
        }
        return putLong(result, kept);
    };

    switch (member) {
    case ids::kScaleMode:
        return numberProperty([&](long v) { return core_.setScaleMode(int(v)); },
                              long(state.scaleMode));
    case ids::kAlignMode:
        return numberProperty([&](long v) { return core_.setAlignMode(int(v)); }, state.alignMode);
    case ids::kBackgroundColor:
        return numberProperty([&](long v) { return core_.setBackgroundColor(v); },
                              state.backgroundColor);
    case ids::kMovie:
        return textProperty([&](const std::wstring& v) { return core_.setMovie(v); },
                            state.movieSource);
    case ids::kWMode:
        return textProperty([&](const std::wstring& v) { return core_.setWMode(v); }, state.wmode);
    case ids::kBase:
        return textProperty([&](const std::wstring& v) { return core_.setBase(v); }, state.base);
    case ids::kScale:
        return textProperty([&](const std::wstring& v) { return core_.setScale(v); }, state.scale);
    case ids::kBGColor:
        return textProperty([&](const std::wstring& v) { return core_.setBGColor(v); },
                            state.bgColor);
    case ids::kFlashVars:
        return textProperty([&](const std::wstring& v) { return core_.setFlashVars(v); },
                            state.flashVars);
    default:
        break;
    }
    if (put || get)
        return DISP_E_MEMBERNOTFOUND;

    switch (member) {
    case ids::kGotoFrame:
        if (FAILED(hr = longArg(params, 0, number)))
            return hr;
        return core_.gotoFrame(number);
    case ids::kLoadMovie:
        if (FAILED(hr = longArg(params, 0, number)) || FAILED(hr = textArg(params, 1, text)))
            return hr;
        return core_.loadMovie(int(number), text);
    case ids::kTGotoLabel:
        if (FAILED(hr = textArg(params, 0, text)) || FAILED(hr = textArg(params, 1, second)))
            return hr;
        return core_.gotoLabel(text, second);
    case ids::kSetVariable:
        if (FAILED(hr = textArg(params, 0, text)) || FAILED(hr = textArg(params, 1, second)))
            return hr;
        return core_.setVariable(text, second);
    case ids::kGetVariable:
        if (FAILED(hr = textArg(params, 0, text)))
            return hr;
        if (FAILED(hr = core_.getVariable(text, second)))
            return hr;
        return putText(result, second);
    case ids::kCallFunction:
        if (FAILED(hr = textArg(params, 0, text)))
            return hr;
        if (FAILED(hr = core_.callFunction(text, second)))
            return hr;
        return putText(result, second);
    case ids::kSetReturnValue:
        if (FAILED(hr = textArg(params, 0, text)))
            return hr;
        return core_.setReturnValue(std::move(text));
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

} // namespace

HRESULT createStandInControl(REFIID iid, void** out) {
    auto* control = new (std::nothrow) StandInControl;
    if (!control)
        return E_OUTOFMEMORY;
    const HRESULT hr = control->QueryInterface(iid, out);
    control->Release();
    return hr;
}

} // namespace lyr::flash
