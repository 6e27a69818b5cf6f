// One source for the small extension files of the loading tests; each build
// of it behaves as its definitions say:
//   LYR_TEST_COUNT        what GetNumPlugins answers
//   LYR_TEST_NULL_INDEX   the index whose instance is null (-1: none)
//   LYR_TEST_FAIL_INIT    the index whose init fails (-1: none)
//   LYR_TEST_TAG          what the "tag" command answers
//   LYR_TEST_NO_EXPORTS   exports nothing
//   LYR_TEST_MARKER       when loaded, creates the file that the variable
//                         LYR_TEST_LOAD_MARKER names (before any export is
//                         called: what a planted file could do)
// Instance i is named "lyr.Extensions.Test" + i and answers "tag", "ticks"
// (ticks counted so far) and "inits".
#include "sdk/ExtensionExports.h"
#include "sdk/ModuleMethod.h"
#include "sdk/RuntimeModule.h"

#ifdef LYR_TEST_MARKER
#include <windows.h>
#endif

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace {

class Answer final : public lyr::ModuleMethod {
  public:
    Answer(std::wstring name, std::function<std::wstring()> text)
        : name_(std::move(name)), text_(std::move(text)) {}
    const wchar_t* invoke(lyr::FormInterface*, const lyr::ArgumentList&) override {
        return answer(text_());
    }
    std::wstring name() const override { return name_; }

  private:
    std::wstring name_;
    std::function<std::wstring()> text_;
};

class TestModule final : public lyr::RuntimeModule {
  public:
    explicit TestModule(int index)
        : RuntimeModule(L"tests", L"1.0.0", L"lyr.Extensions.Test" + std::to_wstring(index)),
          index_(index) {}
    bool init() override {
        ++inits_;
        addMethod(std::make_unique<Answer>(L"tag", [] { return std::wstring(LYR_TEST_TAG); }));
        addMethod(
            std::make_unique<Answer>(L"ticks", [this] { return std::to_wstring(ticks_.load()); }));
        addMethod(std::make_unique<Answer>(L"inits", [this] { return std::to_wstring(inits_); }));
        return index_ != LYR_TEST_FAIL_INIT;
    }
    void tick() override { ++ticks_; }

  private:
    int index_;
    int inits_ = 0;
    std::atomic<int> ticks_{0};
};

TestModule g_first(0);
TestModule g_second(1);

} // namespace

#ifndef LYR_TEST_NO_EXPORTS
LYR_EXTENSION_EXPORT std::int32_t GetNumPlugins() {
    return LYR_TEST_COUNT;
}

LYR_EXTENSION_EXPORT lyr::RuntimeModule* GetPluginInstance(std::int32_t index) {
    if (index == LYR_TEST_NULL_INDEX)
        return nullptr;
    return index == 0 ? static_cast<lyr::RuntimeModule*>(&g_first) : &g_second;
}
#endif

#ifdef LYR_TEST_MARKER
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"LYR_TEST_LOAD_MARKER", path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        HANDLE marker = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (marker != INVALID_HANDLE_VALUE)
            CloseHandle(marker);
    }
    return TRUE;
}
#endif
