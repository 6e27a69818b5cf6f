/*
 * Adapts the single ProjectorApp to the ModulesApp interface that the built-in modules are given.
 * Each call is forwarded to ProjectorApp::instance(), looked up again on every call, or to
 * SystemHelper. The adapter holds no state, so the one static object that modulesApp returns
 * serves every module, and ProjectorApp::init hands it to modules_.registerAll.
 */
#include "app/ProjectorModulesApp.h"

#include "app/ProjectorApp.h"
#include "bridge/RuntimeRegistry.h"
#include "common/SystemHelper.h"
#include "forms/FormList.h"
#include "modules/ModulesApp.h"

namespace lyr::app {
namespace {

class ProjectorModulesApp final : public modules::ModulesApp {
  public:
    RuntimeRegistry& registry() override { return app().registry(); }
    HINSTANCE moduleInstance() const override { return app().moduleInstance(); }
    FormInterface* mainForm() const override { return app().mainForm(); }
    int nextFormId() const override { return app().forms().nextId(); }
    // Only the name, style, movie path, position and size are copied across; the result is
    // whatever createFormAtRunTime reports.
    bool createForm(const modules::FormRequest& request) override {
        forms::RuntimeFormRequest form;
        form.name = request.name;
        form.style = request.style;
        form.moviePath = request.moviePath;
        form.x = request.x;
        form.y = request.y;
        form.width = request.width;
        form.height = request.height;
        return app().createFormAtRunTime(form);
    }
    // The form is hidden and unregistered now and closed after the calling command returns; id 0,
    // unknown ids and forms already closed are ignored.
    void deleteForm(int formId) override { app().deleteFormSoon(formId); }
    void minimizeApplication(int formId) override { app().minimizeApplication(formId); }
    void restoreAllForms() override { app().restoreAllForms(); }
    void setMinimizeToTray(bool on) override { app().setMinimizeToTray(on); }
    // Does nothing when there is no main form.
    void closeApplication() override {
        if (forms::Form* main = app().mainForm())
            main->closeApplication();
    }
    // Parented to the desktop window rather than to a form.
    int messageBox(const std::wstring& text, const std::wstring& caption, int typeCode) override {
        return SystemHelper::instance().messageBox(text, caption, typeCode, GetDesktopWindow());
    }
    const std::wstring& title() const override { return app().title(); }
    void setTitle(const std::wstring& title) override { app().setTitle(title); }
    void setExitCode(int code) override { app().setExitCode(code); }
    void setModalResult(const std::wstring& result) override { app().setModalResult(result); }
    std::wstring secureValue(const std::wstring& name) const override {
        return app().secureValue(name);
    }
    std::wstring globalVariable(const std::wstring& name) const override {
        return app().globalVariable(name);
    }
    // The first element of each entry of settings().library, in that container's order.
    std::vector<std::wstring> libraryFileNames() const override {
        std::vector<std::wstring> names;
        for (const auto& entry : app().settings().library)
            names.push_back(entry.first);
        return names;
    }
    bool extractLibraryFile(const std::wstring& name,
                            const std::filesystem::path& target) const override {
        return app().settings().extractLibraryFile(name, target);
    }
    std::wstring libraryFileAsText(const std::wstring& name) const override {
        return app().settings().libraryFileAsText(name);
    }
    // The current directory at the time of the call, unlike startDirectory, which keeps the one
    // from start-up.
    std::wstring currentDirectory() const override {
        return SystemHelper::instance().currentDirectory();
    }
    // Writes and binds the library only on the first successful call; null means that failed.
    const kiosklock::Binding* prepareKioskLibrary() override { return app().prepareKioskLibrary(); }
    std::wstring workspaceDirectory() const override { return app().workspaceDirectory(); }

  private:
    static ProjectorApp& app() { return ProjectorApp::instance(); }
};

} // namespace

modules::ModulesApp& modulesApp() {
    // Built on first call and shared by every caller.
    static ProjectorModulesApp modules;
    return modules;
}

} // namespace lyr::app
