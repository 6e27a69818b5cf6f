// The sample extension's commands called as the runtime calls them, straight
// through the instance the file hands out: an exception inside a command
// stops at the extension's edge and the command answers the empty text.
#include "sdk/ExtensionExports.h"
#include "sdk/ModuleMethod.h"
#include "sdk/RuntimeModule.h"

#include "common/win/UniqueHandle.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace lyr::test {
namespace {

std::wstring sampleExtensionPath() {
    const std::string path = LYR_SAMPLE_EXTENSION;
    std::wstring out = L"Z:" + std::wstring(path.begin(), path.end());
    for (wchar_t& c : out)
        c = c == L'/' ? L'\\' : c;
    return out;
}

TEST(SampleBoundary, AThrowingCommandAnswersTheEmptyText) {
    win::UniqueHmodule file(LoadLibraryW(sampleExtensionPath().c_str()));
    ASSERT_TRUE(file);
    const auto instance = reinterpret_cast<GetPluginInstanceFn>(
        reinterpret_cast<void*>(GetProcAddress(file.get(), kGetPluginInstanceExport)));
    ASSERT_NE(instance, nullptr);
    RuntimeModule* module = instance(0);
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(module->init());
    ModuleMethod* add = module->findMethod(L"add");
    ASSERT_NE(add, nullptr);

    struct AddCase {
        const char* what;
        ArgumentList arguments;
        const wchar_t* answer;
    };
    const AddCase cases[] = {
        {"two whole numbers", {L"2", L"40"}, L"42"},
        {"not a number", {L"x", L"1"}, L""},
        {"a number with more after it", {L"2", L"3x"}, L""},
        {"out of range", {L"99999999999999999999", L"1"}, L""},
        {"a sum that does not fit", {L"9223372036854775807", L"1"}, L""},
        {"one argument", {L"1"}, L""},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            EXPECT_STREQ(add->invoke(nullptr, c.arguments), c.answer);
        } catch (...) {
            ADD_FAILURE() << "an exception left the extension";
        }
    }
    module->releaseMethods();
}

} // namespace
} // namespace lyr::test
