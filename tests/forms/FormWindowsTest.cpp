// The windows a definition makes: the fixed movie area, shapes (also set at
// run time), transparent forms' layered popups, flags, styles and placement.
#include "FormsTestSupport.h"

#include "forms/FormShape.h"
#include "forms/Placement.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/PngBytes.h"

namespace lyr::forms::test {
namespace {

using FormWindowsTest = FormsTest;

// --- painting and the fixed movie area ----------------------------------------

TEST_F(FormWindowsTest, FixedMovieAreaIsCentredAndSurroundedByItsColour) {
    // The form's client area defaults to 300 by 200, so a 100 by 80 movie area centred in it
    // starts at (100, 60).
    auto definition = formDefinition(scriptedMovie(10, {}));
    definition.fixedMovieArea = true;
    definition.surroundColor = RGB(200, 30, 40);
    definition.movieAreaWidth = 100;
    definition.movieAreaHeight = 80;
    Form& form = makeForm(1, definition);
    ASSERT_TRUE(created);

    // Converts the player's screen rectangle to the form's client coordinates; MapWindowPoints
    // with a count of 2 treats the RECT as its two corner points.
    const auto playerInClient = [&] {
        RECT r{};
        GetWindowRect(form.playerWindow(), &r);
        MapWindowPoints(nullptr, form.window(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    RECT p = playerInClient();
    EXPECT_EQ(p.left, 300 / 2 - 50);
    EXPECT_EQ(p.top, 200 / 2 - 40);
    EXPECT_EQ(p.right - p.left, 100);
    EXPECT_EQ(p.bottom - p.top, 80);

    // The new size is the window's, frame included, so the expected centre is taken from the
    // resulting client area rather than from 500 by 400.
    SetWindowPos(form.window(), nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    pump();
    RECT client{};
    GetClientRect(form.window(), &client);
    p = playerInClient();
    EXPECT_EQ(p.left, client.right / 2 - 50);
    EXPECT_EQ(p.top, client.bottom / 2 - 40);
    EXPECT_EQ(p.right - p.left, 100) << "the movie keeps its size";

    // Painting is forced synchronously so the pixels read next come from this paint; the surround
    // colour is sampled 10 pixels in from two opposite corners, outside the movie.
    RedrawWindow(form.window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    win::WindowDc dc(form.window());
    EXPECT_EQ(GetPixel(dc.get(), 10, 10), RGB(200, 30, 40));
    EXPECT_EQ(GetPixel(dc.get(), client.right - 10, client.bottom - 10), RGB(200, 30, 40));
    EXPECT_EQ(GetPixel(dc.get(), 0, 0), RGB(0, 0, 0)) << "the outline uses the current pen";
}

// --- shapes --------------------------------------------------------------------

// A bottom-up 24-bit BMP file of black and white pixels (rows top first).
std::vector<std::uint8_t> bmpFile(int width, int height, const std::vector<bool>& white) {
    // Each flag becomes one pixel value, white for true and black for false, in the order given.
    std::vector<std::uint32_t> pixels;
    for (bool w : white)
        pixels.push_back(w ? 0xFFFFFFu : 0u);
    return lyr::test::bmp24(width, height, pixels);
}

std::vector<RECT> regionRects(HRGN region) {
    // The first call, with no buffer, returns the size needed; the second fills the buffer, whose
    // nCount rectangles follow the header.
    const DWORD size = GetRegionData(region, 0, nullptr);
    std::vector<unsigned char> data(size);
    auto* rgn = reinterpret_cast<RGNDATA*>(data.data());
    GetRegionData(region, size, rgn);
    const auto* rects = reinterpret_cast<const RECT*>(rgn->Buffer);
    return {rects, rects + rgn->rdh.nCount};
}

// Each case lists the region's rectangles in the order the system returns them. dx and dy shift
// every rectangle, so the lone white pixel at x 1 becomes (11, 20) to (12, 21). An all-black
// picture still gives a region, just an empty one.
TEST_F(FormWindowsTest, ShapeRegionsKeepTheNonBlackPixels) {
    struct Case {
        const char* what;
        int width, height, dx, dy;
        std::vector<bool> white;
        std::vector<RECT> expected;
    } cases[] = {
        {"black white black", 3, 1, 0, 0, {false, true, false}, {{1, 0, 2, 1}}},
        {"shifted", 3, 1, 10, 20, {false, true, false}, {{11, 20, 12, 21}}},
        {"all black", 2, 2, 0, 0, {false, false, false, false}, {}},
        {"two rows", 2, 2, 0, 0, {true, true, false, true}, {{0, 0, 2, 1}, {1, 1, 2, 2}}},
    };
    for (const Case& c : cases) {
        const auto bmp = bmpFile(c.width, c.height, c.white);
        win::UniqueHbitmap bitmap = loadShapeBitmap(bmp);
        ASSERT_TRUE(bitmap) << c.what;
        win::UniqueHrgn region = regionFromBitmap(bitmap.get(), c.dx, c.dy);
        ASSERT_TRUE(region) << c.what;
        // With rows listed top first, {true, true, false, true} gives the full top row as (0,
        // 0)-(2, 1) and only the bottom row's right pixel as (1, 1)-(2, 2).
        const auto rects = regionRects(region.get());
        ASSERT_EQ(rects.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < rects.size(); ++i) {
            EXPECT_EQ(rects[i].left, c.expected[i].left) << c.what;
            EXPECT_EQ(rects[i].top, c.expected[i].top) << c.what;
            EXPECT_EQ(rects[i].right, c.expected[i].right) << c.what;
            EXPECT_EQ(rects[i].bottom, c.expected[i].bottom) << c.what;
        }
    }

    // More rectangles than one region call takes: 100 rows of 50 runs, made
    // in three calls and combined; the system merges equal rows into bands.
    std::vector<bool> stripes(100 * 100);
    // Odd indexes are white; with an even width of 100, every row has white at each odd x, so the
    // shape is 50 full-height columns one pixel wide.
    for (size_t i = 0; i < stripes.size(); ++i)
        stripes[i] = (i % 2) == 1;
    win::UniqueHbitmap bitmap = loadShapeBitmap(bmpFile(100, 100, stripes));
    win::UniqueHrgn region = regionFromBitmap(bitmap.get(), 0, 0);
    win::UniqueHrgn expected(CreateRectRgn(0, 0, 0, 0));
    // The expected region is the union of those 50 columns; EqualRgn compares the areas covered,
    // not how each region was assembled.
    for (int x = 1; x < 100; x += 2) {
        win::UniqueHrgn column(CreateRectRgn(x, 0, x + 1, 100));
        CombineRgn(expected.get(), expected.get(), column.get(), RGN_OR);
    }
    EXPECT_TRUE(EqualRgn(region.get(), expected.get()));

    // A PNG's transparent pixels fall outside the shape.
    const auto png = lyr::test::pngBytes(3, 1, {0xFF000000, 0xFFFFFFFF, 0x00FFFFFF});
    // Only the middle pixel survives, x from 1 to 2: the first is dropped as black and the third
    // as transparent, though its colour is white.
    win::UniqueHrgn fromPng = regionFromBitmap(loadShapeBitmap(png).get(), 0, 0);
    ASSERT_TRUE(fromPng);
    const auto pngRects = regionRects(fromPng.get());
    ASSERT_EQ(pngRects.size(), 1u);
    EXPECT_EQ(pngRects[0].left, 1);
    EXPECT_EQ(pngRects[0].right, 2);

    // A buffer starting with P and K is not accepted as a picture, and a null bitmap gives no
    // region.
    const std::uint8_t notBmp[64] = {'P', 'K'};
    EXPECT_FALSE(loadShapeBitmap(notBmp));
    EXPECT_FALSE(regionFromBitmap(nullptr, 0, 0));
}

TEST_F(FormWindowsTest, ShapedFormsAndShapesSetAtRunTime) {
    auto definition = formDefinition(scriptedMovie(10, {}));
    definition.shapeKind = 2;
    // The 3 by 3 cross is white in the middle column and the middle row, which the region splits
    // into three rectangles: top, middle row, bottom.
    std::vector<bool> cross(9, false);
    for (int i : {1, 3, 4, 5, 7})
        cross[static_cast<size_t>(i)] = true;
    const auto bmp = bmpFile(3, 3, cross);
    definition.maskPicture.setContent(bmp, payload::ScrambleVariant::Movie);
    Form& shaped = makeForm(1, definition);
    ASSERT_TRUE(created);
    // A mask with shape kind 2 marks the form Shaped and makes its window a popup.
    EXPECT_TRUE(shaped.flags() & FormFlag::Shaped);
    EXPECT_TRUE(GetWindowLongPtrW(shaped.window(), GWL_STYLE) & WS_POPUP);
    win::UniqueHrgn region(CreateRectRgn(0, 0, 0, 0));
    ASSERT_EQ(GetWindowRgn(shaped.window(), region.get()), COMPLEXREGION);
    EXPECT_EQ(regionRects(region.get()).size(), 3u);

    // Run time: a file, shifted, and cleared again.
    folders.file(L"shape.bmp", std::string(bmp.begin(), bmp.end()));
    Form& plain = makePlainForm(2);
    // The offsets arrive as text; the cross's bounding box starts at (0, 0), so after the shift
    // the region's box starts at (10, 20).
    plain.setShapeAt(L"10", L"20", folders.pathOf(L"shape.bmp"));
    EXPECT_TRUE(plain.flags() & FormFlag::Shaped);
    ASSERT_NE(GetWindowRgn(plain.window(), region.get()), ERROR);
    RECT box{};
    GetRgnBox(region.get(), &box);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 20);
    // Clearing removes the window region, so GetWindowRgn then reports ERROR; a missing file
    // afterwards leaves the form unshaped.
    plain.clearShape();
    EXPECT_FALSE(plain.flags() & FormFlag::Shaped);
    EXPECT_EQ(GetWindowRgn(plain.window(), region.get()), ERROR) << "no region any more";
    plain.setShape(folders.pathOf(L"missing.bmp"));
    EXPECT_FALSE(plain.flags() & FormFlag::Shaped);

    // A mask that is not a picture fails creation.
    auto broken = formDefinition(scriptedMovie(10, {}));
    broken.shapeKind = 2;
    const std::vector<std::uint8_t> junk(100, 7);
    broken.maskPicture.setContent(junk, payload::ScrambleVariant::Movie);
    // Bytes that are not a picture make creation fail, which the test sees through created.
    makeForm(3, broken);
    EXPECT_FALSE(created);
}

// --- transparent forms -------------------------------------------------------------

TEST_F(FormWindowsTest, TransparentFormsPlayInALayeredPopupThatFollows) {
    auto definition = formDefinition(scriptedMovie(10, {}));
    // Shape kind 3 makes a transparent form.
    definition.shapeKind = 3;
    definition.finalOpacity = 400; // clamped
    Form& form = makeForm(1, definition);
    ASSERT_TRUE(created);
    EXPECT_TRUE(form.transparent);
    HWND player = form.playerWindow();
    // The movie plays in a separate layered popup owned by the form window, which itself has alpha
    // 0; the requested opacity of 400 ends up as alpha 255.
    EXPECT_EQ(GetWindow(player, GW_OWNER), form.window());
    EXPECT_TRUE(GetWindowLongPtrW(player, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_EQ(layeredAlpha(form.window()), 0) << "the form window itself is invisible";
    EXPECT_EQ(flash::playerHostAlpha(player), 255);
    RECT p{};
    GetWindowRect(player, &p);
    // The player popup takes the form's position (200, 150) and width 300, in screen coordinates.
    EXPECT_EQ(p.left, 200);
    EXPECT_EQ(p.top, 150);
    EXPECT_EQ(p.right - p.left, 300);

    // Moving the form window to (260, 190) moves the player there too, once the queued messages
    // are handled.
    SetWindowPos(form.window(), nullptr, 260, 190, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    pump();
    GetWindowRect(player, &p);
    EXPECT_EQ(p.left, 260);
    EXPECT_EQ(p.top, 190);

    // The opacity arrives as text and becomes the player's alpha directly, 90 here.
    form.setOpacity(L"90");
    EXPECT_EQ(flash::playerHostAlpha(player), 90);
}

// --- placement ------------------------------------------------------------------------

// The definition's switches as the form's flags and the window's styles.
TEST_F(FormWindowsTest, DefinitionsGiveTheFlagsAndStylesOfTheNormalWindow) {
    using Edit = void (*)(payload::FormDefinition&);
    // kBoxes holds the caption-box styles and kBoxFlags the flags every case has unless its edit
    // turns them off; each case adds its own bits to them.
    constexpr DWORD kBoxes = WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU;
    constexpr FormFlags kBoxFlags = FormFlag::MinimizeBox | FormFlag::MaximizeBox |
                                    FormFlag::SystemMenu | FormFlag::Visible | FormFlag::ScaleMovie;
    // Each case edits a default definition through a capture-free lambda, which converts to the
    // Edit function pointer. It then states the exact flags expected and the style bits that must
    // be set or clear; bits in neither styleOn nor styleOff are not checked.
    struct Case {
        const char* what;
        Edit edit;
        FormFlags flags;
        DWORD styleOn, styleOff, exOn, exOff; // 32-bit words on both targets
        bool clientIsRequested;               // the client area is 300 x 200
    } cases[] = {
        {"standard", [](payload::FormDefinition& d) { d.borderStyle = 0; },
         kBoxFlags | FormFlag::BorderStandard, WS_CAPTION | WS_CLIPCHILDREN | kBoxes | WS_VISIBLE,
         WS_THICKFRAME | WS_POPUP, 0, WS_EX_TOOLWINDOW | WS_EX_LAYERED, true},
        {"sizeablestandard", [](payload::FormDefinition& d) { d.borderStyle = 1; },
         kBoxFlags | FormFlag::BorderSizeableStandard, WS_CAPTION | WS_THICKFRAME | kBoxes, 0, 0,
         WS_EX_TOOLWINDOW, true},
        {"tool", [](payload::FormDefinition& d) { d.borderStyle = 2; },
         kBoxFlags | FormFlag::BorderTool, WS_CAPTION | kBoxes, WS_THICKFRAME, WS_EX_TOOLWINDOW, 0,
         true},
        {"sizeabletool", [](payload::FormDefinition& d) { d.borderStyle = 3; },
         kBoxFlags | FormFlag::BorderSizeableTool, WS_CAPTION | WS_THICKFRAME, 0, WS_EX_TOOLWINDOW,
         0, true},
        {"dialog drops the boxes but keeps the system menu",
         [](payload::FormDefinition& d) { d.borderStyle = 4; }, kBoxFlags | FormFlag::BorderDialog,
         WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME,
         0, WS_EX_TOOLWINDOW, true},
        {"noborder", [](payload::FormDefinition& d) { d.borderStyle = 5; },
         kBoxFlags | FormFlag::BorderNone, WS_POPUP | WS_CLIPCHILDREN,
         WS_CAPTION | kBoxes | WS_THICKFRAME, 0, 0, true},
        {"a border style out of range sets no border flag",
         [](payload::FormDefinition& d) { d.borderStyle = 6; }, kBoxFlags, WS_CAPTION | kBoxes,
         WS_THICKFRAME, 0, WS_EX_TOOLWINDOW, true},
        {"popup style", [](payload::FormDefinition& d) { d.popupStyle = true; },
         kBoxFlags | FormFlag::BorderSizeableStandard,
         WS_POPUP | WS_BORDER | WS_SYSMENU | WS_THICKFRAME, WS_DLGFRAME | WS_MINIMIZEBOX, 0, 0,
         true},
        {"no boxes",
         [](payload::FormDefinition& d) { d.minimizeBox = d.maximizeBox = d.systemMenu = false; },
         FormFlag::Visible | FormFlag::ScaleMovie | FormFlag::BorderSizeableStandard, WS_CAPTION,
         kBoxes, 0, 0, true},
        {"layered", [](payload::FormDefinition& d) { d.shapeKind = 1; },
         kBoxFlags | FormFlag::BorderSizeableStandard | FormFlag::Layered, WS_CAPTION, 0,
         WS_EX_LAYERED, 0, true},
        {"hidden, topmost, keeping the aspect",
         [](payload::FormDefinition& d) {
             d.visible = false;
             d.topmost = true;
             d.keepAspect = true;
         },
         FormFlag::MinimizeBox | FormFlag::MaximizeBox | FormFlag::SystemMenu |
             FormFlag::ScaleMovie | FormFlag::KeepAspect | FormFlag::Topmost |
             FormFlag::BorderSizeableStandard,
         WS_CAPTION, WS_VISIBLE, WS_EX_TOPMOST, 0, true},
        {"starts minimised", [](payload::FormDefinition& d) { d.windowState = 1; },
         kBoxFlags | FormFlag::BorderSizeableStandard | FormFlag::StartMinimized, WS_MINIMIZE,
         WS_MAXIMIZE, 0, 0, false},
        {"starts maximised", [](payload::FormDefinition& d) { d.windowState = 2; },
         kBoxFlags | FormFlag::BorderSizeableStandard | FormFlag::StartMaximized, WS_MAXIMIZE,
         WS_MINIMIZE, 0, 0, false},
        {"fixed movie area",
         [](payload::FormDefinition& d) {
             d.fixedMovieArea = true;
             d.movieAreaWidth = 100;
             d.movieAreaHeight = 80;
         },
         kBoxFlags | FormFlag::BorderSizeableStandard | FormFlag::FixedMovieArea, WS_CAPTION, 0, 0,
         0, true},
    };
    // Ids count up so that each case's form has its own id.
    int id = 1;
    for (const Case& c : cases) {
        auto definition = formDefinition(scriptedMovie(10, {}));
        c.edit(definition);
        Form& form = makeForm(id++, definition);
        ASSERT_TRUE(created) << c.what;
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(form.window(), GWL_STYLE));
        const auto ex = static_cast<DWORD>(GetWindowLongPtrW(form.window(), GWL_EXSTYLE));
        EXPECT_EQ(form.flags(), c.flags) << c.what;
        // Every bit in styleOn must be set and every bit in styleOff clear, while the flags must
        // match exactly.
        EXPECT_EQ(style & c.styleOn, c.styleOn) << c.what;
        EXPECT_EQ(style & c.styleOff, 0u) << c.what;
        EXPECT_EQ(ex & c.exOn, c.exOn) << c.what;
        EXPECT_EQ(ex & c.exOff, 0u) << c.what;
        // The minimised and maximised cases skip this, since the window's state decides their
        // size; every other case gets a 300 by 200 client area with getX and getY at (200, 150).
        if (c.clientIsRequested) {
            RECT client{};
            GetClientRect(form.window(), &client);
            EXPECT_EQ(client.right, 300) << c.what;
            EXPECT_EQ(client.bottom, 200) << c.what;
            EXPECT_EQ(form.getX(), 200) << c.what;
            EXPECT_EQ(form.getY(), 150) << c.what;
        }
        // The windows are destroyed before the next case.
        form.destroyWindows();
    }
}

TEST_F(FormWindowsTest, PercentPositionsAndSizes) {
    auto definition = formDefinition(scriptedMovie(10, {}));
    definition.popupStyle = true; // so the window rectangle is the client area plus a border
    definition.positionUnit = kUnitPercent;
    definition.sizeUnit = kUnitPercent;
    definition.x = 10;
    definition.y = 5;
    definition.width = 50;
    definition.height = 40;
    Form& form = makeForm(1, definition);
    // Percent values are taken of the SM_CXFULLSCREEN and SM_CYFULLSCREEN extents.
    const int cx = GetSystemMetrics(SM_CXFULLSCREEN);
    const int cy = GetSystemMetrics(SM_CYFULLSCREEN);
    RECT client{};
    GetClientRect(form.window(), &client);
    EXPECT_EQ(client.right, percentOf(cx, 50));
    EXPECT_EQ(client.bottom, percentOf(cy, 40));
    // For a width of 1280 both give 639: 1280 * 50 * 0.01f lands just under 640 and truncates,
    // which matches (64000 + 99) / 100 - 1.
    EXPECT_EQ(client.right, (cx * 50 + 99) / 100 - 1) << "the factor lies just below 0.01";
    EXPECT_EQ(form.getX(), percentOf(cx, 10));
    EXPECT_EQ(form.getY(), percentOf(cy, 5));

    definition.centred = true;
    definition.width = 200;
    definition.height = 100;
    Form& centred = makeForm(2, definition);
    // With centring, width 200 and height 100 are used as pixels despite the percent unit, so on a
    // 1280-wide extent x is 640 - 100 = 540.
    EXPECT_EQ(centred.getX(), cx / 2 - 100) << "centring uses the raw numbers";
    EXPECT_EQ(centred.getY(), cy / 2 - 50);
}

} // namespace
} // namespace lyr::forms::test
