// The Kiosk module against the recording build of the locking library: the
// exact calls each command makes, whatever arguments the movie sends.
#include "modules/kiosk/KioskLibrary.h"
#include "modules/kiosk/KioskModule.h"
#include "payload/WholeFile.h"
#include "tests/support/FakeForm.h"
#include "tests/support/TempDir.h"
#include "tests/kiosk/KioskTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lyr::test {
namespace {

// Any distinctive value will do; the recording library writes it in decimal, so the expectation
// builds it with to_string. Only disableAltEsc expects it in its line; the other key commands
// record 0.
constexpr std::intptr_t kFormWindow = 0x12345;

// A form whose window handle the library must receive.
class WindowedForm final : public FakeForm {
  public:
    WindowedForm() : FakeForm(0, L"main") {}
    WindowHandle getWindow() override { return reinterpret_cast<WindowHandle>(kFormWindow); }
};

// Copies each wchar_t into a char, enough for the ASCII command names used in traces and
// comparisons.
std::string narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

class KioskModuleTest : public ::testing::Test {
  protected:
    // The recording library writes its calls to the file this variable names; TearDown clears it
    // so later tests record nothing.
    void SetUp() override {
        folders.dir(L"work");
        record = folders.pathOf(L"calls.txt");
        SetEnvironmentVariableW(L"LYR_KIOSKLOCK_RECORD", record.c_str());
    }
    void TearDown() override {
        // Methods go before the library is unloaded, so none outlives the entry points it was
        // given.
        module.releaseMethods();
        library.unload();
        SetEnvironmentVariableW(L"LYR_KIOSKLOCK_RECORD", nullptr);
    }

