// The application-wide minimise and restore: the Application module's
// minimize and restore commands and the minimise button of every form.
#include "app/ProjectorApp.h"

#include "bridge/RuntimeRegistry.h"
#include "bridge/events/EventBuilders.h"
#include "forms/Form.h"
#include "resources/ResourceIds.h"

namespace lyr::app {

void ProjectorApp::minimizeApplication(int formId) {
    forms::Form* main = forms_.mainForm();
    if (minimizeToTray_ && main) {
        if (!tray_.hasPicture())
            tray_.setPicture(LoadIconW(instance_, MAKEINTRESOURCEW(IDI_APP)));
        if (tray_.show(main->window())) {
            ShowWindow(main->window(), SW_MINIMIZE);
            ShowWindow(main->window(), SW_HIDE);
        } else {
            MessageBoxW(GetDesktopWindow(), L"Unable to Set Tray Icon", L"ERROR", MB_OK);
        }
    } else if (formId != 0) {
        // Only that form: minimising an owned form must not take its owner
        // (and with it every other form) along.
        if (FormInterface* form = registry().findFormById(formId))
            form->minimize();
    } else if (main) {
        main->minimize();
    }
    if (main)
        events::appMinimize(*main);
}

void ProjectorApp::restoreAllForms() {
    for (const auto& form : forms_.forms())
        form->restore();
    if (forms::Form* main = forms_.mainForm())
        events::appRestore(*main);
}

} // namespace lyr::app
