// Test doubles for the bridge: recording platform sinks, process facts fixed
// by the test, and modules whose methods echo or record what they received.
#pragma once

#include "bridge/BridgePlatform.h"
#include "sdk/RuntimeModule.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lyr::test {

// One showMessageBox call as the sink received it.
struct MessageBoxCall {
    std::wstring text;
    std::wstring caption;
    unsigned typeCode;
};

// Appends each call to a vector the test owns, which must outlive this sink. It always answers 16,
// whatever the type code, so tests see a fixed result.
class RecordingMessageBox final : public MessageBoxSink {
  public:
    explicit RecordingMessageBox(std::vector<MessageBoxCall>& calls) : calls_(calls) {}
    int showMessageBox(const std::wstring& text, const std::wstring& caption,
                       unsigned typeCode) override {
        calls_.push_back({text, caption, typeCode});
        return 16;
    }

  private:
    std::vector<MessageBoxCall>& calls_;
};

// Appends each line to a vector the test owns. It holds no lock, so traces must come from one
// thread at a time.
class RecordingTrace final : public DebugTraceSink {
  public:
    explicit RecordingTrace(std::vector<std::wstring>& lines) : lines_(lines) {}
    void trace(const std::wstring& line) override { lines_.push_back(line); }

  private:
    std::vector<std::wstring>& lines_;
};

// A machine with fixed, realistic answers; one shell folder is unknown.
class FixedProcessInfo final : public ProcessInfo {
  public:
    // Public so tests can change them between requests; each override below returns the field's
    // value at the moment it is called.
    std::wstring currentDir = L"C:\\Projects\\Demo";
    std::wstring exePath = L"C:\\Projects\\Demo\\demo.exe";
    int width = 1280;
    int height = 1024;
    std::wstring temp = L"C:\\Users\\Ann\\Temp\\";
    // Erasing a key makes that folder unknown; specialFolder then returns an empty string, as the
    // Fonts case in ApiDescription does.
    std::map<ShellFolder, std::wstring> folders = {
        {ShellFolder::Programs, L"C:\\Users\\Ann\\Start Menu\\Programs"},
        {ShellFolder::ProgramFiles, L"C:\\Program Files"},
        {ShellFolder::Windows, L"C:\\Windows"},
        {ShellFolder::System, L"C:\\Windows\\system32"},
        {ShellFolder::Desktop, L"C:\\Users\\Ann\\Desktop"},
        {ShellFolder::Personal, L"C:\\Users\\Ann\\Documents"},
        {ShellFolder::Favorites, L"C:\\Users\\Ann\\Favorites"},
        {ShellFolder::Startup, L"C:\\Users\\Ann\\Start Menu\\Programs\\Startup"},
        {ShellFolder::Recent, L"C:\\Users\\Ann\\Recent"},
        {ShellFolder::Fonts, L"C:\\Windows\\Fonts"},
        {ShellFolder::History, L"C:\\Users\\Ann\\History"},
        {ShellFolder::Cookies, L"C:\\Users\\Ann\\Cookies"},
        {ShellFolder::NetHood, L"C:\\Users\\Ann\\NetHood"},
        {ShellFolder::StartMenu, L"C:\\Users\\Ann\\Start Menu"},
        {ShellFolder::AppData, L"C:\\Users\\Ann\\AppData\\Roaming"},
        {ShellFolder::CommonAppData, L"C:\\ProgramData"},
        {ShellFolder::CommonPrograms, L"C:\\ProgramData\\Start Menu\\Programs"},
        {ShellFolder::CommonStartMenu, L"C:\\ProgramData\\Start Menu"},
        {ShellFolder::CommonStartup, L"C:\\ProgramData\\Start Menu\\Programs\\Startup"},
    };

    std::wstring currentDirectory() const override { return currentDir; }
    std::wstring executablePath() const override { return exePath; }
    int screenWidth() const override { return width; }
    int screenHeight() const override { return height; }
    std::wstring tempPath() const override { return temp; }
    std::wstring specialFolder(ShellFolder folder) const override {
        const auto it = folders.find(folder);
        return it == folders.end() ? std::wstring() : it->second;
    }
};

// What a method saw on its last call.
struct MethodCalls {
    // count adds up over all calls, while form and arguments are overwritten on each one.
    int count = 0;
    FormInterface* form = nullptr;
    ArgumentList arguments;
};

// Answers its first argument (or a fixed text when given one).
class EchoMethod final : public ModuleMethod {
  public:
    // Neither calls nor fixed is owned; fixed is kept as a pointer, so its text must outlive the
    // method.
    EchoMethod(std::wstring name, MethodCalls* calls = nullptr, const wchar_t* fixed = nullptr)
        : name_(std::move(name)), calls_(calls), fixed_(fixed) {}

    // The call is recorded before answering, so count rises whether the fixed text or the echo is
    // returned. With no arguments the answer is an empty string.
    const wchar_t* invoke(FormInterface* form, const ArgumentList& arguments) override {
        if (calls_ != nullptr) {
            ++calls_->count;
            calls_->form = form;
            calls_->arguments = arguments;
        }
        if (fixed_ != nullptr)
            return answer(fixed_);
        return answer(arguments.empty() ? std::wstring() : arguments.front());
    }
    std::wstring name() const override { return name_; }

  private:
    std::wstring name_;
    MethodCalls* calls_;
    const wchar_t* fixed_;
};

// Names of ticked modules in tick order, with a way to wait for enough ticks.
class TickLog {
  public:
    // Notifies while still holding the lock after the push, so a waiter's predicate sees the new
    // size when it wakes.
    void record(const std::wstring& name) {
        std::lock_guard lock(mutex_);
        names_.push_back(name);
        changed_.notify_all();
    }
    // Returns false if the timeout passes before count names are logged; the predicate form also
    // covers spurious wakeups.
    bool waitForAtLeast(size_t count, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return names_.size() >= count; });
    }
    // Returns a copy taken under the lock, so callers get a snapshot while ticks keep arriving
    // from other threads.
    std::vector<std::wstring> names() const {
        std::lock_guard lock(mutex_);
        return names_;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::wstring> names_;
};

// init always succeeds, and tick logs the module's name only when a TickLog was given.
class TestModule : public RuntimeModule {
  public:
    explicit TestModule(std::wstring name, TickLog* ticks = nullptr)
        : RuntimeModule(L"test", L"1.0.0", std::move(name)), ticks_(ticks) {}

    bool init() override { return true; }
    void tick() override {
        if (ticks_ != nullptr)
            ticks_->record(name());
    }
    // Counts first, then runs the base release, so the base behaviour stays the same and tests can
    // check how often release happened.
    void releaseMethods() override {
        ++releaseCount;
        RuntimeModule::releaseMethods();
    }

    int releaseCount = 0;

  private:
    // Not owned and may be null, in which case ticks are ignored.
    TickLog* ticks_;
};

} // namespace lyr::test
