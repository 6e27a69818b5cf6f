// What the form tests share: the fixture that makes forms through the test
// application double (TestFormsApp.h) and the texts the movie is expected to receive.
#pragma once

#include "tests/support/TestFormsApp.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace lyr::forms::test {

// Per test: an application double with scratch working and workspace folders, a transcript,
// and the forms made through it, destroyed in creation order at the end.
class FormsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registerFormClass();
        app.currentDirectory_ = folders.path().wstring();
        folders.dir(L"work");
        app.workspace_ = folders.pathOf(L"work");
        app.bridge_ = testBridgeMovie();
        transcript.clear();
    }

    void TearDown() override {
        forms.destroyAll();
        pump();
    }

    // A created form of that id (0 becomes the main form); the frame clock
    // is stopped so the test steps the movie itself.
    Form& makeForm(int id, const payload::FormDefinition& definition,
                   HWND screensaverWindow = nullptr) {
        HWND parent = app.main_ ? app.main_->window() : nullptr;
        Form& form = forms.add(std::make_unique<Form>(
            app, id, parent, app.moduleInstance(), screensaverWindow, formSettingsOf(definition)));
        if (id == 0)
            app.main_ = &form;
        app.registry().addForm(id, &form);
        created = form.create(definition, app.workspace_);
        if (form.playerWindow())
            flash::standInAutoPlay(form.playerWindow(), false);
        pump();
        return form;
    }

    // A created form of a movie with no script.
    Form& makePlainForm(int id, const wchar_t* name = L"panel") {
        Form& form = makeForm(id, formDefinition(scriptedMovie(10, {}), name));
        EXPECT_TRUE(created);
        transcript.clear();
        return form;
    }

    // Shows the next frame of the form's movie, running its due script actions.
    static void step(Form& form, int frames = 1) {
        for (int i = 0; i < frames; ++i)
            flash::standInStep(form.playerWindow());
        pump();
    }

    lyr::test::TempDir folders;
    TestFormsApp app;
    FormList forms;
    bool created = false;
    static inline TranscriptFile transcript;
};

// The mouse position parameter of a mouse message, in client coordinates.
inline LPARAM at(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

// The opacity a layered window was given.
inline BYTE layeredAlpha(HWND window) {
    BYTE alpha = 0;
    DWORD flags = 0;
    COLORREF key = 0;
    GetLayeredWindowAttributes(window, &key, &alpha, &flags);
    return alpha;
}

// "var " delivery of a function and its arguments, as the movie-side library splits them.
inline std::wstring var(std::initializer_list<std::wstring_view> pieces) {
    std::wstring out = L"var ";
    bool first = true;
    for (std::wstring_view p : pieces) {
        out.append(first ? L"" : L"!}}v{}!").append(p);
        first = false;
    }
    return out;
}

// A record delivered through "lyr.__dispatchEvent", cut into its four parts.
inline std::wstring record(std::wstring_view type, std::wstring_view fields,
                           std::wstring_view target = L"Application") {
    return var({L"lyr.__dispatchEvent", type, target, L"", fields});
}

inline std::wstring formFields(std::wstring_view name, const events::FormSize& s) {
    return std::wstring(L"formname<{p}>") + std::wstring(name) + L"<{!p!}>clientWidth<{p}>" +
           std::to_wstring(s.clientWidth) + L"<{!p!}>clientHeight<{p}>" +
           std::to_wstring(s.clientHeight) + L"<{!p!}>width<{p}>" + std::to_wstring(s.width) +
           L"<{!p!}>height<{p}>" + std::to_wstring(s.height);
}

inline std::wstring legacyFormFields(std::wstring_view function, std::wstring_view name,
                                     const events::FormSize& s) {
    return var({function, name, std::to_wstring(s.clientWidth), std::to_wstring(s.clientHeight),
                std::to_wstring(s.width), std::to_wstring(s.height)});
}

} // namespace lyr::forms::test
