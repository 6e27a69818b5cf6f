/*
 * Builds every runtime event and hands it to the form's movie through sendToMovie. Most builders
 * make two calls in order: a legacy positional call to an "on" function, then the EventRecord
 * passed to the movie-side dispatcher. The shared helpers statusEvent, sizeEvent and edgeHit keep
 * that order. Menu clicks dispatch the record first and then act by the form's menu mode. On form
 * id 0, the minimize and restore builders add the matching application event's two calls after
 * their own.
 */
#include "bridge/events/EventBuilders.h"

#include "common/text/TextUtil.h"
#include "bridge/ValueCodec.h"
#include "bridge/events/EventRecord.h"
#include "bridge/events/MovieDelivery.h"
#include "sdk/FormInterface.h"

namespace lyr::events {
namespace {

// Separators of the one-word legacy calls: each never occurs in its word, so
// the movie receives exactly one argument.
constexpr std::wstring_view kExitSeparator = L"@{}@";
constexpr std::wstring_view kAppMinimizeSeparator = L"@";
constexpr std::wstring_view kDropSeparator = L"@:@{}@";
constexpr std::wstring_view kTimerSeparator = L"@~~@}{~@~@}{~";
constexpr std::wstring_view kSplashSeparator = L":@:{}@:@{}";

// The record is cut at "{}", so type, target, the empty instance and the fields arrive as four
// arguments. For example, FormChangeFocus{}Application{}{}status<{p}>true gives four arguments.
void dispatch(FormInterface& form, const EventRecord& record) {
    sendToMovie(form, kDispatchEventFunction, record.text(), kRecordSeparator);
}

// The legacy text is split at legacySeparator. An empty separator keeps it as one argument. The
// record's status flag defaults to true.
void statusEvent(FormInterface& form, std::wstring_view type, std::wstring_view legacyFunction,
                 std::wstring_view legacyArguments, std::wstring_view legacySeparator,
                 bool status = true) {
    // The legacy call always goes before the record call.
    sendToMovie(form, legacyFunction, legacyArguments, legacySeparator);
    dispatch(form, EventRecord(type, kTargetApplication).addFlag(L"status", status));
}

void sizeEvent(FormInterface& form, std::wstring_view type, std::wstring_view legacyFunction,
               const FormSize& size) {
    // The legacy text is the form name and then four numbers. For example, form main with client
    // size 800x600 and window size 816x639 gives main,800,600,816,639, which becomes five
    // arguments.
    std::wstring legacy = form.name;
    for (int value : {size.clientWidth, size.clientHeight, size.width, size.height})
        legacy.append(L",").append(TextUtil::intToText(value));
    sendToMovie(form, legacyFunction, legacy, L",");

    EventRecord record(type, kTargetApplication);
    record.add(L"formname", form.name)
        .addNumber(L"clientWidth", size.clientWidth)
        .addNumber(L"clientHeight", size.clientHeight)
        .addNumber(L"width", size.width)
        .addNumber(L"height", size.height);
    dispatch(form, record);
}

void edgeHit(FormInterface& form, std::wstring_view type, std::wstring_view legacyFunction) {
    // "0|1" split at "|" gives the two arguments 0 and 1. The status stays true.
    statusEvent(form, type, legacyFunction, L"0|1", L"|");
}

} // namespace

void formChangeFocus(FormInterface& form, bool focused) {
    std::wstring legacy = form.name;
    // For example, main,true becomes the arguments main and true. The record's status follows
    // focused.
    legacy.append(L",").append(boolText(focused));
    statusEvent(form, L"FormChangeFocus", L"onFormChangeFocus", legacy, L",", focused);
}

void appChangeFocus(FormInterface& form, bool active) {
    // With an empty separator, "true" or "false" goes as a single argument.
    statusEvent(form, L"AppChangeFocus", L"onAppChangeFocus", boolText(active), L"", active);
}

void appExit(FormInterface& form) {
    statusEvent(form, L"AppExit", L"onAppExit", L"true", kExitSeparator);
}

void formClose(FormInterface& form) {
    statusEvent(form, L"FormClose", L"onFormClose", L"true", kExitSeparator);
}

void formMaximize(FormInterface& form, const FormSize& size) {
    sizeEvent(form, L"FormMaximize", L"onFormMaximize", size);
}

void formMinimize(FormInterface& form, const FormSize& size) {
    sizeEvent(form, L"FormMinimize", L"onFormMinimize", size);
    // Only the main form, id 0, goes on to AppMinimize, which adds two more calls after
    // FormMinimize's two.
    if (form.getId() == 0)
        appMinimize(form);
}

void formRestore(FormInterface& form, const FormSize& size) {
    sizeEvent(form, L"FormRestore", L"onFormRestore", size);
    if (form.getId() == 0)
        appRestore(form);
}

void appMinimize(FormInterface& form) {
    statusEvent(form, L"AppMinimize", L"onAppMinimize", L"true", kAppMinimizeSeparator);
}

void appRestore(FormInterface& form) {
    statusEvent(form, L"AppRestore", L"onAppRestore", L"true", L"");
}

void formReposition(FormInterface& form, int x, int y) {
    // Builds the legacy text name,x,y, which is three arguments, with a record of the same values.
    std::wstring legacy = form.name;
    legacy.append(L",").append(TextUtil::intToText(x));
    legacy.append(L",").append(TextUtil::intToText(y));
    sendToMovie(form, L"onFormReposition", legacy, L",");
    dispatch(form, EventRecord(L"FormReposition", kTargetApplication)
                       .add(L"formname", form.name)
                       .addNumber(L"x", x)
                       .addNumber(L"y", y));
}

void formResize(FormInterface& form, const FormSize& size) {
    sizeEvent(form, L"FormResize", L"onFormResize", size);
}

void leftHit(FormInterface& form) {
    edgeHit(form, L"LeftHit", L"onLeftHit");
}

void rightHit(FormInterface& form) {
    edgeHit(form, L"RightHit", L"onRightHit");
}

void topHit(FormInterface& form) {
    edgeHit(form, L"TopHit", L"onTopHit");
}

void bottomHit(FormInterface& form) {
    edgeHit(form, L"BottomHit", L"onBottomHit");
}

std::wstring menuItemName(std::wstring_view caption) {
    std::wstring name(caption);
    // For example, "&File (new)" loses its "&" and then becomes File__new_ through the
    // replacements below.
    TextUtil::replaceAll(name, L"&", L"");
    for (std::wstring_view c : {L"(", L")", L",", L"\"", L".", L"{", L"}", L" "})
        TextUtil::replaceAll(name, c, L"_");
    return name;
}

void menuClick(FormInterface& form, MenuKind kind, std::wstring_view caption) {
    std::wstring_view prefix = L"MenuClick_";
    // These are the main-menu defaults. Context and tray menus override all three. The context
    // mode is read through a method, the others through fields.
    std::wstring_view target = kTargetMainMenu;
    std::wstring_view mode = form.mainMenuMode;
    if (kind == MenuKind::Context) {
        prefix = L"ContextMenuClick_";
        target = kTargetContextMenu;
        mode = form.getContextMenuMode();
    } else if (kind == MenuKind::Tray) {
        prefix = L"TrayMenuClick_";
        target = kTargetTrayMenu;
        mode = form.trayMenuMode;
    }
    const std::wstring item = menuItemName(caption);

    std::wstring type(prefix);
    type.append(item);
    // The record goes first, whatever the mode.
    dispatch(form, EventRecord(type, target).addFlag(L"status", true));

    // Modes are compared as exact text. For example, with item File__new_, "function" calls
    // onMenuClick_File__new_ with the single argument true.
    if (mode == L"function") {
        std::wstring function = L"on";
        function.append(type);
        sendToMovie(form, function, L"true", L"");
    } else if (mode == L"variable") {
        form.setVariable(L"menu_" + item, L"true");
    } else if (mode == L"frame") {
        form.gotoLabel(item);
    }
}

// The legacy call gets the paths joined with "|" but split at kDropSeparator, so they arrive as
// one argument.
void dragDrop(FormInterface& form, const std::vector<std::wstring>& paths) {
    const std::wstring joined = TextUtil::join(paths, L"|");
    sendToMovie(form, L"onDragDrop", joined, kDropSeparator);

    // Only the record's copy has doubled backslashes. For example, C:\a.txt and D:\b give
    // ["C:\\a.txt","D:\\b"] in the files field.
    std::wstring doubled = joined;
    TextUtil::replaceAll(doubled, L"\\", L"\\\\");
    dispatch(form, EventRecord(L"DragDrop", kTargetApplication)
                       .add(L"files", ValueCodec::listToArrayText(doubled, L"|")));
}

void timerTick(FormInterface& form, int timerId, int count) {
    // The timer id becomes part of both names. For example, timer 3 with count 7 calls onAppTimer3
    // with 7 and dispatches Timer3 to Application.Timer with count 7.
    const std::wstring id = TextUtil::intToText(timerId);
    sendToMovie(form, L"onAppTimer" + id, TextUtil::intToText(count), kTimerSeparator);
    dispatch(form, EventRecord(L"Timer" + id, kTargetTimer).addNumber(L"count", count));
}

void splashClosed(FormInterface& form) {
    // The legacy call carries empty argument text.
    statusEvent(form, L"SplashClosed", L"onSplashClosed", L"", kSplashSeparator);
}

} // namespace lyr::events
