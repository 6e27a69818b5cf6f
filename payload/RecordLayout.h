// The one description of the settings record and of a form definition: field
// names, stored order, encodings and format-version gates. The payload reader,
// the packer's writer and the packer's JSON mapping all walk it, so they
// cannot drift apart.
//
// A visitor V offers, for Value = T or const T:
//   int32(name, int32_t&)     bool32(name, bool&)      text(name, std::wstring&)
//   int32s(name, span<int32_t>)                        texts(name, span<std::wstring>)
//   block(name, StoredBlock&, ScrambleVariant)         packedBlock(name, PackedBlock&, variant)
//   forms(name, vector<FormDefinition>&)     int32 count, then each definition
//   fileList(name, vector<EmbeddedFile>&)    int32 count, then each file
//   fileMap(name, map<wstring, EmbeddedFile>&)         int32 count, then (name text, file) pairs
//   valueList(name, vector<ProtectedValue>&)           int32 count, then each value
//   valueMap(name, map<wstring, ProtectedValue>&)      int32 count, then (name text, value) pairs
// and calls describeForm / describeEmbeddedFile for the elements. A
// ProtectedValue is int32 kind, then for kind 1 a block of ciphertext and
// for any other kind a text holding the plain value.
//
// The gates read the version field just visited, so a reader sees the stored
// version and a writer the version it was asked to write.
#pragma once

#include "payload/ProjectSettings.h"

#include <span>

namespace lyr::payload {

// An EmbeddedFile: an int32 the runtime does not use, then a block.
template <class V, class File> void describeEmbeddedFile(V& v, File& file) {
    v.int32("reserved", file.reserved);
    v.block("content", file.block, ScrambleVariant::File);
}

template <class V, class Form> void describeForm(V& v, Form& f) {
    v.int32("formatVersion", f.formatVersion);
    const std::int32_t version = f.formatVersion;
    v.text("name", f.name);
    v.bool32("centred", f.centred);
    v.int32("x", f.x);
    v.int32("y", f.y);
    v.int32("sizeUnit", f.sizeUnit);
    v.int32("width", f.width);
    v.int32("height", f.height);
    v.int32("shapeKind", f.shapeKind);
    v.int32("borderStyle", f.borderStyle);
    v.bool32("maximizeBox", f.maximizeBox);
    v.bool32("minimizeBox", f.minimizeBox);
    v.bool32("systemMenu", f.systemMenu);
    v.int32("windowState", f.windowState);
    v.bool32("scaleMovie", f.scaleMovie);
    v.bool32("keepAspect", f.keepAspect);
    v.bool32("visible", f.visible);
    v.bool32("topmost", f.topmost);
    v.int32s("reservedNumbers", std::span(f.reservedNumbers));
    v.int32("finalOpacity", f.finalOpacity);
    v.int32("fadeStepTime", f.fadeStepTime);
    v.int32("fadeIn", f.fadeIn);
    v.int32("fadeOut", f.fadeOut);
    v.text("reservedText", f.reservedText);
    v.bool32("closeOnEscape", f.closeOnEscape);
    v.bool32("allowClose", f.allowClose);
    v.block("movie", f.movie, ScrambleVariant::Movie);
    if (version >= 2) {
        v.packedBlock("maskPicture", f.maskPicture, ScrambleVariant::Movie);
    }
    if (version >= 3) {
        v.int32("backgroundColor", f.backgroundColor);
    }
    if (version >= 4) {
        v.bool32("popupStyle", f.popupStyle);
    }
    if (version >= 5) {
        v.int32("leftMouseButton", f.leftMouseButton);
        v.int32("middleMouseButton", f.middleMouseButton);
        v.int32("rightMouseButton", f.rightMouseButton);
    }
    if (version >= 6) {
        v.text("windowTitle", f.windowTitle);
    }
    if (version >= 7) {
        v.int32("positionUnit", f.positionUnit);
    }
    if (version >= 8) {
        v.block("previewMovie", f.previewMovie, ScrambleVariant::Movie);
        v.block("reservedBlock", f.reservedBlock, ScrambleVariant::Movie);
    }
    if (version >= 9) {
        v.bool32("fixedMovieArea", f.fixedMovieArea);
        v.int32("surroundColor", f.surroundColor);
    }
    if (version >= 10) {
        v.int32("movieAreaWidth", f.movieAreaWidth);
        v.int32("movieAreaHeight", f.movieAreaHeight);
    }
}

// Versions above the newest are read as the newest: later fields are not read.
template <class V, class Settings> void describeSettings(V& v, Settings& s) {
    v.int32("formatVersion", s.formatVersion);
    const std::int32_t version = s.formatVersion;
    v.int32("startMode", s.startMode);
    v.text("title", s.title);
    v.text("reservedText1", s.reservedText1);
    v.bool32("trayIconAtStart", s.trayIconAtStart);
    v.bool32("showInTaskbar", s.showInTaskbar);
    v.bool32("splashEnabled", s.splashEnabled);
    v.text("reservedText2", s.reservedText2);
    v.int32("splashWidth", s.splashWidth);
    v.int32("splashHeight", s.splashHeight);
    v.int32("splashDuration", s.splashDuration);
    v.forms("forms", s.forms);
    if (version >= 2) {
        v.fileList("extensionModules", s.extensionModules);
    }
    if (version >= 3) {
        v.valueMap("secureValues", s.secureValues);
    }
    if (version >= 4) {
        v.fileMap("library", s.library);
    }
    if (version >= 5) {
        v.valueList("reservedValues", s.reservedValues);
        v.int32s("reservedNumbers", std::span(s.reservedNumbers));
        v.bool32("reservedFlag1", s.reservedFlag1);
        v.text("reservedText3", s.reservedText3);
        v.bool32("askPassword", s.askPassword);
        v.int32("reservedNumber5", s.reservedNumber5);
    }
    if (version >= 6) {
        v.packedBlock("splashPicture", s.splashPicture, ScrambleVariant::Splash);
    }
    if (version >= 7) {
        v.text("password", s.password);
    }
    if (version >= 8) {
        v.packedBlock("trayIcon", s.trayIcon, ScrambleVariant::Tray);
    }
    if (version >= 9) {
        v.valueMap("globalVariables", s.globalVariables);
    }
    if (version >= 10) {
        v.texts("reservedTexts", std::span(s.reservedTexts));
    }
    if (version >= 11) {
        v.bool32("reservedFlag2", s.reservedFlag2);
    }
}

} // namespace lyr::payload
