// Start-up of packed projectors: where the payload is found, the password
// prompt, the exit codes, and what is left in the temporary folder.
#include "common/text/Utf.h"
#include "tests/support/IconFixture.h"
#include "tests/support/ProcessHarness.h"
#include "tools/packer/Cli.h"
#include "tools/swf/ScriptedMovie.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace std::chrono_literals;

namespace lyr::test {
namespace {

// Bounds every wait for a child process to end.
constexpr auto kRunTimeout = 60s;

// A project that starts and ends at once: no form keeps it running.
payload::ProjectSettings emptyProject(int formatVersion = 11) {
    // The project has no forms, so a run ends as soon as start-up completes. The format version
    // defaults to 11, and one test writes version 1.
    payload::ProjectSettings settings;
    settings.formatVersion = formatVersion;
    settings.title = L"Startup Test";
    return settings;
}

// Each test gets a fresh projector folder and a fresh temporary folder. TearDown requires the
// child's temporary folder to be empty afterwards, so every run must clean up after itself, failed
// runs included.
class StartupTest : public ::testing::Test {
  protected:
    TempDir dir;  // the projector and its working folder
    TempDir temp; // the child's temporary folder

    void TearDown() override {
        EXPECT_TRUE(temp.entries().empty())
            << "left in the temporary folder: " << testing::PrintToString(temp.entries());
    }

