// Shapes set and removed by the movie at run time.
#include "forms/Form.h"

#include "common/text/TextUtil.h"
#include "forms/FormShape.h"
#include "payload/WholeFile.h"

namespace lyr::forms {
namespace {

void shapeWindow(HWND window, win::UniqueHbitmap& shape, const std::wstring& path, int dx, int dy,
                 FormFlags& flags) {
    const auto bytes = payload::readWholeFile(path);
    if (!bytes)
        return;
    shape = loadShapeBitmap(*bytes);
    if (!shape)
        return; // the window keeps its region; the form has no picture now
    if (HRGN region = regionFromBitmap(shape.get(), dx, dy).release())
        SetWindowRgn(window, region, TRUE); // the window owns the region now
    flags |= FormFlag::Shaped;
}

} // namespace

void Form::setShape(const std::wstring& picturePath) {
    shapeWindow(window_.get(), shapeBitmap_, picturePath, 0, 0, flags_);
    InvalidateRect(window_.get(), nullptr, FALSE);
}

void Form::setShapeAt(const std::wstring& x, const std::wstring& y,
                      const std::wstring& picturePath) {
    shapeWindow(window_.get(), shapeBitmap_, picturePath, TextUtil::toInt(x), TextUtil::toInt(y),
                flags_);
    InvalidateRect(window_.get(), nullptr, FALSE);
}

} // namespace lyr::forms
