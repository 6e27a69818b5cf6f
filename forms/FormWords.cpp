/*
 * Maps form settings to the fixed words the movie and player use, and a drop-mode word back to a
 * number. Each function tests its cases in order, so the first matching bit or word decides.
 */
#include "forms/FormWords.h"

#include "forms/FormStyle.h"

namespace lyr::forms {

int dropModeOf(std::wstring_view word) {
    if (word == L"send")
        return 0;
    if (word == L"drag")
        return 1;
    if (word == L"ignore")
        return 2;
    return -1;
}

std::wstring_view windowStateWord(std::uint32_t style) {
    if (style & StyleBit::Maximize)
        return L"max";
    if (style & StyleBit::Minimize)
        return L"min";
    return L"nor";
}

std::wstring_view scaleWord(FormFlags flags) {
    if (!(flags & FormFlag::ScaleMovie))
        return L"NoScale";
    // Example: ScaleMovie with KeepAspect gives ShowAll, and ScaleMovie alone gives ExactFit.
    return (flags & FormFlag::KeepAspect) ? L"ShowAll" : L"ExactFit";
}

std::wstring_view fileMovieScaleWord(FormFlags flags) {
    return (flags & FormFlag::FixedMovieArea) ? L"NoScale" : scaleWord(flags);
}

} // namespace lyr::forms
