/*
 * Registers the Library module's commands: each checks its arguments, then hands the work to
 * ModulesApp, which extracts one or all library files to disk or returns a file's contents as
 * quoted text. Names bound for the current directory or a given folder pass staysInFolder first.
 * extractToFile writes to whatever path it is given.
 */
#include "modules/library/LibraryModule.h"

#include "modules/ModulesApp.h"
#include "modules/library/LibraryPath.h"

#include <filesystem>

namespace lyr::modules {

LibraryModule::LibraryModule(ModulesApp& app)
    : BuiltInModule(L"lyr.Application.Library"), app_(app) {}

bool LibraryModule::init() {
    ModulesApp& app = app_;
    addCommand(L"extractAllToDir", 1, [this](FormInterface&, const ArgumentList& a) {
        if (!a[0].empty())
            extractAll(a[0]);
        return std::wstring();
    });
    addCommand(L"extractAllToExecPath", 0, [this, &app](FormInterface&, const ArgumentList&) {
        extractAll(app.currentDirectory());
        return std::wstring();
    });
    addCommand(L"extractToExecPath", 2, [&app](FormInterface&, const ArgumentList& a) {
        // The target is promised to land in the working directory.
        if (!a[0].empty() && staysInFolder(a[1]))
            app.extractLibraryFile(a[0], folderPrefix(app.currentDirectory()) + a[1]);
        return std::wstring();
    });
    addCommand(L"extractToFile", 2, [&app](FormInterface&, const ArgumentList& a) {
        if (!a[0].empty() && !a[1].empty())
            app.extractLibraryFile(a[0], a[1]);
        return std::wstring();
    });
    addCommand(L"extractToVar", 1, [&app](FormInterface&, const ArgumentList& a) {
        // An empty name answers a quoted empty text without asking the app.
        return quotedText(a[0].empty() ? std::wstring() : app.libraryFileAsText(a[0]));
    });
    return true;
}

void LibraryModule::extractAll(const std::wstring& folder) const {
    // Each name is checked on its own; a rejected name is skipped and the rest are still
    // extracted.
    const std::wstring prefix = folderPrefix(folder);
    for (const std::wstring& name : app_.libraryFileNames()) {
        if (staysInFolder(name))
            app_.extractLibraryFile(name, prefix + name);
    }
}

} // namespace lyr::modules
