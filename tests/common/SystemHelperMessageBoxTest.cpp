/*
 * Drives SystemHelper::messageBox end to end. A DialogDriver, started with this thread's id, runs
 * a callback on a helper thread once the box appears. The callback records the caption, buttons
 * and icon, then presses a button or closes the box. The answer is one bit per result, mapped by
 * messageBoxAnswer, which the last test checks directly. In a type code the low byte picks the
 * icon and the bits under 0xFF00 pick the buttons. One of those button sets relabels OK and Cancel
 * as Abort and Ignore.
 */
#include "common/SystemHelper.h"
#include "tests/support/DialogDriver.h"

#include <gtest/gtest.h>

#include <map>

namespace lyr {
namespace {

using test::DialogDriver;

constexpr int kClose = 0; // close the box instead of pressing a button

// What the helper thread saw of the box before acting on it.
struct Seen {
    std::wstring caption;
    std::map<int, std::wstring> buttons; // present button ids and their texts
    HICON icon = nullptr;
};

// Callback for EnumChildWindows. It writes the icon of the first Static child whose style type is
// SS_ICON through param, and returns FALSE to end the walk there. Class names longer than the
// 16-character buffer get cut and can never equal Static.
BOOL CALLBACK findIcon(HWND child, LPARAM param) {
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    if (lstrcmpiW(className, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
        *reinterpret_cast<HICON*>(param) =
            reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        return FALSE;
    }
    return TRUE;
}

HICON iconOf(HWND box) {
    HICON found = nullptr;
    EnumChildWindows(box, findIcon, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Only the seven standard button ids are probed. Because buttons is a map, the ids come out in
// ascending order, which the expected lists follow.
Seen look(HWND box) {
    Seen seen;
    seen.caption = test::windowText(box);
    for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO})
        if (HWND button = GetDlgItem(box, id))
            seen.buttons[id] = test::windowText(button);
    seen.icon = iconOf(box);
    return seen;
}

// Shows the box on this thread while a helper thread presses `press`.
int showAndPress(int typeCode, int press, Seen& seen, const std::wstring& caption = L"Question") {
    // The callback runs on the helper thread while messageBox waits for its answer on this one.
    // finish reports whether a box appeared at all.
    DialogDriver driver(GetCurrentThreadId(), [&](HWND box) {
        seen = look(box);
        if (press == kClose)
            test::closeWindow(box);
        else
            test::pressButton(box, press);
    });
    int answer = SystemHelper::instance().messageBox(L"Go on?", caption, typeCode);
    EXPECT_TRUE(driver.finish()) << "no message box appeared";
    return answer;
}

struct BoxCase {
    int typeCode;
    int press;
    int answer;
    std::vector<int> buttons;
    LPCWSTR icon; // standard icon id, or null for none
};

class MessageBoxAnswerTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxAnswerTest, AnswersForThePressedButton) {
    const BoxCase& c = GetParam();
    Seen seen;
    EXPECT_EQ(showAndPress(c.typeCode, c.press, seen), c.answer);

