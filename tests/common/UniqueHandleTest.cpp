/*
 * Checks the owning wrappers from UniqueHandle.h against real objects: kernel events, files, find
 * handles, windows, GDI selections, a reference-counting COM object, heap and local memory, and
 * scopeExit. Each test ends ownership in a different way: by destructor, move, reset, release, put
 * or dismiss. It then asks the system whether the handle or block is still live.
 */
#include "common/win/UniqueHandle.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <stdexcept>

namespace lyr::win {
namespace {

// GetHandleInformation fails on a closed handle. That is how the tests see whether an owner closed
// it.
bool isOpen(HANDLE h) {
    DWORD flags = 0;
    return GetHandleInformation(h, &flags) != 0;
}

// An unnamed manual-reset event gives a cheap kernel handle to own.
HANDLE newEvent() {
    return CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

TEST(UniqueHandleTest, ClosesOnceWhateverWayOwnershipEnds) {
    HANDLE raw = newEvent();
    {
        UniqueHandle owner{raw};
        EXPECT_TRUE(owner);
        EXPECT_EQ(owner.get(), raw);
    }
    EXPECT_FALSE(isOpen(raw));

    HANDLE moved = newEvent();
    UniqueHandle target;
    {
        UniqueHandle source{moved};
        // The move hands the handle over without closing it, and the emptied source does not close
        // it at scope end.
        target = std::move(source);
        EXPECT_FALSE(source);
    }
    EXPECT_TRUE(isOpen(moved));
    HANDLE replacement = newEvent();
    // reset with a new handle closes the old one.
    target.reset(replacement);
    EXPECT_FALSE(isOpen(moved));
    EXPECT_TRUE(isOpen(replacement));

    // release gives up ownership without closing, so the following reset() leaves the handle open
    // for the test to close.
    HANDLE kept = target.release();
    EXPECT_FALSE(target);
    target.reset();
    EXPECT_TRUE(isOpen(kept));
    CloseHandle(kept);
}

TEST(UniqueHandleTest, PutClosesTheOldValueFirst) {
    HANDLE old = newEvent();
    UniqueHandle owner{old};
    // put closes the current handle and returns a slot set to null, ready to be written like an
    // out-parameter.
    HANDLE* slot = owner.put();
    EXPECT_FALSE(isOpen(old));
    EXPECT_EQ(*slot, nullptr);
    *slot = newEvent();
    EXPECT_TRUE(isOpen(owner.get()));
}

TEST(UniqueHandleTest, FileAndFindOwnersTreatInvalidHandleValueAsEmpty) {
    UniqueFile file;
    // File and find owners treat INVALID_HANDLE_VALUE as empty, which is what CreateFileW and
    // FindFirstFileW return on failure.
    EXPECT_EQ(file.get(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(file);
    file.reset(
        CreateFileW(L"C:\\no\\such\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(file);

    WIN32_FIND_DATAW data{};
    UniqueFind none{FindFirstFileW(L"C:\\no\\such\\*.x", &data)};
    EXPECT_FALSE(none);
    // This expects a C:\windows folder to exist.
    UniqueFind some{FindFirstFileW(L"C:\\windows\\*", &data)};
    EXPECT_TRUE(some);

    // A null kernel handle is not "empty" for a file owner and vice versa.
    UniqueHandle event;
    EXPECT_EQ(event.get(), nullptr);
}

TEST(UniqueHandleTest, WindowOwnerDestroysTheWindow) {
    UniqueHwnd window{
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr)};
    ASSERT_TRUE(window);
    HWND raw = window.get();
    // reset destroys the window rather than just dropping it.
    window.reset();
    EXPECT_FALSE(IsWindow(raw));
}

TEST(UniqueHandleTest, SelectedObjectIsRestored) {
    UniqueHdc dc{CreateCompatibleDC(nullptr)};
    ASSERT_TRUE(dc);
    UniqueHbrush brush{CreateSolidBrush(RGB(1, 2, 3))};
    HGDIOBJ before = GetCurrentObject(dc.get(), OBJ_BRUSH);
    {
        // The brush that was selected before comes back when SelectedObject leaves scope.
        SelectedObject selected(dc.get(), brush.get());
        EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_BRUSH), brush.get());
    }
    EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_BRUSH), before);
}

// Counts its references, so the test sees what the owner does with them.
struct Counted : IUnknown {
    // Starts at 1 for the reference handed to the owner. Release never frees, because the object
    // lives on the test's stack.
    ULONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

TEST(UniqueHandleTest, ComOwnerHoldsOneReference) {
    Counted object;
    {
        // Adopting the pointer takes over its existing reference, and moving keeps the count at 1.
        // putVoid releases the held reference, so the test adds the reference a real out-parameter
        // would carry before storing the pointer. The destructor then brings the count back to 0.
        UniqueCom<IUnknown> first{&object};
        UniqueCom<IUnknown> second = std::move(first);
        EXPECT_EQ(object.refs, 1u);
        void** slot = second.putVoid();
        EXPECT_EQ(object.refs, 0u);
        object.AddRef();
        *slot = &object;
    }
    EXPECT_EQ(object.refs, 0u);
}

TEST(UniqueHandleTest, HeapMemoryGoesBackToItsHeap) {
    HANDLE heap = GetProcessHeap();
    void* kept = HeapAlloc(heap, 0, 64);
    void* freed = HeapAlloc(heap, 0, 64);
    ASSERT_TRUE(kept && freed);
    {
        // release returns the pointer and leaves the block allocated. other frees its block at
        // scope end.
        UniqueProcessHeapMem<> owner{kept};
        UniqueProcessHeapMem<> other{freed};
        EXPECT_EQ(owner.release(), kept);
    }
    EXPECT_TRUE(HeapValidate(heap, 0, kept)) << "released, so still allocated";
    EXPECT_FALSE(HeapValidate(heap, 0, freed)) << "freed with its owner";
    HeapFree(heap, 0, kept);

    int count = 0;
    // The array from CommandLineToArgvW is freed with LocalFree, so it goes to the local-memory
    // owner. The quoted a b stays one argument.
    const UniqueLocalMem<wchar_t*> arguments{CommandLineToArgvW(L"lyr.exe /s \"a b\"", &count)};
    ASSERT_TRUE(arguments);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(arguments.get()[2], L"a b");
}

TEST(UniqueHandleTest, ScopeExitRunsOnceHoweverTheScopeEnds) {
    int runs = 0;
    {
        // The clean-up runs once at a normal exit and once during unwinding, and never after
        // dismiss.
        const auto cleanUp = scopeExit([&] { ++runs; });
        EXPECT_EQ(runs, 0);
    }
    EXPECT_EQ(runs, 1);
    try {
        const auto cleanUp = scopeExit([&] { ++runs; });
        throw std::runtime_error("unwinding");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(runs, 2) << "ran while the exception left the scope";
    {
        auto cleanUp = scopeExit([&] { ++runs; });
        cleanUp.dismiss();
    }
    EXPECT_EQ(runs, 2) << "a dismissed clean-up does not run";
}

} // namespace
} // namespace lyr::win
