// What a form takes from its definition before any window exists: its flags
// word, whether the movie plays transparent, whether it fades, and the
// colours and opacity in the form the windows and the player want them.
#pragma once

#include "forms/FormFlags.h"

#include <cstdint>
#include <string>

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

// Everything a form keeps of its definition, computed before the form is
// made; the windows and the movie are made later from the definition itself.
struct FormSettings {
    FormTraits traits;
    std::wstring name;
    unsigned fadeStepTime = 0; // milliseconds per opacity step
    // Within 0..255 for a transparent form; others keep the low 8 bits.
    int finalOpacity = 0;
    bool escapeCloses = false;
    bool allowClose = false;
    int leftButtonMode = 0;
    int middleButtonMode = 0;
    int rightButtonMode = 0;
    // Zero, and a black surround, unless the form has a fixed movie area.
    int fixedAreaWidth = 0;
    int fixedAreaHeight = 0;
    std::int32_t surroundColour = 0; // 0x00BBGGRR
};

FormSettings formSettingsOf(const payload::FormDefinition& definition);

// 0x00BBGGRR (a COLORREF) to 0x00RRGGBB; the top byte stays.
std::int32_t colourrefToRgb(std::int32_t colour);

// An opacity within 0..255.
int clampedOpacity(int opacity);

} // namespace lyr::forms
