// The fade thread: fading in to the final opacity, fading out before the
// program ends, pacing by the step time, and waking the message loop.
#include "FormsTestSupport.h"

#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace lyr::forms::test {
namespace {

using FormFadeTest = FormsTest;

// Pumps messages until `done` or about five seconds passed.
template <typename Done> bool waitFor(Done done) {
    for (int i = 0; i < 500 && !done(); ++i) {
        pump();
        Sleep(10);
    }
    return done();
}

TEST_F(FormFadeTest, LayeredFormsFadeInToTheirFinalOpacity) {
    auto definition = formDefinition(scriptedMovie(10, {}));
    definition.shapeKind = 1;
    definition.finalOpacity = 200;
    definition.fadeIn = 1;
    definition.fadeStepTime = 4;
    Form& fading = makeForm(1, definition);
    ASSERT_TRUE(created);
    EXPECT_LT(layeredAlpha(fading.window()), 200) << "starts transparent";
    EXPECT_TRUE(waitFor([&] { return layeredAlpha(fading.window()) == 200; }));

    definition.fadeIn = 0;
    Form& still = makeForm(2, definition);
    EXPECT_EQ(layeredAlpha(still.window()), 200) << "no fade: the final opacity at once";

    // Fading needs a layered or transparent form.
    auto plain = formDefinition(scriptedMovie(10, {}));
    plain.fadeIn = 1;
    plain.finalOpacity = 100;
    Form& opaque = makeForm(3, plain);
    EXPECT_FALSE(GetWindowLongPtrW(opaque.window(), GWL_EXSTYLE) & WS_EX_LAYERED);

    // Opacity is taken in its low eight bits.
    still.setOpacity(L"300");
    EXPECT_EQ(layeredAlpha(still.window()), 44);
    still.setOpacity(L"-1");
    EXPECT_EQ(layeredAlpha(still.window()), 255);
}

// The opacity as it changes, sampled every few milliseconds while the
// messages are served, until `done` (given the latest sample, so that a fade
// still running cannot pass the check between the sample and the test) or
// five seconds passed.
struct OpacitySample {
    DWORD atMs;
    int alpha;
};
template <typename Done> std::vector<OpacitySample> sampleOpacity(HWND window, Done done) {
    std::vector<OpacitySample> samples;
    const DWORD start = timeGetTime();
    while (timeGetTime() - start < 5000) {
        samples.push_back({timeGetTime() - start, layeredAlpha(window)});
        if (done(samples.back()))
            break;
        pump();
        Sleep(3);
    }
    return samples;
}

int distinctValues(const std::vector<OpacitySample>& samples) {
    std::vector<int> seen;
    for (const auto& s : samples)
        if (std::find(seen.begin(), seen.end(), s.alpha) == seen.end())
            seen.push_back(s.alpha);
    return static_cast<int>(seen.size());
}

TEST_F(FormFadeTest, FadesArePacedByTheStepTime) {
    // One step of opacity per 4 ms: 200 steps cannot take less than 800 ms
    // however late the thread wakes, and pass through many values.
    auto definition = formDefinition(scriptedMovie(10, {}), L"main");
    definition.shapeKind = 1;
    definition.finalOpacity = 200;
    definition.fadeIn = 1;
    definition.fadeOut = 1;
    definition.fadeStepTime = 4;
    Form& main = makeForm(0, definition);
    ASSERT_TRUE(created);
    const auto in =
        sampleOpacity(main.window(), [](const OpacitySample& last) { return last.alpha == 200; });
    ASSERT_EQ(in.back().alpha, 200) << "the fade-in ends at the final opacity";
    // The fade may have begun before the first sample: what is left of it
    // after that sample still needs its steps' time.
    EXPECT_GE(in.back().atMs - in.front().atMs + 20, (200u - in.front().alpha) * 4)
        << "paced by elapsed time; first sample " << in.front().alpha;
    // A jump would show two values; a busy machine samples a fade sparsely.
    EXPECT_GE(distinctValues(in), 5) << "a fade, not a jump";
    for (size_t i = 1; i < in.size(); ++i)
        ASSERT_GE(in[i].alpha, in[i - 1].alpha) << "at " << in[i].atMs << " ms";

    main.closeApplication();
    const auto out =
        sampleOpacity(main.window(), [&](const OpacitySample&) { return main.quitRequested(); });
    ASSERT_TRUE(main.quitRequested());
    EXPECT_GE(distinctValues(out), 4);
    // Down to nothing, then the hidden window gets its final opacity back.
    auto fading = out;
    while (fading.size() > 1 && fading.back().alpha == 200)
        fading.pop_back();
    for (size_t i = 1; i < fading.size(); ++i)
        ASSERT_LE(fading[i].alpha, fading[i - 1].alpha) << "at " << fading[i].atMs << " ms";
    EXPECT_GE(out.back().atMs + 20, 800u) << "200 steps of 4 ms";
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(layeredAlpha(main.window()), 200);
}

TEST_F(FormFadeTest, FadeOutStartsFromTheOpacityShown) {
    // No fade-in: the form shows its final opacity from the start, and the
    // fade-out still passes through the values below it.
    auto definition = formDefinition(scriptedMovie(10, {}), L"main");
    definition.shapeKind = 1;
    definition.finalOpacity = 150;
    definition.fadeOut = 1;
    definition.fadeStepTime = 3;
    Form& main = makeForm(0, definition);
    ASSERT_TRUE(created);
    EXPECT_EQ(layeredAlpha(main.window()), 150);
    main.setOpacity(L"120"); // the movie's own change counts too
    main.closeApplication();
    const auto out =
        sampleOpacity(main.window(), [&](const OpacitySample&) { return main.quitRequested(); });
    ASSERT_TRUE(main.quitRequested());
    EXPECT_GE(distinctValues(out), 4);
    EXPECT_GE(out.back().atMs + 20, 360u) << "120 steps of 3 ms";
}

TEST_F(FormFadeTest, MainFormFadesOutBeforeTheProgramEnds) {
    auto definition = formDefinition(scriptedMovie(10, {}), L"main");
    definition.shapeKind = 1;
    definition.finalOpacity = 120;
    definition.fadeOut = 1;
    definition.fadeStepTime = 3;
    Form& main = makeForm(0, definition);
    ASSERT_TRUE(created);
    main.closeApplication();
    EXPECT_FALSE(main.quitRequested()) << "the fade-out comes first";
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(waitFor([&] { return main.quitRequested(); }));
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(layeredAlpha(main.window()), 120) << "the hidden window gets its opacity back";
}

// The program's loop sleeps in GetMessageW, where the window changes the
// fade thread makes are handled without a return: the end of a fade-out must
// wake it, or the program would wait for some unrelated message to end.
TEST_F(FormFadeTest, EndOfAFadeOutWakesTheMessageLoop) {
    auto definition = formDefinition(scriptedMovie(10, {}), L"main");
    definition.shapeKind = 1;
    definition.finalOpacity = 60;
    definition.fadeOut = 1;
    definition.fadeStepTime = 1;
    Form& main = makeForm(0, definition);
    ASSERT_TRUE(created);

    // Breaks the loop below when nothing else does.
    const win::UniqueHandle finished(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<bool> timedOut{false};
    const DWORD loopThread = GetCurrentThreadId();
    std::thread watchdog([&] {
        if (WaitForSingleObject(finished.get(), 30000) == WAIT_TIMEOUT) {
            timedOut = true;
            PostThreadMessageW(loopThread, WM_APP, 0, 0);
        }
    });
    main.closeApplication();
    MSG msg;
    while (!main.quitRequested() && !timedOut && GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    SetEvent(finished.get());
    watchdog.join();
    EXPECT_TRUE(main.quitRequested());
    EXPECT_FALSE(timedOut) << "nothing woke the loop after the fade-out";
}

// A transparent form's movie plays in its popup: a fade-out hides both.
TEST_F(FormFadeTest, TransparentMainFormFadesOutWithItsMovie) {
    auto definition = formDefinition(scriptedMovie(10, {}), L"main");
    definition.shapeKind = 3;
    definition.finalOpacity = 200;
    definition.fadeOut = 1;
    definition.fadeStepTime = 1;
    Form& main = makeForm(0, definition);
    ASSERT_TRUE(created);
    HWND player = main.playerWindow();
    ASSERT_TRUE(IsWindowVisible(player));
    main.closeApplication();
    EXPECT_TRUE(waitFor([&] { return main.quitRequested(); }));
    pump();
    EXPECT_FALSE(IsWindowVisible(main.window()));
    EXPECT_FALSE(IsWindowVisible(player)) << "the movie shows again after the fade-out";
}

TEST_F(FormFadeTest, ClosingOneFadingFormLeavesTheOthersFade) {
    auto definition = formDefinition(scriptedMovie(10, {}));
    definition.shapeKind = 1;
    definition.finalOpacity = 255;
    definition.fadeIn = 1;
    definition.fadeStepTime = 4;
    Form& first = makeForm(1, definition);
    Form& second = makeForm(2, definition);
    first.close();
    EXPECT_EQ(first.window(), nullptr);
    EXPECT_TRUE(waitFor([&] { return layeredAlpha(second.window()) == 255; }));
}

} // namespace
} // namespace lyr::forms::test
