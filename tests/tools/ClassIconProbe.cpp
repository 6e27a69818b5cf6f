// A hook DLL that reads the class icon of a window from inside the process
// that owns it: the system hands icons of other processes to nobody else (and
// Wine gives no class icon across processes at all). DressedProjectorCheck
// hooks the projector's main form with it; on the first message the hook
// writes "<width>x<height> <rrggbb of the centre pixel>" (or "none") to the
// file named by LYR_ICON_PROBE.
#include "common/win/UniqueHandle.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string describeClassIcon(HWND window) {
    const auto icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
    ICONINFO info{};
    if (icon == nullptr || !GetIconInfo(icon, &info)) {
        return "none";
    }
    const lyr::win::UniqueHbitmap colour(info.hbmColor);
    const lyr::win::UniqueHbitmap mask(info.hbmMask);
    BITMAP bitmap{};
    if (!colour.valid() || GetObjectW(colour.get(), sizeof bitmap, &bitmap) == 0) {
        return "none";
    }
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = bitmap.bmWidth;
    format.bmiHeader.biHeight = -bitmap.bmHeight; // top-down rows
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(bitmap.bmWidth) *
                                      static_cast<std::size_t>(bitmap.bmHeight));
    const HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, colour.get(), 0, static_cast<UINT>(bitmap.bmHeight),
                               pixels.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows != bitmap.bmHeight) {
        return "none";
    }
    const std::uint32_t centre =
        pixels[static_cast<std::size_t>(bitmap.bmHeight / 2) * bitmap.bmWidth + bitmap.bmWidth / 2];
    char text[64];
    std::snprintf(text, sizeof text, "%ldx%ld %06x", static_cast<long>(bitmap.bmWidth),
                  static_cast<long>(bitmap.bmHeight), static_cast<unsigned>(centre & 0xFFFFFF));
    return text;
}

} // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    probeHook(int code, WPARAM wParam, LPARAM lParam) {
    static bool done = false;
    if (code == HC_ACTION && !done) {
        done = true;
        const auto* message = reinterpret_cast<const MSG*>(lParam);
        const std::string text = describeClassIcon(message->hwnd) + "\n";
        const wchar_t* path = _wgetenv(L"LYR_ICON_PROBE");
        if (std::FILE* out = path ? _wfopen(path, L"w") : nullptr) {
            std::fputs(text.c_str(), out);
            std::fclose(out);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
