// The application's forms, in creation order, with the id counter and the
// main form (id 0). Forms are owned here until shutdown; the registry only
// refers to them by id.
#pragma once

#include "forms/Form.h"

#include <memory>
#include <string>
#include <vector>

namespace lyr::payload {
struct FormDefinition;
}

namespace lyr::forms {

class FormList {
  public:
    FormList() = default;
    FormList(const FormList&) = delete;
    FormList& operator=(const FormList&) = delete;
    ~FormList() { destroyAll(); }

    // The id for the next form; every call uses one up, also when the form
    // then fails.
    int takeNextId() { return nextId_++; }
    int nextId() const { return nextId_; }

    Form* mainForm() const { return main_; }
    Form* find(int id) const;
    const std::vector<std::unique_ptr<Form>>& forms() const { return forms_; }

    Form& add(std::unique_ptr<Form> form);
    // Destroys the form.
    void remove(Form& form);
    // Destroys every form in list order.
    void destroyAll();
    // Destroys the forms closed for good. Called only where none of them can
    // be running code: before a form is made at run time.
    void dropClosed();

  private:
    std::vector<std::unique_ptr<Form>> forms_;
    Form* main_ = nullptr;
    int nextId_ = 0;
};

// A form of the project's settings at start-up: given the next id, the main
// form's window as parent (none for the main form itself) and `screensaverWindow`,
// appended, registered with the registry under its id, then created. Null when
// create failed; the form then stays in the list, as start-up ends anyway.
Form* createSettingsForm(FormsApp& app, FormList& forms, const payload::FormDefinition& definition,
                         HWND screensaverWindow);

// What the movie's createForm asks for.
struct RuntimeFormRequest {
    std::wstring name;
    std::wstring moviePath;
    int x = 0, y = 0, width = 0, height = 0;
    // "standard", "sizeablestandard", "tool", "sizeabletool", "dialog",
    // "noborder" or "transparent"; other words give "standard".
    std::wstring style;
};

// The definition a run-time form is made from (the movie not yet loaded).
payload::FormDefinition runtimeFormDefinition(const RuntimeFormRequest& request);

// Makes a form at run time. False when the name is taken (no id is used),
// the movie file cannot be read or create fails; nothing of the form remains
// then.
bool createFormAtRunTime(FormsApp& app, FormList& forms, const RuntimeFormRequest& request);

} // namespace lyr::forms
