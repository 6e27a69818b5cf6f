/*
 * Runs a player window that hosts the control. create registers the window class and makes either
 * a child window or a layered popup, then activate connects the site and the event sink, picks an
 * automation route and starts the control in place; a transparent player also needs a windowless
 * control that can draw through IViewObject. Most operations go through onPlayerThread and call
 * the dual interface when the control offers it, otherwise IDispatch through invoke. Control
 * events reach the parent as WM_NOTIFY through notifyParent. A windowed control's input goes to
 * the player window first and comes back through the forwarding_ and passOn_ handshake; teardown
 * releases it all at WM_NCDESTROY or in the destructor.
 */
#include "flashhost/activex/AxPlayer.h"

#include "flashhost/FlashNotifications.h"
#include "flashhost/activex/ControlIds.h"
#include "flashhost/activex/ControlSite.h"
#include "flashhost/activex/DispatchArgs.h"
#include "flashhost/activex/LayeredPicture.h"
#include "flashhost/activex/PlayerControl.h"

#include <algorithm>
#include <array>
#include <new>
#include <type_traits>
#include <utility>

namespace lyr::flash {
namespace {

// The kit's own messages to a player window.
constexpr UINT kMsgHostAlpha = 0x1408; // WPARAM alpha 0..255; sent, so other threads may fade
// Posted rather than sent, and guarded by renderPending_, so a burst of invalidations between two
// message-loop turns ends in a single draw.
constexpr UINT kMsgRender = 0x1409;    // posted: draw the control into the layered window
// Must be sent, not posted: the ThreadCall and the lambda it points to live on the calling
// thread's stack, which stays valid only while SendMessageW blocks.
constexpr UINT kMsgOnThread = 0x140A;  // sent, LPARAM a ThreadCall to run

// The standard "complete" readyState; onReadyStateChange ignores every other state.
constexpr long kReadyStateComplete = 4;

// The mouse and keyboard ranges; onMessage routes these through toControl or fromControl instead
// of DefWindowProcW.
bool isInput(UINT message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_KEYFIRST && message <= WM_KEYLAST);
}

// These three are dropped unless rightButton_ is set, both in toControl and on the way back in
// onControlMessage.
bool isRightButton(UINT message) {
    return message == WM_RBUTTONDOWN || message == WM_RBUTTONUP || message == WM_RBUTTONDBLCLK;
}

// An operation carried to the player window's thread.
struct ThreadCall {
    // A plain function pointer, so the capturing lambda of onPlayerThread is reached through a
    // captureless adapter that casts context back to its type.
    HRESULT (*run)(void* context);
    void* context;
    HRESULT result = E_FAIL; // stays when the window is gone before it runs
};

// A BSTR argument, freed after the call.
class Bstr {
  public:
    // The length is passed, so embedded nulls survive; if the allocation fails the wrapper holds a
    // null BSTR and hands it on as is.
    explicit Bstr(const std::wstring& text)
        : value_(SysAllocStringLen(text.data(), UINT(text.size()))) {}
    // Not copyable, so each BSTR is freed exactly once, in the destructor.
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(value_); }
    operator BSTR() const { return value_; }

  private:
    BSTR value_;
};

// A BSTR result taken into `out` and freed.
HRESULT takeText(HRESULT hr, BSTR result, std::wstring& out) {
    if (SUCCEEDED(hr) && result)
        out.assign(result, SysStringLen(result));
    SysFreeString(result);
    return hr;
}

// The window modes, access and networking a player starts with. Style bit 1
// starts the control in the transparent mode; the control reads the mode
// once, when it is activated, and draws windowless only in that mode or the
// opaque one. "always" lets the movies in the player call the runtime: the
// runtime's container has no page for "sameDomain" to compare with. "all"
// keeps the external calls and commands, which "internal" takes away.
constexpr wchar_t kStartWMode[] = L"transparent";
constexpr wchar_t kScriptAccess[] = L"always";
constexpr wchar_t kNetworking[] = L"all";

} // namespace

