/*
 * Wraps a PlayerEngine in an ActiveX control object. The host activates it through IOleObject and
 * the in-place interfaces, drives it through the dual automation interface or IDispatch, and
 * listens on the single event connection point. Activation creates a visible child window, or, for
 * a transparent or opaque window mode on a site that allows it, a message-only window that carries
 * only timers and posted engine messages while the host draws through IViewObject and forwards
 * input. Automation entry points run through call, which keeps the control alive and refuses other
 * threads, and the engine calls back through the private EngineHost side to fire events,
 * invalidate and post. Close detaches the engine once and drops all sinks.
 */
#include "flashhost/standin/control/ControlShell.h"

#include "common/win/ComObject.h"
#include "common/win/UniqueHandle.h"
#include "common/win/WindowProc.h"
#include "flashhost/activex/ControlIds.h"
#include "flashhost/activex/DispatchArgs.h"
#include "flashhost/activex/PlayerAutomation.h"

#include <ocidl.h>
#include <olectl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cwctype>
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

    // The point shares the control's lifetime: it is a member of ControlShell, and its reference
    // counting forwards to the owner.
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetConnectionInterface(IID* iid) override {
        if (!iid)
            return E_POINTER;
        *iid = ids::kEvents;
        return S_OK;
    }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** out) override;
    // Any sink that answers IDispatch is taken. Cookies count up from 1, so the first sink gets 1
    // and the next gets 2.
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
    // An unknown or already removed cookie answers CONNECT_E_NOCONNECTION.
    STDMETHODIMP Unadvise(DWORD cookie) override {
        return sinks_.erase(cookie) ? S_OK : CONNECT_E_NOCONNECTION;
    }
    STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

    // Calls every sink of the moment; a sink may unadvise or advise while it
    // runs. Hosts advise one sink, so the list of the moment fits on the stack.
    void fire(DISPID event, DISPPARAMS& params) {
        // With up to four sinks the snapshot lives in the array. With six sinks, for example, the
        // vector is sized to six and used instead.
        std::array<IDispatch*, 4> few;
        std::vector<IDispatch*> many;
        IDispatch** sinks = few.data();
        if (sinks_.size() > few.size()) {
            many.resize(sinks_.size());
            sinks = many.data();
        }
        std::size_t count = 0;
        // Each sink is AddRef'd into the snapshot, so a sink that unadvises itself or another
        // during Invoke stays alive until its own Release below. A sink advised during the loop is
        // not called this time.
        for (auto& [cookie, sink] : sinks_) {
            sink->AddRef();
            sinks[count++] = sink.get();
        }
        for (std::size_t i = 0; i < count; ++i) {
            // Each Invoke's result is ignored, so a failing sink does not stop the rest from being
            // called.
            sinks[i]->Invoke(event, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                             nullptr, nullptr, nullptr);
            sinks[i]->Release();
        }
    }
    // Called by Close; dropping the map releases every sink's reference.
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
                            win::Answer<IPlayerAutomation, IID_IDispatch, ids::kAutomation>,
                            win::Answer<IConnectionPointContainer, IID_IConnectionPointContainer>,
                            win::Answer<IPersistStreamInit, IID_IPersistStreamInit>>,
      private EngineHost {
    using Base =
        win::ComObject<ControlShell, win::Answer<IOleObject, IID_IUnknown, IID_IOleObject>,
                       win::Answer<IOleInPlaceObjectWindowless, IID_IOleWindow,
                                   IID_IOleInPlaceObject, IID_IOleInPlaceObjectWindowless>,
                       win::Answer<IViewObject, IID_IViewObject>,
                       win::Answer<IPlayerAutomation, IID_IDispatch, ids::kAutomation>,
                       win::Answer<IConnectionPointContainer, IID_IConnectionPointContainer>,
                       win::Answer<IPersistStreamInit, IID_IPersistStreamInit>>;

  public:
    // The object counts itself in moduleObjects for as long as it lives. The engine gets this
    // object as its EngineHost before any host call can arrive.
    ControlShell(std::unique_ptr<PlayerEngine> engine, std::atomic<long>& moduleObjects)
        : engine_(std::move(engine)), events_(*this), moduleObjects_(moduleObjects) {
        ++moduleObjects_;
        engine_->attach(*this);
    }
    ~ControlShell() {
        // The engine is destroyed first, while events_, the sites and the module count are still
        // in place, rather than last as the member order would have it.
        engine_.reset();
        --moduleObjects_;
    }

    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // IUnknown: the control's interfaces, then the engine's private ones.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        // Only E_NOINTERFACE from the control's own table falls through to the engine; any other
        // result is returned as it is.
        const HRESULT hr = Base::QueryInterface(iid, out);
        if (hr != E_NOINTERFACE)
            return hr;
        if (void* extra = engine_->privateInterface(iid)) {
            *out = extra;
            // The engine's pointer is treated as an IUnknown so that it takes the reference the
            // caller will later release.
            static_cast<IUnknown*>(extra)->AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override {
        // site_ is given its own reference before reset takes it over; a null site just clears
        // site_.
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
        // Deactivation runs on every Close, but the engine hears detached only the first time.
        // Sinks are dropped each time.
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
        // The four showing verbs all mean in-place activation. The verb's own site is preferred,
        // otherwise the one from SetClientSite is used.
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
            // Any other verb answers OLEOBJ_S_INVALIDVERB without changing the activation state.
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
        // The rectangle is kept even before activation. Only a windowed control moves its window;
        // a windowless one asks its site to invalidate.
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
        // The windowless site forwards its messages here. S_FALSE, for input the engine did not
        // take, lets the site do its default handling.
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
        // bounds is the host's drawing rectangle; without one, the last rectangle from
        // SetObjectRects or activation is used. paint gets false here and true from WM_PAINT, so
        // the engine can tell the two drawing paths apart.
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

    // IDispatch: the members by their dispatch ids. Its arguments are typed by
    // the control's type library, so without a registered one every call fails,
    // as it does for a control loaded from a file that was never registered.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // No type information is handed out and no names are resolved, so callers must use the
    // dispatch ids directly.
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO*, UINT*) override;

    // The dual interface's virtual table: the members the engine answers.
    STDMETHODIMP get_ScaleMode(int* mode) override { return answerNumber(ids::kScaleMode, mode); }
    // Each property forwards to the engine by its member id. Reads go through answerNumber or
    // answerText and writes through takeNumber or takeText, all inside call.
    STDMETHODIMP put_ScaleMode(int mode) override { return takeNumber(ids::kScaleMode, mode); }
    STDMETHODIMP get_AlignMode(int* mode) override { return answerNumber(ids::kAlignMode, mode); }
    STDMETHODIMP put_AlignMode(int mode) override { return takeNumber(ids::kAlignMode, mode); }
    STDMETHODIMP get_BackgroundColor(long* rgb) override {
        return answerNumber(ids::kBackgroundColor, rgb);
    }
    STDMETHODIMP put_BackgroundColor(long rgb) override {
        return takeNumber(ids::kBackgroundColor, rgb);
    }
    STDMETHODIMP get_Movie(BSTR* url) override { return answerText(ids::kMovie, url); }
    STDMETHODIMP put_Movie(BSTR url) override { return takeText(ids::kMovie, url); }
    STDMETHODIMP GotoFrame(long frame) override {
        // Methods wrap the engine call in call directly; BSTR arguments become wstrings through
        // text.
        return call([&] { return engine_->gotoFrame(frame); });
    }
    STDMETHODIMP get_WMode(BSTR* mode) override { return answerText(ids::kWMode, mode); }
    STDMETHODIMP put_WMode(BSTR mode) override { return takeText(ids::kWMode, mode); }
    STDMETHODIMP get_Base(BSTR* base) override { return answerText(ids::kBase, base); }
    STDMETHODIMP put_Base(BSTR base) override { return takeText(ids::kBase, base); }
    STDMETHODIMP get_Scale(BSTR* scale) override { return answerText(ids::kScale, scale); }
    STDMETHODIMP put_Scale(BSTR scale) override { return takeText(ids::kScale, scale); }
    STDMETHODIMP get_BGColor(BSTR* color) override { return answerText(ids::kBGColor, color); }
    STDMETHODIMP put_BGColor(BSTR color) override { return takeText(ids::kBGColor, color); }
    STDMETHODIMP LoadMovie(int layer, BSTR url) override {
        return call([&] { return engine_->loadMovie(layer, text(url)); });
    }
    STDMETHODIMP TGotoLabel(BSTR target, BSTR label) override {
        return call([&] { return engine_->tGotoLabel(text(target), text(label)); });
    }
    STDMETHODIMP SetVariable(BSTR name, BSTR value) override {
        return call([&] { return engine_->setVariable(text(name), text(value)); });
    }
    STDMETHODIMP GetVariable(BSTR name, BSTR* value) override {
        // Through textResult, *value is null on any failure and holds a fresh BSTR on success.
        return textResult(value,
                          [&](std::wstring& out) { return engine_->getVariable(text(name), out); });
    }
    STDMETHODIMP get_FlashVars(BSTR* vars) override { return answerText(ids::kFlashVars, vars); }
    STDMETHODIMP put_FlashVars(BSTR vars) override { return takeText(ids::kFlashVars, vars); }
    STDMETHODIMP get_AllowScriptAccess(BSTR* access) override {
        return answerText(ids::kAllowScriptAccess, access);
    }
    STDMETHODIMP put_AllowScriptAccess(BSTR access) override {
        return takeText(ids::kAllowScriptAccess, access);
    }
    STDMETHODIMP CallFunction(BSTR request, BSTR* response) override {
        return textResult(
            response, [&](std::wstring& out) { return engine_->callFunction(text(request), out); });
    }
    STDMETHODIMP SetReturnValue(BSTR value) override {
        return call([&] { return engine_->setReturnValue(text(value)); });
    }
    STDMETHODIMP get_AllowNetworking(BSTR* networking) override {
        return answerText(ids::kAllowNetworking, networking);
    }
    STDMETHODIMP put_AllowNetworking(BSTR networking) override {
        return takeText(ids::kAllowNetworking, networking);
    }

    // The members no engine answers: they keep their places in the table.
    STDMETHODIMP get_ReadyState(long*) override { return E_NOTIMPL; }
    // Like get_ReadyState above, these answer E_NOTIMPL and leave any out parameter as the caller
    // set it.
    STDMETHODIMP get_TotalFrames(long*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Playing(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Playing(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_Quality(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Quality(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_Loop(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Loop(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_FrameNum(long*) override { return E_NOTIMPL; }
    STDMETHODIMP put_FrameNum(long) override { return E_NOTIMPL; }
    STDMETHODIMP SetZoomRect(long, long, long, long) override { return E_NOTIMPL; }
    STDMETHODIMP Zoom(int) override { return E_NOTIMPL; }
    STDMETHODIMP Pan(long, long, int) override { return E_NOTIMPL; }
    STDMETHODIMP Play() override { return E_NOTIMPL; }
    STDMETHODIMP Stop() override { return E_NOTIMPL; }
    STDMETHODIMP Back() override { return E_NOTIMPL; }
    STDMETHODIMP Forward() override { return E_NOTIMPL; }
    STDMETHODIMP Rewind() override { return E_NOTIMPL; }
    STDMETHODIMP StopPlay() override { return E_NOTIMPL; }
    STDMETHODIMP CurrentFrame(long*) override { return E_NOTIMPL; }
    STDMETHODIMP IsPlaying(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP PercentLoaded(long*) override { return E_NOTIMPL; }
    STDMETHODIMP FrameLoaded(long, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP FlashVersion(long*) override { return E_NOTIMPL; }
    STDMETHODIMP get_SAlign(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_SAlign(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_Menu(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Menu(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_DeviceFont(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_DeviceFont(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_EmbedMovie(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_EmbedMovie(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_Quality2(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Quality2(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP TGotoFrame(BSTR, long) override { return E_NOTIMPL; }
    STDMETHODIMP TCurrentFrame(BSTR, long*) override { return E_NOTIMPL; }
    STDMETHODIMP TCurrentLabel(BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP TPlay(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP TStopPlay(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP TSetProperty(BSTR, int, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP TGetProperty(BSTR, int, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP TCallFrame(BSTR, int) override { return E_NOTIMPL; }
    STDMETHODIMP TCallLabel(BSTR, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP TSetPropertyNum(BSTR, int, double) override { return E_NOTIMPL; }
    STDMETHODIMP TGetPropertyNum(BSTR, int, double*) override { return E_NOTIMPL; }
    STDMETHODIMP TGetPropertyAsNumber(BSTR, int, double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_SWRemote(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_SWRemote(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_MovieData(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_MovieData(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_InlineData(IUnknown**) override { return E_NOTIMPL; }
    STDMETHODIMP put_InlineData(IUnknown*) override { return E_NOTIMPL; }
    STDMETHODIMP get_SeamlessTabbing(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_SeamlessTabbing(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnforceLocalSecurity() override { return E_NOTIMPL; }
    STDMETHODIMP get_Profile(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Profile(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_ProfileAddress(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_ProfileAddress(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_ProfilePort(long*) override { return E_NOTIMPL; }
    STDMETHODIMP put_ProfilePort(long) override { return E_NOTIMPL; }
    STDMETHODIMP DisableLocalSecurity() override { return E_NOTIMPL; }

    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // Only the events interface has a point. The returned pointer is the member events_, so
        // the reference it carries is the control's own.
        if (iid != ids::kEvents)
            return CONNECT_E_NOCONNECTION;
        *out = &events_;
        // Counting on the control is the same as counting on events_, whose AddRef forwards to the
        // owner.
        AddRef();
        return S_OK;
    }

    // IPersistStreamInit: a movie from a stream; nothing else is kept.
    STDMETHODIMP GetClassID(CLSID* clsid) override { return GetUserClassID(clsid); }
    // Nothing apart from the movie from Load is ever taken in, so the object is never dirty and
    // Save is not offered.
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP Load(LPSTREAM stream) override;
    STDMETHODIMP Save(LPSTREAM, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP InitNew() override { return S_OK; }

  private:
    // Runs one automation call on the control's own thread, with the control
    // kept alive while it runs; a call from another thread is refused, as an
    // apartment-threaded control's caller must not make one.
    template <typename Call> HRESULT call(Call&& body) {
        // thread_ is the creating thread. From any other thread, RPC_E_WRONG_THREAD comes back
        // before the body runs.
        if (GetCurrentThreadId() != thread_)
            return RPC_E_WRONG_THREAD;
        // The extra reference keeps this object alive if the body leads to the host releasing the
        // control, for example through an event sink.
        AddRef();
        HRESULT hr = E_FAIL;
        // An exception escaping the engine becomes E_FAIL, so none crosses the COM boundary.
        try {
            hr = body();
        } catch (...) {
            hr = E_FAIL;
        }
        Release();
        return hr;
    }
    template <typename Answer> HRESULT textResult(BSTR* out, Answer&& answer) {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        return call([&] {
            std::wstring value;
            HRESULT hr = answer(value);
            if (FAILED(hr))
                return hr;
            *out = SysAllocStringLen(value.data(), UINT(value.size()));
            // A null BSTR means an empty string in COM. Null is therefore accepted for an empty
            // value and counts as E_OUTOFMEMORY only when the value has characters.
            return *out || value.empty() ? S_OK : E_OUTOFMEMORY;
        });
    }
    HRESULT answerText(ids::Member property, BSTR* out) {
        return textResult(out,
                          [&](std::wstring& value) { return engine_->getText(property, value); });
    }
    HRESULT takeText(ids::Member property, BSTR value) {
        return call([&] { return engine_->putText(property, text(value)); });
    }
    template <typename Number> HRESULT answerNumber(ids::Member property, Number* out) {
        if (!out)
            return E_POINTER;
        return call([&] {
            long value = 0;
            const HRESULT hr = engine_->getNumber(property, value);
            *out = Number(value);
            return hr;
        });
    }
    HRESULT takeNumber(ids::Member property, long value) {
        return call([&] { return engine_->putNumber(property, value); });
    }
    static std::wstring text(BSTR value) {
        // A null BSTR gives an empty string. The length comes from SysStringLen, so embedded null
        // characters are kept.
        return value ? std::wstring(value, SysStringLen(value)) : std::wstring();
    }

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
        // DISPPARAMS holds arguments right to left, so FSCommand(command, args) is passed as
        // {args, command}.
        fire(ids::kFSCommand, {makeText(args), makeText(command)});
    }
    void fireReadyStateChange(long state) override {
        fire(ids::kOnReadyStateChange, {makeLong(state)});
    }
    void fireProgress(long percent) override { fire(ids::kOnProgress, {makeLong(percent)}); }
    void invalidate() override {
        // A windowless control asks its site to repaint it, and a windowed one invalidates its own
        // window. Before activation, neither happens.
        if (windowless_ && windowlessSite_)
            windowlessSite_->InvalidateRect(nullptr, FALSE);
        else if (window_)
            InvalidateRect(window_, nullptr, FALSE);
    }
    // When windowless, this is the message-only window, so the engine's timers keep working
    // without a visible window.
    HWND clockWindow() override { return window_; }
    void post(WPARAM code) override {
        // Posts are dropped while the control is not active in place. The wParam code comes back
        // through onMessage to engine_->posted.
        if (window_)
            PostMessageW(window_, kEngineMessage, code, 0);
    }
    HWND containerWindow() override { return container_; }
    // IOleObject is the interface answered for IID_IUnknown, so this is the control's identity
    // pointer.
    IUnknown* controlUnknown() override { return static_cast<IOleObject*>(this); }

    std::unique_ptr<PlayerEngine> engine_;
    EventPoint events_;
    std::atomic<long>& moduleObjects_;
    // Captured on construction; call compares every automation call against it.
    const DWORD thread_ = GetCurrentThreadId();
    win::UniqueCom<IOleClientSite> site_;
    win::UniqueCom<IOleInPlaceSite> inPlaceSite_;
    win::UniqueCom<IOleInPlaceSiteWindowless> windowlessSite_;
    // The window the in-place site gave at activation; the engine reads it through
    // containerWindow.
    HWND container_ = nullptr;
    HWND window_ = nullptr;     // the picture when windowed, the clock's only when windowless
    HWND procWindow_ = nullptr; // the same, for its procedure until its last message
    RECT rect_{};
    // Decided by activate for one activation and changed only by the next activation.
    bool windowless_ = false;
    // Set by the first Close. After that, activate refuses and fire no longer calls sinks.
    bool closed_ = false;
};

STDMETHODIMP_(ULONG) EventPoint::AddRef() {
    return owner_.AddRef();
}
STDMETHODIMP_(ULONG) EventPoint::Release() {
    return owner_.Release();
}
// The owner is the container, reached through its own QueryInterface so the caller gets a counted
// reference.
STDMETHODIMP EventPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
    if (!out)
        return E_POINTER;
    return owner_.QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(out));
}

// The instance of the module the shell is linked into: the class and the
// windows are that module's.
HINSTANCE thisModule() {
    HINSTANCE module = nullptr;
    // FROM_ADDRESS finds the module that holds this function, and UNCHANGED_REFCOUNT leaves that
    // module's load count alone. On failure, module stays null.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&thisModule), &module);
    return module;
}

bool ControlShell::registerWindowClass() {
    // The function-local static registers the class once per process on first use, and later calls
    // return the cached result whether or not registration succeeded. The procedure is built from
    // attachCreateParam, tied to procWindow_, with onMessage as the handler.
    static const bool registered = win::registerWindowClass(
        thisModule(), kWindowClass,
        win::windowProc<ControlShell,
                        &win::attachCreateParam<ControlShell, &ControlShell::procWindow_>,
                        &ControlShell::onMessage>,
        {CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, nullptr, LoadCursorW(nullptr, IDC_ARROW)});
    return registered;
}

// "transparent" and "opaque", in any case.
bool drawsIntoContainer(std::wstring mode) {
    // mode is a copy that is lowered in place. "Transparent" and "OPAQUE" both give true, while
    // "window", "direct" or an empty string give false.
    for (wchar_t& c : mode)
        c = wchar_t(std::towlower(c));
    return mode == L"transparent" || mode == L"opaque";
}

HRESULT ControlShell::activate(IOleClientSite* site) {
    // Activating again while a window exists succeeds without doing anything.
    if (window_)
        return S_OK;
    // Activation is refused without a site, or after Close.
    if (!site || closed_)
        return E_UNEXPECTED;
    win::UniqueCom<IOleInPlaceSite> inPlace;
    if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, inPlace.putVoid())))
        return E_NOINTERFACE;
    // The site must agree to in-place activation; S_FALSE counts as refusal.
    if (inPlace->CanInPlaceActivate() != S_OK)
        return E_FAIL;
    // Windowless only in the window modes that draw into the container, and
    // only when the site can host it: the mode is read once, here.
    std::wstring mode;
    // A failed or empty WMode falls back to "window", which drawsIntoContainer rejects, so such a
    // control is always windowed.
    if (FAILED(engine_->getText(ids::kWMode, mode)) || mode.empty())
        mode = L"window";
    win::UniqueCom<IOleInPlaceSiteWindowless> windowless;
    // Windowless activation needs three things: a drawing mode, a site that answers
    // IOleInPlaceSiteWindowless, and S_OK from CanWindowlessActivate. Otherwise windowless is
    // emptied and the control is windowed.
    if (!drawsIntoContainer(mode) ||
        FAILED(site->QueryInterface(IID_IOleInPlaceSiteWindowless, windowless.putVoid())) ||
        windowless->CanWindowlessActivate() != S_OK)
        windowless.reset();
    HWND container = nullptr;
    // The container window is required either way. It parents the windowed child and is handed to
    // the engine as containerWindow.
    if (FAILED(inPlace->GetWindow(&container)) || !container)
        return E_FAIL;
    win::UniqueCom<IOleInPlaceFrame> frame;
    win::UniqueCom<IOleInPlaceUIWindow> document;
    RECT position{}, clip{};
    OLEINPLACEFRAMEINFO frameInfo{};
    frameInfo.cb = sizeof frameInfo;
    // Of the window context, only position is used later; frame, document, clip and frameInfo are
    // filled because the call hands them all out.
    if (FAILED(
            inPlace->GetWindowContext(frame.put(), document.put(), &position, &clip, &frameInfo)))
        return E_FAIL;
    if (!registerWindowClass())
        return E_FAIL;

    // The control's fields change from here on. If CreateWindowExW fails below, they stay set but
    // window_ stays null, so the next activate starts over.
    windowless_ = windowless.valid();
    rect_ = position;
    container_ = container;
    HINSTANCE module = thisModule();
    // A windowless control gets a zero-size window under HWND_MESSAGE, which receives timers and
    // posts but never shows. A windowed control gets a visible child at the site's position.
    // Either way, this is the creation parameter.
    window_ =
        windowless_
            ? CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module,
                              this)
            : CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                              position.left, position.top, position.right - position.left,
                              position.bottom - position.top, container, nullptr, module, this);
    if (!window_)
        return E_FAIL;
    // The site is told of activation in the way that matches the window kind; noRedraw is not read
    // back.
    if (windowless_) {
        BOOL noRedraw = FALSE;
        windowless->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS);
    } else {
        inPlace->OnInPlaceActivate();
    }
    // The sites are kept only once activation has succeeded, so deactivate notifies the same
    // interface.
    inPlaceSite_ = std::move(inPlace);
    windowlessSite_ = std::move(windowless);
    // The engine learns the size, the window kind and the mode that decided it. A position from
    // (10,20) to (650,500) gives a size of {640, 480}.
    engine_->activated(
        {{position.right - position.left, position.bottom - position.top}, windowless_, mode});
    return S_OK;
}

void ControlShell::deactivate() {
    if (!window_)
        return;
    HWND window = window_;
    // window_ is cleared before DestroyWindow, so a nested deactivate returns at once and
    // invalidate and post see an inactive control. Meanwhile, the procedure keeps working through
    // procWindow_.
    window_ = nullptr;
    DestroyWindow(window);
    // The notification matches how the site was activated. Both sites are then dropped until the
    // next activation.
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
    // count is the number of arguments passed, at most the two the array holds.
    const std::size_t count = std::min(argsRightToLeft.size(), args.size());
    std::copy_n(argsRightToLeft.begin(), count, args.begin());
    // After Close no sink is called, but the arguments are still cleared below, so whatever they
    // own is freed either way.
    if (!closed_) {
        AddRef(); // a sink may let the host release the player
        // There are no named arguments; rgvarg points into the writable copy.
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
    // procWindow_ is used rather than window_, because window_ is already null during
    // DestroyWindow.
    HWND hwnd = procWindow_;
    switch (message) {
    case WM_ERASEBKGND:
        // Returning 1 reports the background as erased, leaving every pixel to the engine's paint.
        return 1;
    case WM_PAINT: {
        win::PaintDc dc(hwnd);
        RECT client{};
        GetClientRect(hwnd, &client);
        // The whole client area is handed to the engine each time, whatever the update region is.
        engine_->paint(dc.get(), client, true);
        return 0;
    }
    case WM_TIMER:
        // The timer id goes to the engine unchanged.
        engine_->timer(wParam);
        return 0;
    case kEngineMessage:
        engine_->posted(wParam);
        return 0;
    default:
        // Only mouse and keyboard messages are offered to the engine. Those it takes return 0, and
        // everything else gets default handling.
        if (((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
             (message >= WM_KEYFIRST && message <= WM_KEYLAST)) &&
            engine_->input(message, wParam, lParam))
            return 0;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// Whether the control's type library is registered on this computer.
bool typeLibraryRegistered() {
    wchar_t library[64] = {};
    // 64 characters hold a GUID in its 38-character braced form plus the terminating null.
    StringFromGUID2(ids::kTypeLibrary, library, 64);
    const std::wstring key = std::wstring(L"TypeLib\\") + library;
    HKEY opened = nullptr;
    // Only the presence of HKEY_CLASSES_ROOT\TypeLib\{guid} is checked; nothing under it is read.
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

STDMETHODIMP ControlShell::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                  VARIANT* result, EXCEPINFO*, UINT*) {
    // A null params is treated as an empty argument list.
    static DISPPARAMS none{};
    // result is made VT_EMPTY before any check, so it is defined even when the call fails.
    if (result)
        VariantInit(result);
    // The registry is consulted on every Invoke. Without the library nothing is dispatched, even
    // for valid ids.
    if (!typeLibraryRegistered())
        return TYPE_E_LIBNOTREGISTERED;
    return call([&] { return invokeMember(member, flags, params ? *params : none, result); });
}

// The stream a host hands over a movie in: "fUfU", the movie's length as a
// 32-bit little-endian number, then the movie.
STDMETHODIMP ControlShell::Load(LPSTREAM stream) {
    if (!stream)
        return E_POINTER;
    // Stream reads may come back short, so readAll loops until size bytes have arrived. A failed
    // read or a zero-byte read means the stream ended early.
    const auto readAll = [&](void* into, ULONG size) {
        auto* bytes = static_cast<std::uint8_t*>(into);
        while (size > 0) {
            ULONG got = 0;
            if (FAILED(stream->Read(bytes, size, &got)) || got == 0)
                return false;
            bytes += got;
            size -= got;
        }
        return true;
    };
    return call([&]() -> HRESULT {
        std::uint8_t header[8];
        // The 8-byte header must start with the four bytes "fUfU"; otherwise Load fails before the
        // length is read.
        if (!readAll(header, sizeof header) || std::memcmp(header, "fUfU", 4) != 0)
            return E_FAIL;
        // The length is read little-endian: header bytes 10 27 00 00 (hex) give 0x2710, which is
        // 10000 bytes.
        const std::uint32_t length = std::uint32_t(header[4]) | std::uint32_t(header[5]) << 8 |
                                     std::uint32_t(header[6]) << 16 |
                                     std::uint32_t(header[7]) << 24;
        // A length of 0 gives an empty movie, which readAll accepts at once and which is passed to
        // the engine.
        std::vector<std::uint8_t> movie(length);
        if (!readAll(movie.data(), length))
            return E_FAIL;
        // The whole movie is in memory before the engine sees it. A short stream fails with E_FAIL
        // and the engine is never called.
        return engine_->loadMovieBytes(movie);
    });
}

// Which members are text properties and which number properties.
bool isTextProperty(DISPID member) {
    // These eight members are read and written as text through getText and putText.
    switch (member) {
    case ids::kMovie:
    case ids::kWMode:
    case ids::kBase:
    case ids::kScale:
    case ids::kBGColor:
    case ids::kFlashVars:
    case ids::kAllowScriptAccess:
    case ids::kAllowNetworking:
        return true;
    default:
        return false;
    }
}

bool isNumberProperty(DISPID member) {
    // The three number properties go through getNumber and putNumber as longs.
    return member == ids::kScaleMode || member == ids::kAlignMode ||
           member == ids::kBackgroundColor;
}

HRESULT ControlShell::invokeMember(DISPID member, WORD flags, const DISPPARAMS& params,
                                   VARIANT* result) {
    // A put wins over a get: PUT with GET is a put, and METHOD with GET on a property is a get.
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    const bool get = !put && (flags & DISPATCH_PROPERTYGET) != 0;
    const auto property = ids::Member(member);
    std::wstring text, second;
    long number = 0;
    HRESULT hr = S_OK;

    // For a property, anything that is not a put reads it, including a plain DISPATCH_METHOD call.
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
    // Past the properties, any put or get answers DISP_E_MEMBERNOTFOUND, so only method-style
    // calls reach the switch.
    if (put || get)
        return DISP_E_MEMBERNOTFOUND;

    switch (member) {
    case ids::kGotoFrame:
        if (FAILED(hr = longArg(params, 0, number)))
            return hr;
        return engine_->gotoFrame(number);
    case ids::kLoadMovie:
        // LoadMovie takes the layer as argument 0 and the URL as argument 1. The hr of the first
        // conversion that fails is returned.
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
        // The engine's answer, in second, becomes the result only when getVariable succeeds.
        if (FAILED(hr = engine_->getVariable(text, second)))
            return hr;
        return putText(result, second);
    case ids::kCallFunction:
        if (FAILED(hr = textArg(params, 0, text)))
            return hr;
        // The engine's response to the request fills second and is written to result as text.
        if (FAILED(hr = engine_->callFunction(text, second)))
            return hr;
        return putText(result, second);
    case ids::kSetReturnValue:
        if (FAILED(hr = textArg(params, 0, text)))
            return hr;
        return engine_->setReturnValue(text);
    default:
        // Any other id answers DISP_E_MEMBERNOTFOUND.
        return DISP_E_MEMBERNOTFOUND;
    }
}

} // namespace

HRESULT createControlShell(std::unique_ptr<PlayerEngine> engine, std::atomic<long>& moduleObjects,
                           REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // A null engine is refused before any object is made.
    if (!engine)
        return E_INVALIDARG;
    // nothrow new turns an allocation failure into E_OUTOFMEMORY instead of an exception crossing
    // the COM boundary.
    auto* control = new (std::nothrow) ControlShell(std::move(engine), moduleObjects);
    if (!control)
        return E_OUTOFMEMORY;
    const HRESULT hr = control->QueryInterface(iid, out);
    // The creation reference is dropped after QueryInterface, leaving the caller's reference as
    // the only one. A failed QueryInterface therefore destroys the object at once.
    control->Release();
    return hr;
}

} // namespace lyr::flash
