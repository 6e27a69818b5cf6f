// The format version from which each field is stored, as the format
// documents it; kept apart from the shared record description on purpose so
// that tests check the description against it.
#pragma once

#include <map>
#include <string>

namespace lyr::pack {

// Settings fields, keyed by the names the project JSON uses, each mapped to the first settings
// format version that stores it; at a lower version a field read back keeps its initial value. The
// round-trip test requires the dump to have exactly as many keys as this map, so a dumped field
// missing here fails it. For example, password maps to 7, so a version 6 record reads back without
// it.
inline const std::map<std::string, int> kSettingsFieldVersions = {
    {"formatVersion", 1},    {"startMode", 1},      {"title", 1},          {"reservedText1", 1},
    {"trayIconAtStart", 1},  {"showInTaskbar", 1},  {"splashEnabled", 1},  {"reservedText2", 1},
    {"splashWidth", 1},      {"splashHeight", 1},   {"splashDuration", 1}, {"forms", 1},
    {"extensionModules", 2}, {"secureValues", 3},   {"library", 4},        {"reservedValues", 5},
    {"reservedNumbers", 5},  {"reservedFlag1", 5},  {"reservedText3", 5},  {"askPassword", 5},
    {"reservedNumber5", 5},  {"splashPicture", 6},  {"password", 7},       {"trayIcon", 8},
    {"globalVariables", 9},  {"reservedTexts", 10}, {"reservedFlag2", 11},
};

// Form fields are listed the same way, but they are gated by the form's own format version, which
// runs apart from the settings version. For example, windowTitle is stored from form version 6, so
// a form at version 5 refuses it.
inline const std::map<std::string, int> kFormFieldVersions = {
    {"formatVersion", 1},
    {"name", 1},
    {"centred", 1},
    {"x", 1},
    {"y", 1},
    {"sizeUnit", 1},
    {"width", 1},
    {"height", 1},
    {"shapeKind", 1},
    {"borderStyle", 1},
    {"maximizeBox", 1},
    {"minimizeBox", 1},
    {"systemMenu", 1},
    {"windowState", 1},
    {"scaleMovie", 1},
    {"keepAspect", 1},
    {"visible", 1},
    {"topmost", 1},
    {"reservedNumbers", 1},
    {"finalOpacity", 1},
    {"fadeStepTime", 1},
    {"fadeIn", 1},
    {"fadeOut", 1},
    {"reservedText", 1},
    {"closeOnEscape", 1},
    {"allowClose", 1},
    {"movie", 1},
    {"maskPicture", 2},
    {"backgroundColor", 3},
    {"popupStyle", 4},
    {"leftMouseButton", 5},
    {"middleMouseButton", 5},
    {"rightMouseButton", 5},
    {"windowTitle", 6},
    {"positionUnit", 7},
    {"previewMovie", 8},
    {"reservedBlock", 8},
    {"fixedMovieArea", 9},
    {"surroundColor", 9},
    {"movieAreaWidth", 10},
    {"movieAreaHeight", 10},
};

} // namespace lyr::pack