    // Uses EXPECT rather than ASSERT for the start, so the exit code is still compared when a
    // start fails.
    std::optional<DWORD> run(const fs::path& exe, const fs::path& workingDir) {
        ChildProcess child(exe, workingDir, temp.path());
        EXPECT_TRUE(child.started());
        return child.waitForExit(kRunTimeout);
    }
};

TEST_F(StartupTest, ProjectorWithoutFormsEndsWithZero) {
    // The payload is written with format version 1, and a run with no forms must still end with 0.
    writeProjector(dir / L"app.exe", emptyProject(1));
    EXPECT_EQ(run(dir / L"app.exe", dir.path()), 0u);
}

TEST_F(StartupTest, NoPayloadAnywhereEndsWithMinusOne) {
    // The runtime has no payload appended, and the working folder has no side file either.
    writeBareRuntime(dir / L"bare.exe");
    EXPECT_EQ(run(dir / L"bare.exe", dir.path()), kExitFailure);
}

TEST_F(StartupTest, DamagedRecordEndsWithMinusOne) {
    auto bytes = readFile(runtimeExecutable());
    auto payload = payloadOf(emptyProject());
    // Halving the payload cuts the record partway through, so the payload is present but cannot be
    // read.
    payload.resize(payload.size() / 2); // the record ends early
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    writeFile(dir / L"cut.exe", bytes);
    EXPECT_EQ(run(dir / L"cut.exe", dir.path()), kExitFailure);
}

TEST_F(StartupTest, SideFileInTheCurrentDirectoryIsUsed) {
    TempDir workDir;
    writeBareRuntime(dir / L"bare.exe");
    // The side file sits only in the working folder, not beside the executable, and start-up finds
    // it there.
    writeFile(workDir / L"~~~~,~p3.exe", payloadOf(emptyProject()));
    EXPECT_EQ(run(dir / L"bare.exe", workDir.path()), 0u);
}

TEST_F(StartupTest, SideFileBesideTheExecutableIsNotUsed) {
    TempDir workDir;
    writeBareRuntime(dir / L"bare.exe");
    // The same name beside the executable is ignored because the working folder is empty. Only the
    // current directory is searched for the side file.
    writeFile(dir / L"~~~~,~p3.exe", payloadOf(emptyProject()));
    EXPECT_EQ(run(dir / L"bare.exe", workDir.path()), kExitFailure);
}

// A project that stops at its password prompt, captioned with its own title:
// the caption tells which payload a run has read.
payload::ProjectSettings lockedProject(const std::wstring& title) {
    auto settings = emptyProject();
    settings.title = title;
    // The password prompt keeps the child running until a test answers it, so the payload read can
    // be told from the prompt's caption.
    settings.askPassword = true;
    settings.password = L"pw";
    return settings;
}

// The runtime with a payload that ends in the middle of its record.
void writeDamagedProjector(const fs::path& target, const payload::ProjectSettings& settings) {
    auto bytes = readFile(runtimeExecutable());
    auto payload = payloadOf(settings);
    payload.resize(payload.size() / 2);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    writeFile(target, bytes);
    shipStandInControl(target.parent_path());
}

TEST_F(StartupTest, ExecutablePayloadComesFirstThenTheSideFile) {
    struct Case {
        const char* name;
        bool damagedExecutablePayload;
        const wchar_t* expectedTitle;
    };
    // When the executable's payload is intact it wins over the side file. When it is damaged,
    // start-up falls back to the side file, and the prompt's title shows which one was read.
    for (const Case& c : {Case{"both intact", false, L"From the executable"},
                          Case{"executable payload damaged", true, L"From the side file"}}) {
        SCOPED_TRACE(c.name);
        TempDir workDir;
        if (c.damagedExecutablePayload) {
            writeDamagedProjector(dir / L"app.exe", lockedProject(L"From the executable"));
        } else {
            writeProjector(dir / L"app.exe", lockedProject(L"From the executable"));
        }
        writeFile(workDir / L"~~~~,~p3.exe", payloadOf(lockedProject(L"From the side file")));

        ChildProcess child(dir / L"app.exe", workDir.path(), temp.path());
        ASSERT_TRUE(child.started());
        // "#32770" is the system dialog class. The wait succeeds only when the caption matches the
        // expected payload's title.
        HWND prompt = waitForWindow(child.id(), L"#32770", c.expectedTitle, 30s);
        ASSERT_NE(prompt, nullptr) << "no prompt of the expected payload";
        // Cancelling the prompt makes the child end with the failure code, which also lets
        // TearDown check the cleanup.
        ASSERT_TRUE(pressButton(prompt, IDCANCEL));
        EXPECT_EQ(child.waitForExit(kRunTimeout), kExitFailure);
    }
}

TEST_F(StartupTest, WorkspaceThatCannotBeMadeEndsWithMinusOne) {
    writeProjector(dir / L"app.exe", emptyProject());
    // The child's temporary folder points at a path that does not exist, so the workspace cannot
    // be made. The fixture's own temporary folder stays empty for TearDown.
    ChildProcess child(dir / L"app.exe", dir.path(), temp / L"no such folder");
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.waitForExit(kRunTimeout), kExitFailure);
}

TEST_F(StartupTest, FormThatCannotBeMadeEndsWithMinusOne) {
    auto settings = emptyProject();
    payload::FormDefinition& form = settings.forms.emplace_back();
    form.name = L"main";
    form.windowTitle = L"Masked";
    form.width = 200;
    form.height = 150;
    form.visible = true;
    // An empty scripted movie is enough, because the failure comes from the mask.
    const std::string movie = swf::writeScriptedMovie({}, {});
    form.movie.setContent(std::vector<std::uint8_t>(movie.begin(), movie.end()),
                          payload::ScrambleVariant::Movie);
    form.shapeKind = 2;
    // These bytes start with the BM signature but are far too short for a bitmap. setContent
    // accepts them, so the failure shows up only when the form is built at run time.
    const std::vector<std::uint8_t> notAPicture{'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(form.maskPicture.setContent(notAPicture, payload::ScrambleVariant::Movie));
    writeProjector(dir / L"app.exe", settings);
    EXPECT_EQ(run(dir / L"app.exe", dir.path()), kExitFailure);
}

// Where the player control comes from: the file beside the projector, else
// the registered control; without either start-up says so and fails.
enum class Shipped { Nothing, NotAProgram, WithoutThePlayerClass, RefusingActivation };

struct ControlCase {
    const char* name;
    Shipped shipped;       // as the control file beside the projector
    const wchar_t* reason; // what the message says of it
};

class ControlSourceTest : public StartupTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlSourceTest, WithoutAWorkingControlStartUpSaysWhereItLookedAndFails) {
    const ControlCase& c = GetParam();
    auto settings = emptyProject();
    writeProjector(dir / L"app.exe", settings);
    // writeProjector places the control file beside the projector, so it is removed first. Each
    // case below then leaves nothing or puts a broken file in its place.
    const fs::path control = dir / flash::kControlFileName;
    fs::remove(control);
    switch (c.shipped) {
    case Shipped::Nothing:
        break;
    case Shipped::NotAProgram:
        // The file starts with the MZ signature but is not a loadable module.
        writeFile(control, {'M', 'Z', 0, 0, 'n', 'o', 't', ' ', 'a', ' ', 'D', 'L', 'L'});
        break;
    case Shipped::WithoutThePlayerClass:
        // Prebuilt broken controls from the build tree: one lacks the player class, the other
        // refuses in-place activation.
        fs::copy_file(buildTreeFile(LYR_BROKEN_NOCLASS), control);
        break;
    case Shipped::RefusingActivation:
        fs::copy_file(buildTreeFile(LYR_BROKEN_REFUSING), control);
        break;
    }

