// The picture of a windowless control as the content of a layered window.
// The control draws with GDI, which leaves no alpha, so it draws twice, on
// black and on white: where both agree the pixel is opaque, where they differ
// by the full range it is empty, and the black drawing is the colour already
// multiplied by that coverage.
#pragma once

#include <windows.h>
#include <oleidl.h>

#include <cstdint>
#include <span>

namespace lyr::flash {

// Premultiplied BGRA from the two drawings (same size, 32 bits a pixel);
// the result replaces `onBlack`.
void mergeCoverage(std::span<std::uint32_t> onBlack, std::span<const std::uint32_t> onWhite);

bool drawIntoLayeredWindow(HWND window, IViewObject& view, BYTE alpha);

} // namespace lyr::flash
