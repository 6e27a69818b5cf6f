// An extension file reaches a form only through the virtual table, by entry
// number, and its data members by offset. Here every slot is called that way
// on a form whose operations each note their own slot and arguments, so two
// neighbours of the same signature that swapped places are told apart.
#include "sdk/FormInterface.h"
#include "tests/support/SlotCall.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

namespace lyr {
namespace {

std::wstring textOf(const std::wstring& s) {
    return s;
}
// A null pointer is written as "(null)", so a missing argument shows up in the comparison instead
// of crashing the test.
std::wstring textOf(const wchar_t* s) {
    return s ? s : L"(null)";
}
std::wstring textOf(bool b) {
    return b ? L"true" : L"false";
}
// Integers are written in decimal, so for example the 42 passed to slot 84 reads as "42".
std::wstring textOf(int i) {
    return std::to_wstring(i);
}

// Every operation writes "slot:argument,argument" into `heard` and answers
// with a value derived from its slot.
class SlotNotingForm final : public FormInterface {
  public:
    // Each call to note overwrites this text, so it holds only what the most recent call heard.
    std::wstring heard;
    // Slots 97 and 99 return these by reference, which lets a test compare the address it receives
    // with the address of the field.
    std::wstring applicationTextA = L"A", applicationTextB = L"B";

    // The fold expression puts a comma before every argument except the first. For example,
    // note(7, a, b, c) gives "7:a,b,c", and note(11) gives "11:".
    template <typename... Args> void note(int slot, const Args&... args) {
        heard = std::to_wstring(slot) + L":";
        bool first = true;
        ((heard += (first ? L"" : L","), heard += textOf(args), first = false), ...);
    }

    using S = const std::wstring&;
    using C = const wchar_t*;
    // Each slot gets its own fake handle, 0x1000 plus the slot, so slots 2, 3 and 4 return
    // different values. The handle is only compared, never used.
    static WindowHandle handle(int slot) { return reinterpret_cast<WindowHandle>(0x1000 + slot); }

