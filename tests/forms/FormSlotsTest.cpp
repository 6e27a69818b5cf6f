// The form as extension modules see it: every operation reached by its slot
// in the interface's table, and the data members in their order after it.
#include "FormsTestSupport.h"

#include "tests/support/SlotCall.h"

namespace lyr::forms::test {
namespace {

using FormSlotsTest = FormsTest;

using lyr::test::callSlot;

// callSlot calls the entry at the given index of the interface's table, so these expectations fix
// the index of each operation; moving an entry in the table would make them fail.
TEST_F(FormSlotsTest, ExtensionsReachEveryOperationByItsSlot) {
    auto definition = formDefinition(scriptedMovie(10, {}), L"slots");
    definition.topmost = true;
    Form& form = makeForm(7, definition);
    ASSERT_TRUE(created);
    FormInterface* f = &form;
    transcript.clear();

    // Slots 1 to 6 are getters: the id 7 passed to makeForm, the form window, the module instance,
    // the player window, the topmost switch set above and the form's display name.
    EXPECT_EQ((callSlot<int>(f, 1)), 7);
    EXPECT_EQ((callSlot<void*>(f, 2)), form.window());
    EXPECT_EQ((callSlot<void*>(f, 3)), app.moduleInstance());
    EXPECT_EQ((callSlot<void*>(f, 4)), form.playerWindow());
    EXPECT_TRUE((callSlot<bool>(f, 5)));
    EXPECT_STREQ((callSlot<const wchar_t*>(f, 6)), L"test form");

    // Slot 39 sets the window title, which is read back here from the window itself.
    callSlot<void, const wchar_t*>(f, 39, L"by slot 39");
    wchar_t title[64] = {};
    GetWindowTextW(form.window(), title, 64);
    EXPECT_STREQ(title, L"by slot 39");

    const std::wstring x = L"321";
    callSlot<void, const std::wstring*>(f, 47, &x); // a reference is passed as a pointer
    // Slot 47 takes the number as text, and slot 46 returns it parsed as the integer 321.
    EXPECT_EQ((callSlot<int>(f, 46)), 321);
    // Pending messages are handled before the geometry is read, so the rectangle compared with
    // slots 43, 35 and 48 is the current one.
    pump();
    transcript.clear();
    RECT r{};
    GetWindowRect(form.window(), &r);
    EXPECT_EQ((callSlot<int>(f, 43)), r.right - r.left);
    EXPECT_EQ((callSlot<int>(f, 35)), r.bottom - r.top);
    EXPECT_EQ((callSlot<int>(f, 48)), r.top);
    EXPECT_TRUE((callSlot<bool>(f, 41)));

    // Slot 58 gives 0 for the exact text drag and nonzero for Drag, so its comparison is
    // case-sensitive.
    EXPECT_EQ((callSlot<int, const wchar_t*>(f, 58, L"drag")), 0);
    EXPECT_NE((callSlot<int, const wchar_t*>(f, 58, L"Drag")), 0);
    EXPECT_FALSE((callSlot<bool>(f, 37)));

    // Slot 60 with 2 appears as the single scalemode event 2; slots 9, 104 and 103 each add one
    // delivery, checked in order below.
    EXPECT_TRUE((callSlot<bool, int>(f, 60, 2)));
    EXPECT_TRUE((callSlot<bool, const wchar_t*, const wchar_t*, const wchar_t*>(f, 9, L"onTagged",
                                                                                L"a;b", L";")));
    const std::wstring function = L"direct", joined = L"x!}}v{}!y";
    // Slot 104 puts the function name in front of the already joined arguments, using the same
    // separator they use, and makes one var delivery.
    EXPECT_TRUE(
        (callSlot<bool, const std::wstring*, const std::wstring*>(f, 104, &function, &joined)));
    const std::wstring request = L"<invoke name=\"f\"><arguments></arguments></invoke>";
    // Slot 103 passes the XML request on unchanged, behind the prefix xml and a space.
    EXPECT_TRUE((callSlot<bool, const std::wstring*>(f, 103, &request)));
    EXPECT_EQ(transcript.events(L"scalemode"), std::vector<std::wstring>{L"2"});
    EXPECT_EQ(transcript.deliveries(),
              (std::vector<std::wstring>{var({L"onTagged", L"a", L"b"}),
                                         L"var direct!}}v{}!x!}}v{}!y", L"xml " + request}));

    callSlot<void>(f, 66); // enableExitHandler
    // Cleared first so only the deliveries caused by WM_CLOSE are counted.
    transcript.clear();
    SendMessageW(form.window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(transcript.deliveries().size(), 2u) << "FormClose after slot 66";

    // The data members follow the table pointer in their order.
    form.callbackMode = true;
    form.name = L"renamed";
    // The object is read as raw bytes: the table pointer comes first, then the callback-mode byte
    // and the transparent byte, then two wide strings.
    const auto* bytes = reinterpret_cast<const unsigned char*>(f);
    EXPECT_EQ(bytes[sizeof(void*)], 1) << "callback mode";
    EXPECT_EQ(bytes[sizeof(void*) + 1], 0) << "transparent";
    // The name's offset is the first position after those two bytes, rounded up to std::wstring's
    // alignment; with 8-byte pointers and alignment 8 that is (8 + 2 + 7) / 8 * 8 = 16.
    const size_t nameOffset = (sizeof(void*) + 2 + alignof(std::wstring) - 1) /
                              alignof(std::wstring) * alignof(std::wstring);
    EXPECT_EQ(*reinterpret_cast<const std::wstring*>(bytes + nameOffset), L"renamed");
    // The next wide string follows directly, sizeof(std::wstring) bytes later, and holds the
    // main-menu mode.
    EXPECT_EQ(*reinterpret_cast<const std::wstring*>(bytes + nameOffset + sizeof(std::wstring)),
              L"normal")
        << "main-menu mode";
}

} // namespace
} // namespace lyr::forms::test
