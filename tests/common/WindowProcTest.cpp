// The one window-procedure helper: binding at WM_NCCREATE, the last message,
// the exception guard, and subclasses through the runtime's own chain.
#include "common/win/UniqueHandle.h"
#include "common/win/WindowProc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace lyr::win {
namespace {

// Private messages in the WM_APP range. kThrow makes handlers throw, kAnswer asks for a handler's
// own answer, and kPass just travels down the chain.
constexpr UINT kThrow = WM_APP + 1;
constexpr UINT kAnswer = WM_APP + 2;
constexpr UINT kPass = WM_APP + 3;

// Records the messages it gets; the test owns it.
class Bound {
  public:
    // Records every message from creation on and answers kAnswer with 42. Everything else goes to
    // DefWindowProcW, which answers 0 to the private messages.
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        seen.push_back(message);
        // GWLP_USERDATA is read at the last message. The tests expect it to be zero already, so
        // the helper must have unbound the object before WM_NCDESTROY reaches it.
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
    // This starts true so that a WM_NCDESTROY that never arrives also fails the check.
    bool boundAtLastMessage = true;
};

constexpr wchar_t kClass[] = L"LyrTestBoundWindow";

// registerWindowClass also succeeds for a class already registered, so every test can call this.
// The object passed as the creation parameter becomes the window's handler, and its window field
// gets the new handle.
UniqueHwnd makeWindow(Bound* object) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    EXPECT_TRUE(registerWindowClass(
        instance, kClass,
        windowProc<Bound, &attachCreateParam<Bound, &Bound::window>, &Bound::onMessage>));
    return UniqueHwnd(CreateWindowExW(0, kClass, L"", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr,
                                      instance, object));
}

TEST(WindowProcTest, ClassRegisteredOnceWithItsLook) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    constexpr wchar_t kLooked[] = L"LyrTestLookedWindow";
    HCURSOR cross = LoadCursorW(nullptr, IDC_CROSS);
    // Style, cursor and background are given here, and the second, plain registration must not
    // change them.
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
    // Unregistering keeps the class from outliving this test.
    UnregisterClassW(kLooked, instance);
}

TEST(WindowProcTest, BindsAtNcCreateAndLetsGoBeforeTheLastMessage) {
    Bound object;
    UniqueHwnd window = makeWindow(&object);
    ASSERT_TRUE(window);
    EXPECT_EQ(object.window, window.get());
    ASSERT_FALSE(object.seen.empty());
    EXPECT_EQ(object.seen.front(), UINT(WM_NCCREATE)) << "the object sees its window's creation";

    // Messages sent after creation reach the object's handler.
    EXPECT_EQ(SendMessageW(window.get(), kAnswer, 0, 0), 42);
    window.reset();
    EXPECT_EQ(object.seen.back(), UINT(WM_NCDESTROY));
    EXPECT_FALSE(object.boundAtLastMessage);
}

TEST(WindowProcTest, NoObjectMeansNoWindow) {
    // A null creation parameter must make CreateWindowExW fail.
    EXPECT_FALSE(makeWindow(nullptr));
}

// Owns its window. Records what its owner holds at the messages of the
// window's making and ending; refuses WM_CREATE when told to.
class Owning {
  public:
    // Records what the owner holds at WM_CREATE and WM_DESTROY. Returning -1 from WM_CREATE makes
    // the system destroy the window and makes CreateWindowExW return null.
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_CREATE) {
            heldAtCreate = window.get();
            if (refuseCreate)
                return -1;
        }
        if (message == WM_DESTROY)
            heldAtDestroy = window.get();
        return DefWindowProcW(window.get(), message, wParam, lParam);
    }

    // attachOwnedWindow places the new handle here during creation, already by the time WM_CREATE
    // arrives.
    UniqueHwnd window;
    bool refuseCreate = false;
    HWND heldAtCreate = nullptr;
    HWND heldAtDestroy = nullptr;
};

