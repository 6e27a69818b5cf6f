/*
 * Keeps the owning list of forms and builds forms both at start-up and on a movie's request. Each
 * new form takes an id and is appended; id 0 also becomes main. It is then registered with the
 * runtime registry, and only after that does create run with the definition and the workspace
 * directory. A failed run-time form is unregistered and removed again. Run-time requests become a
 * definition with fixed defaults, with the movie file loaded into it.
 */
#include "forms/FormList.h"

#include "bridge/RuntimeRegistry.h"
#include "payload/FormDefinition.h"

#include <algorithm>

namespace lyr::forms {

Form* FormList::find(int id) const {
    for (const auto& form : forms_)
        if (form->getId() == id)
            return form.get();
    return nullptr;
}

Form& FormList::add(std::unique_ptr<Form> form) {
    // The reference is taken before the move empties `form`; a later add of another id-0 form
    // replaces the main pointer.
    Form& added = *form;
    forms_.push_back(std::move(form));
    if (added.getId() == 0)
        main_ = &added;
    return added;
}

void FormList::remove(Form& form) {
    // The main pointer is cleared even when the form is not in the list.
    if (main_ == &form)
        main_ = nullptr;
    const auto it = std::find_if(forms_.begin(), forms_.end(),
                                 [&form](const auto& f) { return f.get() == &form; });
    if (it == forms_.end())
        return;
    // Out of the list first, so the list never holds a form being destroyed.
    std::unique_ptr<Form> doomed = std::move(*it);
    forms_.erase(it);
}

void FormList::destroyAll() {
    // Resetting each pointer before clear fixes destruction to list order.
    for (auto& form : forms_)
        form.reset();
    forms_.clear();
    main_ = nullptr;
}

void FormList::dropClosed() {
    std::erase_if(forms_, [](const std::unique_ptr<Form>& form) { return form->closedForGood(); });
}

Form* createSettingsForm(FormsApp& app, FormList& forms, const payload::FormDefinition& definition,
                         HWND screensaverWindow) {
    const int id = forms.takeNextId();
    // Until a main form exists, the parent is null.
    HWND parent = forms.mainForm() ? forms.mainForm()->window() : nullptr;
    Form& form = forms.add(std::make_unique<Form>(app, id, parent, app.moduleInstance(),
                                                  screensaverWindow, formSettingsOf(definition)));
    // The form is registered before create, so the registry already knows it while create runs.
    app.registry().addForm(id, &form);
    if (!form.create(definition, app.workspaceDirectory()))
        return nullptr;
    return &form;
}

payload::FormDefinition runtimeFormDefinition(const RuntimeFormRequest& request) {
    payload::FormDefinition d;
    d.name = request.name;
    d.centred = false;
    d.positionUnit = 0;
    d.x = request.x;
    d.y = request.y;
    d.sizeUnit = 0;
    d.width = request.width;
    d.height = request.height;

    static constexpr const wchar_t* kBorderStyles[] = {
        L"standard", L"sizeablestandard", L"tool", L"sizeabletool", L"dialog", L"noborder"};
    d.borderStyle = 0;
    d.shapeKind = 0;
    // Only an exact, case-sensitive match changes the style: for example, "tool" gives 2. Any
    // other word, including "transparent", keeps 0; "transparent" sets shape kind 3 instead.
    for (int style = 0; style < 6; ++style)
        if (request.style == kBorderStyles[style])
            d.borderStyle = style;
    if (request.style == L"transparent")
        d.shapeKind = 3;

    d.popupStyle = false;
    d.maximizeBox = true;
    d.minimizeBox = true;
    d.systemMenu = true;
    d.windowState = 0;
    d.scaleMovie = true;
    d.keepAspect = false;
    d.visible = true;
    d.topmost = false;
    d.finalOpacity = 255;
    d.fadeStepTime = 0;
    d.fadeIn = 0;
    d.fadeOut = 0;
    d.closeOnEscape = false;
    d.allowClose = true;
    d.leftMouseButton = 0;
    d.middleMouseButton = 0;
    d.rightMouseButton = 0;
    d.windowTitle = L"form";
    return d;
}

bool createFormAtRunTime(FormsApp& app, FormList& forms, const RuntimeFormRequest& request) {
    RuntimeRegistry& registry = app.registry();
    // A movie that makes and deletes forms all day keeps only its live ones.
    forms.dropClosed();
    // This check comes before takeNextId, so a taken name uses up no id.
    if (registry.findFormByName(request.name))
        return false;
    const int id = forms.takeNextId();
    payload::FormDefinition definition = runtimeFormDefinition(request);
    // Held scrambled like a packaged movie, so creation treats both alike.
    if (!definition.loadMovieFile(request.moviePath))
        return false;

    HWND parent = forms.mainForm() ? forms.mainForm()->window() : nullptr;
    Form& added = forms.add(std::make_unique<Form>(app, id, parent, app.moduleInstance(), nullptr,
                                                   formSettingsOf(definition)));
    registry.addForm(id, &added);
    if (added.create(definition, app.workspaceDirectory()))
        return true;
    // The registration is undone first, then remove destroys the form, so the registry is not left
    // naming it.
    registry.removeForm(id);
    forms.remove(added);
    return false;
}

} // namespace lyr::forms