    // Every override calls note first and then, through the comma operator, returns its answer.
    // Integer answers are 1000 plus the slot. The number passed to note is the table entry the
    // tests call by, so an override declared at the wrong position shows up as a mismatch.
    int getId() override { return note(1), 1001; }
    WindowHandle getWindow() override { return note(2), handle(2); }
    InstanceHandle getInstance() override { return note(3), handle(3); }
    WindowHandle getPlayerWindow() override { return note(4), handle(4); }
    bool isTopmost() override { return note(5), true; }
    const wchar_t* getCreationTitle() override { return note(6), L"title6"; }
    void setShapeAt(S x, S y, S p) override { note(7, x, y, p); }
    bool callMovieFunction(S n, S a, S s) override { return note(8, n, a, s), true; }
    // This overload shares its name with slot 8 and differs only in taking wide pointers. The slot
    // number it notes tells the two apart.
    bool callMovieFunction(C n, C a, C s) override { return note(9, n, a, s), true; }
    void setSizeLimits(S a, S b, S c, S d) override { note(10, a, b, c, d); }
    void disableFileDrop() override { note(11); }
    void enableFileDrop() override { note(12); }
    void gotoFrame(S f) override { note(13, f); }
    void gotoLabel(S l) override { note(14, l); }
    void hide() override { note(15); }
    void clearShape() override { note(16); }
    void setCaptionHidden(S h) override { note(17, h); }
    void maximize() override { note(18); }
    void minimize() override { note(19); }
    void restore() override { note(20); }
    void setFocus() override { note(21); }
    void setStatusText(S t) override { note(22, t); }
    void shake(S c) override { note(23, c); }
    void show() override { note(24); }
    void reserved25(S u) override { note(25, u); }
    void reserved26(S u) override { note(26, u); }
    void setShape(S p) override { note(27, p); }
    std::wstring showModal() override { return note(28), L"modal28"; }
    void showStatusBar() override { note(29); }
    void enableDrag() override { note(30); }
    void disableDrag() override { note(31); }
    void setOpacity(S o) override { note(32, o); }
    void setBase(S p) override { note(33, p); }
    void setBackgroundText(S c) override { note(34, c); }
    int getHeight() override { return note(35), 1035; }
    void setHeight(S h) override { note(36, h); }
    bool reserved37() override { return note(37), true; }
    void setTitle(S t) override { note(38, t); }
    // This overload of setTitle takes a wide pointer, and the overload at slot 38 takes a text.
    void setTitle(C t) override { note(39, t); }
    std::wstring getTitle() override { return note(40), L"title40"; }
    bool isVisible() override { return note(41), true; }
    void setVisible(S v) override { note(42, v); }
    int getWidth() override { return note(43), 1043; }
    void setWidth(S w) override { note(44, w); }
    std::wstring getState() override { return note(45), L"state45"; }
    int getX() override { return note(46), 1046; }
    void setX(S x) override { note(47, x); }
    int getY() override { return note(48), 1048; }
    void setY(S y) override { note(49, y); }
    void setMaximizeBox(bool on) override { note(50, on); }
    void setMinimizeBox(bool on) override { note(51, on); }
    void setSystemMenu(bool on) override { note(52, on); }
    void close() override { note(53); }
    void setStyle(S s) override { note(54, s); }
    void reserved55(S u) override { note(55, u); }
    void setDropMode(S m) override { note(56, m); }
    int checkDropMode(S m) override { return note(57, m), 1057; }
    // This overload of checkDropMode takes a wide pointer and answers 1058, while the text
    // overload at slot 57 answers 1057.
    int checkDropMode(C m) override { return note(58, m), 1058; }
    void setVariable(S n, S v) override { note(59, n, v); }
    bool setScaleMode(int m) override { return note(60, m), true; }
    bool setAlignMode(int m) override { return note(61, m), true; }
    std::wstring getVariable(S n) override { return note(62, n), L"value62"; }
    bool loadMovieLayer(int layer, S url) override { return note(63, layer, url), true; }
    bool setBaseChecked(S p) override { return note(64, p), true; }
    bool setVariableChecked(S n, S v) override { return note(65, n, v), true; }
    void enableExitHandler() override { note(66); }
    void addMenuSeparator(S m) override { note(67, m); }
    void addMenu(S m) override { note(68, m); }
    void addMenuItem(S m, S i) override { note(69, m, i); }
    void setMenuItemChecked(S m, S i, bool on) override { note(70, m, i, on); }
    void setMenuItemEnabled(S m, S i, bool on) override { note(71, m, i, on); }
    void setMenuItemVisible(S m, S i, bool on) override { note(72, m, i, on); }
    void removeMenu(S m) override { note(73, m); }
    void removeMenuItem(S m, S i) override { note(74, m, i); }
    void setMainMenuMode(S m) override { note(75, m); }
    void removeTrayIcon() override { note(76); }
    void addTraySeparator() override { note(77); }
    void addTrayItem(S i) override { note(78, i); }
    void setTrayItemChecked(S i, bool on) override { note(79, i, on); }
    void setTrayItemEnabled(S i, bool on) override { note(80, i, on); }
    void setTrayItemVisible(S i, bool on) override { note(81, i, on); }
    void removeTrayItem(S i) override { note(82, i); }
    void setTrayIcon(S p) override { note(83, p); }
    // The only operation that mixes texts with an integer, so it checks that the fourth argument
    // is passed as a plain int.
    void showBalloon(S t, S x, S k, int ms, S tag) override { note(84, t, x, k, ms, tag); }
    void showTrayIcon() override { note(85); }
    void setTrayMenuMode(S m) override { note(86, m); }
    void setTrayTooltip(S t) override { note(87, t); }
    void disableContextMenu() override { note(88); }
    void enableContextMenu() override { note(89); }
    void addContextSeparator() override { note(90); }
    void addContextItem(S i) override { note(91, i); }
    void setContextItemChecked(S i, bool on) override { note(92, i, on); }
    void setContextItemEnabled(S i, bool on) override { note(93, i, on); }
    void setContextItemVisible(S i, bool on) override { note(94, i, on); }
    void removeContextItem(S i) override { note(95, i); }
    void setContextMenuMode(S m) override { note(96, m); }
    // Returns the field itself, not a copy, so the caller gets the address of applicationTextA.
    std::wstring& getApplicationTextA() override { return note(97), applicationTextA; }
    void setApplicationTextA(S t) override { note(98, t); }
    std::wstring& getApplicationTextB() override { return note(99), applicationTextB; }
    void setApplicationTextB(S t) override { note(100, t); }
    void setMouseMoveExits(bool on) override { note(101, on); }
    void setKeyPressExits(bool on) override { note(102, on); }
    bool sendXmlToMovie(S r) override { return note(103, r), true; }
    bool sendByVariable(S f, S a) override { return note(104, f, a), true; }
};

using test::callSlot;

class SlotCall : public ::testing::Test {
  protected:
    SlotNotingForm form;
    // Every call goes through this base-class pointer, whose table is what callSlot indexes.
    FormInterface* f = &form;
    // Reference parameters are passed as addresses, so the tests pass pointers to these texts
    // wherever an operation takes a const text reference.
    const std::wstring a = L"a", b = L"b", c = L"c", d = L"d", e = L"e";
    using P = const std::wstring*;
    using C = const wchar_t*;