    ChildProcess child(dir / L"app.exe", dir.path(), temp.path());
    ASSERT_TRUE(child.started());
    HWND box = waitForWindow(child.id(), L"#32770", settings.title, 30s);
    ASSERT_NE(box, nullptr) << "no message";
    const std::wstring text = messageBoxText(box);
    // An rfind at position 0 checks that the text begins with this phrase.
    EXPECT_EQ(text.rfind(L"No player control", 0), 0u) << text::wideToUtf8(text);
    // The message must name the file's full path, a colon and the case's reason.
    EXPECT_NE(text.find(control.wstring() + L": " + c.reason), std::wstring::npos)
        << text::wideToUtf8(text);
    // The message also reports the registry lookup. The test expects no registered control on the
    // machine.
    EXPECT_NE(text.find(L"registered on this computer: not registered"), std::wstring::npos)
        << text::wideToUtf8(text);
    ASSERT_TRUE(pressButton(box, IDOK));
    EXPECT_EQ(child.waitForExit(kRunTimeout), kExitFailure);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControlSourceTest,
    ::testing::Values(ControlCase{"NoControlFile", Shipped::Nothing, L"not found"},
                      ControlCase{"NotAProgram", Shipped::NotAProgram, L"cannot be loaded"},
                      ControlCase{"WithoutThePlayerClass", Shipped::WithoutThePlayerClass,
                                  L"does not offer the player class"},
                      ControlCase{"RefusesInPlaceActivation", Shipped::RefusingActivation,
                                  L"the control refuses in-place activation"}),
    [](const auto& param) { return std::string(param.param.name); });

// The control registered for the machine, in this test's own prefix only, for
// the time of one test.
class MachineRegistration {
  public:
    // Writes the path of the in-process server and an Apartment threading model under
    // HKEY_LOCAL_MACHINE. Without write access the key is not created, created() stays false, and
    // the callers' assertions stop the test.
    explicit MachineRegistration(const fs::path& server) {
        HKEY key = nullptr;
        created_ = RegCreateKeyExW(HKEY_LOCAL_MACHINE, (kClassKey + L"\\InprocServer32").c_str(), 0,
                                   nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS;
        if (!created_)
            return;
        const std::wstring path = server.wstring();
        const std::wstring model = L"Apartment";
        // Sizes are in bytes and include the terminating null. For example, "Apartment" is 9
        // characters, so (9 + 1) * 2 = 20 bytes.
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       DWORD((path.size() + 1) * sizeof(wchar_t)));
        RegSetValueExW(key, L"ThreadingModel", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(model.c_str()),
                       DWORD((model.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    // Removes the whole class key tree, but only when this object created the key.
    ~MachineRegistration() {
        if (created_)
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, kClassKey.c_str());
    }
    bool created() const { return created_; }

  private:
    inline static const std::wstring kClassKey =
        L"Software\\Classes\\CLSID\\{D27CDB6E-AE6D-11CF-96B8-444553540000}";
    bool created_ = false;
};

TEST_F(StartupTest, RegisteredControlServesWhenNoFileIsShipped) {
    writeProjector(dir / L"app.exe", emptyProject());
    fs::remove(dir / flash::kControlFileName);
    const fs::path transcript = dir / L"transcript.txt";
    {
        MachineRegistration registration(standInControlFile());
        ASSERT_TRUE(registration.created());
        ChildProcess child(dir / L"app.exe", dir.path(), temp.path(),
                           {{L"LYR_PLAYER_TRANSCRIPT", transcript.wstring()}});
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.waitForExit(kRunTimeout), 0u);
    }
    // The registered stand-in played the start-up's trial player.
    const std::string lines = [&] {
        const auto bytes = readFile(transcript);
        return std::string(bytes.begin(), bytes.end());
    }();
    // The transcript must begin with a create for player 1 and later hold its destroy line.
    EXPECT_EQ(lines.rfind("1\tcreate\t", 0), 0u) << lines;
    EXPECT_NE(lines.find("1\tdestroy\n"), std::string::npos) << lines;
}

// A projector pinned to the registered control never loads the control file
// beside it, even one that would work: without the registered control it
// says so and fails; with it, it runs.
TEST_F(StartupTest, PinnedToTheRegisteredControlTheFileBesideIsNeverLoaded) {
    // With the player pinned to the registered control, the shipped file must go unused.
    payload::ExecutableOptions options;
    options.player = payload::PlayerSource::RegisteredOnly;
    const auto settings = emptyProject();
    writeProjector(dir / L"app.exe", settings, options);
    // Confirms the file really was shipped, so only the option can keep it from being used.
    ASSERT_TRUE(fs::exists(dir / flash::kControlFileName));
    {
        ChildProcess child(dir / L"app.exe", dir.path(), temp.path());
        ASSERT_TRUE(child.started());
        HWND box = waitForWindow(child.id(), L"#32770", settings.title, 30s);
        ASSERT_NE(box, nullptr) << "no message: the control file beside it was loaded";
        const std::wstring text = messageBoxText(box);
        EXPECT_EQ(text.rfind(L"No player control", 0), 0u) << text::wideToUtf8(text);
        // The message does not mention the file name at all, since the file was never a source.
        EXPECT_EQ(text.find(flash::kControlFileName), std::wstring::npos) << text::wideToUtf8(text);
        EXPECT_NE(text.find(L"registered on this computer: not registered"), std::wstring::npos)
            << text::wideToUtf8(text);
        ASSERT_TRUE(pressButton(box, IDOK));
        EXPECT_EQ(child.waitForExit(kRunTimeout), kExitFailure);
    }
    MachineRegistration registration(standInControlFile());
    ASSERT_TRUE(registration.created());
    ChildProcess child(dir / L"app.exe", dir.path(), temp.path());
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.waitForExit(kRunTimeout), 0u);
}

struct PasswordCase {
    const char* name;
    std::wstring typed;
    int button;
    bool expectWrongMessage;
    DWORD expectedExit;
    // Only the long cases override the default password.
    std::wstring password = L"Open Sesame";
};

// Longer than any fixed buffer the prompt might read into; the edit box takes it.
const std::wstring kLongPassword = std::wstring(150, L'k') + L"#" + std::wstring(150, L'\u00e9');

class PasswordTest : public StartupTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(PasswordTest, PromptDecidesTheStart) {
    const PasswordCase& c = GetParam();
    auto settings = emptyProject();
    settings.askPassword = true;
    settings.password = c.password;
    writeProjector(dir / L"locked.exe", settings);

