// The flags word of a form: set by create from the form definition and
// changed by the shape operations.
#pragma once

#include <cstdint>

namespace lyr::forms {

using FormFlags = std::uint32_t;

namespace FormFlag {
inline constexpr FormFlags MinimizeBox = 0x1;
inline constexpr FormFlags MaximizeBox = 0x2;
inline constexpr FormFlags SystemMenu = 0x4;
inline constexpr FormFlags Visible = 0x10;
inline constexpr FormFlags Topmost = 0x20;
inline constexpr FormFlags ScaleMovie = 0x40;
// "ShowAll" rather than "ExactFit" when scaling.
inline constexpr FormFlags KeepAspect = 0x80;
inline constexpr FormFlags StartMinimized = 0x1000;
inline constexpr FormFlags StartMaximized = 0x2000;
// Border styles, exactly one set: BorderStandard << style for style 0..5.
inline constexpr FormFlags BorderStandard = 0x10000;
inline constexpr FormFlags BorderSizeableStandard = 0x20000;
inline constexpr FormFlags BorderTool = 0x40000;
inline constexpr FormFlags BorderSizeableTool = 0x80000;
inline constexpr FormFlags BorderDialog = 0x100000;
inline constexpr FormFlags BorderNone = 0x200000;
// Layered window with an opacity.
inline constexpr FormFlags Layered = 0x400000;
// Window cut to a picture, which is painted as its background.
inline constexpr FormFlags Shaped = 0x800000;
// The movie keeps a fixed size, centred in the client area.
inline constexpr FormFlags FixedMovieArea = 0x1000000;
} // namespace FormFlag

} // namespace lyr::forms
