// The application as the built-in modules see it, for their unit tests and
// the reference tables: a registry of its own, project data the test sets,
// and every call the modules make on it written into `calls`, in order.
#pragma once

#include "bridge/RuntimeRegistry.h"
#include "common/SystemHelper.h"
#include "modules/ModulesApp.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lyr::test {

// A test fills the public fields before running a module, then inspects calls and formRequests.
// Every mutating override and extractLibraryFile append a line to calls, while the plain getters
// log nothing.
class FakeModulesApp final : public modules::ModulesApp {
  public:
    RuntimeRegistry& registry() override { return registry_; }
    // Returns the handle of the running executable, as no separate module exists here.
    HINSTANCE moduleInstance() const override { return GetModuleHandleW(nullptr); }

    FormInterface* mainForm() const override { return main; }
    // Returns nextId unchanged, because createForm does not advance it.
    int nextFormId() const override { return nextId; }
    bool createForm(const modules::FormRequest& request) override {
        formRequests.push_back(request);
        calls.push_back(L"createForm " + request.name);
        // The request is kept and logged whether or not it succeeds, and createFormSucceeds alone
        // decides the result.
        return createFormSucceeds;
    }

    void deleteForm(int formId) override {
        calls.push_back(L"deleteForm " + std::to_wstring(formId));
    }
    void minimizeApplication(int formId) override {
        calls.push_back(L"minimizeApplication " + std::to_wstring(formId));
    }
    void restoreAllForms() override { calls.push_back(L"restoreAllForms"); }
    void setMinimizeToTray(bool on) override {
        calls.push_back(on ? L"setMinimizeToTray true" : L"setMinimizeToTray false");
    }
    void closeApplication() override { calls.push_back(L"closeApplication"); }
    int messageBox(const std::wstring& text, const std::wstring& caption, int typeCode) override {
        calls.push_back(L"messageBox " + text + L" | " + caption + L" | " +
                        std::to_wstring(typeCode));
        // The returned answer is messageBoxAnswer, whatever the text or type code.
        return messageBoxAnswer;
    }

    const std::wstring& title() const override { return title_; }
    // The title is stored so that title() reads it back, and the change is also logged.
    void setTitle(const std::wstring& title) override {
        title_ = title;
        calls.push_back(L"setTitle " + title);
    }
    void setExitCode(int code) override {
        calls.push_back(L"setExitCode " + std::to_wstring(code));
    }
    void setModalResult(const std::wstring& result) override {
        calls.push_back(L"setModalResult " + result);
    }

    // A name missing from the map gives the text "lyr_notfound", never an empty string.
    std::wstring secureValue(const std::wstring& name) const override {
        return valueOf(secureValues, name);
    }
    std::wstring globalVariable(const std::wstring& name) const override {
        return valueOf(globalVariables, name);
    }
    // Names come out in vector order, and duplicates are kept.
    std::vector<std::wstring> libraryFileNames() const override {
        std::vector<std::wstring> names;
        for (const auto& file : libraryFiles)
            names.push_back(file.first);
        return names;
    }
    bool extractLibraryFile(const std::wstring& name,
                            const std::filesystem::path& target) const override {
        // The extraction is logged even for an unknown name, and nothing is written to target. The
        // result only tells whether libraryFiles has an entry with that name.
        calls.push_back(L"extract " + name + L" -> " + target.wstring());
        return libraryText(name) != nullptr;
    }
    // An unknown name gives an empty text.
    std::wstring libraryFileAsText(const std::wstring& name) const override {
        const std::wstring* text = libraryText(name);
        return text ? *text : std::wstring();
    }
    std::wstring currentDirectory() const override { return currentFolder; }

    // Logs the call and returns kioskLibrary, which is null unless the test sets it.
    const kiosklock::Binding* prepareKioskLibrary() override {
        calls.push_back(L"prepareKioskLibrary");
        return kioskLibrary;
    }
    std::wstring workspaceDirectory() const override { return workspace; }

    // What the test sets.
    FormInterface* main = nullptr;
    int nextId = 1;
    bool createFormSucceeds = true;
    int messageBoxAnswer = MessageBoxAnswer::Ok;
    std::map<std::wstring, std::wstring> secureValues, globalVariables;
    // Library files in their map order, each with its content as text.
    std::vector<std::pair<std::wstring, std::wstring>> libraryFiles;
    std::wstring currentFolder = L"C:\\work";
    // Only returned by workspaceDirectory, and nothing here creates this folder.
    std::wstring workspace = L"C:\\temp\\wrd1.~lk";
    const kiosklock::Binding* kioskLibrary = nullptr;

    // What the modules did.
    mutable std::vector<std::wstring> calls;
    std::vector<modules::FormRequest> formRequests;

  private:
    static std::wstring valueOf(const std::map<std::wstring, std::wstring>& values,
                                const std::wstring& name) {
        const auto it = values.find(name);
        return it == values.end() ? L"lyr_notfound" : it->second;
    }
    // A linear search where the first entry with a matching name wins, so a later duplicate is
    // never read.
    const std::wstring* libraryText(const std::wstring& name) const {
        for (const auto& file : libraryFiles) {
            if (file.first == name)
                return &file.second;
        }
        return nullptr;
    }

    RuntimeRegistry registry_;
    std::wstring title_;
};

} // namespace lyr::test