std::unique_ptr<AxPlayer> AxPlayer::create(PlayerOwner& owner, IClassFactory& factory,
                                           const PlayerWindowSetup& setup, std::wstring& why) {
    // Without an instance in the setup, the executable's module is used for both the class and the
    // window.
    HINSTANCE instance = setup.instance ? setup.instance : GetModuleHandleW(nullptr);
    // Runs on every create; the class procedure hands each message to onMessage of the AxPlayer
    // that came with the creation parameter.
    if (!win::registerWindowClass(
            instance, kPlayerClassName,
            win::windowProc<AxPlayer, &win::attachOwnedWindow<AxPlayer, &AxPlayer::window_>,
                            &AxPlayer::onMessage>,
            {CS_DBLCLKS, nullptr, LoadCursorW(nullptr, IDC_ARROW)})) {
        why = L"the player window class cannot be registered";
        return nullptr;
    }
    // Nothrow allocation: on failure create returns null without setting why.
    std::unique_ptr<AxPlayer> player{new (std::nothrow) AxPlayer(owner, setup.transparent)};
    if (!player)
        return nullptr;
    DWORD exStyle = 0;
    // A non-transparent player is a visible child filling setup.rect of the parent; a transparent
    // one is a layered popup, for which the parent argument becomes the owner.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | 1;
    if (setup.transparent) {
        exStyle = WS_EX_LAYERED;
        style = WS_POPUP | 1;
    }
    if (!win::ownedWindowMade(
            CreateWindowExW(exStyle, kPlayerClassName, L"", style, setup.rect.left, setup.rect.top,
                            setup.rect.right - setup.rect.left, setup.rect.bottom - setup.rect.top,
                            setup.parent, nullptr, instance, player.get()),
            player->window_)) {
        why = L"the player window cannot be created";
        return nullptr;
    }
    player->notifyTo_ = GetParent(player->window_.get()); // the owner of a transparent player
    player->notifyId_ = UINT_PTR(GetWindowLongPtrW(player->window_.get(), GWLP_ID));
    // On failure the unique_ptr destroys the half-made player, and its destructor runs teardown
    // and destroys the window.
    const HRESULT hr = player->activate(factory, why);
    if (FAILED(hr)) {
        // Adds the HRESULT in readable form to the reason activate gave.
        why += L" (" + hresultText(hr) + L")";
        return nullptr;
    }
    return player;
}

// Each step of teardown checks or resets its member, so running it again after WM_NCDESTROY
// already did finds little left to release.
AxPlayer::~AxPlayer() {
    teardown();
    if (!IsWindow(window_.get()))
        (void)window_.release(); // its parent took it along
}

