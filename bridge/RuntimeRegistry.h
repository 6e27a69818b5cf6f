// The one place that knows the runtime modules by name and the forms by id,
// and answers every command a movie sends.
//
// Threads: commands, registration and shutdown run on the UI thread. The poll
// thread ticks the modules, and an extension module may look forms up from
// its tick (through its registry pointer) while the UI thread adds and
// removes them. The module map and the form map are each guarded by a plain
// mutex held for one look-up or copy, so a lookup sees the map before or
// after a change, never during one. A form pointer handed out stays valid
// because forms are owned by the application until shutdown, not by this map.
#pragma once

#include "sdk/ArgumentList.h"
#include "bridge/BridgePlatform.h"
#include "bridge/ExtensionLibrary.h"
#include "bridge/PollThread.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lyr {

class FormInterface;
class RuntimeModule;

inline constexpr std::wstring_view kRuntimeErrorCaption = L"RUNTIME ERROR";
// Warning icon and a single OK button, in the system helper's type codes.
inline constexpr unsigned kRuntimeErrorBoxType = 0x108;
inline constexpr std::chrono::milliseconds kPollPeriod{40};
inline constexpr std::chrono::milliseconds kPollStopTimeout{10000};

// The command a request named, as the registry answers it: one of the
// bridge's own handshake commands, or otherwise a module's method (which a
// request without a readable name falls to as well).
enum class BridgeCommand : std::uint8_t {
    ModuleMethod,
    Probe,      // "lyr.hasEI"
    Initialise, // "lyr.initialise"
    FormsList,  // "lyr.initforms", the last of the movie library's start-up
    Presets,    // "lyr.initppsv"
    Flash9Ready // "lyr.flash9ready"
};

class RuntimeRegistry {
  public:
    // The process-wide registry, created on first use.
    static RuntimeRegistry& instance();

    RuntimeRegistry();
    RuntimeRegistry(const RuntimeRegistry&) = delete;
    RuntimeRegistry& operator=(const RuntimeRegistry&) = delete;
    ~RuntimeRegistry();

    // Platform services; null restores the silent default. Set them during
    // start-up, before any command arrives.
    void setMessageBoxSink(std::unique_ptr<MessageBoxSink> sink);
    void setDebugTraceSink(std::unique_ptr<DebugTraceSink> sink);
    void setProcessInfo(std::unique_ptr<ProcessInfo> info);
    void setExtensionFiles(std::unique_ptr<ExtensionFiles> files);

    // Modules. A name already present keeps its first module. The registry
    // does not own modules.
    bool addModule(const std::wstring& name, RuntimeModule* module);
    RuntimeModule* findModule(std::wstring_view name) const;
    std::vector<std::wstring> moduleNames() const;

    // Takes a loaded extension file; its modules are registered separately.
    void addExtensionLibrary(std::unique_ptr<ExtensionLibrary> library);
    std::size_t extensionLibraryCount() const { return libraries_.size(); }

    // Loads the files named by their full paths, in this order, then starts
    // the poll thread. False for an empty list (no thread), or at the first
    // file that fails: the files before it stay loaded and registered, and
    // no thread is started. Only files named here are loaded: nothing is
    // looked for by its file extension.
    bool loadExtensionFiles(const std::vector<std::wstring>& paths);
    // Loads one file, initialises every instance it supplies, then registers
    // them under their names. On any failure nothing of the file is kept.
    bool loadExtension(const std::wstring& path);

    // Forms, not owned. An id already present keeps its first form.
    bool addForm(int id, FormInterface* form);
    bool removeForm(int id);
    FormInterface* findFormById(int id) const;
    // The form of smallest id whose name equals `name` exactly.
    FormInterface* findFormByName(std::wstring_view name) const;

    // The player's invocation request in, the escaped result text out.
    // Never throws.
    std::wstring handleExternalCall(std::wstring_view request);
    // The same, appended to `out`: a caller that keeps its buffer between
    // calls answers without allocating. `out` is left as it was on failure.
    // Returns the command the request named, answered or not.
    BridgeCommand handleExternalCall(std::wstring_view request, std::wstring& out);
    std::wstring dispatchCommand(std::wstring_view name, std::wstring_view formIdText,
                                 std::wstring_view argumentsText);
    void parseArguments(std::wstring_view argumentsText, ArgumentList& out) const;

    std::wstring stripQuotes(std::wstring_view text) const;
    std::wstring quoteForMovie(std::wstring_view text) const;
    std::wstring listToArrayText(std::wstring_view list, std::wstring_view separator) const;

    std::wstring apiDescription() const;
    std::wstring formsList(int requestingFormId) const;

    // Starts the poll thread (extension loading does, once a folder loaded
    // completely). Its passes tick nothing until setPollingEnabled.
    bool startPolling();
    void setPollingEnabled();
    // Stops the poll thread; see PollThread::stop. False when the thread
    // did not end in time and was left running.
    bool stopPolling();
    bool pollThreadRunning() const { return pollThread_.running(); }
    std::uint64_t pollPasses() const { return pollThread_.passes(); }

    // Stops polling, releases and unloads the extension libraries and forgets
    // every module and form. Safe to call more than once.
    void shutdown();

  private:
    // Each appends the text escaped for the player's return value to `out`.
    void dispatchCommand(BridgeCommand command, std::wstring_view name,
                         std::wstring_view formIdText, std::wstring_view argumentsText,
                         std::wstring& out);
    void invokeModuleMethod(std::wstring_view name, std::wstring_view formIdText,
                            std::wstring_view argumentsText, std::wstring& out);
    void showRuntimeError(const std::wstring& text);
    void tickModules(const std::atomic<bool>& stopRequested);

    // The members follow the order of the registry's record: libraries,
    // modules, forms, poll thread, polling switch. The locks are plain
    // mutexes: each is held for one look-up or copy, and every command takes
    // two, where a reader-writer lock costs several times as much to take.
    std::vector<std::unique_ptr<ExtensionLibrary>> libraries_;
    mutable std::mutex modulesMutex_;
    std::map<std::wstring, RuntimeModule*, std::less<>> modules_;
    mutable std::mutex formsMutex_;
    std::map<int, FormInterface*> forms_;
    PollThread pollThread_;
    bool pollThreadAbandoned_ = false;
    std::atomic<bool> pollingEnabled_{false};

    // Answers of "lyr.hasEI"; process-wide through the singleton, never reset.
    std::atomic<std::uint32_t> probeCounter_{0};
    std::unique_ptr<MessageBoxSink> messageBox_;
    std::unique_ptr<DebugTraceSink> trace_;
    std::unique_ptr<ProcessInfo> processInfo_;
    std::unique_ptr<ExtensionFiles> extensionFiles_;
};

} // namespace lyr
