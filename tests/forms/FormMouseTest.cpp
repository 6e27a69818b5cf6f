// The mouse on the player: the buttons' modes, dragging the form and the
// point where the context menu opens.
#include "FormsTestSupport.h"

namespace lyr::forms::test {
namespace {

using FormMouseTest = FormsTest;

// In drag mode the press returns 0 and takes no mouse capture, yet each move with the left button
// held shifts the form by the mouse's offset from the press point: pressing at (10,10) and moving
// to (30,25) moves it 20 right and 15 down.
TEST_F(FormMouseTest, DragModeMovesTheFormWhileTheButtonIsHeld) {
    auto definition = formDefinition(scriptedMovie(10, {}));
    definition.leftMouseButton = ButtonDrag;
    Form& form = makeForm(1, definition);
    HWND player = form.playerWindow();
    const int x0 = form.getX(), y0 = form.getY();

    EXPECT_EQ(SendMessageW(player, WM_LBUTTONDOWN, MK_LBUTTON, at(10, 10)), 0);
    EXPECT_NE(GetCapture(), player) << "drag mode does not capture";
    SendMessageW(player, WM_MOUSEMOVE, MK_LBUTTON, at(30, 25));
    EXPECT_EQ(form.getX(), x0 + 20);
    EXPECT_EQ(form.getY(), y0 + 15);
    EXPECT_EQ(SendMessageW(player, WM_LBUTTONUP, 0, at(30, 25)), 0);
    // After the release, a move without the button flag leaves the form where the drag put it.
    SendMessageW(player, WM_MOUSEMOVE, 0, at(50, 50));
    EXPECT_EQ(form.getX(), x0 + 20) << "released: no more moving";

    // Negative offsets are signed 16-bit values.
    SendMessageW(player, WM_LBUTTONDOWN, MK_LBUTTON, at(10, 10));
    // This drag starts with the form at x0+20, y0+15; moving from (10,10) to (-5,4) is an offset
    // of -15 and -6, so the form ends at x0+5, y0+9.
    SendMessageW(player, WM_MOUSEMOVE, MK_LBUTTON, at(-5, 4));
    EXPECT_EQ(form.getX(), x0 + 5);
    EXPECT_EQ(form.getY(), y0 + 9);
    SendMessageW(player, WM_LBUTTONUP, 0, at(-5, 4));
}

// In normal mode a press moves nothing until enableDrag is called; after that the press captures
// the mouse on the player and the release lets it go.
TEST_F(FormMouseTest, NormalModeDragsOnlyWhenEnabledAndCaptures) {
    auto definition = formDefinition(scriptedMovie(10, {}));
    definition.leftMouseButton = ButtonNormal;
    Form& form = makeForm(1, definition);
    HWND player = form.playerWindow();
    const int x0 = form.getX();

    SendMessageW(player, WM_LBUTTONDOWN, MK_LBUTTON, at(10, 10));
    SendMessageW(player, WM_MOUSEMOVE, MK_LBUTTON, at(40, 10));
    SendMessageW(player, WM_LBUTTONUP, 0, at(40, 10));
    EXPECT_EQ(form.getX(), x0) << "drag not enabled";

    form.enableDrag();
    SendMessageW(player, WM_LBUTTONDOWN, MK_LBUTTON, at(10, 10));
    EXPECT_EQ(GetCapture(), player);
    SendMessageW(player, WM_MOUSEMOVE, MK_LBUTTON, at(40, 10));
    EXPECT_EQ(form.getX(), x0 + 30);
    SendMessageW(player, WM_LBUTTONUP, 0, at(40, 10));
    EXPECT_EQ(GetCapture(), nullptr);

    // With drag disabled again, the same press, move and release leave the form at x0+30, where
    // the enabled drag left it.
    form.disableDrag();
    SendMessageW(player, WM_LBUTTONDOWN, MK_LBUTTON, at(10, 10));
    SendMessageW(player, WM_MOUSEMOVE, MK_LBUTTON, at(40, 10));
    SendMessageW(player, WM_LBUTTONUP, 0, at(40, 10));
    EXPECT_EQ(form.getX(), x0 + 30);
}

// Swallowed buttons start no drag even with drag enabled, but the right button's release still
// asks the application for a context menu at the player's screen top-left plus the client point.
TEST_F(FormMouseTest, SwallowedButtonsStillOpenTheContextMenu) {
    auto definition = formDefinition(scriptedMovie(10, {}));
    definition.leftMouseButton = ButtonSwallowed;
    definition.rightMouseButton = ButtonSwallowed;
    definition.middleMouseButton = ButtonDrag;
    Form& form = makeForm(1, definition);
    HWND player = form.playerWindow();
    form.enableDrag();
    const int x0 = form.getX();

    EXPECT_EQ(SendMessageW(player, WM_LBUTTONDOWN, MK_LBUTTON, at(10, 10)), 0);
    EXPECT_NE(GetCapture(), player) << "a swallowed press starts nothing";
    SendMessageW(player, WM_MOUSEMOVE, MK_LBUTTON, at(40, 10));
    EXPECT_EQ(form.getX(), x0);
    SendMessageW(player, WM_LBUTTONUP, 0, at(40, 10));

    // The menu request comes from the release, not the press: the list is still empty after the
    // right press returns 0.
    EXPECT_EQ(SendMessageW(player, WM_RBUTTONDOWN, MK_RBUTTON, at(7, 9)), 0);
    EXPECT_TRUE(app.contextMenus.empty());
    SendMessageW(player, WM_RBUTTONUP, 0, at(7, 9));
    ASSERT_EQ(app.contextMenus.size(), 1u);
    RECT p{};
    GetWindowRect(player, &p);
    EXPECT_EQ(app.contextMenus[0].formId, 1);
    EXPECT_EQ(app.contextMenus[0].at.x, p.left + 7);
    EXPECT_EQ(app.contextMenus[0].at.y, p.top + 9);

    // The middle button in drag mode.
    SendMessageW(player, WM_MBUTTONDOWN, MK_MBUTTON, at(10, 10));
    SendMessageW(player, WM_MOUSEMOVE, MK_MBUTTON, at(16, 10));
    SendMessageW(player, WM_MBUTTONUP, 0, at(16, 10));
    // The left press moved nothing, so the only movement is the middle drag from (10,10) to
    // (16,10): 6 to the right of x0.
    EXPECT_EQ(form.getX(), x0 + 6);
}

// A release left of or above the player (the button was held while the mouse
// left it) carries negative client coordinates.
TEST_F(FormMouseTest, ContextMenuPointKeepsNegativeCoordinates) {
    Form& form = makePlainForm(1);
    HWND player = form.playerWindow();
    RECT p{};
    GetWindowRect(player, &p);
    // Each pair puts one or both coordinates below zero; (6,-70) must land 70 pixels above the
    // player's top, so the coordinates are read back as signed values.
    for (auto [x, y] : {std::pair{-5, -3}, {-1, 4}, {6, -70}}) {
        app.contextMenus.clear();
        SendMessageW(player, WM_RBUTTONUP, 0, at(x, y));
        ASSERT_EQ(app.contextMenus.size(), 1u);
        EXPECT_EQ(app.contextMenus[0].at.x, p.left + x);
        EXPECT_EQ(app.contextMenus[0].at.y, p.top + y);
    }
}

// With the right button in drag mode, a lone right release returns 0 and records no menu request.
TEST_F(FormMouseTest, RightDragModeOpensNoContextMenu) {
    auto definition = formDefinition(scriptedMovie(10, {}));
    definition.rightMouseButton = ButtonDrag;
    Form& form = makeForm(1, definition);
    EXPECT_EQ(SendMessageW(form.playerWindow(), WM_RBUTTONUP, 0, at(3, 3)), 0);
    EXPECT_TRUE(app.contextMenus.empty());
}

} // namespace
} // namespace lyr::forms::test
