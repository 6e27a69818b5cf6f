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

namespace lyr::flash {
namespace {

// The kit's own messages to a player window.
constexpr UINT kMsgHostAlpha = 0x1408; // WPARAM alpha 0..255; sent, so other threads may fade
constexpr UINT kMsgRender = 0x1409;    // posted: draw the control into the layered window

constexpr long kReadyStateComplete = 4;

bool isInput(UINT message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_KEYFIRST && message <= WM_KEYLAST);
}

bool isRightButton(UINT message) {
    return message == WM_RBUTTONDOWN || message == WM_RBUTTONUP || message == WM_RBUTTONDBLCLK;
}

} // namespace

std::unique_ptr<AxPlayer> AxPlayer::create(PlayerOwner& owner, IClassFactory& factory,
                                           const PlayerWindowSetup& setup, std::wstring& why) {
    HINSTANCE instance = setup.instance ? setup.instance : GetModuleHandleW(nullptr);
    if (!win::registerWindowClass(
            instance, kPlayerClassName,
            win::windowProc<AxPlayer, &win::attachCreateParam<AxPlayer, &AxPlayer::hwnd_>,
                            &AxPlayer::onMessage>,
            {CS_DBLCLKS, nullptr, LoadCursorW(nullptr, IDC_ARROW)})) {
        why = L"the player window class cannot be registered";
        return nullptr;
    }
    std::unique_ptr<AxPlayer> player{new (std::nothrow) AxPlayer(owner, setup.transparent)};
    if (!player)
        return nullptr;
    DWORD exStyle = 0;
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | 1;
    if (setup.transparent) {
        exStyle = WS_EX_LAYERED;
        style = WS_POPUP | 1;
    }
    player->window_.reset(CreateWindowExW(exStyle, kPlayerClassName, L"", style, setup.rect.left,
                                          setup.rect.top, setup.rect.right - setup.rect.left,
                                          setup.rect.bottom - setup.rect.top, setup.parent, nullptr,
                                          instance, player.get()));
    if (!player->window_) {
        why = L"the player window cannot be created";
        return nullptr;
    }
    player->notifyTo_ = GetParent(player->window_.get()); // the owner of a transparent player
    player->notifyId_ = UINT_PTR(GetWindowLongPtrW(player->window_.get(), GWLP_ID));
    const HRESULT hr = player->activate(factory, why);
    if (FAILED(hr)) {
        why += L" (" + hresultText(hr) + L")";
        return nullptr;
    }
    return player;
}

AxPlayer::~AxPlayer() {
    teardown();
    if (!IsWindow(window_.get()))
        (void)window_.release(); // its parent took it along
}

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

HRESULT AxPlayer::activate(IClassFactory& factory, std::wstring& why) {
    HWND hwnd = window_.get();
    site_.reset(new (std::nothrow) ControlSite(*this, hwnd, transparent_));
    sink_.reset(new (std::nothrow) EventSink(*this));
    if (!site_ || !sink_)
        return E_OUTOFMEMORY;
    HRESULT hr = factory.CreateInstance(nullptr, IID_IOleObject, object_.putVoid());
    if (FAILED(hr)) {
        why = L"the control cannot be created";
        return hr;
    }
    object_->SetClientSite(site_.get());
    win::UniqueCom<IPersistStreamInit> persist;
    if (SUCCEEDED(object_->QueryInterface(IID_IPersistStreamInit, persist.putVoid())))
        persist->InitNew();

    win::UniqueCom<IConnectionPointContainer> points;
    if (FAILED(hr = object_->QueryInterface(IID_IConnectionPointContainer, points.putVoid())) ||
        FAILED(hr = points->FindConnectionPoint(ids::kEvents, events_.put())) ||
        FAILED(hr = events_->Advise(sink_.get(), &cookie_))) {
        why = L"the control offers no player events";
        return hr;
    }
    if (FAILED(hr = object_->QueryInterface(ids::kAutomation, automation_.putVoid())) &&
        FAILED(hr = object_->QueryInterface(IID_IDispatch, automation_.putVoid()))) {
        why = L"the control offers no automation interface";
        return hr;
    }
    RECT client = clientRect();
    hr = object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.get(), 0, hwnd, &client);
    if (FAILED(hr) || FAILED(object_->QueryInterface(IID_IOleInPlaceObject, inPlace_.putVoid()))) {
        why = L"the control refuses in-place activation";
        return FAILED(hr) ? hr : E_NOINTERFACE;
    }
    if (transparent_) {
        if (FAILED(hr = object_->QueryInterface(IID_IViewObject, view_.putVoid()))) {
            why = L"the control cannot draw into a transparent window";
            return hr;
        }
        object_->QueryInterface(IID_IOleInPlaceObjectWindowless, windowless_.putVoid());
        invalidate();
    } else if (SUCCEEDED(inPlace_->GetWindow(&controlWindow_)) && controlWindow_) {
        controlSubclass_.install(controlWindow_, this);
    }
    return S_OK;
}