// The process check comes first: the user data of another process's window would be no pointer
// here. Class names longer than the 31-character buffer are cut off and then fail the comparison.
AxPlayer* AxPlayer::fromWindow(HWND window) {
    DWORD process = 0;
    if (!window || !GetWindowThreadProcessId(window, &process) || process != GetCurrentProcessId())
        return nullptr;
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    if (lstrcmpW(className, kPlayerClassName) != 0)
        return nullptr;
    return reinterpret_cast<AxPlayer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

RECT AxPlayer::clientRect() const {
    RECT client{};
    GetClientRect(window_.get(), &client);
    return client;
}

// The order matters: the client site comes before InitNew, the events are advised before any
// property is set, and the window mode is set before DoVerb because the control reads it only on
// activation.
HRESULT AxPlayer::activate(IClassFactory& factory, std::wstring& why) {
    HWND hwnd = window_.get();
    site_.reset(new (std::nothrow) ControlSite(*this, hwnd, transparent_));
    sink_.reset(new (std::nothrow) EventSink(*this));
    if (!site_ || !sink_)
        return E_OUTOFMEMORY;
    // No outer object, and IOleObject is the interface asked for first; every other interface is
    // queried from it.
    HRESULT hr = factory.CreateInstance(nullptr, IID_IOleObject, object_.putVoid());
    if (FAILED(hr)) {
        why = L"the control cannot be created";
        return hr;
    }
    object_->SetClientSite(site_.get());
    // InitNew runs only when the control persists to streams; persist_ is also what loadFromStream
    // needs later.
    if (SUCCEEDED(object_->QueryInterface(IID_IPersistStreamInit, persist_.putVoid())))
        persist_->InitNew();

    win::UniqueCom<IConnectionPointContainer> points;
    // The chain stops at the first failure and hr keeps that failure's code for create to report.
    if (FAILED(hr = object_->QueryInterface(IID_IConnectionPointContainer, points.putVoid())) ||
        FAILED(hr = points->FindConnectionPoint(ids::kEvents, events_.put())) ||
        FAILED(hr = events_->Advise(sink_.get(), &cookie_))) {
        why = L"the control offers no player events";
        return hr;
    }
    // The dual interface's table works without a registered type library;
    // IDispatch alone is the fallback.
    if (FAILED(hr = object_->QueryInterface(ids::kAutomation, typed_.putVoid())) &&
        FAILED(hr = object_->QueryInterface(IID_IDispatch, automation_.putVoid()))) {
        why = L"the control offers no automation interface";
        return hr;
    }
    // These three puts go through onPlayerThread, which runs them directly because create runs on
    // the window's thread.
    setWMode(kStartWMode);
    putText(&IPlayerAutomation::put_AllowScriptAccess, ids::kAllowScriptAccess, kScriptAccess);
    putText(&IPlayerAutomation::put_AllowNetworking, ids::kAllowNetworking, kNetworking);
    RECT client = clientRect();
    hr = object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.get(), 0, hwnd, &client);
    // Both are required: later calls use inPlace_ to resize the control and to find its window.
    if (FAILED(hr) || FAILED(object_->QueryInterface(IID_IOleInPlaceObject, inPlace_.putVoid()))) {
        why = L"the control refuses in-place activation";
        return FAILED(hr) ? hr : E_NOINTERFACE;
    }
    if (transparent_) {
        // A windowed control's picture would never reach the layered window.
        HWND own = nullptr;
        // Any window of its own means the control did not take the windowless mode.
        if (SUCCEEDED(inPlace_->GetWindow(&own)) && own) {
            why = L"the control will not draw windowless";
            return E_FAIL;
        }
        if (FAILED(hr = object_->QueryInterface(IID_IViewObject, view_.putVoid()))) {
            why = L"the control cannot draw into a transparent window";
            return hr;
        }
        // Optional: without it, focus, cursor and input messages of a transparent player fall back
        // to DefWindowProcW.
        object_->QueryInterface(IID_IOleInPlaceObjectWindowless, windowless_.putVoid());
        // Queues the first draw into the layered window.
        invalidate();
    } else if (SUCCEEDED(inPlace_->GetWindow(&controlWindow_)) && controlWindow_) {
        // The subclass sends the control window's input through onControlMessage, and from there
        // to the player window first.
        controlSubclass_.install(controlWindow_, this);
    }
    return S_OK;
}

void AxPlayer::teardown() {
    // Cleared first so that no WM_NOTIFY leaves this player while the control shuts down.
    notifyTo_ = nullptr;
    controlSubclass_.remove();
    controlWindow_ = nullptr;
    // Detaching the site and the sink keeps callbacks fired during deactivation from reaching this
    // player.
    if (site_)
        site_->detach();
    if (sink_)
        sink_->detach();
    if (events_ && cookie_)
        events_->Unadvise(cookie_);
    cookie_ = 0;
    events_.reset();
    // Deactivated in place before its interfaces are released; Close and SetClientSite(nullptr)
    // then drop the control's reference to the site.
    if (inPlace_)
        inPlace_->InPlaceDeactivate();
    view_.reset();
    windowless_.reset();
    inPlace_.reset();
    typed_.reset();
    automation_.reset();
    persist_.reset();
    if (object_) {
        object_->Close(OLECLOSE_NOSAVE);
        object_->SetClientSite(nullptr);
    }
    object_.reset();
    site_.reset();
    sink_.reset();
}

template <typename Call> HRESULT AxPlayer::onPlayerThread(Call&& call) {
    // On the window's thread the call runs at once, which also covers nested calls made while the
    // control calls back.
    if (GetCurrentThreadId() == thread_)
        return call();
    HWND hwnd = window_.get();
    if (!hwnd)
        return E_FAIL;
    using Body = std::remove_reference_t<Call>;
    // The context points at the caller's lambda, which stays alive because SendMessageW blocks
    // until the window's thread has run it.
    ThreadCall carried{[](void* context) { return (*static_cast<Body*>(context))(); }, &call};
    SendMessageW(hwnd, kMsgOnThread, 0, reinterpret_cast<LPARAM>(&carried));
    // If the window is gone before the message is handled, nothing runs and the result stays
    // E_FAIL.
    return carried.result;
}