    // Runs the command and answers the library calls it made, one line each.
    std::vector<std::string> run(const std::wstring& command, const ArgumentList& arguments = {}) {
        // Removing the record first means the lines read back come only from this command; if no
        // call is made, readWholeFile fails, value_or gives empty bytes, and the answer has no
        // lines.
        DeleteFileW(record.c_str());
        ModuleMethod* method = module.findMethod(command);
        EXPECT_NE(method, nullptr);
        if (method == nullptr)
            return {};
        // Every command answers empty text, whatever its arguments.
        EXPECT_STREQ(method->invoke(&form, arguments), L"");
        const payload::Bytes bytes = payload::readWholeFile(record).value_or(payload::Bytes{});
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    TempDir folders;
    std::wstring record;
    WindowedForm form;
    modules::KioskLibrary library;
    // The module gets a function that prepares the library when asked and yields null if
    // preparation fails. It reads folders when the module is built, which works only because
    // folders and library are declared above module and so are constructed first.
    modules::KioskModule module{[this]() -> const kiosklock::Binding* {
                                    return library.prepare(recordingLibrary(),
                                                           folders.pathOf(L"work"))
                                               ? library.entryPoints()
                                               : nullptr;
                                },
                                folders.pathOf(L"work")};
};

// In the order a movie might call them: the Ctrl+Alt+Del and login-screen
// commands depend on whether the log-on component is installed. The commands
// take no arguments; any the movie sends change nothing.
TEST_F(KioskModuleTest, EachCommandMakesItsLibraryCalls) {
    // init must succeed before any method can be found; the module then holds 24 methods.
    ASSERT_TRUE(module.init());
    EXPECT_EQ(module.name(), L"lyr.Application.Kiosk");
    EXPECT_EQ(module.version(), L"1.0.0");
    EXPECT_EQ(module.methods().size(), 24u);
    struct Case {
        const wchar_t* command;
        ArgumentList arguments;
        std::vector<std::string> calls;
    };
    const std::string window = std::to_string(kFormWindow);
    // Cases run in order against one library, so whether the log-on component is installed carries
    // from case to case: before the first install, the Ctrl+Alt+Del commands only ask. After the
    // install they also set the key. After the uninstall they only ask again. A second install or
    // uninstall in the same state only asks. Arguments such as "26" or "25" never reach the calls:
    // the same fixed codes are recorded whatever is sent.
    const Case cases[] = {
        {L"disableAltEsc", {}, {"wlDisableKey " + window + " 27 1 1"}},
        {L"enableAltEsc", {L"1"}, {"wlDisableKey 0 27 1 0"}},
        {L"disableAltF4", {L"", L"x"}, {"wlDisableKey 0 115 1 1"}},
        {L"enableAltF4", {}, {"wlDisableKey 0 115 1 0"}},
        {L"disableAltTab", {L"true"}, {"wlDisableKey 0 9 1 1"}},
        {L"enableAltTab", {}, {"wlDisableKey 0 9 1 0"}},
        {L"disableAppKey", {}, {"wlDisableKey 0 93 0 1"}},
        {L"enableAppKey", {L"0", L"0", L"0", L"0"}, {"wlDisableKey 0 93 0 0"}},
        {L"disableCtrlEsc", {}, {"wlDisableKey 0 27 2 1"}},
        {L"enableCtrlEsc", {}, {"wlDisableKey 0 27 2 0"}},
        {L"disableRMouseButton", {L"-1"}, {"wlDisableKey 0 2 0 1"}},
        {L"enableRMouseButton", {}, {"wlDisableKey 0 2 0 0"}},
        {L"disableWinKey", {}, {"wlDisableKey 0 0 8 1"}},
        {L"enableWinKey", {L"false"}, {"wlDisableKey 0 0 8 0"}},
        {L"disableWindowsDesktop", {}, {"wlDisableItem 2 1"}},
        {L"enableWindowsDesktop", {L"5"}, {"wlDisableItem 2 0"}},
        {L"disableWindowsStartButton", {}, {"wlDisableItem 3 1"}},
        {L"enableWindowsStartButton", {}, {"wlDisableItem 3 0"}},
        {L"disableWindowsTaskbar", {L"2", L"1"}, {"wlDisableItem 5 1"}},
        {L"enableWindowsTaskbar", {}, {"wlDisableItem 5 0"}},
        // Without the log-on component Ctrl+Alt+Del is left alone.
        {L"disableCtrlAltDel", {}, {"wlIsGinaInstalled"}},
        {L"enableCtrlAltDel", {L"1"}, {"wlIsGinaInstalled"}},
        {L"uninstallLoginScreen", {}, {"wlIsGinaInstalled"}},
        {L"installLoginScreen", {L"26"}, {"wlIsGinaInstalled", "wlInstallGina 25"}},
        {L"installLoginScreen", {}, {"wlIsGinaInstalled"}},
        {L"disableCtrlAltDel", {}, {"wlIsGinaInstalled", "wlDisableKey 0 46 3 1"}},
        {L"enableCtrlAltDel", {}, {"wlIsGinaInstalled", "wlDisableKey 0 46 3 0"}},
        {L"uninstallLoginScreen", {L"25"}, {"wlIsGinaInstalled", "wlUninstallGina 26"}},
        {L"uninstallLoginScreen", {}, {"wlIsGinaInstalled"}},
        {L"disableCtrlAltDel", {}, {"wlIsGinaInstalled"}},
    };
    for (const Case& c : cases) {
        // The argument count goes into the trace because several commands appear more than once
        // and would otherwise be indistinguishable in a failure.
        SCOPED_TRACE(narrow(c.command) + " with " + std::to_string(c.arguments.size()) +
                     " arguments");
        EXPECT_EQ(run(c.command, c.arguments), c.calls);
    }
}

TEST_F(KioskModuleTest, TheCommandsAreTheTwentyFourOfTheModule) {
    ASSERT_TRUE(module.init());
    std::vector<std::string> names;
    for (const auto& entry : module.methods())
        names.push_back(narrow(entry.first));
    const std::vector<std::string> expected = {
        "disableAltEsc",
        "disableAltF4",
        "disableAltTab",
        "disableAppKey",
        "disableCtrlAltDel",
        "disableCtrlEsc",
        "disableRMouseButton",
        "disableWinKey",
        "disableWindowsDesktop",
        "disableWindowsStartButton",
        "disableWindowsTaskbar",
        "enableAltEsc",
        "enableAltF4",
        "enableAltTab",
        "enableAppKey",
        "enableCtrlAltDel",
        "enableCtrlEsc",
        "enableRMouseButton",
        "enableWinKey",
        "enableWindowsDesktop",
        "enableWindowsStartButton",
        "enableWindowsTaskbar",
        "installLoginScreen",
        "uninstallLoginScreen",
    };
    // methods() yields the names in alphabetical order, so the comparison checks the order as well
    // as the set.
    EXPECT_EQ(names, expected);
    // A command without a calling form reaches no library.
    DeleteFileW(record.c_str());
    // With no calling form, the command still answers empty text, but the record file is never
    // created, so no library call was made.
    EXPECT_STREQ(module.findMethod(L"disableAltTab")->invoke(nullptr, {}), L"");
    EXPECT_FALSE(folders.exists(L"calls.txt"));
}

TEST(KioskModuleStart, FailsWithoutTheLibrary) {
    // A function that yields no binding makes init fail and leaves no methods registered.
    modules::KioskModule module([]() -> const kiosklock::Binding* { return nullptr; }, L"C:\\");
    EXPECT_FALSE(module.init()) << "start-up stops";
    EXPECT_TRUE(module.methods().empty());
}

// The library installs its log-on component with its own folder as the
// current one; the caller's current folder is back afterwards.
std::wstring g_folderDuringInstall;
// Holds the real entry point so observedInstall can forward to it after noting the current folder.
kiosklock::Binding::wlInstallGinaFn g_install = nullptr;

// WINAPI matches the calling convention of the entry-point type it replaces.
int WINAPI observedInstall(int code) {
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    g_folderDuringInstall = current;
    return g_install(code);
}

// The library is written to work and bound directly, with the install entry point swapped for the
// observer. The install is then started from elsewhere. It must run with work as the current
// folder and leave elsewhere current afterwards. wlIsGinaInstalled returning 1 shows that the real
// install was reached.
TEST(KioskModuleLoginScreen, IsInstalledFromTheLibraryFolder) {
    TempDir folders;
    folders.dir(L"work");
    folders.dir(L"elsewhere");
    const std::wstring libraryPath = folders.pathOf(L"work\\dwlGina2.dll");
    ASSERT_TRUE(payload::writeWholeFile(libraryPath, recordingLibrary()));
    kiosklock::Binding lock;
    ASSERT_TRUE(lock.load(libraryPath));
    g_install = lock.wlInstallGina;
    lock.wlInstallGina = observedInstall;
    modules::KioskModule module([&lock] { return &lock; }, folders.pathOf(L"work"));
    ASSERT_TRUE(module.init());

    ASSERT_TRUE(SetCurrentDirectoryW(folders.pathOf(L"elsewhere").c_str()));
    WindowedForm form;
    EXPECT_STREQ(module.findMethod(L"installLoginScreen")->invoke(&form, {}), L"");
    EXPECT_EQ(g_folderDuringInstall, folders.pathOf(L"work"));
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    EXPECT_EQ(std::wstring(current), folders.pathOf(L"elsewhere"));
    EXPECT_EQ(lock.wlIsGinaInstalled(), 1);

    // Windows will not delete a folder that is a process's current one, so the current folder is
    // moved to the temporary root before cleanup.
    SetCurrentDirectoryW(folders.path().wstring().c_str());
    module.releaseMethods();
    lock.unload();
}

} // namespace
} // namespace lyr::test
