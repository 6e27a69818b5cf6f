#include "flashhost/standin/control/ControlShell.h"

#include "common/win/ComObject.h"
#include "common/win/UniqueHandle.h"
#include "common/win/WindowProc.h"
#include "flashhost/activex/ControlIds.h"
#include "flashhost/activex/DispatchArgs.h"

#include <ocidl.h>
#include <olectl.h>

#include <algorithm>
#include <array>
#include <map>
#include <new>
#include <vector>

namespace lyr::flash {
namespace {

constexpr wchar_t kWindowClass[] = L"LyrControlShell";
// Posted by EngineHost::post; the code is the message's wParam.
constexpr UINT kEngineMessage = WM_APP + 1;

class ControlShell;

// The one connection point: the player's events.
class EventPoint final
    : public win::ComInterfaces<win::Answer<IConnectionPoint, IID_IUnknown, IID_IConnectionPoint>> {
  public:
    explicit EventPoint(ControlShell& owner) : owner_(owner) {}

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
    ControlShell& owner_;
    std::map<DWORD, win::UniqueCom<IDispatch>> sinks_;
    DWORD lastCookie_ = 0;
};

class ControlShell final
    : public win::ComObject<ControlShell, win::Answer<IOleObject, IID_IUnknown, IID_IOleObject>,
                            win::Answer<IOleInPlaceObjectWindowless, IID_IOleWindow,
                                        IID_IOleInPlaceObject, IID_IOleInPlaceObjectWindowless>,
                            win::Answer<IViewObject, IID_IViewObject>,
                            win::Answer<IDispatch, IID_IDispatch, ids::kAutomation>,
                            win::Answer<IConnectionPointContainer, IID_IConnectionPointContainer>,
                            win::Answer<IPersistStreamInit, IID_IPersistStreamInit>>,
      private EngineHost {
    using Base =
        win::ComObject<ControlShell, win::Answer<IOleObject, IID_IUnknown, IID_IOleObject>,
                       win::Answer<IOleInPlaceObjectWindowless, IID_IOleWindow,
                                   IID_IOleInPlaceObject, IID_IOleInPlaceObjectWindowless>,
                       win::Answer<IViewObject, IID_IViewObject>,
                       win::Answer<IDispatch, IID_IDispatch, ids::kAutomation>,
                       win::Answer<IConnectionPointContainer, IID_IConnectionPointContainer>,
                       win::Answer<IPersistStreamInit, IID_IPersistStreamInit>>;

  public:
    ControlShell(std::unique_ptr<PlayerEngine> engine, std::atomic<long>& moduleObjects)
        : engine_(std::move(engine)), events_(*this), moduleObjects_(moduleObjects) {
        ++moduleObjects_;
        engine_->attach(*this);
    }
    ~ControlShell() {
        engine_.reset();
        --moduleObjects_;
    }

    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // IUnknown: the control's interfaces, then the engine's private ones.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        const HRESULT hr = Base::QueryInterface(iid, out);
        if (hr != E_NOINTERFACE)
            return hr;
        if (void* extra = engine_->privateInterface(iid)) {
            *out = extra;
            static_cast<IUnknown*>(extra)->AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }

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
            engine_->detached();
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
        invalidate();
        return S_OK;
    }
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                 LRESULT* result) override {
        if (result)
            *result = 0;
        return engine_->input(message, wParam, lParam) ? S_OK : S_FALSE;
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
        engine_->paint(dc, area, false);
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

  private:
    static bool registerWindowClass();
    HRESULT activate(IOleClientSite* site);
    void deactivate();
    HRESULT invokeMember(DISPID member, WORD flags, const DISPPARAMS& params, VARIANT* result);
    void fire(DISPID event, std::initializer_list<VARIANTARG> argsRightToLeft);

    // EngineHost
    void fireFlashCall(const std::wstring& request) override {
        fire(ids::kFlashCall, {makeText(request)});
    }
    void fireFsCommand(const std::wstring& command, const std::wstring& args) override {
        fire(ids::kFSCommand, {makeText(args), makeText(command)});
    }
    void fireReadyStateChange(long state) override {
        fire(ids::kOnReadyStateChange, {makeLong(state)});
    }
    void fireProgress(long percent) override { fire(ids::kOnProgress, {makeLong(percent)}); }
    void invalidate() override {
        if (windowless_ && windowlessSite_)
            windowlessSite_->InvalidateRect(nullptr, FALSE);
        else if (window_)
            InvalidateRect(window_, nullptr, FALSE);
    }
    HWND clockWindow() override { return window_; }
    void post(WPARAM code) override {
        if (window_)
            PostMessageW(window_, kEngineMessage, code, 0);
    }
    HWND containerWindow() override { return container_; }
    IUnknown* controlUnknown() override { return static_cast<IOleObject*>(this); }

    std::unique_ptr<PlayerEngine> engine_;
    EventPoint events_;
    std::atomic<long>& moduleObjects_;
    win::UniqueCom<IOleClientSite> site_;
    win::UniqueCom<IOleInPlaceSite> inPlaceSite_;
    win::UniqueCom<IOleInPlaceSiteWindowless> windowlessSite_;
    HWND container_ = nullptr;
    HWND window_ = nullptr;     // the picture when windowed, the clock's only when windowless
    HWND procWindow_ = nullptr; // the same, for its procedure until its last message
    RECT rect_{};
    bool windowless_ = false;
    bool closed_ = false;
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

// The instance of the module the shell is linked into: the class and the
// windows are that module's.
HINSTANCE thisModule() {
    HINSTANCE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&thisModule), &module);
    return module;
}

