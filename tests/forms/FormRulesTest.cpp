// The portable rules the form windows follow: what a definition turns into,
// the window styles, the words traded with the movie, the size and drag
// arithmetic and the player window's input decisions.
#include "forms/FormGeometry.h"
#include "forms/FormSetup.h"
#include "forms/FormStyle.h"
#include "forms/FormWords.h"
#include "forms/PlayerInput.h"
#include "payload/FormDefinition.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

namespace lyr::forms {
namespace {

using Definition = payload::FormDefinition;

// Each case starts from a default Definition, changes some fields and compares the traits
// formTraitsOf builds: the flags word followed by three booleans, the first set here only for
// shape kind 3 and the other two for fade-in and fade-out. Shape kind 1 is layered, 2 shaped, 3
// sets no flag and 4 adds nothing; border style 4 is dialog and 5 none, while 6 or -1 leaves the
// flags at 0, without even the standard border.
TEST(FormTraits, FromTheDefinition) {
    struct Case {
        const char* name;
        std::function<void(Definition&)> set;
        FormTraits expected;
    } cases[] = {
        {"defaults: standard border only", [](Definition&) {}, {FormFlag::BorderStandard}},
        {"layered",
         [](Definition& d) { d.shapeKind = 1; },
         {FormFlag::BorderStandard | FormFlag::Layered}},
        {"shaped",
         [](Definition& d) { d.shapeKind = 2; },
         {FormFlag::BorderStandard | FormFlag::Shaped}},
        {"transparent is no flag",
         [](Definition& d) { d.shapeKind = 3; },
         {FormFlag::BorderStandard, true}},
        {"unknown shape kind", [](Definition& d) { d.shapeKind = 4; }, {FormFlag::BorderStandard}},
        {"border 5 is none", [](Definition& d) { d.borderStyle = 5; }, {FormFlag::BorderNone}},
        {"border 4 is dialog", [](Definition& d) { d.borderStyle = 4; }, {FormFlag::BorderDialog}},
        {"border out of range sets none", [](Definition& d) { d.borderStyle = 6; }, {0}},
        {"negative border sets none", [](Definition& d) { d.borderStyle = -1; }, {0}},
        {"boxes, menu, aspect, visible, topmost",
         [](Definition& d) {
             // Each of these seven switches maps to its own flag, alongside the default standard
             // border.
             d.maximizeBox = d.minimizeBox = d.systemMenu = true;
             d.scaleMovie = d.keepAspect = d.visible = d.topmost = true;
         },
         {FormFlag::BorderStandard | FormFlag::MaximizeBox | FormFlag::MinimizeBox |
          FormFlag::SystemMenu | FormFlag::ScaleMovie | FormFlag::KeepAspect | FormFlag::Visible |
          FormFlag::Topmost}},
        {"window state 1 minimised",
         [](Definition& d) { d.windowState = 1; },
         {FormFlag::BorderStandard | FormFlag::StartMinimized}},
        {"window state 2 maximised",
         [](Definition& d) { d.windowState = 2; },
         {FormFlag::BorderStandard | FormFlag::StartMaximized}},
        {"window state 3 is normal",
         [](Definition& d) { d.windowState = 3; },
         {FormFlag::BorderStandard}},
        {"fixed movie area",
         [](Definition& d) { d.fixedMovieArea = true; },
         {FormFlag::BorderStandard | FormFlag::FixedMovieArea}},
        {"a layered form fades",
         [](Definition& d) {
             d.shapeKind = 1;
             // Fades take effect only for a layered form (shape kind 1) or a transparent one
             // (shape kind 3), and only on a value of exactly 1.
             d.fadeIn = d.fadeOut = 1;
         },
         {FormFlag::BorderStandard | FormFlag::Layered, false, true, true}},
        {"a transparent form fades out only when asked",
         [](Definition& d) {
             d.shapeKind = 3;
             // For a transparent form only the requested fade-out is set; fade-in stays false.
             d.fadeOut = 1;
         },
         {FormFlag::BorderStandard, true, false, true}},
        {"fades only on exactly 1",
         [](Definition& d) {
             d.shapeKind = 1;
             // A fade value of 2 or -1 sets no fade even on a layered form.
             d.fadeIn = 2;
             d.fadeOut = -1;
         },
         {FormFlag::BorderStandard | FormFlag::Layered}},
        {"ordinary and shaped forms never fade",
         [](Definition& d) {
             // A shaped form ignores both fade values of 1.
             d.shapeKind = 2;
             d.fadeIn = d.fadeOut = 1;
         },
         {FormFlag::BorderStandard | FormFlag::Shaped}},
    };
    for (const Case& c : cases) {
        Definition d;
        c.set(d);
        EXPECT_EQ(formTraitsOf(d), c.expected) << c.name;
    }
}

// formSettingsOf carries the traits plus plain settings: the name, step time, escape closing (with
// allowClose still false), and the three button modes, the middle one left at 0 when not set.
TEST(FormSettings, FromTheDefinition) {
    Definition d;
    d.name = L"panel";
    d.shapeKind = 1;
    d.fadeIn = 1;
    d.fadeStepTime = 15;
    d.finalOpacity = 300;
    d.closeOnEscape = true;
    d.leftMouseButton = 2;
    d.rightMouseButton = 1;
    d.movieAreaWidth = 320;
    d.movieAreaHeight = 240;
    d.surroundColor = 0x00102030;

    FormSettings s = formSettingsOf(d);
    EXPECT_EQ(s.traits, formTraitsOf(d));
    EXPECT_EQ(s.name, L"panel");
    EXPECT_EQ(s.fadeStepTime, 15u);
    EXPECT_EQ(s.finalOpacity, 300) << "a layered form keeps the value as given";
    EXPECT_TRUE(s.escapeCloses);
    EXPECT_FALSE(s.allowClose);
    EXPECT_EQ(s.leftButtonMode, 2);
    EXPECT_EQ(s.middleButtonMode, 0);
    EXPECT_EQ(s.rightButtonMode, 1);
    // The movie-area width and height and the surround colour pass through only when
    // fixedMovieArea is set; otherwise all three read 0.
    EXPECT_EQ(s.fixedAreaWidth, 0) << "no fixed movie area asked for";
    EXPECT_EQ(s.fixedAreaHeight, 0);
    EXPECT_EQ(s.surroundColour, 0);

    d.fixedMovieArea = true;
    d.shapeKind = 3;
    s = formSettingsOf(d);
    EXPECT_EQ(s.fixedAreaWidth, 320);
    EXPECT_EQ(s.fixedAreaHeight, 240);
    EXPECT_EQ(s.surroundColour, 0x00102030);
    // Opacity is clamped to 0..255 for the transparent form here: 300 becomes 255 and -4 becomes
    // 0, while the layered form above kept 300.
    EXPECT_EQ(s.finalOpacity, 255) << "a transparent form's opacity is clamped";
    d.finalOpacity = -4;
    EXPECT_EQ(formSettingsOf(d).finalOpacity, 0);
}

// formWindowStyle turns the flags plus the popup and child switches into a style and an extended
// style. The popup switch drops the caption and boxes for a border and system menu; dialog drops
// the boxes; no border drops the system menu; shaped gives a bare popup whatever the border; and a
// child gets only Child and Visible, even without the Visible flag and with no extended bits.
TEST(FormStyle, OfANewWindow) {
    using namespace StyleBit;
    constexpr auto kTool = ExStyleBit::ToolWindow;
    constexpr auto kLayered = ExStyleBit::Layered;
    struct Case {
        const char* name;
        FormFlags flags;
        bool popup;
        bool child;
        WindowStyle expected;
    } cases[] = {
        {"captioned with boxes and menu",
         FormFlag::BorderStandard | FormFlag::MinimizeBox | FormFlag::MaximizeBox |
             FormFlag::SystemMenu,
         false,
         false,
         {ClipChildren | Caption | MinimizeBox | MaximizeBox | SystemMenu, 0}},
        {"the popup switch drops caption and boxes",
         FormFlag::BorderStandard | FormFlag::MinimizeBox,
         true,
         false,
         {Popup | ClipChildren | Border | SystemMenu, 0}},
        {"sizeable adds a thick frame to the popup",
         FormFlag::BorderSizeableStandard,
         true,
         false,
         {Popup | ClipChildren | Border | SystemMenu | ThickFrame, 0}},
        {"tool window", FormFlag::BorderTool, false, false, {ClipChildren | Caption, kTool}},
        {"sizeable tool window",
         FormFlag::BorderSizeableTool,
         false,
         false,
         {ClipChildren | Caption | ThickFrame, kTool}},
        {"dialog replaces the boxes",
         FormFlag::BorderDialog | FormFlag::MaximizeBox,
         false,
         false,
         {ClipChildren | Caption | SystemMenu, 0}},
        {"no border",
         FormFlag::BorderNone | FormFlag::SystemMenu,
         false,
         false,
         {Popup | ClipChildren, 0}},
        {"layered keeps the tool bit",
         FormFlag::BorderTool | FormFlag::Layered,
         false,
         false,
         {ClipChildren | Caption, kTool | kLayered}},
        {"shaped is a bare popup",
         FormFlag::BorderSizeableStandard | FormFlag::Shaped,
         false,
         false,
         {Popup | ClipChildren, 0}},
        {"minimised wins over maximised, visible added",
         FormFlag::BorderNone | FormFlag::StartMinimized | FormFlag::StartMaximized |
             FormFlag::Visible,
         false,
         false,
         {Popup | ClipChildren | Minimize | Visible, 0}},
        {"maximised",
         FormFlag::BorderNone | FormFlag::StartMaximized,
         false,
         false,
         {Popup | ClipChildren | Maximize, 0}},
        {"a child takes none of the frame",
         FormFlag::BorderTool | FormFlag::Layered | FormFlag::StartMaximized,
         true,
         true,
         {Child | Visible, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formWindowStyle(c.flags, c.popup, c.child), c.expected) << c.name;
}

// restyled applies a style word to an existing style pair, changing only the frame bits and the
// tool bit, so Visible and Layered survive every word, while unknown words, including a
// capitalised one and the empty string, return the pair unchanged.
TEST(FormStyle, RestyledByWord) {
    using namespace StyleBit;
    constexpr auto kTool = ExStyleBit::ToolWindow;
    constexpr auto kLayered = ExStyleBit::Layered;
    // A sizeable tool window with a caption, layered.
    const WindowStyle start{Caption | ThickFrame | Visible, kTool | kLayered};
    struct Case {
        const wchar_t* word;
        WindowStyle expected;
    } cases[] = {
        {L"standard", {Caption | Visible, kLayered}},
        {L"sizeablestandard", {Caption | ThickFrame | Visible, kLayered}},
        {L"tool", {Caption | Visible, kTool | kLayered}},
        {L"sizeabletool", {Caption | ThickFrame | Visible, kTool | kLayered}},
        {L"dialog", {Caption | Visible, kLayered}},
        // The border bit is half of the caption: without it the dialog frame remains.
        {L"noborder", {DialogFrame | Visible, kLayered}},
        {L"Standard", start},
        {L"", start},
    };
    for (const Case& c : cases)
        EXPECT_EQ(restyled(start, c.word), c.expected) << std::wstring(c.word).size();

    // From a bare popup, "dialog" adds both halves of the caption, while "sizeabletool" adds only
    // the border half and the thick frame, so the tool word leaves the dialog-frame bit as it
    // finds it.
    const WindowStyle bare{Popup, 0};
    EXPECT_EQ(restyled(bare, L"dialog"), (WindowStyle{Popup | DialogFrame | Border, 0}));
    EXPECT_EQ(restyled(bare, L"sizeabletool"), (WindowStyle{Popup | Border | ThickFrame, kTool}));
}

// A transparent form starts hidden unless Visible is set, and when both start states are set,
// minimised wins over maximised.
TEST(FormStyle, InitialShowOfATransparentForm) {
    struct Case {
        FormFlags flags;
        ShowAs expected;
    } cases[] = {
        {0, ShowAs::Hidden},
        {FormFlag::StartMaximized, ShowAs::Hidden},
        {FormFlag::Visible, ShowAs::Normal},
        {FormFlag::Visible | FormFlag::StartMaximized, ShowAs::Maximized},
        {FormFlag::Visible | FormFlag::StartMinimized | FormFlag::StartMaximized,
         ShowAs::Minimized},
    };
    for (const Case& c : cases)
        EXPECT_EQ(initialShow(c.flags), c.expected) << c.flags;
}

// Only the exact lowercase words map to 0, 1 and 2; anything else, even with a trailing space, is
// -1.
TEST(FormWords, DropModesStatesAndScales) {
    EXPECT_EQ(dropModeOf(L"send"), 0);
    EXPECT_EQ(dropModeOf(L"drag"), 1);
    EXPECT_EQ(dropModeOf(L"ignore"), 2);
    for (const wchar_t* word : {L"", L"Send", L"sen", L"ignore "})
        EXPECT_EQ(dropModeOf(word), -1) << std::wstring(word).size();

    // The Maximize bit wins over Minimize, and a style with neither reads as "nor".
    EXPECT_EQ(windowStateWord(StyleBit::Maximize | StyleBit::Visible), L"max");
    EXPECT_EQ(windowStateWord(StyleBit::Minimize), L"min");
    EXPECT_EQ(windowStateWord(StyleBit::Minimize | StyleBit::Maximize), L"max");
    EXPECT_EQ(windowStateWord(StyleBit::Visible | StyleBit::Caption), L"nor");

    // Without ScaleMovie both words are NoScale whatever KeepAspect says; with it, KeepAspect
    // picks ShowAll over ExactFit, and a fixed movie area turns only the file-movie word back to
    // NoScale.
    struct Case {
        FormFlags flags;
        std::wstring_view scale, fileScale;
    } cases[] = {
        {0, L"NoScale", L"NoScale"},
        {FormFlag::KeepAspect, L"NoScale", L"NoScale"},
        {FormFlag::ScaleMovie, L"ExactFit", L"ExactFit"},
        {FormFlag::ScaleMovie | FormFlag::KeepAspect, L"ShowAll", L"ShowAll"},
        {FormFlag::ScaleMovie | FormFlag::FixedMovieArea, L"ExactFit", L"NoScale"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scaleWord(c.flags), c.scale) << c.flags;
        EXPECT_EQ(fileMovieScaleWord(c.flags), c.fileScale) << c.flags;
    }
}

TEST(FormSetup, ColoursAndOpacity) {
    // The lowest and third bytes swap places and the top byte is kept: 0x00112233 becomes
    // 0x00332211, and 0xAB stays on top.
    EXPECT_EQ(colourrefToRgb(0x00112233), 0x00332211);
    EXPECT_EQ(colourrefToRgb(0x000000FF), 0x00FF0000);
    EXPECT_EQ(static_cast<std::uint32_t>(colourrefToRgb(static_cast<std::int32_t>(0xAB0000FFu))),
              0xABFF0000u);
    // Opacity is clamped to 0..255, including both ends of the int range.
    for (const auto& [in, out] : {std::pair{-5, 0},
                                  {0, 0},
                                  {128, 128},
                                  {255, 255},
                                  {256, 255},
                                  {INT_MIN, 0},
                                  {INT_MAX, 255}})
        EXPECT_EQ(clampedOpacity(in), out) << in;
}

// Each half is truncated before the subtraction: 1281/2 - 401/2 = 640 - 200 = 440 and 995/2 -
// 301/2 = 497 - 150 = 347. A form larger than the area gets a negative origin: 50 - 150 = -100.
TEST(FormGeometry, CentredEachHalfTruncatedOnItsOwn) {
    EXPECT_EQ(centredIn({1280, 994}, {400, 300}), (Point{440, 347}));
    EXPECT_EQ(centredIn({1281, 995}, {401, 301}), (Point{440, 347}));
    EXPECT_EQ(centredIn({100, 100}, {300, 50}), (Point{-100, 25})) << "larger than the area";
    EXPECT_EQ(centredIn({0, 0}, {0, 0}), (Point{0, 0}));
}

// Each dimension is limited on its own: width within 200..800 and height within 100..600, so {0,
// 9999} becomes {200, 600}.
TEST(FormGeometry, SizeLimits) {
    const SizeLimits limits{200, 100, 800, 600};
    struct Case {
        Size in, expected;
    } cases[] = {
        {{400, 300}, {400, 300}}, {{100, 300}, {200, 300}}, {{900, 300}, {800, 300}},
        {{400, 50}, {400, 100}},  {{400, 700}, {400, 600}}, {{200, 600}, {200, 600}},
        {{0, 9999}, {200, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(limitedSize(c.in, limits), c.expected) << c.in.width << "x" << c.in.height;

    // A maximum below the minimum: the minimum is checked first.
    const SizeLimits crossed{500, 500, 300, 300};
    EXPECT_EQ(limitedSize({400, 400}, crossed), (Size{500, 500}));
    EXPECT_EQ(limitedSize({600, 600}, crossed), (Size{300, 300}));
}

// Boxes are left, top, right, bottom; EdgeHits read left, right, top, bottom, and a side counts
// when the window touches or passes the work area's matching side.
TEST(FormGeometry, EdgesReached) {
    const Box work{0, 0, 1024, 738};
    struct Case {
        const char* name;
        Box window;
        EdgeHits expected;
    } cases[] = {
        {"inside", {10, 10, 500, 500}, {}},
        {"touching left and top", {0, 0, 500, 500}, {true, false, true, false}},
        {"past right and bottom", {600, 400, 1100, 800}, {false, true, false, true}},
        {"exactly on right and bottom", {24, 38, 1024, 738}, {false, true, false, true}},
        {"covering all", {-8, -8, 1032, 746}, {true, true, true, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(edgesReached(c.window, work), c.expected) << c.name;
    EXPECT_EQ(edgesReached({10, 10, 500, 500}, {20, 20, 400, 400}),
              (EdgeHits{true, true, true, true}))
        << "work area inside the window";
}

// The anchor is the press's screen point: 108 + 20 = 128 and 131 + 30 = 161. The window then moves
// by the mouse's client offset from the press, here (35 - 20, 25 - 30) = (15, -5), and for the
// captured point (-10, -40) that offset is (-30, -70), giving (70, 30).
TEST(FormGeometry, DragFollowsTheMouseFromThePress) {
    // The player sits at (108, 131) on the screen inside a window at (100, 100).
    const DragAnchor anchor = dragAnchor({108, 131, 508, 431}, {20, 30});
    EXPECT_EQ(anchor.startX, 128);
    EXPECT_EQ(anchor.startY, 161);
    // The mouse moves 15 right, 5 up within the player before the window moved.
    EXPECT_EQ(draggedWindowOrigin(anchor, {100, 100, 520, 470}, {35, 25}), (Point{115, 95}));
    // The window has moved there; the same screen point is now at the press's
    // spot in the player, so the window stays.
    EXPECT_EQ(draggedWindowOrigin(anchor, {115, 95, 535, 465}, {20, 30}), (Point{115, 95}));
    // Negative mouse coordinates (outside the player while captured).
    EXPECT_EQ(draggedWindowOrigin(anchor, {100, 100, 520, 470}, {-10, -40}), (Point{70, 30}));
}

// Known modes map one to one, and any other value, negative or large, passes the button on.
TEST(PlayerInput, ButtonModes) {
    EXPECT_EQ(buttonAction(ButtonNormal), ButtonAction::PassOn);
    EXPECT_EQ(buttonAction(ButtonSwallowed), ButtonAction::Swallow);
    EXPECT_EQ(buttonAction(ButtonDrag), ButtonAction::Drag);
    for (int unknown : {-1, 3, INT_MAX})
        EXPECT_EQ(buttonAction(unknown), ButtonAction::PassOn) << unknown;
}

// movedAway reports true only when both x and y differ from the first recorded spot, which later
// calls never replace: (101, 99) differs on both axes by one pixel, while (100, 7) keeps the first
// x.
TEST(PlayerInput, ScreensaverEndsOnlyWhenTheMouseLeavesAlongBothAxes) {
    ScreensaverMouse mouse;
    EXPECT_FALSE(mouse.movedAway(100, 100)) << "the first move records the spot";
    EXPECT_FALSE(mouse.movedAway(100, 100));
    EXPECT_FALSE(mouse.movedAway(400, 100)) << "along x only";
    EXPECT_FALSE(mouse.movedAway(100, 400)) << "along y only";
    EXPECT_TRUE(mouse.movedAway(101, 99));
    EXPECT_FALSE(mouse.movedAway(100, 7)) << "still measured from the first spot";
}

} // namespace
} // namespace lyr::forms
