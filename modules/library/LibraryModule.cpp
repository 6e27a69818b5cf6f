#include "modules/library/LibraryModule.h"

#include "modules/ModuleHost.h"
#include "modules/library/LibraryPath.h"

#include <filesystem>

namespace lyr::modules {

LibraryModule::LibraryModule(ModuleHost& host)
    : BuiltInModule(L"lyr.Application.Library"), host_(host) {}

bool LibraryModule::init() {
    ModuleHost& host = host_;
    addCommand(L"extractAllToDir", 1, [this](FormInterface&, const ArgumentList& a) {
        if (!a[0].empty())
            extractAll(a[0]);
        return std::wstring();
    });
    addCommand(L"extractAllToExecPath", 0, [this, &host](FormInterface&, const ArgumentList&) {
        extractAll(host.currentDirectory());
        return std::wstring();
    });
    addCommand(L"extractToExecPath", 2, [&host](FormInterface&, const ArgumentList& a) {
        // The target is promised to land in the working directory.
        if (!a[0].empty() && staysInFolder(a[1]))
            host.extractLibraryFile(a[0], folderPrefix(host.currentDirectory()) + a[1]);
        return std::wstring();
    });
    addCommand(L"extractToFile", 2, [&host](FormInterface&, const ArgumentList& a) {
        if (!a[0].empty() && !a[1].empty())
            host.extractLibraryFile(a[0], a[1]);
        return std::wstring();
    });
    addCommand(L"extractToVar", 1, [&host](FormInterface&, const ArgumentList& a) {
        return quotedText(a[0].empty() ? std::wstring() : host.libraryFileAsText(a[0]));
    });
    return true;
}

void LibraryModule::extractAll(const std::wstring& folder) const {
    const std::wstring prefix = folderPrefix(folder);
    for (const std::wstring& name : host_.libraryFileNames()) {
        if (staysInFolder(name))
            host_.extractLibraryFile(name, prefix + name);
    }
}

} // namespace lyr::modules