    // Calls a slot with no result and returns what the form heard.
    template <typename... Args> std::wstring heard(int slot, Args... args) {
        // Clearing first means a slot that never calls note leaves an empty text and fails the
        // comparison, instead of leaving behind the previous call's record.
        form.heard.clear();
        // The argument types are deduced from the call. &a becomes a const text pointer, L"wide"
        // becomes a wide-character pointer, and true and 42 stay bool and int.
        callSlot<void, Args...>(f, slot, args...);
        return form.heard;
    }
};

TEST_F(SlotCall, OperationsWithoutArguments) {
    // An operation with no arguments should note only its slot followed by a colon.
    for (int slot :
         {11, 12, 15, 16, 18, 19, 20, 21, 24, 29, 30, 31, 53, 66, 76, 77, 85, 88, 89, 90})
        EXPECT_EQ(heard(slot), std::to_wstring(slot) + L":") << "slot " << slot;
}

TEST_F(SlotCall, OperationsOfOneText) {
    for (int slot : {13, 14, 17, 22, 23, 25, 26, 27, 32, 33, 34, 36, 38, 42, 44, 47, 49,
                     54, 55, 56, 67, 68, 73, 75, 78, 82, 83, 86, 87, 91, 95, 96, 98, 100})
        EXPECT_EQ(heard(slot, &a), std::to_wstring(slot) + L":a") << "slot " << slot;
    // Slot 39 takes a wide pointer, not a text address.
    EXPECT_EQ(heard(39, L"wide"), L"39:wide");
}

TEST_F(SlotCall, OperationsOfSeveralTexts) {
    EXPECT_EQ(heard(7, &a, &b, &c), L"7:a,b,c");
    EXPECT_EQ(heard(10, &a, &b, &c, &d), L"10:a,b,c,d");
    EXPECT_EQ(heard(59, &a, &b), L"59:a,b");
    EXPECT_EQ(heard(69, &a, &b), L"69:a,b");
    EXPECT_EQ(heard(74, &a, &b), L"74:a,b");
    // The integer sits between texts, so it checks that later arguments are not shifted.
    EXPECT_EQ(heard(84, &a, &b, &c, 42, &e), L"84:a,b,c,42,e");
}

TEST_F(SlotCall, OperationsWithASwitch) {
    for (int slot : {50, 51, 52, 101, 102}) {
        // Each flag is checked both ways, which shows the value is passed through rather than
        // always read the same.
        EXPECT_EQ(heard(slot, true), std::to_wstring(slot) + L":true") << "slot " << slot;
        EXPECT_EQ(heard(slot, false), std::to_wstring(slot) + L":false") << "slot " << slot;
    }
    for (int slot : {79, 80, 81, 92, 93, 94})
        EXPECT_EQ(heard(slot, &a, true), std::to_wstring(slot) + L":a,true") << "slot " << slot;
    for (int slot : {70, 71, 72})
        EXPECT_EQ(heard(slot, &a, &b, false), std::to_wstring(slot) + L":a,b,false")
            << "slot " << slot;
}

TEST_F(SlotCall, OperationsWithAResult) {
    EXPECT_EQ((callSlot<int>(f, 1)), 1001);
    EXPECT_EQ((callSlot<void*>(f, 2)), SlotNotingForm::handle(2));
    EXPECT_EQ((callSlot<void*>(f, 3)), SlotNotingForm::handle(3));
    EXPECT_EQ((callSlot<void*>(f, 4)), SlotNotingForm::handle(4));
    EXPECT_TRUE((callSlot<bool>(f, 5)));
    // A bare true could come from either neighbour, so the slot the form heard is checked as well.
    EXPECT_EQ(form.heard, L"5:");
    EXPECT_STREQ((callSlot<C>(f, 6)), L"title6");
    EXPECT_TRUE((callSlot<bool, P, P, P>(f, 8, &a, &b, &c)));
    EXPECT_EQ(form.heard, L"8:a,b,c");
    EXPECT_TRUE((callSlot<bool, C, C, C>(f, 9, L"x", L"y", L"z")));
    EXPECT_EQ(form.heard, L"9:x,y,z");
    EXPECT_TRUE((callSlot<bool>(f, 37)));
    EXPECT_EQ(form.heard, L"37:");
    // The four integer getters answer 1000 plus their slot, and each must also note only its own
    // slot.
    for (auto [slot, value] : {std::pair{35, 1035}, {43, 1043}, {46, 1046}, {48, 1048}}) {
        EXPECT_EQ((callSlot<int>(f, slot)), value) << "slot " << slot;
        EXPECT_EQ(form.heard, std::to_wstring(slot) + L":");
    }
    EXPECT_EQ((callSlot<int, P>(f, 57, &a)), 1057);
    EXPECT_EQ((callSlot<int, C>(f, 58, L"m")), 1058);
    EXPECT_EQ(form.heard, L"58:m");
    for (int slot : {60, 61}) {
        EXPECT_TRUE((callSlot<bool, int>(f, slot, 3)));
        EXPECT_EQ(form.heard, std::to_wstring(slot) + L":3");
    }
    EXPECT_TRUE((callSlot<bool, int, P>(f, 63, 2, &a)));
    EXPECT_EQ(form.heard, L"63:2,a");
    EXPECT_TRUE((callSlot<bool, P>(f, 64, &a)));
    EXPECT_EQ(form.heard, L"64:a");
    EXPECT_TRUE((callSlot<bool, P, P>(f, 65, &a, &b)));
    EXPECT_EQ(form.heard, L"65:a,b");
    // A reference result arrives as an address, which must be the form's own field.
    EXPECT_EQ((callSlot<std::wstring*>(f, 97)), &form.applicationTextA);
    EXPECT_EQ((callSlot<std::wstring*>(f, 99)), &form.applicationTextB);
    EXPECT_TRUE((callSlot<bool, P>(f, 103, &a)));
    EXPECT_EQ(form.heard, L"103:a");
    EXPECT_TRUE((callSlot<bool, P, P>(f, 104, &a, &b)));
    EXPECT_EQ(form.heard, L"104:a,b");
}

// Operations that answer a text by value: checked natively, where the result
// pointer comes first, as for an ordinary function. (The Windows 64-bit
// convention passes it after `this` for member functions.)
#if !defined(_WIN32)
TEST_F(SlotCall, OperationsAnsweringAText) {
    // These four operations return a text by value, so they are called with the text as the result
    // type.
    EXPECT_EQ((callSlot<std::wstring>(f, 28)), L"modal28");
    EXPECT_EQ((callSlot<std::wstring>(f, 40)), L"title40");
    EXPECT_EQ((callSlot<std::wstring>(f, 45)), L"state45");
    EXPECT_EQ((callSlot<std::wstring, P>(f, 62, &a)), L"value62");
    EXPECT_EQ(form.heard, L"62:a");
}
#endif

// The offsets an extension reads: the two flags right after the table
// pointer, then the three texts, each aligned as a text is.
TEST_F(SlotCall, DataMembersSitAtTheirOffsets) {
    // The flags are set one way and then the other, so each byte is seen to follow its own member
    // and is not just zero by chance.
    form.callbackMode = true;
    form.transparent = false;
    form.name = L"named";
    form.mainMenuMode = L"main mode";
    form.trayMenuMode = L"tray mode";
    const auto* bytes = reinterpret_cast<const unsigned char*>(f);
    // The first flag sits at the first byte after the table pointer, and the second flag follows
    // it.
    EXPECT_EQ(bytes[sizeof(void*)], 1) << "callback mode";
    EXPECT_EQ(bytes[sizeof(void*) + 1], 0) << "transparent";
    form.callbackMode = false;
    form.transparent = true;
    EXPECT_EQ(bytes[sizeof(void*)], 0) << "callback mode";
    EXPECT_EQ(bytes[sizeof(void*) + 1], 1) << "transparent";

    const std::size_t textAlign = alignof(std::wstring);
    // Rounds the end of the two flags up to the text alignment. On 64-bit, 8 + 2 = 10, which
    // rounds up to 16; on 32-bit, 4 + 2 = 6, which rounds up to 8.
    const std::size_t nameOffset = (sizeof(void*) + 2 + textAlign - 1) / textAlign * textAlign;
    const auto textAt = [&](std::size_t offset) {
        // Reads the bytes at the offset as a text and returns a copy of it for comparison.
        return *reinterpret_cast<const std::wstring*>(bytes + offset);
    };
    EXPECT_EQ(textAt(nameOffset), L"named");
    // The three texts follow one another with no gaps, each one the size of a text further on.
    EXPECT_EQ(textAt(nameOffset + sizeof(std::wstring)), L"main mode");
    EXPECT_EQ(textAt(nameOffset + 2 * sizeof(std::wstring)), L"tray mode");
}

} // namespace
} // namespace lyr

#endif
