// The one window-procedure helper: binding at WM_NCCREATE, the last message,
// the exception guard, and subclasses through the common controls' chain.
#include "common/win/UniqueHandle.h"
#include "common/win/WindowProc.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace lyr::win {
namespace {

constexpr UINT kThrow = WM_APP + 1;
constexpr UINT kAnswer = WM_APP + 2;

// Records the messages it gets; the test owns it.
class Bound {
  public:
    static Bound* attachTo(HWND window, const CREATESTRUCTW& create) {
        auto* self = static_cast<Bound*>(create.lpCreateParams);
        if (self)
            self->window = window;
        return self;
    }
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        seen.push_back(message);
        if (message == WM_NCDESTROY)
            boundAtLastMessage = GetWindowLongPtrW(window, GWLP_USERDATA) != 0;
        if (message == kThrow)
            throw std::runtime_error("handler failed");
        if (message == kAnswer)
            return 42;
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND window = nullptr;
    std::vector<UINT> seen;
    bool boundAtLastMessage = true;
};

constexpr wchar_t kClass[] = L"LyrTestBoundWindow";

UniqueHwnd makeWindow(Bound* object) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    EXPECT_TRUE(registerWindowClass(instance, kClass,
                                    windowProc<Bound, &Bound::attachTo, &Bound::onMessage>));
    return UniqueHwnd(CreateWindowExW(0, kClass, L"", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr,
                                      instance, object));
}

TEST(WindowProcTest, ClassRegisteredOnceWithItsLook) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    constexpr wchar_t kLooked[] = L"LyrTestLookedWindow";
    HCURSOR cross = LoadCursorW(nullptr, IDC_CROSS);
    ASSERT_TRUE(
        registerWindowClass(instance, kLooked, DefWindowProcW,
                            {CS_HREDRAW | CS_DBLCLKS, nullptr, cross, windowColourBrush()}));
    // A later registration of the run finds the class and leaves it as it was.
    EXPECT_TRUE(registerWindowClass(instance, kLooked, DefWindowProcW));
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetClassInfoExW(instance, kLooked, &info));
    EXPECT_EQ(info.style, static_cast<UINT>(CS_HREDRAW | CS_DBLCLKS));
    EXPECT_EQ(info.hCursor, cross);
    EXPECT_EQ(info.hbrBackground, windowColourBrush());
    EXPECT_EQ(info.hIcon, nullptr);
    UnregisterClassW(kLooked, instance);

}

TEST(WindowProcTest, BindsAtNcCreateAndLetsGoBeforeTheLastMessage) {
    Bound object;
    UniqueHwnd window = makeWindow(&object);
    ASSERT_TRUE(window);
    EXPECT_EQ(object.window, window.get());
    ASSERT_FALSE(object.seen.empty());
    EXPECT_EQ(object.seen.front(), UINT(WM_NCCREATE)) << "the object sees its window's creation";

    EXPECT_EQ(SendMessageW(window.get(), kAnswer, 0, 0), 42);
    window.reset();
    EXPECT_EQ(object.seen.back(), UINT(WM_NCDESTROY));
    EXPECT_FALSE(object.boundAtLastMessage);
}

TEST(WindowProcTest, NoObjectMeansNoWindow) {
    EXPECT_FALSE(makeWindow(nullptr));
}

TEST(WindowProcTest, AThrowingHandlerGetsTheDefaultAnswer) {
    Bound object;
    UniqueHwnd window = makeWindow(&object);
    ASSERT_TRUE(window);
    EXPECT_EQ(SendMessageW(window.get(), kThrow, 0, 0), 0) << "DefWindowProcW's answer";
    EXPECT_EQ(SendMessageW(window.get(), kAnswer, 0, 0), 42) << "and the window goes on";
}

// A subclass that answers one message, throws on another and passes the rest on.
class Watcher {
  public:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        seen.push_back(message);
        if (message == kThrow)
            throw std::runtime_error("subclass failed");
        if (message == kAnswer)
            return 7;
        return subclass.passOn(message, wParam, lParam);
    }

    using Subclass = WindowSubclass<Watcher, &Watcher::onMessage>;
    Subclass subclass;
    std::vector<UINT> seen;
};

TEST(WindowProcTest, SubclassSitsInFrontAndPassesOn) {
    Bound inner;
    UniqueHwnd window = makeWindow(&inner);
    ASSERT_TRUE(window);
    Watcher watcher;
    ASSERT_TRUE(watcher.subclass.install(window.get(), &watcher));

    EXPECT_EQ(SendMessageW(window.get(), kAnswer, 0, 0), 7) << "consumed by the subclass";
    inner.seen.clear();
    EXPECT_EQ(SendMessageW(window.get(), kThrow, 0, 0), 0);
    EXPECT_EQ(inner.seen, std::vector<UINT>{kThrow})
        << "a throwing subclass hands the message on to the window's own procedure";

    watcher.subclass.remove();
    EXPECT_EQ(SendMessageW(window.get(), kAnswer, 0, 0), 42) << "the window's own answer again";
}

TEST(WindowProcTest, SubclassGoesWithItsWindow) {
    Bound inner;
    UniqueHwnd window = makeWindow(&inner);
    ASSERT_TRUE(window);
    Watcher watcher;
    ASSERT_TRUE(watcher.subclass.install(window.get(), &watcher));
    window.reset();
    EXPECT_EQ(watcher.seen.back(), UINT(WM_NCDESTROY));
    EXPECT_EQ(inner.seen.back(), UINT(WM_NCDESTROY)) << "passed on to the window's own procedure";
    EXPECT_EQ(watcher.subclass.window(), nullptr) << "the owner forgot the window";
}

} // namespace
} // namespace lyr::win