bool makeOwnedWindow(Owning& object) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    constexpr wchar_t kOwnedClass[] = L"LyrTestOwnedWindow";
    EXPECT_TRUE(registerWindowClass(
        instance, kOwnedClass,
        windowProc<Owning, &attachOwnedWindow<Owning, &Owning::window>, &Owning::onMessage>));
    // ownedWindowMade turns CreateWindowExW's result and the owner into success or failure. When
    // creation was refused, the tests expect failure and an empty owner.
    return ownedWindowMade(CreateWindowExW(0, kOwnedClass, L"", WS_POPUP, 0, 0, 20, 20, nullptr,
                                           nullptr, instance, &object),
                           object.window);
}

TEST(WindowProcTest, AnOwnedWindowIsInItsOwnerFromItsMakingToItsEnd) {
    Owning object;
    ASSERT_TRUE(makeOwnedWindow(object));
    const HWND made = object.window.get();
    ASSERT_TRUE(IsWindow(made));
    EXPECT_EQ(object.heldAtCreate, made);

    // Destroying through the owner still shows the window at WM_DESTROY, and the owner is empty
    // afterwards.
    object.window.reset();
    EXPECT_FALSE(IsWindow(made));
    EXPECT_EQ(object.heldAtDestroy, made) << "the owner shows the window while it is destroyed";
    EXPECT_FALSE(object.window);
}

TEST(WindowProcTest, AnOwnedWindowRefusedAfterItsNcCreateLeavesItsOwnerEmpty) {
    Owning object;
    object.refuseCreate = true;
    EXPECT_FALSE(makeOwnedWindow(object));
    // WM_CREATE saw the window in the owner, yet afterwards it is gone and the owner holds
    // nothing.
    EXPECT_NE(object.heldAtCreate, nullptr);
    EXPECT_FALSE(IsWindow(object.heldAtCreate)) << "the system destroyed it";
    EXPECT_FALSE(object.window);
}

TEST(WindowProcTest, AThrowingHandlerGetsTheDefaultAnswer) {
    Bound object;
    UniqueHwnd window = makeWindow(&object);
    ASSERT_TRUE(window);
    // The guard catches the exception and answers with DefWindowProcW's 0, and later messages
    // still reach the handler.
    EXPECT_EQ(SendMessageW(window.get(), kThrow, 0, 0), 0) << "DefWindowProcW's answer";
    EXPECT_EQ(SendMessageW(window.get(), kAnswer, 0, 0), 42) << "and the window goes on";
}

// A subclass that answers one message, throws on another and passes the rest
// on. It marks the trail with its letter as kPass and WM_NCDESTROY go by, and
// lets go of the window after passing on `letGoAt`.
class Watcher {
  public:
    Watcher() = default;
    // letGoAt names the message after which the subclass removes itself, once it has passed that
    // message on.
    Watcher(std::string* trail_, char mark_, UINT letGoAt_ = 0)
        : trail(trail_), mark(mark_), letGoAt(letGoAt_) {}

    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        seen.push_back(message);
        // The mark is added before passing on, so a trail reads from the top of the chain
        // downward.
        if (trail && (message == kPass || message == WM_NCDESTROY))
            *trail += mark;
        if (message == kThrow)
            throw std::runtime_error("subclass failed");
        if (message == kAnswer)
            return 7;
        // Passing on first and removing afterwards exercises removal from inside a message.
        const LRESULT result = subclass.passOn(message, wParam, lParam);
        if (message == letGoAt)
            subclass.remove();
        return result;
    }

    using Subclass = WindowSubclass<Watcher, &Watcher::onMessage>;
    Subclass subclass;
    std::vector<UINT> seen;
    std::string* trail = nullptr;
    char mark = '?';
    UINT letGoAt = 0;
};

// Someone else's subclass, put on with the plain procedure swap.
struct Foreign {
    // Put on with SetWindowLongPtrW, it sends every message to the procedure it replaced, which is
    // held in next. calls counts the kPass messages.
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kPass)
            ++calls;
        return CallWindowProcW(next, window, message, wParam, lParam);
    }
    static inline WNDPROC next = nullptr;
    static inline int calls = 0;
};