    ChildProcess child(dir / L"locked.exe", dir.path(), temp.path());
    ASSERT_TRUE(child.started());
    HWND prompt = waitForWindow(child.id(), L"#32770", settings.title, 30s);
    ASSERT_NE(prompt, nullptr) << "no password prompt captioned with the title";
    // Control 1000 is the prompt's edit box.
    typeText(GetDlgItem(prompt, 1000), c.typed);
    ASSERT_TRUE(pressButton(prompt, c.button));

    // Polls for up to 600 × 50 ms = 30 s for the prompt to close.
    for (int i = 0; i < 600 && IsWindow(prompt); ++i) {
        Sleep(50);
    }
    ASSERT_FALSE(IsWindow(prompt)) << "the prompt did not close";
    // A rejected password shows this exact message. It is dismissed with OK before the exit code
    // is checked.
    if (c.expectWrongMessage) {
        HWND box = waitForWindow(child.id(), L"#32770", settings.title, 30s);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(messageBoxText(box), L"Password is incorrect!");
        ASSERT_TRUE(pressButton(box, IDOK));
    } else {
        // No message of any kind: the process ends by itself.
    }
    EXPECT_EQ(child.waitForExit(kRunTimeout), c.expectedExit);
}

// The comparison is exact: case matters, a prefix or one extra character fails, and Cancel fails
// even with the right text typed.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordTest,
    ::testing::Values(PasswordCase{"Right", L"Open Sesame", IDOK, false, 0},
                      PasswordCase{"Wrong", L"nope", IDOK, true, kExitFailure},
                      PasswordCase{"OtherCase", L"open sesame", IDOK, true, kExitFailure},
                      PasswordCase{"Prefix", L"Open", IDOK, true, kExitFailure},
                      PasswordCase{"CancelWithRightText", L"Open Sesame", IDCANCEL, false,
                                   kExitFailure},
                      PasswordCase{"LongRight", kLongPassword, IDOK, false, 0, kLongPassword},
                      PasswordCase{"LongWithOneMore", kLongPassword + L"k", IDOK, true,
                                   kExitFailure, kLongPassword}),
    [](const auto& param) { return std::string(param.param.name); });

// A projector dressed by lyrpack (icon, version resource, DPI declaration:
// the resource section rewritten by the system's updater) still shows its
// password prompt, and opens after the right password.
TEST_F(StartupTest, DressedProjectorOpensAfterTheRightPassword) {
    writeFile(dir / L"app.ico", iconFile({{16, 0xFF20C040}, {32, 0xFF3060A0}}));
    // The JSON sets an icon, per-monitor DPI awareness and version information, each of which
    // makes the packer rewrite resources.
    const std::string project = R"({"title": "Dressed and locked", "askPassword": true,
        "password": "Open Sesame", "icon": "app.ico", "dpiAware": "perMonitor",
        "versionInfo": {"fileVersion": "1.2.3.4", "companyName": "Acme"}})";
    writeFile(dir / L"project.json", std::vector<std::uint8_t>(project.begin(), project.end()));
    std::ostringstream out, err;
    // runLyrpack returns 0 on success. Its error stream is printed when packing fails.
    ASSERT_EQ(pack::runLyrpack({"pack", text::wideToUtf8((dir / L"project.json").wstring()),
                                "--runtime", text::wideToUtf8(runtimeExecutable().wstring()), "-o",
                                text::wideToUtf8((dir / L"dressed.exe").wstring())},
                               out, err),
              0)
        << err.str();
    shipStandInControl(dir.path());

    ChildProcess child(dir / L"dressed.exe", dir.path(), temp.path());
    ASSERT_TRUE(child.started());
    HWND prompt = waitForWindow(child.id(), L"#32770", L"Dressed and locked", 30s);
    ASSERT_NE(prompt, nullptr) << "no password prompt";
    typeText(GetDlgItem(prompt, 1000), L"Open Sesame");
    ASSERT_TRUE(pressButton(prompt, IDOK));
    // The right password lets the dressed projector run to completion and end with 0.
    EXPECT_EQ(child.waitForExit(kRunTimeout), 0u);
}

} // namespace
} // namespace lyr::test
