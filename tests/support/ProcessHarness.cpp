#include "tests/support/ProcessHarness.h"

#include "tools/packer/PayloadWriter.h"
#include "tools/packer/executable/Dressing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

namespace lyr::test {

fs::path runtimeExecutable() {
    return buildTreeFile(LYR_RUNTIME_EXE);
}

std::vector<std::uint8_t> payloadOf(const payload::ProjectSettings& settings) {
    lyr::FieldError error;
    auto bytes = pack::buildPayload(settings, error);
    // The check is non-fatal: a failed build marks the test failed, and the empty vector leaves
    // the projector as the runtime alone.
    EXPECT_TRUE(bytes.has_value()) << error;
    return bytes.value_or(std::vector<std::uint8_t>{});
}

void writeFile(const fs::path& target, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed ASSERT returns from this function only; the caller goes on.
    ASSERT_TRUE(out.good()) << "cannot write " << target.string();
}

std::vector<std::uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file yields an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void shipStandInControl(const fs::path& folder) {
    std::error_code error;
    // The error_code overload reports failure through error instead of throwing.
    fs::copy_file(standInControlFile(), folder / flash::kControlFileName,
                  fs::copy_options::overwrite_existing, error);
    ASSERT_FALSE(error) << "stand-in control: " << error.message();
}

void writeBareRuntime(const fs::path& target) {
    writeFile(target, readFile(runtimeExecutable()));
    shipStandInControl(target.parent_path());
}

void writeProjector(const fs::path& target, const payload::ProjectSettings& settings) {
    auto bytes = readFile(runtimeExecutable());
    ASSERT_FALSE(bytes.empty()) << "runtime missing: " << runtimeExecutable().string();
    auto tail = payloadOf(settings);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    writeFile(target, bytes);
    shipStandInControl(target.parent_path());
}

void writeProjector(const fs::path& target, const payload::ProjectSettings& settings,
                    const payload::ExecutableOptions& options) {
    // Planned on the runtime, applied to its copy: the system's resource
    // updater cannot change a file that is open for reading.
    std::optional<pack::exe::ResourceEdits> edits;
    lyr::FieldError error;
    {
        const auto resources = pack::exe::openResources(runtimeExecutable());
        ASSERT_TRUE(resources) << "runtime unreadable: " << runtimeExecutable().string();
        pack::exe::Dressing dressing;
        dressing.options = options;
        edits = pack::exe::planDressing(*resources, dressing, error);
    }
    ASSERT_TRUE(edits) << error;
    // The copy is written only after planning finished and the runtime was closed; the payload is
    // appended last, after the edits are applied.
    writeBareRuntime(target);
    ASSERT_TRUE(pack::exe::applyResourceEdits(target, *edits, error)) << error;
    auto bytes = readFile(target);
    auto tail = payloadOf(settings);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    writeFile(target, bytes);
}

namespace {

// The current environment with some variables replaced, as a CreateProcessW block.
std::wstring environmentBlock(const std::map<std::wstring, std::wstring>& overrides) {
    std::map<std::wstring, std::wstring, std::less<>> vars;
    wchar_t* env = GetEnvironmentStringsW();
    for (const wchar_t* p = env; *p; p += wcslen(p) + 1) {
        std::wstring entry = p;
        // The search starts at index 1, so an entry whose name begins with '=' keeps that
        // character in its name.
        auto eq = entry.find(L'=', 1);
        if (eq != std::wstring::npos) {
            vars[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
    }
    FreeEnvironmentStringsW(env);
    for (const auto& [name, value] : overrides) {
        for (auto it = vars.begin(); it != vars.end();) {
            // Windows variable names ignore case, so every case variant of an override is removed
            // before the override is inserted; "Temp" and "TEMP" never both remain.
            it = _wcsicmp(it->first.c_str(), name.c_str()) == 0 ? vars.erase(it) : std::next(it);
        }
        vars[name] = value;
    }
    std::wstring block;
    for (const auto& [name, value] : vars) {
        block += name + L"=" + value;
        block.push_back(L'\0');
    }
    // An extra NUL ends the block: {A=1, B=2} gives "A=1\0B=2\0\0".
    block.push_back(L'\0');
    return block;
}

} // namespace

ChildProcess::ChildProcess(const fs::path& program, const fs::path& workingDir,
                           const fs::path& tempDir,
                           const std::map<std::wstring, std::wstring>& extraEnvironment,
                           const std::wstring& arguments) {
    auto overrides = extraEnvironment;
    // TEMP and TMP replace any same-named entries in extraEnvironment.
    overrides[L"TEMP"] = tempDir.wstring();
    overrides[L"TMP"] = tempDir.wstring();
    std::wstring env = environmentBlock(overrides);
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    if (!arguments.empty())
        commandLine += L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // The wide block requires CREATE_UNICODE_ENVIRONMENT. On failure process_ stays empty and id_
    // stays 0.
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                       CREATE_UNICODE_ENVIRONMENT, env.data(), workingDir.c_str(), &startup,
                       &info)) {
        process_.reset(info.hProcess);
        // Wrapping the thread handle closes it at the end of this scope.
        win::UniqueHandle thread(info.hThread);
        id_ = info.dwProcessId;
    }
}

std::optional<DWORD> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    if (!process_) {
        return std::nullopt;
    }
    // On timeout the child is ended with exit code 1, so a hung projector cannot outlive the test.
    if (WaitForSingleObject(process_.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
        TerminateProcess(process_.get(), 1);
        WaitForSingleObject(process_.get(), 5000);
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    return code;
}

ChildProcess::~ChildProcess() {
    if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.get(), 1);
        WaitForSingleObject(process_.get(), 5000);
    }
}

