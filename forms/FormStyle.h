// The window styles of a form: the ones it is made with, from its flags, and
// the frame changes the movie asks for by word. Portable: the style bits are
// the system's own values (FormCreate.cpp checks them against the system
// headers), so the rules are tested natively.
#pragma once

#include "forms/FormFlags.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lyr::forms {

namespace StyleBit {
inline constexpr std::uint32_t Popup = 0x80000000u;
inline constexpr std::uint32_t Child = 0x40000000u;
inline constexpr std::uint32_t Minimize = 0x20000000u;
inline constexpr std::uint32_t Visible = 0x10000000u;
inline constexpr std::uint32_t ClipChildren = 0x02000000u;
inline constexpr std::uint32_t Maximize = 0x01000000u;
inline constexpr std::uint32_t Caption = 0x00C00000u; // border and dialog frame
inline constexpr std::uint32_t Border = 0x00800000u;
inline constexpr std::uint32_t DialogFrame = 0x00400000u;
inline constexpr std::uint32_t SystemMenu = 0x00080000u;
inline constexpr std::uint32_t ThickFrame = 0x00040000u;
inline constexpr std::uint32_t MinimizeBox = 0x00020000u;
inline constexpr std::uint32_t MaximizeBox = 0x00010000u;
} // namespace StyleBit

namespace ExStyleBit {
inline constexpr std::uint32_t ToolWindow = 0x00000080u;
inline constexpr std::uint32_t Layered = 0x00080000u;
} // namespace ExStyleBit

struct WindowStyle {
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    bool operator==(const WindowStyle&) const = default;
};

// The styles of an ordinary (not transparent) form window. `popupStyle` is
// the definition's own popup switch; a `child` window sits inside the
// screensaver's window and takes none of the form's frame.
WindowStyle formWindowStyle(FormFlags flags, bool popupStyle, bool child);

// The frame after the movie's setStyle word ("standard", "sizeablestandard",
// "tool", "sizeabletool", "dialog", "noborder"); any other word changes
// nothing.
WindowStyle restyled(WindowStyle current, std::wstring_view word);

// How a transparent form's player popup is first shown.
enum class ShowAs { Hidden, Minimized, Maximized, Normal };
ShowAs initialShow(FormFlags flags);

} // namespace lyr::forms
