#include "flashhost/standin/control/Placeholder.h"

#include "common/text/Utf.h"
#include "common/win/UniqueHandle.h"

#include <algorithm>
#include <cwchar>

namespace lyr::flash {
namespace {

const wchar_t* scaleName(ScaleMode mode) {
    switch (mode) {
    case ScaleMode::ShowAll:
        return L"ShowAll";
    case ScaleMode::NoBorder:
        return L"NoBorder";
    case ScaleMode::ExactFit:
        return L"ExactFit";
    case ScaleMode::NoScale:
        return L"NoScale";
    }
    return L"?";
}

COLORREF colorRef(std::uint32_t rgb) {
    // The core holds colours as 0xRRGGBB, while COLORREF keeps red in the low byte, so the
    // channels are split and repacked: 0x102030 becomes RGB(0x10, 0x20, 0x30).
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Black or white, whichever stands out against the colour.
COLORREF contrastTo(std::uint32_t rgb) {
    unsigned luma = ((rgb >> 16) & 0xFF) * 299 + ((rgb >> 8) & 0xFF) * 587 + (rgb & 0xFF) * 114;
    // The channels are weighted in thousandths. White 0xFFFFFF gives 255000 and black ink; mid
    // grey 0x808080 gives exactly 128000, which is not above the limit, so it gets white ink.
    return luma > 128000 ? RGB(0, 0, 0) : RGB(255, 255, 255);
}

std::wstring fileNameOf(const std::wstring& source) {
    std::size_t slash = source.find_last_of(L"\\/");
    // Either separator counts, so URLs and Windows paths both yield their last part; a source with
    // neither is returned whole.
    return slash == std::wstring::npos ? source : source.substr(slash + 1);
}

} // namespace

void paintPlaceholder(HDC dc, const RECT& area, const PlayerCore& core, bool fillBackground) {
    std::uint32_t background = core.effectiveBackground();
    if (fillBackground) {
        win::UniqueHbrush brush{CreateSolidBrush(colorRef(background))};
        FillRect(dc, &area, brush.get());
    }

    const PlayerState& state = core.state();
    // Stage coordinates are relative to the area, so they are shifted by the area's top-left
    // corner.
    StageRect stage = core.stageRect(area.right - area.left, area.bottom - area.top);
    RECT stageRect{area.left + stage.left, area.top + stage.top, area.left + stage.right,
                   area.top + stage.bottom};
    COLORREF ink = contrastTo(background);
    win::UniqueHpen pen{CreatePen(PS_DOT, 1, ink)};
    {
        win::SelectedObject selectedPen(dc, pen.get());
        win::SelectedObject hollow(dc, GetStockObject(HOLLOW_BRUSH));
        Rectangle(dc, stageRect.left, stageRect.top, stageRect.right, stageRect.bottom);
    }

    std::wstring text = L"stand-in player\n";
    if (state.movieLoaded) {
        text += fileNameOf(state.movieSource) + L"\n";
        wchar_t line[160];
        std::wstring signature = text::utf8ToWide(state.header.signature);
        // Frames are shown one-based, and a frame count of 0 is shown as 1, so a movie without
        // frames reads "frame 1 of 1".
        swprintf(line, 160, L"%ls %u, %dx%d, %g fps\nframe %u of %u\nscale %ls", signature.c_str(),
                 unsigned(state.header.version), state.header.widthPixels(),
                 state.header.heightPixels(), state.header.frameRate(), unsigned(state.frame + 1),
                 unsigned(std::max<std::uint16_t>(1, state.header.frameCount)),
                 scaleName(state.scaleMode));
        text += line;
    } else {
        text += L"no movie";
    }
    // The text keeps a 4-pixel margin inside the dotted frame.
    InflateRect(&stageRect, -4, -4);
    win::SelectedObject font(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    DrawTextW(dc, text.c_str(), int(text.size()), &stageRect, DT_LEFT | DT_TOP | DT_NOPREFIX);
}

} // namespace lyr::flash
