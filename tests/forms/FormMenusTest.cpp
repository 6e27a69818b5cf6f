// Menus as a person uses them: the bar, the context menu and the tray menu
// are opened and an item is chosen through the system's own menu tracking
// (keys queued for the menu loop), and the movie receives the click event by
// the form's mode for that menu.
#include "FormsTestSupport.h"

#include "forms/ApplicationMenus.h"

#include <algorithm>

namespace lyr::forms::test {
namespace {

class FormMenusTest : public FormsTest {
  protected:
    Form& makeMenuForm(int id, const wchar_t* name = L"panel") {
        Form& form = makeForm(id, formDefinition(scriptedMovie(10, {}), name));
        EXPECT_TRUE(created);
        transcript.clear();
        return form;
    }

    // Keys for the menu loop, queued behind whatever opens the menu.
    static void queueKeys(HWND window, std::initializer_list<UINT> keys) {
        for (UINT key : keys) {
            PostMessageW(window, WM_KEYDOWN, key, 1);
            PostMessageW(window, WM_KEYUP, key, 0xC0000001);
        }
    }

    // Opens the bar's menu at `position` from the keyboard and presses the
    // keys given; the items are walked with the down arrow.
    static void chooseFromBar(Form& form, int position, int downs) {
        PostMessageW(form.window(), WM_SYSCOMMAND, SC_KEYMENU, 0);
        for (int i = 0; i < position; ++i)
            queueKeys(form.window(), {VK_RIGHT});
        queueKeys(form.window(), {VK_DOWN}); // opens the menu on its first item
        for (int i = 1; i < downs; ++i)
            queueKeys(form.window(), {VK_DOWN});
        queueKeys(form.window(), {VK_RETURN});
        pump();
    }

    // The texts of a system menu as it stands, "-" for a separator, with
    // "(grey)" and "(check)" marks.
    static std::vector<std::wstring> menuTexts(HMENU menu) {
        std::vector<std::wstring> out;
        const int count = GetMenuItemCount(menu);
        for (int i = 0; i < count; ++i) {
            wchar_t text[128] = {};
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
            info.dwTypeData = text;
            info.cch = 127;
            GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
            std::wstring entry = (info.fType & MFT_SEPARATOR) ? L"-" : text;
            if (info.fState & MFS_GRAYED)
                entry += L"(grey)";
            if (info.fState & MFS_CHECKED)
                entry += L"(check)";
            out.push_back(entry);
        }
        return out;
    }

    // What reached the movies of the menu-click events, in order (the menus
    // also move focus and sizes, whose events are tested elsewhere).
    static std::vector<std::wstring> clicks() {
        std::vector<std::wstring> out;
        for (const std::wstring& d : transcript.deliveries())
            if (d.find(L"MenuClick_") != std::wstring::npos)
                out.push_back(d);
        return out;
    }

    // The player number of the form in the transcript.
    static int playerOf(Form& form) {
        form.setVariable(L"probe", L"1");
        const auto lines = transcript.lines();
        return lines.empty() ? -1 : lines.back().player;
    }

