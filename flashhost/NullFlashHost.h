// The player of a form that has none yet, or none any more: no window, and
// every operation fails without effect.
#pragma once

#include "flashhost/FlashHost.h"

namespace lyr::flash {

// Every operation returns E_FAIL and sends nothing, so a form can call its player the same way
// whether or not one exists.
class NullFlashHost final : public FlashHost {
  public:
    HWND window() const override { return nullptr; }
    HRESULT loadMovieFromMemory(std::span<const std::uint8_t>) override { return E_FAIL; }
    HRESULT setRightButtonPassThrough(bool) override { return E_FAIL; }
    HRESULT setHostAlpha(int) override { return E_FAIL; }
    // The output string is emptied as MessageFlashHost::callFunction does, so a failed call leaves
    // the same empty response with either host.
    HRESULT callFunction(const std::wstring&, std::wstring& response) override {
        response.clear();
        return E_FAIL;
    }
    HRESULT setReturnValue(const std::wstring&) override { return E_FAIL; }
    HRESULT gotoFrame(long) override { return E_FAIL; }
    HRESULT loadMovie(int, const std::wstring&) override { return E_FAIL; }
    HRESULT tGotoLabel(const std::wstring&, const std::wstring&) override { return E_FAIL; }
    HRESULT setVariable(const std::wstring&, const std::wstring&) override { return E_FAIL; }
    // Likewise for getVariable: a value left from an earlier call never survives a failed one.
    HRESULT getVariable(const std::wstring&, std::wstring& value) override {
        value.clear();
        return E_FAIL;
    }
    HRESULT setScaleMode(int) override { return E_FAIL; }
    HRESULT setAlignMode(int) override { return E_FAIL; }
    HRESULT setBackgroundColor(long) override { return E_FAIL; }
    HRESULT setMovie(const std::wstring&) override { return E_FAIL; }
    HRESULT setWMode(const std::wstring&) override { return E_FAIL; }
    HRESULT setBase(const std::wstring&) override { return E_FAIL; }
    HRESULT setScale(const std::wstring&) override { return E_FAIL; }
    HRESULT setBGColor(const std::wstring&) override { return E_FAIL; }
    HRESULT setFlashVars(const std::wstring&) override { return E_FAIL; }
};

} // namespace lyr::flash
