// A FlashHost that drives a player window through the messages of
// FlashMessages.h.
#pragma once

#include "common/win/UniqueHandle.h"
#include "flashhost/FlashHost.h"
#include "flashhost/FlashMessages.h"

namespace lyr::flash {

class MessageFlashHost : public FlashHost {
  public:
    // Takes ownership of the window: it is destroyed with the host, unless
    // its parent took it along before.
    explicit MessageFlashHost(HWND window) : window_(window) {}
    ~MessageFlashHost() override;

    HWND window() const override { return window_.get(); }

    HRESULT loadMovieFromMemory(std::span<const std::uint8_t> data) override;
    HRESULT setRightButtonPassThrough(bool on) override;
    HRESULT setHostAlpha(int alpha) override;
    HRESULT callFunction(const std::wstring& request, std::wstring& response) override;
    HRESULT setReturnValue(const std::wstring& value) override;
    HRESULT gotoFrame(long frame) override;
    HRESULT loadMovie(int layer, const std::wstring& url) override;
    HRESULT tGotoLabel(const std::wstring& target, const std::wstring& label) override;
    HRESULT setVariable(const std::wstring& name, const std::wstring& value) override;
    HRESULT getVariable(const std::wstring& name, std::wstring& value) override;
    HRESULT setScaleMode(int mode) override;
    HRESULT setAlignMode(int mode) override;
    HRESULT setBackgroundColor(long rgb) override;
    HRESULT setMovie(const std::wstring& path) override;
    HRESULT setWMode(const std::wstring& mode) override;
    HRESULT setBase(const std::wstring& path) override;
    HRESULT setScale(const std::wstring& scale) override;
    HRESULT setBGColor(const std::wstring& color) override;
    HRESULT setFlashVars(const std::wstring& vars) override;

  private:
    template <typename Args> HRESULT send(UINT message, Args& args) const;
    HRESULT sendText(UINT message, const std::wstring& text) const;
    HRESULT sendNumber(UINT message, LONG value) const;

    win::UniqueHwnd window_;
};

// Answers a FlashCall notification from its WM_NOTIFY handler: the text goes
// to the player that sent it, through SetReturnValue.
HRESULT answerFlashCall(const FlashCallNotify& call, const std::wstring& answer);

} // namespace lyr::flash
