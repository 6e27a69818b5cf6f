/*
 * Turns a windowless control's picture into the pixels of a layered window. Two top-down 32-bit
 * DIB sections are made, and the control is drawn into one over black and one over white.
 * mergeCoverage then folds them into premultiplied BGRA in the black one, and UpdateLayeredWindow
 * shows that bitmap at the window's screen position. Drawing keeps each bitmap selected into its
 * memory DC only for its own lifetime.
 */
#include "flashhost/activex/LayeredPicture.h"

#include "common/win/UniqueHandle.h"

#include <algorithm>

namespace lyr::flash {
namespace {

struct Drawing {
    win::UniqueHdc dc;
    win::UniqueHbitmap bitmap;
    std::uint32_t* bits = nullptr;
    HGDIOBJ previous = nullptr;

    Drawing() = default;
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;
    // The bitmap is selected out in the destructor body, before the members go, because the bitmap
    // member is deleted before the DC and GDI cannot delete a bitmap still selected into a DC.
    ~Drawing() {
        if (dc && previous)
            SelectObject(dc.get(), previous);
    }
};

bool makeDrawing(Drawing& d, HDC screen, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    d.dc.reset(CreateCompatibleDC(screen));
    d.bitmap.reset(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!d.dc || !d.bitmap || !bits)
        return false;
    d.bits = static_cast<std::uint32_t*>(bits);
    d.previous = SelectObject(d.dc.get(), d.bitmap.get());
    return true;
}

bool drawOn(Drawing& d, IViewObject& view, const RECT& area, int stockBrush) {
    FillRect(d.dc.get(), &area, static_cast<HBRUSH>(GetStockObject(stockBrush)));
    const RECTL bounds{area.left, area.top, area.right, area.bottom};
    const bool ok = SUCCEEDED(view.Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, d.dc.get(),
                                        &bounds, nullptr, nullptr, 0));
    // GDI may batch drawing calls; flushing makes sure the bits are complete before they are read
    // directly through the pointer.
    GdiFlush();
    return ok;
}

} // namespace

void mergeCoverage(std::span<std::uint32_t> onBlack, std::span<const std::uint32_t> onWhite) {
    const std::size_t count = std::min(onBlack.size(), onWhite.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Example: a black-drawn pixel with red 100, green 50, blue 0 and a white-drawn one with
        // 227, 177, 127 give a spread of 127 and alpha 128; identical pixels give alpha 255, and
        // pure black against pure white gives alpha 0 with its colour clamped to 0.
        const std::uint32_t b = onBlack[i], w = onWhite[i];
        int spread = 0;
        for (int shift : {0, 8, 16}) {
            const int cb = int((b >> shift) & 0xFF), cw = int((w >> shift) & 0xFF);
            spread = std::max(spread, cw - cb);
        }
        // A negative spread, where the white drawing came out darker, counts as fully opaque.
        const std::uint32_t alpha = std::uint32_t(255 - std::clamp(spread, 0, 255));
        std::uint32_t colour = b & 0x00FFFFFF;
        // Premultiplied: no channel above the coverage.
        for (int shift : {0, 8, 16}) {
            const std::uint32_t c = (colour >> shift) & 0xFF;
            if (c > alpha)
                colour = (colour & ~(0xFFu << shift)) | (alpha << shift);
        }
        onBlack[i] = (alpha << 24) | colour;
    }
}

bool drawIntoLayeredWindow(HWND window, IViewObject& view, BYTE alpha) {
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0)
        return false;
    win::WindowDc screen(nullptr);
    Drawing black, white;
    if (!screen || !makeDrawing(black, screen.get(), width, height) ||
        !makeDrawing(white, screen.get(), width, height))
        return false;
    if (!drawOn(black, view, client, BLACK_BRUSH) || !drawOn(white, view, client, WHITE_BRUSH))
        return false;
    // At 32 bits a pixel the rows carry no padding, so each bitmap holds exactly width times
    // height values.
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    mergeCoverage({black.bits, pixels}, {white.bits, pixels});

    RECT placed{};
    GetWindowRect(window, &placed);
    POINT at{placed.left, placed.top};
    SIZE size{width, height};
    POINT origin{0, 0};
    // The alpha argument scales the whole window on top of the per-pixel coverage; AC_SRC_ALPHA
    // relies on the premultiplied colours made above.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    return UpdateLayeredWindow(window, screen.get(), &at, &size, black.dc.get(), &origin, 0, &blend,
                               ULW_ALPHA) != FALSE;
}

} // namespace lyr::flash
