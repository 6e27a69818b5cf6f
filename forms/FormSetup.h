// What a form takes from its definition before any window exists: its flags
// word, whether the movie plays transparent, whether it fades, and the
// colours and opacity in the form the windows and the player want them.
#pragma once

#include "forms/FormFlags.h"

#include <cstdint>

namespace lyr::payload {
struct FormDefinition;
}

namespace lyr::forms {

struct FormTraits {
    FormFlags flags = 0;
    // The movie plays in a layered popup over an invisible form window.
    bool transparent = false;
    bool fadeIn = false;
    bool fadeOut = false;
    bool operator==(const FormTraits&) const = default;
};

FormTraits formTraitsOf(const payload::FormDefinition& definition);

// 0x00BBGGRR (a COLORREF) to 0x00RRGGBB; the top byte stays.
std::int32_t colourrefToRgb(std::int32_t colour);

// An opacity within 0..255.
int clampedOpacity(int opacity);

} // namespace lyr::forms
