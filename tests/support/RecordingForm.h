// A form that writes down what is asked of it: the operations the built-in
// modules use and the event calls that reach its movie, one line each in
// `calls`. Its window, if any, and its state text are the test's.
#pragma once

#include "tests/support/FakeForm.h"

#include <string>
#include <vector>

namespace lyr::test {

class RecordingForm final : public FakeForm {
  public:
    explicit RecordingForm(int id, std::wstring formName = L"")
        : FakeForm(id, std::move(formName)) {}

    WindowHandle getWindow() override { return window; }
    InstanceHandle getInstance() override { return GetModuleHandleW(nullptr); }
    std::wstring getState() override { return state; }

    void maximize() override { calls.push_back(L"maximize"); }
    void minimize() override { calls.push_back(L"minimize"); }
    void restore() override { calls.push_back(L"restore"); }
    void hide() override { calls.push_back(L"hide"); }
    void shake(const std::wstring& count) override { calls.push_back(L"shake " + count); }
    void enableExitHandler() override { calls.push_back(L"enableExitHandler"); }
    void setMouseMoveExits(bool on) override {
        calls.push_back(on ? L"setMouseMoveExits true" : L"setMouseMoveExits false");
    }
    void setKeyPressExits(bool on) override {
        calls.push_back(on ? L"setKeyPressExits true" : L"setKeyPressExits false");
    }
    bool sendByVariable(const std::wstring& function, const std::wstring& joined) override {
        calls.push_back(L"send " + function + L" " + joined);
        return true;
    }
    bool sendXmlToMovie(const std::wstring& request) override {
        calls.push_back(L"sendXml " + request);
        return true;
    }

    HWND window = nullptr;
    std::wstring state = L"nor";
    std::vector<std::wstring> calls;
};

} // namespace lyr::test
