/*
 * Decodes picture files and turns pictures into bitmaps. decodePicture chooses by content: bitmap
 * files go to the runtime's reader, and PNG files go to WIC, which converts the first frame to
 * premultiplied 32-bit BGRA, the layout of a Picture. bitmapFromPicture copies those pixels into a
 * top-down DIB section.
 */
#include "common/win/PictureBitmap.h"

#include "common/image/BmpReader.h"

#include <objbase.h>
#include <shlwapi.h>
#include <wincodec.h>

#include <cstring>

namespace lyr::win {
namespace {

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool looksLikePng(std::span<const std::uint8_t> file) {
    return file.size() >= sizeof kPngSignature &&
           std::memcmp(file.data(), kPngSignature, sizeof kPngSignature) == 0;
}

// COM for the imaging component on threads that have not started it; a
// thread that already has (the user-interface thread) keeps its own.
class ComScope {
  public:
    // S_FALSE (COM already started in this apartment) counts as success and is balanced by
    // CoUninitialize. A thread in another apartment fails and has nothing to undo.
    ComScope() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope() {
        if (started_)
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    bool started_;
};

std::optional<image::Picture> decodePng(std::span<const std::uint8_t> file) {
    // SHCreateMemStream takes the size as a UINT.
    if (file.size() > 0x7FFFFFFF)
        return std::nullopt;
    // This is declared before every COM pointer, so it is destroyed after them and each interface
    // is released before COM shuts down.
    ComScope com;
    UniqueCom<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, factory.putVoid())))
        return std::nullopt;
    UniqueCom<IStream> stream(SHCreateMemStream(file.data(), static_cast<UINT>(file.size())));
    UniqueCom<IWICBitmapDecoder> decoder;
    UniqueCom<IWICBitmapFrameDecode> frame;
    UniqueCom<IWICFormatConverter> converter;
    // Each step runs only if the previous one succeeded. Only frame 0 is used.
    if (!stream ||
        FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, decoder.put())) ||
        FAILED(decoder->GetFrame(0, frame.put())) ||
        FAILED(factory->CreateFormatConverter(converter.put())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return std::nullopt;
    UINT width = 0, height = 0;
    // The same size limits as the rest of the image code, checked before any pixel buffer is
    // allocated.
    if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0 ||
        width > image::kMaxPictureSide || height > image::kMaxPictureSide ||
        std::uint64_t(width) * height > image::kMaxPicturePixels)
        return std::nullopt;
    image::Picture picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.hasAlpha = true;
    picture.pixels.resize(std::size_t(width) * height);
    // The stride is four bytes per pixel with no padding. A width of at most 32767 keeps it small,
    // and the buffer size matches the vector exactly.
    if (FAILED(converter->CopyPixels(nullptr, width * 4,
                                     static_cast<UINT>(picture.pixels.size() * 4),
                                     reinterpret_cast<BYTE*>(picture.pixels.data()))))
        return std::nullopt;
    return picture;
}

} // namespace

std::optional<image::Picture> decodePicture(std::span<const std::uint8_t> file) {
    if (image::looksLikeBmp(file))
        return image::readBmp(file);
    if (looksLikePng(file))
        return decodePng(file);
    return std::nullopt;
}

UniqueHbitmap bitmapFromPicture(const image::Picture& picture) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height; // rows top first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // With DIB_RGB_COLORS and no section handle, the system allocates the pixel memory and returns
    // it in bits; that memory belongs to the bitmap.
    UniqueHbitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits)
        return {};
    std::memcpy(bits, picture.pixels.data(), picture.pixels.size() * sizeof(std::uint32_t));
    return bitmap;
}

} // namespace lyr::win