// Returns the window's current top procedure, used to see who sits at the front of the chain.
WNDPROC procedureOf(HWND window) {
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
}

TEST(WindowProcTest, SubclassSitsInFrontAndPassesOn) {
    Bound inner;
    UniqueHwnd window = makeWindow(&inner);
    ASSERT_TRUE(window);
    Watcher watcher;
    ASSERT_TRUE(watcher.subclass.install(window.get(), &watcher));

    EXPECT_EQ(SendMessageW(window.get(), kAnswer, 0, 0), 7) << "consumed by the subclass";
    inner.seen.clear();
    // The subclass throws, so the message goes on to Bound. Bound throws too, and its guard
    // answers 0. Bound having seen kThrow proves the hand-on.
    EXPECT_EQ(SendMessageW(window.get(), kThrow, 0, 0), 0);
    EXPECT_EQ(inner.seen, std::vector<UINT>{kThrow})
        << "a throwing subclass hands the message on to the window's own procedure";

    watcher.subclass.remove();
    // Once removed, the subclass no longer answers 7.
    EXPECT_EQ(SendMessageW(window.get(), kAnswer, 0, 0), 42) << "the window's own answer again";
}

TEST(WindowProcTest, SubclassGoesWithItsWindow) {
    Bound inner;
    UniqueHwnd window = makeWindow(&inner);
    ASSERT_TRUE(window);
    Watcher watcher;
    ASSERT_TRUE(watcher.subclass.install(window.get(), &watcher));
    // Destroying the window passes WM_NCDESTROY through the subclass to Bound. After that window()
    // is null without any call to remove.
    window.reset();
    EXPECT_EQ(watcher.seen.back(), UINT(WM_NCDESTROY));
    EXPECT_EQ(inner.seen.back(), UINT(WM_NCDESTROY)) << "passed on to the window's own procedure";
    EXPECT_EQ(watcher.subclass.window(), nullptr) << "the owner forgot the window";
}

TEST(WindowProcTest, SubclassesLetGoInAnyOrder) {
    const struct {
        const char* what;
        bool firstOnLetsGoFirst;
    } cases[] = {{"the one below first", true}, {"the one on top first", false}};
    // Runs twice, removing first the lower and then the upper subclass. In either order the other
    // must keep working, and the window's own procedure must come back at the end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bound inner;
        UniqueHwnd window = makeWindow(&inner);
        ASSERT_TRUE(window);
        const WNDPROC own = procedureOf(window.get());
        std::string trail;
        Watcher below(&trail, 'b');
        Watcher above(&trail, 'a');
        ASSERT_TRUE(below.subclass.install(window.get(), &below));
        ASSERT_TRUE(above.subclass.install(window.get(), &above));
        // above was installed last, so its a is written before b.
        SendMessageW(window.get(), kPass, 0, 0);
        EXPECT_EQ(trail, "ab") << "the last one put on comes first";

        Watcher& first = c.firstOnLetsGoFirst ? below : above;
        Watcher& second = c.firstOnLetsGoFirst ? above : below;
        first.subclass.remove();
        trail.clear();
        inner.seen.clear();
        SendMessageW(window.get(), kPass, 0, 0);
        EXPECT_EQ(trail, std::string(1, second.mark));
        EXPECT_EQ(inner.seen, std::vector<UINT>{kPass}) << "still reaches the window";

        second.subclass.remove();
        trail.clear();
        EXPECT_EQ(SendMessageW(window.get(), kAnswer, 0, 0), 42);
        SendMessageW(window.get(), kPass, 0, 0);
        EXPECT_EQ(trail, "");
        // With both removed, the original procedure is at the top again.
        EXPECT_EQ(procedureOf(window.get()), own) << "the window has its procedure back";
    }
}

