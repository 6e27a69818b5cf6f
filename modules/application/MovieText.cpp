/*
 * Formats environment and protected values as quoted movie text and takes the file name off a
 * path; each helper is stateless.
 */
#include "modules/application/MovieText.h"

#include "common/text/TextUtil.h"
#include "bridge/ValueCodec.h"
#include "modules/ModuleConventions.h"

namespace lyr::modules {

std::wstring protectedValueForMovie(std::wstring_view value) {
    if (value == kNotFoundMarker)
        return quotedText(kNotFoundMarker);
    return quotedText(ValueCodec::quoteForMovie(value));
}

std::wstring environmentTextForMovie(std::wstring_view value) {
    if (value.empty())
        return {};
    std::wstring text(value);
    // Backslashes are doubled before quoting, so C:\a becomes "C:\\a".
    TextUtil::replaceAll(text, L"\\", L"\\\\");
    return quotedText(text);
}

std::wstring fileNameOfPath(std::wstring_view path) {
    const size_t slash = path.rfind(L'\\');
    // With no backslash, rfind gives npos and the whole path is kept; for C:\dir\a.txt the slash
    // is at 6, giving a.txt.
    return std::wstring(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
}

} // namespace lyr::modules
