// Start-up of packed projectors: where the payload is found, the password
// prompt, the exit codes, and what is left in the temporary folder.
#include "tests/app/ProcessHarness.h"
#include "tools/swf/ScriptedMovie.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace lyr::test {
namespace {

constexpr auto kRunTimeout = 60s;

// A project that starts and ends at once: no form keeps it running.
payload::ProjectSettings emptyProject(int formatVersion = 11) {
    payload::ProjectSettings settings;
    settings.formatVersion = formatVersion;
    settings.title = L"Startup Test";
    return settings;
}

class StartupTest : public ::testing::Test {
  protected:
    TempDir dir;  // the projector and its working folder
    TempDir temp; // the child's temporary folder

    void TearDown() override {
        EXPECT_TRUE(temp.entries().empty())
            << "left in the temporary folder: " << testing::PrintToString(temp.entries());
    }

    std::optional<DWORD> run(const fs::path& exe, const fs::path& workingDir) {
        ChildProcess child(exe, workingDir, temp.path());
        EXPECT_TRUE(child.started());
        return child.waitForExit(kRunTimeout);
    }
};

TEST_F(StartupTest, ProjectorWithoutFormsEndsWithZero) {
    writeProjector(dir / L"app.exe", emptyProject(1));
    EXPECT_EQ(run(dir / L"app.exe", dir.path()), 0u);
}

TEST_F(StartupTest, NoPayloadAnywhereEndsWithMinusOne) {
    writeBareRuntime(dir / L"bare.exe");
    EXPECT_EQ(run(dir / L"bare.exe", dir.path()), kExitFailure);
}

TEST_F(StartupTest, DamagedRecordEndsWithMinusOne) {
    auto bytes = readFile(runtimeExecutable());
    auto payload = payloadOf(emptyProject());
    payload.resize(payload.size() / 2); // the record ends early
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    writeFile(dir / L"cut.exe", bytes);
    EXPECT_EQ(run(dir / L"cut.exe", dir.path()), kExitFailure);
}

TEST_F(StartupTest, SideFileInTheCurrentDirectoryIsUsed) {
    TempDir workDir;
    writeBareRuntime(dir / L"bare.exe");
    writeFile(workDir / L"~~~~,~p3.exe", payloadOf(emptyProject()));
    EXPECT_EQ(run(dir / L"bare.exe", workDir.path()), 0u);
}

TEST_F(StartupTest, SideFileBesideTheExecutableIsNotUsed) {
    TempDir workDir;
    writeBareRuntime(dir / L"bare.exe");
    writeFile(dir / L"~~~~,~p3.exe", payloadOf(emptyProject()));
    EXPECT_EQ(run(dir / L"bare.exe", workDir.path()), kExitFailure);
}

// A project that stops at its password prompt, captioned with its own title:
// the caption tells which payload a run has read.
payload::ProjectSettings lockedProject(const std::wstring& title) {
    auto settings = emptyProject();
    settings.title = title;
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
}

TEST_F(StartupTest, ExecutablePayloadComesFirstThenTheSideFile) {
    struct Case {
        const char* name;
        bool damagedExecutablePayload;
        const wchar_t* expectedTitle;
    };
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
        HWND prompt = waitForWindow(child.id(), L"#32770", c.expectedTitle, 30s);
        ASSERT_NE(prompt, nullptr) << "no prompt of the expected payload";
        ASSERT_TRUE(pressButton(prompt, IDCANCEL));
        EXPECT_EQ(child.waitForExit(kRunTimeout), kExitFailure);
    }
}

TEST_F(StartupTest, WorkspaceThatCannotBeMadeEndsWithMinusOne) {
    writeProjector(dir / L"app.exe", emptyProject());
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
    const std::string movie = swf::writeScriptedMovie({}, {});
    form.movie.setContent(std::vector<std::uint8_t>(movie.begin(), movie.end()),
                          payload::ScrambleVariant::Movie);
    form.shapeKind = 2;
    const std::vector<std::uint8_t> notAPicture{'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(form.maskPicture.setContent(notAPicture, payload::ScrambleVariant::Movie));
    writeProjector(dir / L"app.exe", settings);
    EXPECT_EQ(run(dir / L"app.exe", dir.path()), kExitFailure);
}

struct PasswordCase {
    const char* name;
    std::wstring typed;
    int button;
    bool expectWrongMessage;
    DWORD expectedExit;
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
    typeText(GetDlgItem(prompt, 1000), c.typed);
    ASSERT_TRUE(pressButton(prompt, c.button));

    for (int i = 0; i < 600 && IsWindow(prompt); ++i) {
        Sleep(50);
    }
    ASSERT_FALSE(IsWindow(prompt)) << "the prompt did not close";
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

} // namespace
} // namespace lyr::test
