/*
 * Turns each request from the player into an appended result text: the request is cut into name,
 * form id and argument text, the name picks a BridgeCommand, and dispatchCommand either answers a
 * handshake command itself or finds a module by the name before the last dot and a form by id,
 * then calls the module's method. The module map and the form map each have their own mutex, taken
 * only for one look-up or copy, so the poll thread's passes can read them while the UI thread
 * changes them. Shutdown stops the poll thread before any library is released or unloaded, and
 * keeps every library loaded when that thread did not end.
 */
#include "bridge/RuntimeRegistry.h"

#include "bridge/ApiDescription.h"
#include "bridge/CommandWire.h"
#include "sdk/RuntimeModule.h"
#include "common/text/TextUtil.h"
#include "bridge/ValueCodec.h"
#include "sdk/FormInterface.h"

#include <deque>
#include <exception>

namespace lyr {

namespace {

// Names are compared exactly, so any other name, the empty one included, falls to ModuleMethod.
BridgeCommand commandNamed(std::wstring_view name) {
    if (name == L"lyr.hasEI")
        return BridgeCommand::Probe;
    if (name == L"lyr.initialise")
        return BridgeCommand::Initialise;
    if (name == L"lyr.initforms")
        return BridgeCommand::FormsList;
    if (name == L"lyr.initppsv")
        return BridgeCommand::Presets;
    if (name == L"lyr.flash9ready")
        return BridgeCommand::Flash9Ready;
    return BridgeCommand::ModuleMethod;
}

// "%.6d": at least six digits, zero-padded, after the sign. Written by hand:
// to_wstring goes through the C library's formatted printing, slow for a
// text every handshake asks for.
void appendProbeText(std::wstring& out, std::int32_t value) {
    // Negating through int64 keeps the most negative int32 exact: -2147483648 becomes 2147483648,
    // which fits in uint32. For -42 the digits are stored as '2','4', then "-", "0000" and "42"
    // give "-000042"; 1234567 has seven digits and gets no padding.
    auto magnitude =
        static_cast<std::uint32_t>(value < 0 ? -static_cast<std::int64_t>(value) : value);
    // Ten digits hold the largest uint32, 4294967295.
    wchar_t digits[10];
    size_t count = 0;
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        out.push_back(L'-');
    if (count < 6)
        out.append(6 - count, L'0');
    while (count > 0)
        out.push_back(digits[--count]);
}

// The argument lists of the commands running on this thread, kept between
// commands so that their texts' buffers serve again. A command that a method
// sends while it runs takes the next list (a deque never moves the lists
// already handed out). A list that grew large is let go after its command.
class ArgumentLists {
  public:
    // Takes the list at the current depth on construction and gives it back on destruction. Uses
    // must end in the reverse order of their start, because leave only steps the depth back by
    // one.
    class Use {
      public:
        explicit Use(ArgumentLists& lists) : lists_(lists), list_(lists.enter()) {}
        ~Use() { lists_.leave(); }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        ArgumentList& list() { return list_; }

      private:
        ArgumentLists& lists_;
        ArgumentList& list_;
    };

    // One set per thread, so enter and leave need no lock.
    static ArgumentLists& forThisThread() {
        thread_local ArgumentLists lists;
        return lists;
    }

  private:
    // Measured as the summed capacity of a list's texts, not their lengths.
    static constexpr size_t kKeptCharacters = 64 * 1024;

    // A new list is added only when every existing one is in use; emplace_back on a deque leaves
    // references to the earlier lists valid.
    ArgumentList& enter() {
        if (depth_ == lists_.size())
            lists_.emplace_back();
        return lists_[depth_++];
    }

    // Swapping with an empty list frees its buffers; a smaller list keeps its texts and their
    // capacity for the next command.
    void leave() {
        ArgumentList& list = lists_[--depth_];
        size_t kept = 0;
        for (const std::wstring& argument : list)
            kept += argument.capacity();
        if (kept > kKeptCharacters)
            ArgumentList().swap(list);
    }

