// The form's lifetime: the main window's end, the player subclass going first,
// run-time creation and the splash of the main form.
#include "FormsTestSupport.h"

#include <cstring>

namespace lyr::forms::test {
namespace {

using FormLifetimeTest = FormsTest;

TEST_F(FormLifetimeTest, DestroyingTheMainWindowShutsTheRegistryDown) {
    Form& main = makePlainForm(0, L"main");
    Form& other = makePlainForm(1, L"other");
    // A transparent form still fading in when its owner goes.
    auto fading = formDefinition(scriptedMovie(10, {}), L"fading");
    fading.shapeKind = 3;
    fading.fadeIn = 1;
    fading.fadeStepTime = 50;
    fading.finalOpacity = 255;
    Form& ghost = makeForm(2, fading);
    ASSERT_TRUE(created);
    HWND ghostPlayer = ghost.playerWindow();
    ASSERT_EQ(app.registry().findFormById(1), &other);

    HWND otherPlayer = other.playerWindow();
    main.destroyWindows();
    EXPECT_EQ(app.registry().findFormById(1), nullptr) << "the registry forgot every form";
    EXPECT_EQ(main.window(), nullptr);

    // The other form's windows were owned by the main window and went with it.
    EXPECT_FALSE(IsWindow(otherPlayer));
    EXPECT_EQ(other.window(), nullptr);
    EXPECT_EQ(other.playerWindow(), nullptr);
    other.destroyWindows(); // nothing left to do, and no stale handle is touched
    EXPECT_FALSE(IsWindow(ghostPlayer));
    EXPECT_EQ(ghost.window(), nullptr);
    EXPECT_EQ(ghost.playerWindow(), nullptr);
}

HWND watchedPlayer = nullptr;
WNDPROC procedureAtDestroy = nullptr;

// Sees each message before the window procedure does.
LRESULT CALLBACK watchDestroy(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->hwnd == watchedPlayer && message->message == WM_DESTROY)
        procedureAtDestroy =
            reinterpret_cast<WNDPROC>(GetWindowLongPtrW(message->hwnd, GWLP_WNDPROC));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(FormLifetimeTest, PlayerSubclassIsRemovedBeforeThePlayerGoes) {
    Form& form = makePlainForm(1);
    watchedPlayer = form.playerWindow();
    const auto own = reinterpret_cast<WNDPROC>(GetClassLongPtrW(watchedPlayer, GCLP_WNDPROC));
    EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(watchedPlayer, GWLP_WNDPROC)), own)
        << "the form's subclass sits in front of the player's own procedure";
    win::UniqueHhook hook(
        SetWindowsHookExW(WH_CALLWNDPROC, watchDestroy, nullptr, GetCurrentThreadId()));
    ASSERT_TRUE(hook);
    form.destroyWindows();
    EXPECT_FALSE(IsWindow(watchedPlayer));
    EXPECT_EQ(procedureAtDestroy, own) << "the player's own procedure is back when it goes";
}

BOOL CALLBACK countFormWindow(HWND window, LPARAM counter) {
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (std::wcscmp(className, kFormWindowClass) == 0)
        ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

int formWindowsOfThisThread() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), countFormWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

TEST_F(FormLifetimeTest, RunTimeFormsUseIdsAndNamesAsTheAppDoes) {
    Form& main = makePlainForm(forms.takeNextId(), L"main");
    app.main_ = &main;
    const auto movie = scriptedMovie(10, {});
    folders.file(L"extra.swf", std::string(movie.begin(), movie.end()));

    RuntimeFormRequest request{L"extra", folders.pathOf(L"extra.swf"), 40, 50, 320, 200, L"tool"};
    ASSERT_TRUE(createFormAtRunTime(app, forms, request));
    Form* extra = forms.find(1);
    ASSERT_TRUE(extra);
    EXPECT_EQ(app.registry().findFormById(1), extra);
    EXPECT_EQ(extra->name, L"extra");
    EXPECT_EQ(extra->getTitle(), L"form");
    EXPECT_TRUE(extra->isVisible());
    EXPECT_TRUE(GetWindowLongPtrW(extra->window(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_EQ(GetWindow(extra->window(), GW_OWNER), main.window());
    EXPECT_TRUE(extra->isReady());

    // A name in use: refused without using an id.
    EXPECT_FALSE(createFormAtRunTime(app, forms, request));
    // An unreadable movie uses an id up and leaves nothing behind.
    request.name = L"broken";
    request.moviePath = folders.pathOf(L"missing.swf");
    EXPECT_FALSE(createFormAtRunTime(app, forms, request));
    EXPECT_EQ(forms.forms().size(), 2u);
    EXPECT_EQ(forms.takeNextId(), 3);

    // A file too short to be a movie fails only once the form was added and its
    // window made: it is taken out of the list and the registry again.
    folders.file(L"short.swf", "FW");
    request.name = L"short";
    request.moviePath = folders.pathOf(L"short.swf");
    EXPECT_FALSE(createFormAtRunTime(app, forms, request));
    EXPECT_EQ(forms.forms().size(), 2u);
    EXPECT_EQ(forms.find(4), nullptr);
    EXPECT_EQ(app.registry().findFormById(4), nullptr);
    EXPECT_EQ(app.registry().findFormByName(L"short"), nullptr);
    EXPECT_EQ(formWindowsOfThisThread(), 2) << "no window of the failed form is left";

    const auto definition = runtimeFormDefinition({L"t", L"", 0, 0, 10, 10, L"transparent"});
    EXPECT_EQ(definition.shapeKind, 3);
    EXPECT_EQ(definition.borderStyle, 0);
    EXPECT_EQ(runtimeFormDefinition({L"t", L"", 0, 0, 10, 10, L"noborder"}).borderStyle, 5);
    EXPECT_EQ(runtimeFormDefinition({L"t", L"", 0, 0, 10, 10, L"Dialog"}).borderStyle, 0);
}

TEST_F(FormLifetimeTest, SplashHookRunsForTheMainFormOnly) {
    makePlainForm(0, L"main");
    makePlainForm(1, L"other");
    EXPECT_EQ(app.splashFor, std::vector<int>{0});
}

} // namespace
} // namespace lyr::forms::test
