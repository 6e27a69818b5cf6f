// The splash window: where it sits, how long it stays (sampled while it
// runs), what the form's movie is told at its end, and the pictures it takes.
#include "app/SplashWindow.h"
#include "common/win/PictureBitmap.h"
#include "tests/support/FakeForm.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/PngBytes.h"

#include <gtest/gtest.h>

#include <mmsystem.h>

#include <string>
#include <vector>

namespace lyr::app {
namespace {

// Records each send as the function name, a space and the joined arguments, so a call with no
// arguments leaves a trailing space, as in "onSplashClosed ". Returning true reports every send as
// delivered.
class TellingForm : public test::FakeForm {
  public:
    TellingForm() : FakeForm(0, L"main") {}
    bool sendByVariable(const std::wstring& function, const std::wstring& joined) override {
        sent.push_back(function + L" " + joined);
        return true;
    }
    std::vector<std::wstring> sent;
};

// Decodes through win::decodePicture. A failed decode marks the test failed but still returns a
// default Picture, so the caller's create call runs and reports its own result.
image::Picture pictureOf(const std::vector<std::uint8_t>& file) {
    auto picture = win::decodePicture(file);
    EXPECT_TRUE(picture);
    return picture ? *picture : image::Picture{};
}

TEST(SplashWindow, StaysForItsTimeThenTellsTheMovie) {
    const auto bmp = test::bmp24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
    TellingForm form;
    SplashWindow splash;
    // The picture is 2 by 2 pixels but this rect is 400 by 300 (500-100, 380-80), so the window's
    // size must come from the rect and not from the picture.
    const RECT at{100, 80, 500, 380};
    ASSERT_TRUE(splash.create(pictureOf(bmp), 300, nullptr, GetModuleHandleW(nullptr), at, &form));
    // Taken after create returns, so the measured time does not include the window's creation.
    const DWORD start = timeGetTime();
    RECT r{};
    GetWindowRect(splash.window(), &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 80);
    EXPECT_EQ(r.right - r.left, 400) << "stretched to its size";
    EXPECT_EQ(r.bottom - r.top, 300);
    EXPECT_TRUE(GetWindowLongPtrW(splash.window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_NE(GetActiveWindow(), splash.window()) << "the splash does not take the focus";
    EXPECT_FALSE(GetWindowLongPtrW(splash.window(), GWL_STYLE) & WS_CAPTION);

    // Sampled while the messages are served: visible and silent until its
    // time has passed, then hidden with the two calls made.
    bool seenVisible = false;
    // The 5000 ms cap ends the loop even if the splash never reports done.
    while (!splash.done() && timeGetTime() - start < 5000) {
        // Checks run only in the first 250 ms, which lies inside the 300 ms duration, so the
        // window must still be shown and nothing may have been sent yet.
        if (timeGetTime() - start < 250) {
            EXPECT_TRUE(IsWindowVisible(splash.window()));
            EXPECT_TRUE(form.sent.empty());
            seenVisible = true;
        }
        MSG message;
        // Messages for this thread's windows are dispatched here, and done() is polled between
        // these passes.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(5);
    }
    const DWORD ended = timeGetTime() - start;
    ASSERT_TRUE(splash.done());
    EXPECT_TRUE(seenVisible);
    // The wall-clock bound is 10 ms below the requested 300, while the splash's own elapsedMs()
    // must exceed 300.
    EXPECT_GE(ended, 290u);
    EXPECT_GT(splash.elapsedMs(), 300);
    EXPECT_FALSE(IsWindowVisible(splash.window()));
    // Exactly two sends, in this order: the bare onSplashClosed call first, then the event
    // dispatch.
    EXPECT_EQ(form.sent, (std::vector<std::wstring>{
                             L"onSplashClosed ",
                             L"lyr.__dispatchEvent SplashClosed!}}v{}!Application!}}v{}!!}}v{}!"
                             L"status<{p}>true",
                         }));

    // After destroy the handle is null and done() reads false again.
    splash.destroy();
    EXPECT_FALSE(splash.window());
    EXPECT_FALSE(splash.done());
}

// With a zero duration the splash ends at its first tick. waitUntilDone returns only once done()
// is true.
TEST(SplashWindow, ZeroDurationEndsAtTheFirstTickAndWaitServesMessages) {
    const auto bmp = test::bmp24(1, 1, {0x808080});
    TellingForm form;
    SplashWindow splash;
    // Owned, as by the main form's window.
    win::UniqueHwnd owner(CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                          0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(splash.create(pictureOf(bmp), 0, owner.get(), GetModuleHandleW(nullptr),
                              {0, 0, 50, 50}, &form));
    const DWORD start = timeGetTime();
    splash.waitUntilDone();
    EXPECT_TRUE(splash.done());
    EXPECT_LT(timeGetTime() - start, 2000u);
    // Both sends are made even when the splash has no time to stay.
    EXPECT_EQ(form.sent.size(), 2u);

    // A second splash in the same run finds its class registered.
    ASSERT_TRUE(splash.create(pictureOf(bmp), 0, nullptr, GetModuleHandleW(nullptr), {0, 0, 50, 50},
                              nullptr));
    splash.waitUntilDone();
    EXPECT_TRUE(splash.done());
}

TEST(SplashWindow, PngSplashIsLayeredWithItsOwnAlpha) {
    const auto png = test::pngBytes(2, 1, {0xFFFF0000, 0x00000000});
    SplashWindow splash;
    ASSERT_TRUE(splash.create(pictureOf(png), 0, nullptr, GetModuleHandleW(nullptr),
                              {10, 10, 210, 110}, nullptr));
    // Only the PNG case checks for the layered style, and the window is already visible before any
    // wait.
    EXPECT_TRUE(GetWindowLongPtrW(splash.window(), GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_TRUE(IsWindowVisible(splash.window()));
    splash.waitUntilDone();
    EXPECT_FALSE(IsWindowVisible(splash.window()));
}

} // namespace
} // namespace lyr::app