bool ControlShell::registerWindowClass() {
    static const bool registered = win::registerWindowClass(
        thisModule(), kWindowClass,
        win::windowProc<ControlShell,
                        &win::attachCreateParam<ControlShell, &ControlShell::procWindow_>,
                        &ControlShell::onMessage>,
        {CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, nullptr, LoadCursorW(nullptr, IDC_ARROW)});
    return registered;
}

HRESULT ControlShell::activate(IOleClientSite* site) {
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
    engine_->activated({{position.right - position.left, position.bottom - position.top},
                        windowless_,
                        transparent ? L"transparent" : L"window"});
    return S_OK;
}

void ControlShell::deactivate() {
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

void ControlShell::fire(DISPID event, std::initializer_list<VARIANTARG> argsRightToLeft) {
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

LRESULT ControlShell::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    AddRef(); // a frame may end with the host releasing the player
    struct Release {
        ControlShell* self;
        ~Release() { self->Release(); }
    } release{this};
    HWND hwnd = procWindow_;
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        win::PaintDc dc(hwnd);
        RECT client{};
        GetClientRect(hwnd, &client);
        engine_->paint(dc.get(), client, true);
        return 0;
    }
    case WM_TIMER:
        engine_->timer(wParam);
        return 0;
    case kEngineMessage:
        engine_->posted(wParam);
        return 0;
    default:
        if (((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
             (message >= WM_KEYFIRST && message <= WM_KEYLAST)) &&
            engine_->input(message, wParam, lParam))
            return 0;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

STDMETHODIMP ControlShell::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params,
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

// Which members are text properties and which number properties.
bool isTextProperty(DISPID member) {
    switch (member) {
    case ids::kMovie:
    case ids::kWMode:
    case ids::kBase:
    case ids::kScale:
    case ids::kBGColor:
    case ids::kFlashVars:
        return true;
    default:
        return false;
    }
}

bool isNumberProperty(DISPID member) {
    return member == ids::kScaleMode || member == ids::kAlignMode ||
           member == ids::kBackgroundColor;
}

HRESULT ControlShell::invokeMember(DISPID member, WORD flags, const DISPPARAMS& params,
                                   VARIANT* result) {
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    const bool get = !put && (flags & DISPATCH_PROPERTYGET) != 0;
    const auto property = ids::Member(member);
    std::wstring text, second;
    long number = 0;
    HRESULT hr = S_OK;

    if (isTextProperty(member)) {
        if (put)
            return FAILED(hr = textArg(params, 0, text)) ? hr : engine_->putText(property, text);
        if (FAILED(hr = engine_->getText(property, text)))
            return hr;
        return putText(result, text);
    }
    if (isNumberProperty(member)) {
        if (put)
            return FAILED(hr = longArg(params, 0, number)) ? hr
                                                           : engine_->putNumber(property, number);
        if (FAILED(hr = engine_->getNumber(property, number)))
            return hr;
        return putLong(result, number);
    }
    if (put || get)
        return DISP_E_MEMBERNOTFOUND;

    switch (member) {
    case ids::kGotoFrame:
        if (FAILED(hr = longArg(params, 0, number)))
            return hr;
        return engine_->gotoFrame(number);
    case ids::kLoadMovie:
        if (FAILED(hr = longArg(params, 0, number)) || FAILED(hr = textArg(params, 1, text)))
            return hr;
        return engine_->loadMovie(int(number), text);
    case ids::kTGotoLabel:
        if (FAILED(hr = textArg(params, 0, text)) || FAILED(hr = textArg(params, 1, second)))
            return hr;
        return engine_->tGotoLabel(text, second);
    case ids::kSetVariable:
        if (FAILED(hr = textArg(params, 0, text)) || FAILED(hr = textArg(params, 1, second)))
            return hr;
        return engine_->setVariable(text, second);
    case ids::kGetVariable:
        if (FAILED(hr = textArg(params, 0, text)))
            return hr;
        if (FAILED(hr = engine_->getVariable(text, second)))
            return hr;
        return putText(result, second);
    case ids::kCallFunction:
        if (FAILED(hr = textArg(params, 0, text)))
            return hr;
        if (FAILED(hr = engine_->callFunction(text, second)))
            return hr;
        return putText(result, second);
    case ids::kSetReturnValue:
        if (FAILED(hr = textArg(params, 0, text)))
            return hr;
        return engine_->setReturnValue(text);
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

} // namespace

HRESULT createControlShell(std::unique_ptr<PlayerEngine> engine, std::atomic<long>& moduleObjects,
                           REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!engine)
        return E_INVALIDARG;
    auto* control = new (std::nothrow) ControlShell(std::move(engine), moduleObjects);
    if (!control)
        return E_OUTOFMEMORY;
    const HRESULT hr = control->QueryInterface(iid, out);
    control->Release();
    return hr;
}

} // namespace lyr::flash