win::UniqueCom<IPlayerAutomation> AxPlayer::typed() const {
    // A second reference, so teardown resetting typed_ during a callback cannot free the interface
    // while one of its members runs.
    win::UniqueCom<IPlayerAutomation> held{typed_.get()};
    if (held)
        held->AddRef();
    return held;
}

HRESULT AxPlayer::invoke(DISPID member, WORD flags,
                         std::initializer_list<VARIANTARG> argsLeftToRight, VARIANT* result) {
    // DISPPARAMS holds them writable and from right to left.
    std::array<VARIANTARG, 2> args{};
    // At most two arguments are taken. For example {layer, url} becomes args[0] = url and args[1]
    // = layer.
    const std::size_t count = std::min(argsLeftToRight.size(), args.size());
    std::reverse_copy(argsLeftToRight.begin(), argsLeftToRight.begin() + count, args.begin());
    HRESULT hr = E_FAIL;
    if (automation_) {
        // A property put needs its one argument named DISPID_PROPERTYPUT.
        DISPID named = DISPID_PROPERTYPUT;
        const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
        DISPPARAMS params{args.data(), put ? &named : nullptr, UINT(count), put ? 1u : 0u};
        // The control may call back into this player while it runs.
        win::UniqueCom<IDispatch> automation{automation_.get()};
        automation->AddRef();
        hr = automation->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result,
                                nullptr, nullptr);
    }
    // Clears the copied arguments even when there was no IDispatch, so the BSTRs from makeText are
    // freed either way.
    for (std::size_t i = 0; i < count; ++i)
        VariantClear(&args[i]);
    return hr;
}

// Uses the typed setter when the dual interface is present, and otherwise puts the DISPID through
// IDispatch.
HRESULT AxPlayer::putText(TextPut put, DISPID property, const std::wstring& text) {
    return onPlayerThread([&] {
        if (auto automation = typed())
            return (automation.get()->*put)(Bstr(text));
        return invoke(property, DISPATCH_PROPERTYPUT, {makeText(text)});
    });
}

HRESULT AxPlayer::putNumber(NumberPut put, DISPID property, int value) {
    return onPlayerThread([&] {
        if (auto automation = typed())
            return (automation.get()->*put)(value);
        return invoke(property, DISPATCH_PROPERTYPUT, {makeLong(value)});
    });
}

// A text result: the BSTR as it is, or the result converted.
static HRESULT textResult(HRESULT hr, VARIANT& result, std::wstring& out) {
    // Reuses the argument conversion of textArg by wrapping the result as argument 0 of a
    // one-element DISPPARAMS.
    if (SUCCEEDED(hr)) {
        DISPPARAMS one{&result, nullptr, 1, 0};
        hr = textArg(one, 0, out);
    }
    // The VARIANT is cleared on success and on failure alike.
    VariantClear(&result);
    return hr;
}

HRESULT AxPlayer::loadMovieFromMemory(std::span<const std::uint8_t> data) {
    return onPlayerThread([&] { return loadFromStream(data); });
}

