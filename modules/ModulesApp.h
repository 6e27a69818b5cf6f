// What the built-in modules need from the application that registers them.
// The application implements it once (app/ProjectorModulesApp.cpp); the
// modules' unit tests implement it with a fake (tests/support/FakeModulesApp.h).
// Through it the modules reach forms as FormInterface only.
#pragma once

#include "sdk/FormInterface.h"

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kiosklock {
class Binding;
}

namespace lyr {
class RuntimeRegistry;
}

namespace lyr::modules {

// A form the movie asks for at run time (lyr.Application.createForm).
struct FormRequest {
    std::wstring name;
    // "standard", "sizeablestandard", "tool", "sizeabletool", "dialog",
    // "noborder" or "transparent"; other words give "standard".
    std::wstring style;
    std::wstring moviePath;
    // In pixels, as given: not centred, not in percent.
    int x = 0, y = 0, width = 0, height = 0;
};

class ModulesApp {
  public:
    virtual ~ModulesApp() = default;

    virtual RuntimeRegistry& registry() = 0;
    virtual HINSTANCE moduleInstance() const = 0;

    // --- forms ---------------------------------------------------------
    // The form of id 0, or null.
    virtual FormInterface* mainForm() const = 0;
    // The main form's window, or null.
    HWND mainWindow() const {
        FormInterface* main = mainForm();
        return main ? static_cast<HWND>(main->getWindow()) : nullptr;
    }
    // The id the next form will get.
    virtual int nextFormId() const = 0;
    // False when the name is taken, the movie cannot be read or the window
    // cannot be made; nothing of the form remains then.
    virtual bool createForm(const FormRequest& request) = 0;
    // Closes a form other than the main form for good: hidden and out of the
    // registry at once (its name is free again), its windows and movie gone
    // once the command asking has returned.
    virtual void deleteForm(int formId) = 0;

    // --- the application-wide window operations -------------------------
    virtual void minimizeApplication(int formId) = 0;
    virtual void restoreAllForms() = 0;
    virtual void setMinimizeToTray(bool on) = 0;
    // Ends the application through its main form, whatever the form's exit
    // handler says (a configured fade-out runs first); nothing without a
    // main form.
    virtual void closeApplication() = 0;
    // A modal message box owned by the desktop window, styled by a type code
    // of common/SystemHelper.h; answers a MessageBoxAnswer code.
    virtual int messageBox(const std::wstring& text, const std::wstring& caption, int typeCode) = 0;

    // --- application state ----------------------------------------------
    virtual const std::wstring& title() const = 0;
    virtual void setTitle(const std::wstring& title) = 0;
    virtual void setExitCode(int code) = 0;
    virtual void setModalResult(const std::wstring& result) = 0;

    // --- the project -----------------------------------------------------
    // Plain text of a protected value, or "lyr_notfound".
    virtual std::wstring secureValue(const std::wstring& name) const = 0;
    virtual std::wstring globalVariable(const std::wstring& name) const = 0;
    // Library file names in their map order.
    virtual std::vector<std::wstring> libraryFileNames() const = 0;
    // False for an unknown name or a failed write.
    virtual bool extractLibraryFile(const std::wstring& name,
                                    const std::filesystem::path& target) const = 0;
    // Bytes up to the first zero, each as the character of its code; empty
    // for an unknown name.
    virtual std::wstring libraryFileAsText(const std::wstring& name) const = 0;
    // The process's current directory, no trailing backslash unless a root.
    virtual std::wstring currentDirectory() const = 0;

    // --- kiosk projects --------------------------------------------------
    // The locking library written into the workspace and bound (once); null
    // when it cannot be.
    virtual const kiosklock::Binding* prepareKioskLibrary() = 0;
    virtual std::wstring workspaceDirectory() const = 0;
};

} // namespace lyr::modules