TEST(WindowProcTest, ASubclassUnderSomeoneElsesLeavesAPassThrough) {
    Bound inner;
    UniqueHwnd window = makeWindow(&inner);
    ASSERT_TRUE(window);
    const WNDPROC own = procedureOf(window.get());
    Watcher first;
    ASSERT_TRUE(first.subclass.install(window.get(), &first));
    Foreign::calls = 0;
    // Foreign goes on top of first's subclass, and its next is the procedure that was on top
    // before it.
    Foreign::next = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Foreign::proc)));

    // first cannot take its procedure out from under Foreign, so removing it leaves a
    // pass-through. kPass then goes from Foreign through what was left to Bound, and first no
    // longer sees it.
    first.subclass.remove();
    inner.seen.clear();
    SendMessageW(window.get(), kPass, 0, 0);
    EXPECT_EQ(Foreign::calls, 1);
    EXPECT_EQ(inner.seen, std::vector<UINT>{kPass}) << "through what was left behind";
    EXPECT_EQ(std::count(first.seen.begin(), first.seen.end(), kPass), 0);
    EXPECT_EQ(procedureOf(window.get()), &Foreign::proc) << "the other one stays on top";

    // A new subclass joins the chain left behind, under the other procedure.
    Watcher second;
    ASSERT_TRUE(second.subclass.install(window.get(), &second));
    // Foreign's count reaching 2 while second sees kPass shows the order: Foreign first, then
    // second.
    SendMessageW(window.get(), kPass, 0, 0);
    EXPECT_EQ(Foreign::calls, 2);
    ASSERT_FALSE(second.seen.empty());
    EXPECT_EQ(second.seen.back(), kPass);

    // The other one lets go of the window; then ours can give it back whole.
    SetWindowLongPtrW(window.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Foreign::next));
    // With Foreign back off, the top is the procedure that was left behind. Removing second then
    // restores own, and Bound answers 42 again.
    second.subclass.remove();
    EXPECT_EQ(procedureOf(window.get()), own);
    EXPECT_EQ(SendMessageW(window.get(), kAnswer, 0, 0), 42);
}

TEST(WindowProcTest, SubclassesGoWithTheirWindowWhateverTheyDoAtItsLastMessage) {
    const struct {
        const char* what;
        UINT topLetsGoAt;
    } cases[] = {{"they stay on", 0}, {"the top one lets go as it passes on", WM_NCDESTROY}};
    // Both subclasses must see WM_NCDESTROY and forget the window, whether they stay on or the top
    // one removes itself while passing that message on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bound inner;
        UniqueHwnd window = makeWindow(&inner);
        ASSERT_TRUE(window);
        std::string trail;
        Watcher below(&trail, 'b');
        Watcher above(&trail, 'a', c.topLetsGoAt);
        ASSERT_TRUE(below.subclass.install(window.get(), &below));
        ASSERT_TRUE(above.subclass.install(window.get(), &above));
        window.reset();
        EXPECT_EQ(trail, "ab") << "each sees the last message";
        EXPECT_EQ(inner.seen.back(), UINT(WM_NCDESTROY)) << "and so does the window";
        EXPECT_EQ(below.subclass.window(), nullptr);
        EXPECT_EQ(above.subclass.window(), nullptr);
        // Letting go of a window that is gone changes nothing.
        below.subclass.remove();
        EXPECT_EQ(below.subclass.window(), nullptr);
    }
}

TEST(WindowProcTest, SubclassOfNoWindowFails) {
    Watcher watcher;
    // install fails on a null window, and the subclass stays unattached.
    EXPECT_FALSE(watcher.subclass.install(nullptr, &watcher));
    Bound inner;
    // The UniqueHwnd that makeWindow returns is a temporary, destroyed at the end of this
    // statement, so gone is the handle of a window that no longer exists.
    HWND gone = makeWindow(&inner).get();
    EXPECT_FALSE(watcher.subclass.install(gone, &watcher)) << "a window already destroyed";
    EXPECT_EQ(watcher.subclass.window(), nullptr);
}

} // namespace
} // namespace lyr::win