void AxPlayer::teardown() {
    notifyTo_ = nullptr;
    controlSubclass_.remove();
    controlWindow_ = nullptr;
    if (site_)
        site_->detach();
    if (sink_)
        sink_->detach();
    if (events_ && cookie_)
        events_->Unadvise(cookie_);
    cookie_ = 0;
    events_.reset();
    if (inPlace_)
        inPlace_->InPlaceDeactivate();
    view_.reset();
    windowless_.reset();
    inPlace_.reset();
    automation_.reset();
    if (object_) {
        object_->Close(OLECLOSE_NOSAVE);
        object_->SetClientSite(nullptr);
    }
    object_.reset();
    site_.reset();
    sink_.reset();
    if (movieSlot_)
        owner_.resources().dropMovie(movieSlot_);
}

HRESULT AxPlayer::invoke(DISPID member, WORD flags,
                         std::initializer_list<VARIANTARG> argsLeftToRight, VARIANT* result) {
    // DISPPARAMS holds them writable and from right to left.
    std::array<VARIANTARG, 2> args{};
    const std::size_t count = std::min(argsLeftToRight.size(), args.size());
    std::reverse_copy(argsLeftToRight.begin(), argsLeftToRight.begin() + count, args.begin());
    HRESULT hr = E_FAIL;
    if (automation_) {
        DISPID named = DISPID_PROPERTYPUT;
        const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
        DISPPARAMS params{args.data(), put ? &named : nullptr, UINT(count), put ? 1u : 0u};
        // The control may call back into this player while it runs.
        win::UniqueCom<IDispatch> automation{automation_.get()};
        automation->AddRef();
        hr = automation->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result,
                                nullptr, nullptr);
    }
    for (std::size_t i = 0; i < count; ++i)
        VariantClear(&args[i]);
    return hr;
}

HRESULT AxPlayer::putText(DISPID property, const std::wstring& text) {
    return invoke(property, DISPATCH_PROPERTYPUT, {makeText(text)});
}

HRESULT AxPlayer::putNumber(DISPID property, long value) {
    return invoke(property, DISPATCH_PROPERTYPUT, {makeLong(value)});
}

// A text result: the BSTR as it is, or the result converted.
static HRESULT textResult(HRESULT hr, VARIANT& result, std::wstring& out) {
    if (SUCCEEDED(hr)) {
        DISPPARAMS one{&result, nullptr, 1, 0};
        hr = textArg(one, 0, out);
    }
    VariantClear(&result);
    return hr;
}

HRESULT AxPlayer::loadMovieFromMemory(std::span<const std::uint8_t> data) {
    if (!automation_)
        return E_FAIL;
    return setMovie(owner_.resources().holdMovie(movieSlot_, data));
}

HRESULT AxPlayer::setRightButtonPassThrough(bool on) {
    if (!window_)
        return E_FAIL;
    rightButton_ = on;
    return S_OK;
}

HRESULT AxPlayer::setHostAlpha(int alpha) {
    if (!window_ ||
        !SendMessageW(window_.get(), kMsgHostAlpha, WPARAM(std::clamp(alpha, 0, 255)), 0))
        return E_FAIL;
    return S_OK;
}

HRESULT AxPlayer::callFunction(const std::wstring& request, std::wstring& response) {
    response.clear();
    VARIANT result;
    VariantInit(&result);
    return textResult(invoke(ids::kCallFunction, DISPATCH_METHOD, {makeText(request)}, &result),
                      result, response);
}

HRESULT AxPlayer::setReturnValue(const std::wstring& value) {
    return invoke(ids::kSetReturnValue, DISPATCH_METHOD, {makeText(value)});
}

HRESULT AxPlayer::gotoFrame(long frame) {
    return invoke(ids::kGotoFrame, DISPATCH_METHOD, {makeLong(frame)});
}

HRESULT AxPlayer::loadMovie(int layer, const std::wstring& url) {
    return invoke(ids::kLoadMovie, DISPATCH_METHOD, {makeLong(layer), makeText(url)});
}

HRESULT AxPlayer::tGotoLabel(const std::wstring& target, const std::wstring& label) {
    return invoke(ids::kTGotoLabel, DISPATCH_METHOD, {makeText(target), makeText(label)});
}

HRESULT AxPlayer::setVariable(const std::wstring& name, const std::wstring& value) {
    return invoke(ids::kSetVariable, DISPATCH_METHOD, {makeText(name), makeText(value)});
}