// The control takes a movie from memory as a persisted stream: "fUfU", the
// movie's length as a 32-bit little-endian number, then the movie.
HRESULT AxPlayer::loadFromStream(std::span<const std::uint8_t> data) {
    if (!persist_)
        return E_FAIL;
    // The length has to fit the header's 32 bits.
    if (data.size() > 0xFFFFFFFFu)
        return E_INVALIDARG;
    win::UniqueCom<IStream> stream;
    // A null HGLOBAL with TRUE: the stream allocates its own memory and frees it when it is
    // released.
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
    if (FAILED(hr))
        return hr;
    const auto length = std::uint32_t(data.size());
    // For a movie of 1000 bytes (0x3E8) the length bytes are E8 03 00 00.
    const std::uint8_t header[8] = {'f',
                                    'U',
                                    'f',
                                    'U',
                                    std::uint8_t(length),
                                    std::uint8_t(length >> 8),
                                    std::uint8_t(length >> 16),
                                    std::uint8_t(length >> 24)};
    if (FAILED(hr = stream->Write(header, sizeof header, nullptr)) ||
        FAILED(hr = stream->Write(data.data(), ULONG(data.size()), nullptr)))
        return hr;
    // Rewinds to the header, since Load reads from the current position.
    const LARGE_INTEGER start{};
    if (FAILED(hr = stream->Seek(start, STREAM_SEEK_SET, nullptr)))
        return hr;
    win::UniqueCom<IPersistStreamInit> persist{persist_.get()};
    persist->AddRef(); // the control may call back into this player while it loads
    return persist->Load(stream.get());
}

HRESULT AxPlayer::setRightButtonPassThrough(bool on) {
    // Carried to the window's thread, because onMessage and onControlMessage read rightButton_
    // there.
    return onPlayerThread([&] {
        if (!window_)
            return E_FAIL;
        rightButton_ = on;
        return S_OK;
    });
}

HRESULT AxPlayer::setHostAlpha(int alpha) {
    // Sent directly instead of through onPlayerThread; the handler returns 1, so a zero result
    // means the window is gone. The value is clamped first: 300 becomes 255 and -5 becomes 0.
    if (!window_ ||
        !SendMessageW(window_.get(), kMsgHostAlpha, WPARAM(std::clamp(alpha, 0, 255)), 0))
        return E_FAIL;
    return S_OK;
}

HRESULT AxPlayer::callFunction(const std::wstring& request, std::wstring& response) {
    // Cleared up front, so a failed or unrun call leaves an empty response.
    response.clear();
    return onPlayerThread([&] {
        if (auto automation = typed()) {
            BSTR result = nullptr;
            const HRESULT hr = automation->CallFunction(Bstr(request), &result);
            return takeText(hr, result, response);
        }
        // Must be initialized, because textResult clears it even after a failed invoke.
        VARIANT result;
        VariantInit(&result);
        return textResult(invoke(ids::kCallFunction, DISPATCH_METHOD, {makeText(request)}, &result),
                          result, response);
    });
}

HRESULT AxPlayer::setReturnValue(const std::wstring& value) {
    return onPlayerThread([&] {
        if (auto automation = typed())
            return automation->SetReturnValue(Bstr(value));
        return invoke(ids::kSetReturnValue, DISPATCH_METHOD, {makeText(value)});
    });
}

HRESULT AxPlayer::gotoFrame(long frame) {
    return onPlayerThread([&] {
        if (auto automation = typed())
            return automation->GotoFrame(frame);
        return invoke(ids::kGotoFrame, DISPATCH_METHOD, {makeLong(frame)});
    });
}

HRESULT AxPlayer::loadMovie(int layer, const std::wstring& url) {
    return onPlayerThread([&] {
        if (auto automation = typed())
            return automation->LoadMovie(layer, Bstr(url));
        return invoke(ids::kLoadMovie, DISPATCH_METHOD, {makeLong(layer), makeText(url)});
    });
}

HRESULT AxPlayer::tGotoLabel(const std::wstring& target, const std::wstring& label) {
    return onPlayerThread([&] {
        if (auto automation = typed())
            return automation->TGotoLabel(Bstr(target), Bstr(label));
        return invoke(ids::kTGotoLabel, DISPATCH_METHOD, {makeText(target), makeText(label)});
    });
}

HRESULT AxPlayer::setVariable(const std::wstring& name, const std::wstring& value) {
    return onPlayerThread([&] {
        if (auto automation = typed())
            return automation->SetVariable(Bstr(name), Bstr(value));
        return invoke(ids::kSetVariable, DISPATCH_METHOD, {makeText(name), makeText(value)});
    });
}

