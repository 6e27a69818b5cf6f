/*
 * Turns each FlashHost operation into one synchronous SendMessageW to the owned player window,
 * with the arguments packed in the FlashMessages.h record the player fills. Every operation goes
 * through send, which presets the record's result to E_FAIL and reads it only when the window
 * answered nonzero. getVariable makes two rounds, one for the length and one for the text.
 * answerFlashCall does the same for the window named in a notification instead of one a host owns.
 */
#include "flashhost/MessageFlashHost.h"

namespace lyr::flash {

// When the window is already gone, for instance taken along by its parent, the handle is released
// instead of destroyed, so the owner never acts on a dead handle.
MessageFlashHost::~MessageFlashHost() {
    if (!IsWindow(window_.get()))
        (void)window_.release();
}

template <typename Args> HRESULT MessageFlashHost::send(UINT message, Args& args) const {
    args.result = E_FAIL;
    // Zero means the window is gone or did not take the message; the record is then ignored even
    // if something wrote to it.
    if (!SendMessageW(window_.get(), message, 0, reinterpret_cast<LPARAM>(&args)))
        return E_FAIL; // no such window, or it does not know the message
    return args.result;
}

HRESULT MessageFlashHost::sendText(UINT message, const std::wstring& text) const {
    TextArgs args{text.c_str(), E_FAIL};
    return send(message, args);
}

HRESULT MessageFlashHost::sendNumber(UINT message, LONG value) const {
    NumberArgs args{value, E_FAIL};
    return send(message, args);
}

HRESULT MessageFlashHost::loadMovieFromMemory(std::span<const std::uint8_t> data) {
    // MemoryArgs carries a DWORD size, so a larger span is refused instead of being truncated by
    // the cast below.
    if (data.size() > MAXDWORD)
        return E_INVALIDARG;
    MemoryArgs args{data.data(), DWORD(data.size()), E_FAIL};
    return send(kMsgLoadMovieFromMemory, args);
}

HRESULT MessageFlashHost::setRightButtonPassThrough(bool on) {
    FlagArgs args{WORD(on ? 1 : 0), E_FAIL};
    return send(kMsgRightButtonPassThrough, args);
}

HRESULT MessageFlashHost::setHostAlpha(int alpha) {
    return sendNumber(kMsgHostAlpha, alpha);
}

HRESULT MessageFlashHost::callFunction(const std::wstring& request, std::wstring& response) {
    response.clear();
    CallFunctionArgs args{request.c_str(), &response, E_FAIL};
    return send(kMsgCallFunction, args);
}

HRESULT MessageFlashHost::setReturnValue(const std::wstring& value) {
    return sendText(kMsgSetReturnValue, value);
}

HRESULT MessageFlashHost::gotoFrame(long frame) {
    return sendNumber(kMsgGotoFrame, frame);
}

HRESULT MessageFlashHost::loadMovie(int layer, const std::wstring& url) {
    LoadMovieArgs args{layer, url.c_str(), E_FAIL};
    return send(kMsgLoadMovie, args);
}

HRESULT MessageFlashHost::tGotoLabel(const std::wstring& target, const std::wstring& label) {
    TwoTextArgs args{target.c_str(), label.c_str(), E_FAIL};
    return send(kMsgTGotoLabel, args);
}

HRESULT MessageFlashHost::setVariable(const std::wstring& name, const std::wstring& value) {
    TwoTextArgs args{name.c_str(), value.c_str(), E_FAIL};
    return send(kMsgSetVariable, args);
}

HRESULT MessageFlashHost::getVariable(const std::wstring& name, std::wstring& value) {
    value.clear();
    GetVariableArgs query{name.c_str(), nullptr, 0, E_FAIL};
    HRESULT hr = send(kMsgGetVariable, query);
    // A success with length zero is no usable answer, because the length counts the terminating
    // zero; it turns into E_FAIL.
    if (FAILED(hr) || query.length == 0)
        return FAILED(hr) ? hr : E_FAIL;
    // Example: for the value "abc" the first round gives 4, the buffer holds 4 zeros, and the
    // second round copies three characters and the zero; assigning from c_str stops at that zero.
    // If the value grew in between, the player answers E_NOT_SUFFICIENT_BUFFER and value stays
    // empty.
    std::wstring buffer(query.length, L'\0');
    GetVariableArgs fetch{name.c_str(), buffer.data(), query.length, E_FAIL};
    hr = send(kMsgGetVariable, fetch);
    if (SUCCEEDED(hr))
        value.assign(buffer.c_str());
    return hr;
}

HRESULT MessageFlashHost::setScaleMode(int mode) {
    return sendNumber(kMsgPutScaleMode, mode);
}
HRESULT MessageFlashHost::setAlignMode(int mode) {
    return sendNumber(kMsgPutAlignMode, mode);
}
HRESULT MessageFlashHost::setBackgroundColor(long rgb) {
    return sendNumber(kMsgPutBackgroundColor, rgb);
}
HRESULT MessageFlashHost::setMovie(const std::wstring& path) {
    return sendText(kMsgPutMovie, path);
}
HRESULT MessageFlashHost::setWMode(const std::wstring& mode) {
    return sendText(kMsgPutWMode, mode);
}
HRESULT MessageFlashHost::setBase(const std::wstring& path) {
    return sendText(kMsgPutBase, path);
}
HRESULT MessageFlashHost::setScale(const std::wstring& scale) {
    return sendText(kMsgPutScale, scale);
}
HRESULT MessageFlashHost::setBGColor(const std::wstring& color) {
    return sendText(kMsgPutBGColor, color);
}
HRESULT MessageFlashHost::setFlashVars(const std::wstring& vars) {
    return sendText(kMsgPutFlashVars, vars);
}

HRESULT answerFlashCall(const FlashCallNotify& call, const std::wstring& answer) {
    TextArgs args{answer.c_str(), E_FAIL};
    if (!SendMessageW(call.header.hwndFrom, kMsgSetReturnValue, 0, reinterpret_cast<LPARAM>(&args)))
        return E_FAIL;
    return args.result;
}

} // namespace lyr::flash