HRESULT AxPlayer::getVariable(const std::wstring& name, std::wstring& value) {
    value.clear();
    VARIANT result;
    VariantInit(&result);
    return textResult(invoke(ids::kGetVariable, DISPATCH_METHOD, {makeText(name)}, &result), result,
                      value);
}

HRESULT AxPlayer::setScaleMode(int mode) {
    return putNumber(ids::kScaleMode, mode);
}
HRESULT AxPlayer::setAlignMode(int mode) {
    return putNumber(ids::kAlignMode, mode);
}
HRESULT AxPlayer::setBackgroundColor(long rgb) {
    return putNumber(ids::kBackgroundColor, rgb);
}
HRESULT AxPlayer::setMovie(const std::wstring& path) {
    return putText(ids::kMovie, path);
}
HRESULT AxPlayer::setWMode(const std::wstring& mode) {
    return putText(ids::kWMode, mode);
}
HRESULT AxPlayer::setBase(const std::wstring& path) {
    return putText(ids::kBase, path);
}
HRESULT AxPlayer::setScale(const std::wstring& scale) {
    return putText(ids::kScale, scale);
}
HRESULT AxPlayer::setBGColor(const std::wstring& color) {
    return putText(ids::kBGColor, color);
}
HRESULT AxPlayer::setFlashVars(const std::wstring& vars) {
    return putText(ids::kFlashVars, vars);
}

void AxPlayer::notifyParent(NMHDR& header) {
    HWND hwnd = window_.get();
    if (!hwnd || !notifyTo_)
        return;
    header.hwndFrom = hwnd;
    header.idFrom = notifyId_;
    // The parent may destroy this player before SendMessageW returns.
    SendMessageW(notifyTo_, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void AxPlayer::onFlashCall(const wchar_t* request) {
    FlashCallNotify call{};
    call.header.code = kNotifyFlashCall;
    call.request = request;
    notifyParent(call.header);
}

void AxPlayer::onFsCommand(const std::wstring& command, const std::wstring& args) {
    FsCommandNotify notify{};
    notify.header.code = kNotifyFsCommand;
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
    if (!transparent_ || renderPending_ || !window_)
        return;
    renderPending_ = PostMessageW(window_.get(), kMsgRender, 0, 0) != FALSE;
}

void AxPlayer::render() {
    renderPending_ = false;
    if (view_)
        drawIntoLayeredWindow(window_.get(), *view_.get(), BYTE(alpha_));
}

LRESULT AxPlayer::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = hwnd_;
    switch (message) {
    case WM_NCDESTROY:
        teardown();
        owner_.playerGone(*this);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SIZE:
        if (inPlace_) {
            const RECT client = clientRect();
            inPlace_->SetObjectRects(&client, &client);
        }
        invalidate();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case kMsgHostAlpha:
        alpha_ = int(wParam & 0xFF);
        if (transparent_)
            render();
        return 1;
    case kMsgRender:
        render();
        return 0;
    case WM_SETFOCUS:
        if (controlWindow_)
            ::SetFocus(controlWindow_);
        return 0;
    default:
        break;
    }
    if (isInput(message))
        return forwarding_ == message ? fromControl(message, wParam, lParam)
                                      : toControl(message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Input that the control's window sent here first came back: it goes on.
LRESULT AxPlayer::fromControl(UINT, WPARAM, LPARAM) {
    passOn_ = true;
    return 0;
}

// Input sent to this window itself (a capture, a test, a windowless player).
LRESULT AxPlayer::toControl(UINT message, WPARAM wParam, LPARAM lParam) {
    if (isRightButton(message) && !rightButton_)
        return 0;
    if (controlWindow_) {
        fromHost_ = true;
        const LRESULT result = SendMessageW(controlWindow_, message, wParam, lParam);
        fromHost_ = false;
        return result;
    }
    LRESULT result = 0;
    if (windowless_ && windowless_->OnWindowMessage(message, wParam, lParam, &result) == S_OK)
        return result;
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

// The control's own window: its input goes by the player window first.
LRESULT AxPlayer::onControlMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = controlWindow_;
    if (message == WM_NCDESTROY) {
        controlWindow_ = nullptr;
        return controlSubclass_.passOn(message, wParam, lParam);
    }
    if (isInput(message) && !fromHost_) {
        const UINT outer = forwarding_;
        forwarding_ = message;
        passOn_ = false;
        HWND host = hwnd_;
        const LRESULT result = SendMessageW(host, message, wParam, lParam);
        // Anything may have happened meanwhile, the player's end included.
        if (!IsWindow(control) || GetWindowLongPtrW(host, GWLP_USERDATA) != LONG_PTR(this))
            return result;
        forwarding_ = outer;
        if (!passOn_)
            return result;
        if (isRightButton(message) && !rightButton_)
            return 0;
    }
    return controlSubclass_.passOn(message, wParam, lParam);
}

} // namespace lyr::flash
