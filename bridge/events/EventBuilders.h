// One builder per event the runtime tells a movie about. Each sends two calls
// through sendToMovie on the form it belongs to: first the legacy call of a
// movie function named after the event ("onFormResize", positional text
// arguments), then the record call of "lyr.__dispatchEvent" with the
// EventRecord cut at "{}" into its four parts. Menu clicks depart from this
// (record first, then an action chosen by a mode). Delivery is unconditional:
// nothing asks whether the movie handles the event.
//
// The builders only need the form interface; sizes and positions are read by
// the caller (the window procedures) and passed in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lyr {
class FormInterface;
}

namespace lyr::events {

// The "form fields" of the size events: the client rectangle's size and the
// window rectangle's size.
struct FormSize {
    int clientWidth = 0;
    int clientHeight = 0;
    int width = 0;
    int height = 0;
};

void formChangeFocus(FormInterface& form, bool focused);
void appChangeFocus(FormInterface& form, bool active);
void appExit(FormInterface& form);
void formClose(FormInterface& form);

// On the main form (id 0) FormMinimize and FormRestore are followed by
// AppMinimize and AppRestore.
void formMaximize(FormInterface& form, const FormSize& size);
void formMinimize(FormInterface& form, const FormSize& size);
void formRestore(FormInterface& form, const FormSize& size);
void appMinimize(FormInterface& form);
void appRestore(FormInterface& form);

void formReposition(FormInterface& form, int x, int y);
void formResize(FormInterface& form, const FormSize& size);

void leftHit(FormInterface& form);
void rightHit(FormInterface& form);
void topHit(FormInterface& form);
void bottomHit(FormInterface& form);

enum class MenuKind { Main, Context, Tray };

// The item name made from a menu caption: "&" removed, then each of
// ( ) , " . { } and space replaced by "_".
std::wstring menuItemName(std::wstring_view caption);

// Delivered by the form's mode for that kind of menu (its main-menu,
// context-menu or tray-menu mode): "function" calls "on" + type with "true",
// "variable" sets "menu_" + item to "true", "frame" sends the root timeline to
// the label item; any other mode adds nothing to the record call.
void menuClick(FormInterface& form, MenuKind kind, std::wstring_view caption);

// Paths as the drop handed them over (backslashes single).
void dragDrop(FormInterface& form, const std::vector<std::wstring>& paths);

// `count` is the number of earlier firings of the timer.
void timerTick(FormInterface& form, int timerId, int count);

void splashClosed(FormInterface& form);

} // namespace lyr::events