    std::deque<ArgumentList> lists_;
    size_t depth_ = 0;
};

} // namespace

// Built on the first call, which C++ makes thread-safe; at process exit its destructor runs
// shutdown.
RuntimeRegistry& RuntimeRegistry::instance() {
    static RuntimeRegistry registry;
    return registry;
}

// Every sink starts as a silent default, and the setters below put one back for null, so the
// members are never null when dereferenced.
RuntimeRegistry::RuntimeRegistry()
    : messageBox_(std::make_unique<NullMessageBoxSink>()),
      trace_(std::make_unique<NullDebugTraceSink>()),
      processInfo_(std::make_unique<NullProcessInfo>()),
      extensionFiles_(std::make_unique<NullExtensionFiles>()) {}

RuntimeRegistry::~RuntimeRegistry() {
    shutdown();
}

void RuntimeRegistry::setMessageBoxSink(std::unique_ptr<MessageBoxSink> sink) {
    messageBox_ = sink ? std::move(sink) : std::make_unique<NullMessageBoxSink>();
}

void RuntimeRegistry::setDebugTraceSink(std::unique_ptr<DebugTraceSink> sink) {
    trace_ = sink ? std::move(sink) : std::make_unique<NullDebugTraceSink>();
}

void RuntimeRegistry::setProcessInfo(std::unique_ptr<ProcessInfo> info) {
    processInfo_ = info ? std::move(info) : std::make_unique<NullProcessInfo>();
}

void RuntimeRegistry::setExtensionFiles(std::unique_ptr<ExtensionFiles> files) {
    extensionFiles_ = files ? std::move(files) : std::make_unique<NullExtensionFiles>();
}

// try_emplace never replaces: a duplicate name returns false. A null module is accepted and
// skipped later by the tick and by method calls.
bool RuntimeRegistry::addModule(const std::wstring& name, RuntimeModule* module) {
    std::lock_guard lock(modulesMutex_);
    return modules_.try_emplace(name, module).second;
}

// The map's std::less<> compares a wstring_view directly, so no wstring is built for the look-up.
RuntimeModule* RuntimeRegistry::findModule(std::wstring_view name) const {
    std::lock_guard lock(modulesMutex_);
    const auto it = modules_.find(name);
    return it == modules_.end() ? nullptr : it->second;
}

std::vector<std::wstring> RuntimeRegistry::moduleNames() const {
    std::lock_guard lock(modulesMutex_);
    std::vector<std::wstring> names;
    names.reserve(modules_.size());
    for (const auto& entry : modules_)
        names.push_back(entry.first);
    return names;
}

void RuntimeRegistry::addExtensionLibrary(std::unique_ptr<ExtensionLibrary> library) {
    if (library)
        libraries_.push_back(std::move(library));
}

bool RuntimeRegistry::addForm(int id, FormInterface* form) {
    std::lock_guard lock(formsMutex_);
    return forms_.try_emplace(id, form).second;
}

bool RuntimeRegistry::removeForm(int id) {
    std::lock_guard lock(formsMutex_);
    return forms_.erase(id) > 0;
}

FormInterface* RuntimeRegistry::findFormById(int id) const {
    std::lock_guard lock(formsMutex_);
    const auto it = forms_.find(id);
    return it == forms_.end() ? nullptr : it->second;
}

// The map is ordered by id, so the first match is the smallest id; null forms are skipped. The
// pointer is used after the lock is released.
FormInterface* RuntimeRegistry::findFormByName(std::wstring_view name) const {
    std::lock_guard lock(formsMutex_);
    for (const auto& [id, form] : forms_) {
        if (form != nullptr && form->name == name)
            return form;
    }
    return nullptr;
}

std::wstring RuntimeRegistry::handleExternalCall(std::wstring_view request) {
    std::wstring out;
    handleExternalCall(request, out);
    return out;
}

// Remembering the size lets a throwing command drop whatever it had already appended. The command
// is returned even when its answer was dropped.
BridgeCommand RuntimeRegistry::handleExternalCall(std::wstring_view request, std::wstring& out) {
    // Cutting only looks into the request: it cannot fail.
    const wire::ExternalCallView call = wire::cutExternalCallView(request);
    const BridgeCommand command = commandNamed(call.name);
    // This runs inside the player's notification: nothing may escape it.
    const size_t before = out.size();
    try {
        dispatchCommand(command, call.name, call.formIdText, call.argumentsText, out);
    } catch (...) {
        out.resize(before);
    }
    return command;
}

// Unlike handleExternalCall, this overload has no try, so an exception from a command reaches its
// caller.
std::wstring RuntimeRegistry::dispatchCommand(std::wstring_view name, std::wstring_view formIdText,
                                              std::wstring_view argumentsText) {
    std::wstring out;
    dispatchCommand(commandNamed(name), name, formIdText, argumentsText, out);
    return out;
}

void RuntimeRegistry::dispatchCommand(BridgeCommand command, std::wstring_view name,
                                      std::wstring_view formIdText, std::wstring_view argumentsText,
                                      std::wstring& out) {
    // The name alone: any process of the session can read the debug output,
    // and arguments carry secret values.
    if (trace_->listening()) {
        std::wstring line(name);
        trace_->trace(line.append(L"\n"));
    }
    switch (command) {
    case BridgeCommand::Probe: {
        // Wraps instead of overflowing after 2^31 probes. Digits need no escaping.
        const auto count = static_cast<std::int32_t>(probeCounter_.fetch_add(1));
        appendProbeText(out, count);
        return;
    }
    case BridgeCommand::Initialise:
        wire::appendEscapedResult(out, apiDescription());
        return;
    case BridgeCommand::FormsList:
        wire::appendEscapedResult(out, formsList(TextUtil::toInt(formIdText)));
        return;
    case BridgeCommand::Presets:
        // The presets command always answers this fixed text.
        out.append(L"invalid");
        return;
    case BridgeCommand::Flash9Ready:
        // Nothing is appended; an id with no form is silently ignored.
        if (FormInterface* form = findFormById(TextUtil::toInt(formIdText)))
            form->callbackMode = true;
        return;
    case BridgeCommand::ModuleMethod:
        invokeModuleMethod(name, formIdText, argumentsText, out);
        return;
    }
}

void RuntimeRegistry::invokeModuleMethod(std::wstring_view name, std::wstring_view formIdText,
                                         std::wstring_view argumentsText, std::wstring& out) {
    // The last dot splits the name: "a.b.c" gives module "a.b" and method "c". A name without a
    // dot appends nothing and shows no error.
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring_view::npos)
        return;
    const std::wstring_view moduleName = name.substr(0, dot);
    const std::wstring_view methodName = name.substr(dot + 1);