namespace {

struct WindowSearch {
    DWORD processId;
    const wchar_t* className;
    const std::wstring* caption;
    HWND found = nullptr;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != search->processId || !IsWindowVisible(window)) {
        return TRUE;
    }
    if (search->className) {
        wchar_t name[256];
        GetClassNameW(window, name, 256);
        if (wcscmp(name, search->className) != 0) {
            return TRUE;
        }
    }
    if (windowText(window) != *search->caption) {
        return TRUE;
    }
    search->found = window;
    // Returning FALSE stops EnumWindows at the first match.
    return FALSE;
}

} // namespace

HWND waitForWindow(DWORD processId, const wchar_t* className, const std::wstring& caption,
                   std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // A fresh search runs each pass, at least once even for a zero timeout, with 50 ms between
    // passes.
    do {
        WindowSearch search{processId, className, &caption};
        EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            return search.found;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return nullptr;
}

std::wstring messageBoxText(HWND box) {
    // 0xFFFF is the id of a message box's text control.
    HWND text = GetDlgItem(box, 0xFFFF);
    return text ? windowText(text) : std::wstring();
}

bool answerRuntimeError(DWORD processId, const std::wstring& expectedText,
                        std::chrono::milliseconds timeout) {
    // "#32770" is the system dialog class that message boxes use.
    HWND box = waitForWindow(processId, L"#32770", L"RUNTIME ERROR", timeout);
    if (box == nullptr)
        return false;
    // A wrong text fails the test without stopping it, so the box is still closed.
    EXPECT_EQ(messageBoxText(box), expectedText);
    return pressButton(box, IDOK);
}

void typeText(HWND edit, const std::wstring& text) {
    // Each character is handled before the call returns, so a button pressed
    // afterwards sees the whole text.
    for (wchar_t c : text) {
        // lParam 1 is a repeat count of one. Each character waits at most 2 s, and a hung window
        // aborts the send.
        SendMessageTimeoutW(edit, WM_CHAR, c, 1, SMTO_ABORTIFHUNG, 2000, nullptr);
    }
}

} // namespace lyr::test