HRESULT AxPlayer::getVariable(const std::wstring& name, std::wstring& value) {
    value.clear();
    return onPlayerThread([&] {
        if (auto automation = typed()) {
            BSTR result = nullptr;
            const HRESULT hr = automation->GetVariable(Bstr(name), &result);
            return takeText(hr, result, value);
        }
        VARIANT result;
        VariantInit(&result);
        return textResult(invoke(ids::kGetVariable, DISPATCH_METHOD, {makeText(name)}, &result),
                          result, value);
    });
}

HRESULT AxPlayer::setScaleMode(int mode) {
    return putNumber(&IPlayerAutomation::put_ScaleMode, ids::kScaleMode, mode);
}
HRESULT AxPlayer::setAlignMode(int mode) {
    return putNumber(&IPlayerAutomation::put_AlignMode, ids::kAlignMode, mode);
}
// Not a putNumber call, because this setter takes a long while NumberPut takes an int.
HRESULT AxPlayer::setBackgroundColor(long rgb) {
    return onPlayerThread([&] {
        if (auto automation = typed())
            return automation->put_BackgroundColor(rgb);
        return invoke(ids::kBackgroundColor, DISPATCH_PROPERTYPUT, {makeLong(rgb)});
    });
}
HRESULT AxPlayer::setMovie(const std::wstring& path) {
    return putText(&IPlayerAutomation::put_Movie, ids::kMovie, path);
}
HRESULT AxPlayer::setWMode(const std::wstring& mode) {
    return putText(&IPlayerAutomation::put_WMode, ids::kWMode, mode);
}
HRESULT AxPlayer::setBase(const std::wstring& path) {
    return putText(&IPlayerAutomation::put_Base, ids::kBase, path);
}
HRESULT AxPlayer::setScale(const std::wstring& scale) {
    return putText(&IPlayerAutomation::put_Scale, ids::kScale, scale);
}
HRESULT AxPlayer::setBGColor(const std::wstring& color) {
    return putText(&IPlayerAutomation::put_BGColor, ids::kBGColor, color);
}
HRESULT AxPlayer::setFlashVars(const std::wstring& vars) {
    return putText(&IPlayerAutomation::put_FlashVars, ids::kFlashVars, vars);
}

