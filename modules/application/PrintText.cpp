/*
 * Prints text on one page. PrintDlgW yields a printer DC and its device-mode blocks, which are
 * held in owning handles. The stock fixed-pitch font sets the line height, and each
 * carriage-return-separated line is drawn below an offset origin.
 */
#include "modules/application/PrintText.h"

#include "common/text/TextUtil.h"
#include "common/win/UniqueHandle.h"

#include <commdlg.h>

#include <vector>

namespace lyr::modules {
namespace {

constexpr int kOriginX = 80;
constexpr int kOriginY = 100;
constexpr int kLineX = 2;

} // namespace

bool printText(const std::wstring& text, bool showDialog, HWND owner, HINSTANCE instance,
               const std::wstring& documentName) {
    PRINTDLGW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.hInstance = instance;
    dialog.nCopies = 1;
    // PD_RETURNDEFAULT skips the dialog and takes the default printer; PD_RETURNDC is set either
    // way because all drawing goes to the returned DC.
    dialog.Flags = showDialog ? PD_RETURNDC : (PD_RETURNDEFAULT | PD_RETURNDC);
    if (!PrintDlgW(&dialog))
        return false;
    // The dialog hands over its device-mode blocks as well as the DC.
    win::UniqueHglobal devMode(dialog.hDevMode);
    win::UniqueHglobal devNames(dialog.hDevNames);
    win::UniqueHdc printer(dialog.hDC);
    if (!printer)
        return false;
    HDC dc = printer.get();

    SetMapMode(dc, MM_TEXT);
    HGDIOBJ font = GetStockObject(ANSI_FIXED_FONT);
    SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int lineHeight = metrics.tmHeight;

    DOCINFOW document{};
    document.cbSize = sizeof document;
    document.lpszDocName = documentName.c_str();
    if (StartDocW(dc, &document) <= 0)
        return false;
    StartPage(dc);
    // With MM_TEXT the origin is in device units, so with a 12-unit line height the first line (x
    // 2, y 12) lands at device point (82, 112).
    SetViewportOrgEx(dc, kOriginX, kOriginY, nullptr);
    SelectObject(dc, font);

    std::vector<std::wstring> lines;
    TextUtil::split(text, L"\r", lines);
    for (size_t i = 0; i < lines.size(); ++i) {
        TextOutW(dc, kLineX, lineHeight * static_cast<int>(i + 1), lines[i].c_str(),
                 static_cast<int>(lines[i].size()));
    }
    EndPage(dc);
    EndDoc(dc);
    return true;
}

} // namespace lyr::modules
