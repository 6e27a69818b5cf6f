/*
 * Computes the style words of a form window from its FormFlags, and applies the movie's frame
 * words to a style already in use. It also picks how a transparent form's player is first shown.
 * The functions are pure: they take values and return new ones, with no window involved.
 */
#include "forms/FormStyle.h"

namespace lyr::forms {

WindowStyle formWindowStyle(FormFlags flags, bool popupStyle, bool child) {
    // A child window keeps only Child and Visible, with no extended style; the flags are ignored.
    if (child)
        return {StyleBit::Child | StyleBit::Visible, 0};

    std::uint32_t ex = 0;
    std::uint32_t style = StyleBit::ClipChildren | StyleBit::Caption;
    if (flags & FormFlag::MinimizeBox)
        style |= StyleBit::MinimizeBox;
    if (flags & FormFlag::MaximizeBox)
        style |= StyleBit::MaximizeBox;
    if (flags & FormFlag::SystemMenu)
        style |= StyleBit::SystemMenu;
    if (popupStyle)
        style = StyleBit::Popup | StyleBit::ClipChildren | StyleBit::Border | StyleBit::SystemMenu;

    // The border bits are tested in order and only the first one set applies. Dialog resets the
    // style to caption and system menu, which drops the boxes and popup. None makes a captionless
    // popup.
    if (flags & FormFlag::BorderSizeableStandard) {
        style |= StyleBit::ThickFrame;
    } else if (flags & FormFlag::BorderTool) {
        ex = ExStyleBit::ToolWindow;
    } else if (flags & FormFlag::BorderSizeableTool) {
        style |= StyleBit::ThickFrame;
        ex = ExStyleBit::ToolWindow;
    } else if (flags & FormFlag::BorderDialog) {
        style = StyleBit::ClipChildren | StyleBit::Caption | StyleBit::SystemMenu;
    } else if (flags & FormFlag::BorderNone) {
        style = StyleBit::Popup | StyleBit::ClipChildren;
    }

    if (flags & FormFlag::Layered)
        ex |= ExStyleBit::Layered;
    // Shaped replaces the style words built so far with a plain popup. The layered and tool-window
    // extended bits stay, and the start-state and Visible bits are still added below.
    if (flags & FormFlag::Shaped)
        style = StyleBit::Popup | StyleBit::ClipChildren;
    if (flags & FormFlag::StartMinimized)
        style |= StyleBit::Minimize;
    else if (flags & FormFlag::StartMaximized)
        style |= StyleBit::Maximize;
    if (flags & FormFlag::Visible)
        style |= StyleBit::Visible;
    return {style, ex};
}

WindowStyle restyled(WindowStyle current, std::wstring_view word) {
    struct Change {
        std::wstring_view word;
        bool toolWindow;
        bool thickFrame;
        std::uint32_t add;
    };
    static constexpr Change kChanges[] = {
        {L"standard", false, false, StyleBit::Border},
        {L"sizeablestandard", false, true, StyleBit::Border},
        {L"tool", true, false, StyleBit::Border},
        {L"sizeabletool", true, true, StyleBit::Border},
        {L"dialog", false, false, StyleBit::DialogFrame | StyleBit::Border},
    };
    const auto with = [](std::uint32_t value, std::uint32_t bits, bool on) {
        return on ? (value | bits) : (value & ~bits);
    };
    WindowStyle s = current;
    // Clearing Border here leaves DialogFrame, which is the other half of Caption.
    if (word == L"noborder") {
        s.exStyle = with(s.exStyle, ExStyleBit::ToolWindow, false);
        s.style = with(s.style, StyleBit::ThickFrame | StyleBit::Border, false);
        return s;
    }
    for (const Change& c : kChanges) {
        if (word != c.word)
            continue;
        s.exStyle = with(s.exStyle, ExStyleBit::ToolWindow, c.toolWindow);
        // Each word sets or clears ToolWindow and ThickFrame and then adds its own bits. For
        // example, "sizeabletool" sets ToolWindow, ThickFrame and Border. No word removes
        // DialogFrame once "dialog" has added it.
        s.style = with(s.style, StyleBit::ThickFrame, c.thickFrame) | c.add;
    }
    return s;
}

ShowAs initialShow(FormFlags flags) {
    // Hidden wins over both start states, and minimised is checked before maximised.
    if (!(flags & FormFlag::Visible))
        return ShowAs::Hidden;
    if (flags & FormFlag::StartMinimized)
        return ShowAs::Minimized;
    if (flags & FormFlag::StartMaximized)
        return ShowAs::Maximized;
    return ShowAs::Normal;
}

} // namespace lyr::forms