    RuntimeModule* module = nullptr;
    {
        std::unique_lock lock(modulesMutex_);
        const auto it = modules_.find(moduleName);
        if (it == modules_.end()) {
            // The lock is released before the message box, so the sink's call does not run while
            // modulesMutex_ is held, which the poll thread's tick also takes.
            lock.unlock();
            showRuntimeError(L"Error: couldn't locate runtime module: " + std::wstring(moduleName));
            return;
        }
        module = it->second;
    }
    // A name registered with a null module answers empty, without an error box.
    if (module == nullptr)
        return;

    ModuleMethod* method = module->findMethod(methodName);
    if (method == nullptr) {
        showRuntimeError(L"Error: couldn't locate method '" + std::wstring(methodName) +
                         L"' in runtime module: " + std::wstring(moduleName));
        return;
    }

    // The arguments are parsed before the form is looked up; an unknown form id still returns an
    // empty answer, with no error box.
    ArgumentLists::Use use(ArgumentLists::forThisThread());
    ArgumentList& arguments = use.list();
    wire::parseAndUnescapeArguments(argumentsText, arguments);

    FormInterface* form = findFormById(TextUtil::toInt(formIdText));
    if (form == nullptr)
        return;

    // A method that returns null appends nothing.
    try {
        // Escaped straight from the method's own text into the answer.
        if (const wchar_t* result = method->invoke(form, arguments))
            wire::appendEscapedResult(out, result);
    } catch (...) {
        // A method (possibly from an extension file) that throws must not take
        // the window procedure down; the movie gets an empty result.
        trace_->trace(L"exception in " + std::wstring(name) + L"\n");
    }
}

