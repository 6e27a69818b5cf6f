/*
 * Maps a form definition's numeric and boolean fields onto FormFlags bits and plain settings.
 * formTraitsOf chooses the shape, border, box, start-state and fade bits. formSettingsOf builds on
 * those traits and copies the remaining fields, clamping the opacity only for transparent forms.
 * Two small helpers reorder colour bytes and clamp opacities.
 */
#include "forms/FormSetup.h"

#include "payload/FormDefinition.h"

namespace lyr::forms {

FormTraits formTraitsOf(const payload::FormDefinition& d) {
    FormTraits traits;
    FormFlags flags = 0;
    // shapeKind 1 is layered, 2 is shaped and 3 is transparent. Any other value sets none of
    // these.
    if (d.shapeKind == 1)
        flags |= FormFlag::Layered;
    else if (d.shapeKind == 2)
        flags |= FormFlag::Shaped;
    else if (d.shapeKind == 3)
        traits.transparent = true;
    // The six border styles are consecutive bits above BorderStandard, so style 2 gives
    // BorderStandard << 2. Values outside 0..5 set no border bit at all.
    if (d.borderStyle >= 0 && d.borderStyle <= 5)
        flags |= FormFlag::BorderStandard << d.borderStyle;
    if (d.maximizeBox)
        flags |= FormFlag::MaximizeBox;
    if (d.minimizeBox)
        flags |= FormFlag::MinimizeBox;
    if (d.systemMenu)
        flags |= FormFlag::SystemMenu;
    // windowState 1 starts minimised and 2 starts maximised; any other value sets neither bit.
    if (d.windowState == 1)
        flags |= FormFlag::StartMinimized;
    else if (d.windowState == 2)
        flags |= FormFlag::StartMaximized;
    if (d.scaleMovie)
        flags |= FormFlag::ScaleMovie;
    if (d.keepAspect)
        flags |= FormFlag::KeepAspect;
    if (d.visible)
        flags |= FormFlag::Visible;
    if (d.topmost)
        flags |= FormFlag::Topmost;
    if (d.fixedMovieArea)
        flags |= FormFlag::FixedMovieArea;

    // Only layered and transparent forms can fade.
    const bool canFade = (flags & FormFlag::Layered) || traits.transparent;
    // A fade is taken only when the field is exactly 1 and the form can fade.
    traits.fadeIn = canFade && d.fadeIn == 1;
    traits.fadeOut = canFade && d.fadeOut == 1;
    traits.flags = flags;
    return traits;
}

FormSettings formSettingsOf(const payload::FormDefinition& d) {
    FormSettings s;
    s.traits = formTraitsOf(d);
    s.name = d.name;
    s.fadeStepTime = static_cast<unsigned>(d.fadeStepTime);
    // A transparent form's 300 becomes 255 and its -4 becomes 0; other forms keep the raw value.
    s.finalOpacity = s.traits.transparent ? clampedOpacity(d.finalOpacity) : d.finalOpacity;
    s.escapeCloses = d.closeOnEscape;
    s.allowClose = d.allowClose;
    s.leftButtonMode = d.leftMouseButton;
    s.middleButtonMode = d.middleMouseButton;
    s.rightButtonMode = d.rightMouseButton;
    // Without a fixed movie area, the width, height and surround keep their zero defaults.
    if (d.fixedMovieArea) {
        s.fixedAreaWidth = d.movieAreaWidth;
        s.fixedAreaHeight = d.movieAreaHeight;
        s.surroundColour = d.surroundColor;
    }
    return s;
}

std::int32_t colourrefToRgb(std::int32_t colour) {
    const auto c = static_cast<std::uint32_t>(colour);
    // Red and blue swap places and green stays put: 0x00112233 becomes 0x00332211. The top byte is
    // kept as it is.
    return static_cast<std::int32_t>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF) |
                                     (c & 0xFF000000u));
}

int clampedOpacity(int opacity) {
    // For example, -5 gives 0, 300 gives 255 and 128 stays 128.
    return opacity < 0 ? 0 : (opacity > 255 ? 255 : opacity);
}

} // namespace lyr::forms
