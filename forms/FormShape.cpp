/*
 * Turns a bitmap into a window region that covers its non-black pixels. The bitmap is first copied
 * into a 32-bit top-down-addressed DIB section. Each row is then scanned for runs of non-black
 * pixels, and every run becomes a one-pixel-high rectangle in a RectangleBuffer. Every 2000
 * rectangles the buffer is turned into a region through ExtCreateRegion, and combine ORs that
 * batch into the result. A final partial batch is flushed the same way.
 */
#include "forms/FormShape.h"

#include "common/win/PictureBitmap.h"

#include <cstring>
#include <utility>
#include <vector>

namespace lyr::forms {
namespace {

// Rectangles per region call, and the step the buffer grows by.
constexpr DWORD kRectanglesPerRegion = 2000;
// The buffer grows in steps of 100 rectangles, and the byte vector is sized for the header plus
// its capacity.
constexpr std::size_t kBufferStep = 100;

// Region data: the header followed by its rectangles, in one buffer.
class RectangleBuffer {
  public:
    RectangleBuffer() { restart(); }

    void add(LONG left, LONG top, LONG right, LONG bottom) {
        // When the buffer is full, resize keeps the rectangles already written and the room left
        // for the header.
        if (count_ == capacity_) {
            capacity_ += kBufferStep;
            bytes_.resize(sizeof(RGNDATAHEADER) + capacity_ * sizeof(RECT));
        }
        const RECT r{left, top, right, bottom};
        // Rectangles are written after the room kept for the header; the header itself is written
        // only in take.
        std::memcpy(bytes_.data() + sizeof(RGNDATAHEADER) + count_ * sizeof(RECT), &r, sizeof r);
        ++count_;
        // The bounds grow to the union of every rectangle added since the last restart.
        if (left < bounds_.left)
            bounds_.left = left;
        if (top < bounds_.top)
            bounds_.top = top;
        if (right > bounds_.right)
            bounds_.right = right;
        if (bottom > bounds_.bottom)
            bounds_.bottom = bottom;
    }

    DWORD count() const { return count_; }

    // Makes a region of what the buffer holds and starts again.
    win::UniqueHrgn take(const XFORM* transform) {
        RGNDATAHEADER header{};
        header.dwSize = sizeof header;
        header.iType = RDH_RECTANGLES;
        header.nCount = count_;
        header.rcBound = bounds_;
        std::memcpy(bytes_.data(), &header, sizeof header);
        // The size counts only the filled rectangles, not the spare capacity.
        const DWORD size = static_cast<DWORD>(sizeof(RGNDATAHEADER) + count_ * sizeof(RECT));
        win::UniqueHrgn region(
            ExtCreateRegion(transform, size, reinterpret_cast<const RGNDATA*>(bytes_.data())));
        // After a restart the vector keeps its size, so a later batch reuses the same bytes.
        restart();
        return region;
    }

  private:
    void restart() {
        count_ = 0;
        // Left and top start at the largest LONG so that the first rectangle sets them. Right and
        // bottom start at 0, which works because every coordinate added is 0 or more.
        bounds_ = {0x7FFFFFFF, 0x7FFFFFFF, 0, 0};
        if (bytes_.empty()) {
            capacity_ = kBufferStep;
            bytes_.resize(sizeof(RGNDATAHEADER) + capacity_ * sizeof(RECT));
        }
    }

    std::vector<unsigned char> bytes_;
    std::size_t capacity_ = 0;
    DWORD count_ = 0;
    RECT bounds_{};
};

// ORs `part` into `result`; the first part becomes the result.
void combine(win::UniqueHrgn& result, win::UniqueHrgn part) {
    // A null part, such as from a failed region call, leaves the result unchanged.
    if (!part)
        return;
    if (!result) {
        result = std::move(part);
        return;
    }
    // The combine writes into `result` itself, which is also one of its sources.
    CombineRgn(result.get(), result.get(), part.get(), RGN_OR);
}

} // namespace

win::UniqueHbitmap loadShapeBitmap(std::span<const std::uint8_t> file) {
    const auto picture = win::decodePicture(file);
    // If decodePicture gives nothing, the result is an empty handle.
    return picture ? win::bitmapFromPicture(*picture) : win::UniqueHbitmap();
}

win::UniqueHrgn regionFromBitmap(HBITMAP bitmap, int dx, int dy) {
    if (!bitmap)
        return {};
    BITMAP info{};
    // A failed query, or a width or height of 0 or less, yields no region.
    if (!GetObjectW(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return {};
    const int width = info.bmWidth;
    const int height = info.bmHeight;

    win::UniqueHdc memory(CreateCompatibleDC(nullptr));
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    // A positive height makes the section bottom-up, which is why the scan below flips the row
    // index.
    header.biHeight = height; // bottom-up
    header.biPlanes = 1;
    // At 32 bits each pixel is 4 bytes in blue, green, red, reserved order, with no palette.
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    void* bits = nullptr;
    win::UniqueHbitmap section(CreateDIBSection(memory.get(),
                                                reinterpret_cast<const BITMAPINFO*>(&header),
                                                DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!section || !bits)
        return {};
    {
        // The block ends both selections before GdiFlush, so the copy has finished before the bits
        // are read.
        win::SelectedObject target(memory.get(), section.get());
        win::UniqueHdc source(CreateCompatibleDC(memory.get()));
        win::SelectedObject picture(source.get(), bitmap);
        BitBlt(memory.get(), 0, 0, width, height, source.get(), 0, 0, SRCCOPY);
    }
    GdiFlush();

    XFORM shift{1.0f, 0.0f, 0.0f, 1.0f, static_cast<FLOAT>(dx), static_cast<FLOAT>(dy)};
    // When there is no shift, no transform is passed.
    const XFORM* transform = (dx != 0 || dy != 0) ? &shift : nullptr;
    const auto* pixels = static_cast<const std::uint8_t*>(bits);
    // Rows are padded to 4 bytes; at 32 bits that is already exact, so a width of 10 gives 40
    // bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 4 + 3) & ~std::size_t(3);

    RectangleBuffer buffer;
    win::UniqueHrgn result;
    for (int y = 0; y < height; ++y) {
        // Row 0 is the top row; the section is stored bottom-up.
        const std::uint8_t* row = pixels + static_cast<std::size_t>(height - 1 - y) * rowBytes;
        const auto opaque = [row](int x) {
            const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
            // Only blue, green and red are tested, and the fourth byte is ignored, so any pixel
            // that is not pure black counts.
            return p[0] != 0 || p[1] != 0 || p[2] != 0;
        };
        // For a row of black, white, white, black, the run gives x0 = 1 and x = 3, which adds the
        // rectangle (1, y, 3, y + 1).
        for (int x = 0; x < width;) {
            while (x < width && !opaque(x))
                ++x;
            const int x0 = x;
            while (x < width && opaque(x))
                ++x;
            if (x > x0) {
                buffer.add(x0, y, x, y + 1);
                if (buffer.count() == kRectanglesPerRegion)
                    combine(result, buffer.take(transform));
            }
        }
    }
    // This flushes the last partial batch. A bitmap that is all black reaches here with no
    // rectangles at all.
    combine(result, buffer.take(transform));
    return result;
}

} // namespace lyr::forms