void RuntimeRegistry::showRuntimeError(const std::wstring& text) {
    messageBox_->showMessageBox(text, std::wstring(kRuntimeErrorCaption), kRuntimeErrorBoxType);
}

void RuntimeRegistry::parseArguments(std::wstring_view argumentsText, ArgumentList& out) const {
    wire::parseArguments(argumentsText, out);
}

std::wstring RuntimeRegistry::stripQuotes(std::wstring_view text) const {
    return ValueCodec::stripQuotes(text);
}

std::wstring RuntimeRegistry::quoteForMovie(std::wstring_view text) const {
    return ValueCodec::quoteForMovie(text);
}

std::wstring RuntimeRegistry::listToArrayText(std::wstring_view list,
                                              std::wstring_view separator) const {
    return ValueCodec::listToArrayText(list, separator);
}

// moduleNames copies the names under the lock, so the description is built without holding it.
std::wstring RuntimeRegistry::apiDescription() const {
    return buildApiDescription(moduleNames(), *processInfo_);
}

// The entries are copied under the lock and the text is built after it is released; they come out
// in id order.
std::wstring RuntimeRegistry::formsList(int requestingFormId) const {
    std::vector<FormsListEntry> entries;
    {
        std::lock_guard lock(formsMutex_);
        entries.reserve(forms_.size());
        for (const auto& [id, form] : forms_) {
            if (form != nullptr)
                entries.push_back({id, form->name, form->transparent});
        }
    }
    return buildFormsList(entries, requestingFormId);
}

// The work captures this, so the thread must end before the registry does; the destructor's
// shutdown stops it. start returns false while a thread is already running.
bool RuntimeRegistry::startPolling() {
    return pollThread_.start(
        [this](const std::atomic<bool>& stopRequested) { tickModules(stopRequested); },
        kPollPeriod);
}

void RuntimeRegistry::setPollingEnabled() {
    pollingEnabled_.store(true);
}

// The switch is read at every pass, so enabling it takes effect at the next pass without
// restarting the thread. The modules are copied and ticked outside the lock, so a tick can call
// findModule or addModule without blocking on the non-recursive mutex.
void RuntimeRegistry::tickModules(const std::atomic<bool>& stopRequested) {
    if (!pollingEnabled_.load())
        return;
    std::vector<RuntimeModule*> modules;
    {
        std::lock_guard lock(modulesMutex_);
        modules.reserve(modules_.size());
        for (const auto& entry : modules_) {
            if (entry.second != nullptr)
                modules.push_back(entry.second);
        }
    }
    // After a stop request nothing but the stop flag may be touched: the
    // registry may already be shutting down around a pass that overran.
    for (RuntimeModule* module : modules) {
        if (stopRequested.load())
            return;
        module->tick();
    }
}

// With no thread this returns true and leaves pollThreadAbandoned_ as it was. Once set, the flag
// is never cleared.
bool RuntimeRegistry::stopPolling() {
    if (!pollThread_.running())
        return true;
    const bool stopped = pollThread_.stop(kPollStopTimeout);
    if (!stopped) {
        pollThreadAbandoned_ = true;
        trace_->trace(L"poll thread did not stop within 10 s; left running\n");
    }
    return stopped;
}

// Polling stops first so that no tick can run inside a module while its methods are released. A
// second call finds no thread and no libraries, and only clears the already empty maps.
void RuntimeRegistry::shutdown() {
    stopPolling();
    if (pollThreadAbandoned_) {
        // A tick is still running inside some module: releasing methods or
        // unloading files under it would pull code and data from beneath it.
        // Leave the libraries loaded for the rest of the process.
        for (auto& library : libraries_)
            static_cast<void>(library.release());
    } else {
        for (auto& library : libraries_) {
            for (RuntimeModule* module : library->instances()) {
                if (module != nullptr)
                    module->releaseMethods();
            }
            library.reset();
        }
    }
    // In the abandoned case the vector holds only nulls by now; clearing leaves it empty either
    // way.
    libraries_.clear();
    {
        std::lock_guard lock(modulesMutex_);
        modules_.clear();
    }
    std::lock_guard lock(formsMutex_);
    forms_.clear();
}

} // namespace lyr