void AxPlayer::notifyParent(NMHDR& header) {
    HWND hwnd = window_.get();
    // Stops once teardown has cleared notifyTo_.
    if (!hwnd || !notifyTo_)
        return;
    header.hwndFrom = hwnd;
    header.idFrom = notifyId_;
    // The parent may destroy this player before SendMessageW returns.
    SendMessageW(notifyTo_, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void AxPlayer::onFlashCall(const wchar_t* request) {
    // request points into the control's data and is valid only while the synchronous WM_NOTIFY is
    // being handled.
    FlashCallNotify call{};
    call.header.code = kNotifyFlashCall;
    call.request = request;
    notifyParent(call.header);
}

void AxPlayer::onFsCommand(const std::wstring& command, const std::wstring& args) {
    FsCommandNotify notify{};
    notify.header.code = kNotifyFsCommand;
    // The pointers borrow the caller's strings and are valid only for the send.
    notify.command = command.c_str();
    notify.args = args.c_str();
    notifyParent(notify.header);
}

void AxPlayer::onReadyStateChange(long state) {
    if (state != kReadyStateComplete)
        return;
    NMHDR header{};
    header.code = kNotifyReadyState;
    notifyParent(header);
}

void AxPlayer::invalidate() {
    // Only transparent players render; while a render message is pending, further invalidations
    // are absorbed.
    if (!transparent_ || renderPending_ || !window_)
        return;
    // If posting fails the flag stays false, so the next invalidate tries again.
    renderPending_ = PostMessageW(window_.get(), kMsgRender, 0, 0) != FALSE;
}

void AxPlayer::render() {
    // Cleared before drawing, so an invalidation raised while drawing queues one more render.
    renderPending_ = false;
    if (view_)
        drawIntoLayeredWindow(window_.get(), *view_.get(), BYTE(alpha_));
}

LRESULT AxPlayer::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = window_.get();
    switch (message) {
    // The owner learns of the end only after the control is released; DefWindowProcW then uses the
    // handle held in the local, not the player.
    case WM_NCDESTROY:
        teardown();
        owner_.playerGone(*this);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SIZE:
        // Keeps the control covering the whole client area, then redraws a transparent player.
        if (inPlace_) {
            const RECT client = clientRect();
            inPlace_->SetObjectRects(&client, &client);
        }
        invalidate();
        return 0;
    case WM_ERASEBKGND:
        // Nonzero marks the background as erased; the control or the layered picture covers the
        // client area.
        return 1;
    case kMsgHostAlpha:
        // The same value comes back from hostAlpha; the redraw happens at once, not through a
        // posted render.
        alpha_ = int(wParam & 0xFF);
        if (transparent_)
            render();
        return 1;
    case kMsgRender:
        render();
        return 0;
    case kMsgOnThread: {
        auto* call = reinterpret_cast<ThreadCall*>(lParam);
        call->result = call->run(call->context);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // A windowed control takes the focus itself; every other focus message goes to the
        // windowless control, if there is one.
        if (controlWindow_ && message == WM_SETFOCUS)
            ::SetFocus(controlWindow_);
        else
            toWindowless(message, wParam, lParam);
        return 0;
    case WM_SETCURSOR:
        // A windowless control sets its own cursor over its client area.
        if (LOWORD(lParam) == HTCLIENT && toWindowless(message, wParam, lParam))
            return TRUE;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    default:
        break;
    }
    // forwarding_ equals the message only while onControlMessage is sending it here; every other
    // input goes to the control.
    if (isInput(message))
        return forwarding_ == message ? fromControl(message, wParam, lParam)
                                      : toControl(message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Input that the control's window sent here first came back: it goes on.
LRESULT AxPlayer::fromControl(UINT, WPARAM, LPARAM) {
    // Signals onControlMessage that the input went through the player window and should now reach
    // the control's procedure.
    passOn_ = true;
    return 0;
}

// Input sent to this window itself (a capture, a test, a windowless player).
LRESULT AxPlayer::toControl(UINT message, WPARAM wParam, LPARAM lParam) {
    if (isRightButton(message) && !rightButton_)
        return 0;
    if (controlWindow_) {
        // fromHost_ makes onControlMessage pass this message straight on instead of sending it
        // back here.
        fromHost_ = true;
        const LRESULT result = SendMessageW(controlWindow_, message, wParam, lParam);
        fromHost_ = false;
        return result;
    }
    // Without a windowed or windowless control taking it, the message gets default handling.
    if (auto result = toWindowless(message, wParam, lParam))
        return *result;
    return DefWindowProcW(window_.get(), message, wParam, lParam);
}

// The windowless control's answer to a message of this window, if it took it.
std::optional<LRESULT> AxPlayer::toWindowless(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // Only S_OK counts as taken; S_FALSE and errors yield nullopt.
    if (windowless_ && windowless_->OnWindowMessage(message, wParam, lParam, &result) == S_OK)
        return result;
    return std::nullopt;
}

// The control's own window: its input goes by the player window first.
LRESULT AxPlayer::onControlMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = controlWindow_;
    if (message == WM_NCDESTROY) {
        // Forgotten before the subclass passes the message on, so nothing reaches the dead window
        // again.
        controlWindow_ = nullptr;
        return controlSubclass_.passOn(message, wParam, lParam);
    }
    if (isInput(message) && !fromHost_) {
        // The outer value is kept so that a nested input message sent during this one restores it
        // afterwards.
        const UINT outer = forwarding_;
        forwarding_ = message;
        passOn_ = false;
        HWND host = window_.get();
        // If whatever handles the player window's messages never passes this one to onMessage,
        // passOn_ stays false and the control does not receive it.
        const LRESULT result = SendMessageW(host, message, wParam, lParam);
        // Anything may have happened meanwhile, the player's end included.
        if (!IsWindow(control) || GetWindowLongPtrW(host, GWLP_USERDATA) != LONG_PTR(this))
            return result;
        // Reached only when both windows are still alive and the player window still maps to this
        // player.
        forwarding_ = outer;
        if (!passOn_)
            return result;
        // Checked again here, because input that came back from the player window still skips
        // toControl's right-button check.
        if (isRightButton(message) && !rightButton_)
            return 0;
    }
    return controlSubclass_.passOn(message, wParam, lParam);
}

} // namespace lyr::flash
