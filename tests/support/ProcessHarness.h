// Runs packed projectors as child processes and watches their windows: the
// tools of the start-up and end-to-end tests.
#pragma once

#include "common/win/UniqueHandle.h"
#include "payload/ExecutableOptions.h"
#include "payload/ProjectSettings.h"
#include "tests/support/StandInKit.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowDriving.h"

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lyr::test {

namespace fs = std::filesystem;

// The runtime executable of this build.
fs::path runtimeExecutable();

// Transcript numbers of a packed projector's stand-in players, in the order
// they are made: the kit's trial player at start-up, then the forms' players.
constexpr int kMainFormPlayer = 2;
constexpr int kSecondFormPlayer = 3;

// The payload of the settings; fails the calling test when it cannot be built.
std::vector<std::uint8_t> payloadOf(const payload::ProjectSettings& settings);
// The runtime with the payload appended, and the stand-in control beside it.
void writeProjector(const fs::path& target, const payload::ProjectSettings& settings);
// The same, the runtime carrying those options of the executable's own.
void writeProjector(const fs::path& target, const payload::ProjectSettings& settings,
                    const payload::ExecutableOptions& options);
// The runtime alone, and the stand-in control beside it.
void writeBareRuntime(const fs::path& target);
// The stand-in control as the control file in that folder.
void shipStandInControl(const fs::path& folder);
void writeFile(const fs::path& target, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readFile(const fs::path& path);

class ChildProcess {
  public:
    // Starts the program in `workingDir` with TEMP and TMP pointing to
    // `tempDir`, plus the extra variables; `arguments` follow the quoted
    // program path on the command line.
    ChildProcess(const fs::path& program, const fs::path& workingDir, const fs::path& tempDir,
                 const std::map<std::wstring, std::wstring>& extraEnvironment = {},
                 const std::wstring& arguments = {});
    bool started() const { return process_.valid(); }
    DWORD id() const { return id_; }
    // The exit code, or nothing when it did not end in time (it is then killed).
    std::optional<DWORD> waitForExit(std::chrono::milliseconds timeout);
    ~ChildProcess();

  private:
    win::UniqueHandle process_;
    DWORD id_ = 0;
};

// A visible top-level window of the process with that class (null: any) and
// caption, polled until it appears or the time is up.
HWND waitForWindow(DWORD processId, const wchar_t* className, const std::wstring& caption,
                   std::chrono::milliseconds timeout);
// The text of a message box: its static control.
std::wstring messageBoxText(HWND box);
// Waits for the dispatcher's "RUNTIME ERROR" box of the process, checks its
// text and closes it; false when no box came in time.
bool answerRuntimeError(DWORD processId, const std::wstring& expectedText,
                        std::chrono::milliseconds timeout);
// Types into an edit control, one character message each.
void typeText(HWND edit, const std::wstring& text);

inline constexpr DWORD kExitFailure = static_cast<DWORD>(-1);

} // namespace lyr::test