    EXPECT_EQ(seen.caption, L"Question");
    std::vector<int> ids;
    for (const auto& [id, text] : seen.buttons)
        ids.push_back(id);
    EXPECT_EQ(ids, c.buttons);
    // Icons are compared by handle with LoadIconW of the same standard id.
    if (c.icon)
        EXPECT_EQ(seen.icon, LoadIconW(nullptr, c.icon));
    else
        EXPECT_EQ(seen.icon, nullptr);
    // Only the Abort/Ignore button set relabels OK and Cancel. Every other set must show neither
    // label.
    if ((c.typeCode & 0xFF00) == MessageBoxType::AbortIgnore) {
        EXPECT_EQ(seen.buttons[IDOK], L"&Abort");
        EXPECT_EQ(seen.buttons[IDCANCEL], L"&Ignore");
    } else {
        for (const auto& [id, text] : seen.buttons) {
            EXPECT_NE(text, L"&Abort");
            EXPECT_NE(text, L"&Ignore");
        }
    }
}

// Button ids listed in ascending order: IDOK 1, IDCANCEL 2, IDRETRY 4, IDYES 6, IDNO 7.
INSTANTIATE_TEST_SUITE_P(TypeCodes, MessageBoxAnswerTest,
                         ::testing::Values(
                             // information icon, OK and Cancel
                             BoxCase{516, IDOK, 16, {IDOK, IDCANCEL}, IDI_INFORMATION},
                             BoxCase{516, IDCANCEL, 2, {IDOK, IDCANCEL}, IDI_INFORMATION},
                             BoxCase{516, kClose, 2, {IDOK, IDCANCEL}, IDI_INFORMATION},
                             // warning icon, OK only
                             BoxCase{264, IDOK, 16, {IDOK}, IDI_WARNING},
                             BoxCase{264, kClose, 16, {IDOK}, IDI_WARNING},
                             // error icon, OK and Cancel relabelled Abort and Ignore
                             BoxCase{8194, IDOK, 1, {IDOK, IDCANCEL}, IDI_ERROR},
                             BoxCase{8194, IDCANCEL, 4, {IDOK, IDCANCEL}, IDI_ERROR},
                             BoxCase{8194, kClose, 4, {IDOK, IDCANCEL}, IDI_ERROR},
                             // the other button sets and icons
                             BoxCase{2049, IDYES, 64, {IDYES, IDNO}, IDI_QUESTION},
                             BoxCase{2049, IDNO, 8, {IDYES, IDNO}, IDI_QUESTION},
                             BoxCase{4097, IDCANCEL, 2, {IDCANCEL, IDYES, IDNO}, IDI_QUESTION},
                             BoxCase{1032, IDRETRY, 32, {IDCANCEL, IDRETRY}, IDI_WARNING},
                             // no icon for unknown low bytes, OK for unknown high parts
                             BoxCase{0x0310, IDOK, 16, {IDOK}, nullptr},
                             BoxCase{0, IDOK, 16, {IDOK}, nullptr}));

// A relabelled box is followed by a plain one, showing that the new labels do not carry over to
// the next box.
TEST(MessageBoxTest, RelabellingEndsWithItsBox) {
    Seen first, second;
    EXPECT_EQ(showAndPress(8194, IDOK, first), 1);
    EXPECT_EQ(showAndPress(516, IDOK, second), 16);
    EXPECT_EQ(first.buttons[IDOK], L"&Abort");
    EXPECT_NE(second.buttons[IDOK], L"&Abort");
    EXPECT_NE(second.buttons[IDCANCEL], L"&Ignore");
}

TEST(MessageBoxTest, OwnedByTheGivenWindow) {
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    HWND seenOwner = nullptr;
    DialogDriver driver(GetCurrentThreadId(), [&](HWND box) {
        // The box's GW_OWNER must be the window passed as the fourth argument.
        seenOwner = GetWindow(box, GW_OWNER);
        test::pressButton(box, IDOK);
    });
    EXPECT_EQ(SystemHelper::instance().messageBox(L"text", L"caption", 264, owner), 16);
    EXPECT_TRUE(driver.finish());
    EXPECT_EQ(seenOwner, owner);
    DestroyWindow(owner);
}

TEST(MessageBoxTest, AnswerTableForEveryResult) {
    struct Row {
        int result;
        int answer;
    };
    for (Row row : {Row{IDABORT, 1}, Row{IDCANCEL, 2}, Row{IDIGNORE, 4}, Row{IDNO, 8},
                    Row{IDOK, 16}, Row{IDRETRY, 32}, Row{IDYES, 64}, Row{0, 128}, Row{11, 128}})
        EXPECT_EQ(messageBoxAnswer(512, row.result), row.answer) << row.result;
    // With 256, the OK-only set as in 264, a cancel result counts as OK, 16. This is what closing
    // that box yields. With 8192, OK reads as Abort, 1, and Cancel as Ignore, 4, matching the
    // relabelled buttons.
    EXPECT_EQ(messageBoxAnswer(256, IDCANCEL), 16);
    EXPECT_EQ(messageBoxAnswer(8192, IDOK), 1);
    EXPECT_EQ(messageBoxAnswer(8192, IDCANCEL), 4);
    EXPECT_EQ(messageBoxAnswer(8192, 0), 128);
}

} // namespace
} // namespace lyr
