// The virtual slot order of FormInterface, RuntimeModule and ModuleMethod is
// the binary interface of extension files. These checks read each operation's
// table position from its member-function pointer, which the Itanium C++ ABI
// (GCC and Clang, also for MinGW) encodes as 1 + the byte offset in the table.
// The destructor takes two entries there, so slot n (n >= 1) is entry n + 1.
#include "tests/support/FakeForm.h"

#include "sdk/ModuleMethod.h"
#include "sdk/RuntimeModule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

namespace lyr {
namespace {

// Copies the member-function pointer as its two raw words, the function word and then the
// this-adjustment, and turns the function word into a table entry, or -1 for a non-virtual
// function. On x86-64, a function at byte offset 24 gives a word of 25, which is entry (25 - 1) /
// 8 = 3.
template <class Pointer> std::ptrdiff_t tableEntry(Pointer member) {
    struct Representation {
        std::uintptr_t pointer;
        std::ptrdiff_t adjustment;
    };
    static_assert(sizeof(Pointer) == sizeof(Representation));
    Representation r;
    std::memcpy(&r, &member, sizeof r);
    // An odd word marks a virtual function. A non-virtual one holds the function's address there,
    // and that address is even on these targets.
    if ((r.pointer & 1) == 0)
        return -1; // not a virtual function
    return static_cast<std::ptrdiff_t>((r.pointer - 1) / sizeof(void*));
}

// Shifts the entry down by one for the destructor's second entry, so entry 3 becomes slot 2. A
// non-virtual -1 passes through unchanged and matches no expected slot.
template <class Pointer> std::ptrdiff_t slotOf(Pointer member) {
    const std::ptrdiff_t entry = tableEntry(member);
    return entry < 0 ? -1 : entry - 1;
}

using F = FormInterface;
using S = const std::wstring&;
using C = const wchar_t*;

// One row of the check: the slot measured from the pointer, the slot the interface promises, and
// the expression's text for the failure message.
struct Slot {
    std::ptrdiff_t actual;
    int expected;
    const char* name;
};

// Stringizes the pointer expression so that a failure names the operation. An overloaded operation
// needs a static_cast inside the expression, because a bare overloaded name has no single address.
#define SLOT(n, expr)                                                                              \
    Slot {                                                                                         \
        slotOf(expr), n, #expr                                                                     \
    }

// Every operation is listed, reserved ones included, so inserting, removing or reordering a
// declaration shifts later slots and fails here. In each overloaded pair the std::wstring form
// takes the slot before the const wchar_t* form, as in slots 8 and 9.
TEST(SlotOrder, FormInterfaceOperationsKeepTheirSlots) {
    const Slot slots[] = {
        SLOT(1, &F::getId),
        SLOT(2, &F::getWindow),
        SLOT(3, &F::getInstance),
        SLOT(4, &F::getPlayerWindow),
        SLOT(5, &F::isTopmost),
        SLOT(6, &F::getCreationTitle),
        SLOT(7, &F::setShapeAt),
        SLOT(8, static_cast<bool (F::*)(S, S, S)>(&F::callMovieFunction)),
        SLOT(9, static_cast<bool (F::*)(C, C, C)>(&F::callMovieFunction)),
        SLOT(10, &F::setSizeLimits),
        SLOT(11, &F::disableFileDrop),
        SLOT(12, &F::enableFileDrop),
        SLOT(13, &F::gotoFrame),
        SLOT(14, &F::gotoLabel),
        SLOT(15, &F::hide),
        SLOT(16, &F::clearShape),
        SLOT(17, &F::setCaptionHidden),
        SLOT(18, &F::maximize),
        SLOT(19, &F::minimize),
        SLOT(20, &F::restore),
        SLOT(21, &F::setFocus),
        SLOT(22, &F::setStatusText),
        SLOT(23, &F::shake),
        SLOT(24, &F::show),
        SLOT(25, &F::reserved25),
        SLOT(26, &F::reserved26),
        SLOT(27, &F::setShape),
        SLOT(28, &F::showModal),
        SLOT(29, &F::showStatusBar),
        SLOT(30, &F::enableDrag),
        SLOT(31, &F::disableDrag),
        SLOT(32, &F::setOpacity),
        SLOT(33, &F::setBase),
        SLOT(34, &F::setBackgroundText),
        SLOT(35, &F::getHeight),
        SLOT(36, &F::setHeight),
        SLOT(37, &F::reserved37),
        SLOT(38, static_cast<void (F::*)(S)>(&F::setTitle)),
        SLOT(39, static_cast<void (F::*)(C)>(&F::setTitle)),
        SLOT(40, &F::getTitle),
        SLOT(41, &F::isVisible),
        SLOT(42, &F::setVisible),
        SLOT(43, &F::getWidth),
        SLOT(44, &F::setWidth),
        SLOT(45, &F::getState),
        SLOT(46, &F::getX),
        SLOT(47, &F::setX),
        SLOT(48, &F::getY),
        SLOT(49, &F::setY),
        SLOT(50, &F::setMaximizeBox),
        SLOT(51, &F::setMinimizeBox),
        SLOT(52, &F::setSystemMenu),
        SLOT(53, &F::close),
        SLOT(54, &F::setStyle),
        SLOT(55, &F::reserved55),
        SLOT(56, &F::setDropMode),
        SLOT(57, static_cast<int (F::*)(S)>(&F::checkDropMode)),
        SLOT(58, static_cast<int (F::*)(C)>(&F::checkDropMode)),
        SLOT(59, &F::setVariable),
        SLOT(60, &F::setScaleMode),
        SLOT(61, &F::setAlignMode),
        SLOT(62, &F::getVariable),
        SLOT(63, &F::loadMovieLayer),
        SLOT(64, &F::setBaseChecked),
        SLOT(65, &F::setVariableChecked),
        SLOT(66, &F::enableExitHandler),
        SLOT(67, &F::addMenuSeparator),
        SLOT(68, &F::addMenu),
        SLOT(69, &F::addMenuItem),
        SLOT(70, &F::setMenuItemChecked),
        SLOT(71, &F::setMenuItemEnabled),
        SLOT(72, &F::setMenuItemVisible),
        SLOT(73, &F::removeMenu),
        SLOT(74, &F::removeMenuItem),
        SLOT(75, &F::setMainMenuMode),
        SLOT(76, &F::removeTrayIcon),
        SLOT(77, &F::addTraySeparator),
        SLOT(78, &F::addTrayItem),
        SLOT(79, &F::setTrayItemChecked),
        SLOT(80, &F::setTrayItemEnabled),
        SLOT(81, &F::setTrayItemVisible),
        SLOT(82, &F::removeTrayItem),
        SLOT(83, &F::setTrayIcon),
        SLOT(84, &F::showBalloon),
        SLOT(85, &F::showTrayIcon),
        SLOT(86, &F::setTrayMenuMode),
        SLOT(87, &F::setTrayTooltip),
        SLOT(88, &F::disableContextMenu),
        SLOT(89, &F::enableContextMenu),
        SLOT(90, &F::addContextSeparator),
        SLOT(91, &F::addContextItem),
        SLOT(92, &F::setContextItemChecked),
        SLOT(93, &F::setContextItemEnabled),
        SLOT(94, &F::setContextItemVisible),
        SLOT(95, &F::removeContextItem),
        SLOT(96, &F::setContextMenuMode),
        SLOT(97, &F::getApplicationTextA),
        SLOT(98, &F::setApplicationTextA),
        SLOT(99, &F::getApplicationTextB),
        SLOT(100, &F::setApplicationTextB),
        SLOT(101, &F::setMouseMoveExits),
        SLOT(102, &F::setKeyPressExits),
        SLOT(103, &F::sendXmlToMovie),
        SLOT(104, &F::sendByVariable),
    };
    // EXPECT rather than ASSERT reports every shifted slot in one run.
    for (const auto& s : slots)
        EXPECT_EQ(s.actual, s.expected) << s.name;
}

// The virtual operations must stay in slots 1 to 3, right after the destructor.
TEST(SlotOrder, ModuleAndMethodOperationsKeepTheirSlots) {
    EXPECT_EQ(slotOf(&ModuleMethod::invoke), 1);
    EXPECT_EQ(slotOf(&ModuleMethod::name), 2);
    EXPECT_EQ(slotOf(&RuntimeModule::init), 1);
    EXPECT_EQ(slotOf(&RuntimeModule::releaseMethods), 2);
    EXPECT_EQ(slotOf(&RuntimeModule::tick), 3);
    // slotOf gives -1 only for a non-virtual pointer, so this fails as soon as addMethod takes a
    // table entry.
    EXPECT_EQ(slotOf(&RuntimeModule::addMethod), -1) << "not virtual";
}

// Integers let addresses of different types be ordered and offset by one pointer size.
std::uintptr_t addressOf(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// The first field must sit right after the table pointer and the others must keep their relative
// order. The gaps between fields are not checked, so padding may vary.
TEST(SlotOrder, DataMembersKeepTheirOrder) {
    test::FakeForm form(0);
    const FormInterface& f = form;
    // The object's address plus one pointer: the table pointer is at offset 0 and nothing comes
    // before callbackMode.
    EXPECT_EQ(addressOf(&f.callbackMode), addressOf(&f) + sizeof(void*))
        << "right after the table pointer";
    EXPECT_LT(addressOf(&f.callbackMode), addressOf(&f.transparent));
    EXPECT_LT(addressOf(&f.transparent), addressOf(&f.name));
    EXPECT_LT(addressOf(&f.name), addressOf(&f.mainMenuMode));
    EXPECT_LT(addressOf(&f.mainMenuMode), addressOf(&f.trayMenuMode));
    EXPECT_LT(addressOf(&f.trayMenuMode), addressOf(&f.contextMenuMode));
    // A fake form built with 0 starts with both the main and the context menu mode at "normal" and
    // the tray menu mode empty. The context mode is read through its getter.
    EXPECT_EQ(f.mainMenuMode, L"normal");
    EXPECT_EQ(f.trayMenuMode, L"");
    EXPECT_EQ(f.getContextMenuMode(), L"normal");
    EXPECT_FALSE(f.callbackMode);
    EXPECT_FALSE(f.transparent);

    struct Module : RuntimeModule {
        Module() : RuntimeModule(L"a", L"v", L"n") {}
        bool init() override { return true; }
        // Returns the address of the i-th field in the order listed here, author_ at 0 and
        // registry_ at 4.
        std::uintptr_t at(int i) const {
            const void* members[] = {&author_, &version_, &name_, &methods_, &registry_};
            return addressOf(members[i]);
        }
    } module;
    EXPECT_EQ(module.at(0), addressOf(&module) + sizeof(void*));
    // Comparing each field with the next one, for i up to 3, covers all five fields and requires
    // strictly rising addresses.
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(module.at(i), module.at(i + 1)) << "member " << i;

    // A method's result_ must be its first field, right after the table pointer.
    struct Method : ModuleMethod {
        const wchar_t* invoke(FormInterface*, const ArgumentList&) override { return nullptr; }
        std::wstring name() const override { return L"m"; }
        std::uintptr_t resultAt() const { return addressOf(&result_); }
    } method;
    EXPECT_EQ(method.resultAt(), addressOf(&method) + sizeof(void*))
        << "a method's result text right after the table pointer";
}

} // namespace
} // namespace lyr

#endif