    static int clientHeight(HWND window) {
        RECT r{};
        GetWindowRect(window, &r);
        return r.bottom - r.top;
    }
};

using Texts = std::vector<std::wstring>;

TEST_F(FormMenusTest, BarMenusAreChosenThroughTheRealMenu) {
    Form& form = makeMenuForm(1);
    const int heightBefore = clientHeight(form.window());
    form.addMenu(L"File");
    ASSERT_TRUE(GetMenu(form.window()));
    EXPECT_EQ(clientHeight(form.window()), heightBefore + GetSystemMetrics(SM_CYMENU));
    form.addMenuSeparator(L"File"); // before any item: never shown
    form.addMenuItem(L"File", L"Open");
    form.addMenuItem(L"File", L"&Save As...");
    form.addMenu(L"Edit");
    form.addMenuSeparator(L"Edit"); // after an item of an earlier menu: shown
    form.addMenuItem(L"Edit", L"Copy");
    form.addMenuItem(L"Nothing", L"Lost"); // unknown menu: nothing happens
    HMENU file = GetSubMenu(GetMenu(form.window()), 0);
    HMENU edit = GetSubMenu(GetMenu(form.window()), 1);
    EXPECT_EQ(menuTexts(file), (Texts{L"Open", L"&Save As..."})) << "appended at once";

    form.setMainMenuMode(L"function");
    chooseFromBar(form, 0, 2);
    EXPECT_EQ(menuTexts(file), (Texts{L"Open", L"&Save As..."})) << "rebuilt on opening";
    EXPECT_EQ(menuTexts(edit), (Texts{L"-", L"Copy"}));
    EXPECT_EQ(clicks(), (Texts{record(L"MenuClick_Save_As___", L"status<{p}>true", L"Menu.Main"),
                               var({L"onMenuClick_Save_As___", L"true"})}));

    // Changes show the next time the bar opens; a grey item cannot be chosen.
    transcript.clear();
    form.setMenuItemEnabled(L"File", L"Open", false);
    form.setMenuItemChecked(L"File", L"&Save As...", true);
    form.setMainMenuMode(L"variable");
    chooseFromBar(form, 1, 2);
    EXPECT_EQ(menuTexts(file), (Texts{L"Open(grey)", L"&Save As...(check)"}));
    EXPECT_EQ(clicks(), (Texts{record(L"MenuClick_Copy", L"status<{p}>true", L"Menu.Main")}));
    const auto sets = transcript.events(L"setvariable");
    EXPECT_NE(std::find(sets.begin(), sets.end(), L"menu_Copy | true"), sets.end());

    transcript.clear();
    form.setMenuItemVisible(L"File", L"&Save As...", false);
    form.removeMenuItem(L"Edit", L"Copy"); // found by text; the title only has to exist
    form.setMainMenuMode(L"normal");
    chooseFromBar(form, 0, 1);
    EXPECT_EQ(menuTexts(file), (Texts{L"Open(grey)"}));
    EXPECT_EQ(menuTexts(edit), (Texts{L"-"}));
    EXPECT_TRUE(clicks().empty()) << "the only item is grey";

    form.removeMenu(L"Edit");
    form.removeMenu(L"File");
    EXPECT_EQ(GetMenuItemCount(GetMenu(form.window())), 0);
    EXPECT_EQ(clientHeight(form.window()), heightBefore) << "shorter again without menus";
    form.addMenu(L"Again");
    EXPECT_EQ(clientHeight(form.window()), heightBefore) << "the bar already exists";
}

TEST_F(FormMenusTest, TwoItemsOfOneTextReachOnlyTheNewer) {
    Form& form = makeMenuForm(1);
    form.addMenu(L"A");
    form.addMenu(L"B");
    form.addMenuItem(L"A", L"Open");
    form.addMenuItem(L"B", L"Open");
    form.setMenuItemChecked(L"A", L"Open", true);
    chooseFromBar(form, 1, 1);
    EXPECT_EQ(menuTexts(GetSubMenu(GetMenu(form.window()), 0)), (Texts{L"Open"}));
    EXPECT_EQ(menuTexts(GetSubMenu(GetMenu(form.window()), 1)), (Texts{L"Open(check)"}));
}

TEST_F(FormMenusTest, TitlesUpTo255CharactersAreFound) {
    Form& form = makeMenuForm(1);
    const std::wstring longest(255, L'T'), tooLong(256, L'L');
    form.addMenu(longest);
    form.addMenu(tooLong);
    form.addMenuItem(longest, L"Open");
    form.addMenuItem(tooLong, L"Lost");
    EXPECT_EQ(menuTexts(GetSubMenu(GetMenu(form.window()), 0)), (Texts{L"Open"}));
    EXPECT_EQ(menuTexts(GetSubMenu(GetMenu(form.window()), 1)), Texts{});
}

TEST_F(FormMenusTest, ContextMenuOfAnyFormGoesOutThroughTheMainForm) {
    Form& main = makeMenuForm(0, L"main");
    Form& other = makeMenuForm(1, L"other");
    app.openContextMenus = true;
    other.addContextItem(L"Zoom (in)");
    other.addContextSeparator();
    other.addContextItem(L"Quit");
    main.setContextMenuMode(L"function");
    other.setContextMenuMode(L"variable"); // not the receiving form's mode

    queueKeys(main.window(), {VK_DOWN, VK_RETURN});
    SendMessageW(other.playerWindow(), WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    pump();
    EXPECT_EQ(menuTexts(app.applicationMenus().contextPopup()),
              (Texts{L"Zoom (in)", L"-", L"Quit"}));
    EXPECT_EQ(clicks(),
              (Texts{record(L"ContextMenuClick_Zoom__in_", L"status<{p}>true", L"Menu.Context"),
                     var({L"onContextMenuClick_Zoom__in_", L"true"})}));
    const int mainPlayer = playerOf(main);
    for (const Line& line : transcript.lines()) {
        if (line.text().find(L"MenuClick_") != std::wstring::npos) {
            EXPECT_EQ(line.player, mainPlayer) << "delivered through the main form";
        }
    }

    // Switched off: the right click reaches the player and opens nothing.
    transcript.clear();
    main.disableContextMenu();
    SendMessageW(other.playerWindow(), WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    pump();
    EXPECT_TRUE(clicks().empty());
    main.enableContextMenu();
    other.removeContextItem(L"Zoom (in)");
    queueKeys(main.window(), {VK_DOWN, VK_RETURN});
    SendMessageW(other.playerWindow(), WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    pump();
    EXPECT_EQ(menuTexts(app.applicationMenus().contextPopup()), (Texts{L"Quit"}))
        << "the separator now leads the menu: not shown";
    EXPECT_EQ(clicks(),
              (Texts{record(L"ContextMenuClick_Quit", L"status<{p}>true", L"Menu.Context"),
                     var({L"onContextMenuClick_Quit", L"true"})}));
}

TEST_F(FormMenusTest, TrayMenuFollowsTheTrayMode) {
    Form& main = makeMenuForm(0, L"main");
    main.addMenu(L"File");
    main.addMenuItem(L"File", L"Open"); // id 0 of the main form's counter
    main.addTrayItem(L"Show");          // id 1 of the same counter
    main.addTrayItem(L"Hide");
    main.setTrayItemEnabled(L"Show", false);
    main.setTrayItemChecked(L"Hide", true);
    main.setTrayMenuMode(L"frame");
    main.setMainMenuMode(L"function");

    queueKeys(main.window(), {VK_DOWN, VK_DOWN, VK_RETURN}); // past the grey item
    app.applicationMenus().showTray(main.window(), {300, 300});
    pump();
    EXPECT_EQ(menuTexts(app.applicationMenus().trayPopup()),
              (Texts{L"Show(grey)", L"Hide(check)"}));
    EXPECT_EQ(clicks(), (Texts{record(L"TrayMenuClick_Hide", L"status<{p}>true", L"Menu.Tray")}));
    const auto labels = transcript.events(L"gotolabel");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_TRUE(labels[0].ends_with(L"| Hide")) << text::wideToUtf8(labels[0]);

    // Ids are shared with the bar: the bar's item never raises a tray event.
    transcript.clear();
    chooseFromBar(main, 0, 1);
    EXPECT_EQ(clicks(), (Texts{record(L"MenuClick_Open", L"status<{p}>true", L"Menu.Main"),
                               var({L"onMenuClick_Open", L"true"})}));
}

} // namespace
} // namespace lyr::forms::test
