// The project settings record: application settings, the form definitions,
// the stored files and the protected values. Fields and their format-version
// gates are described once, in payload/RecordLayout.h.
#pragma once

#include "payload/EmbeddedFile.h"
#include "payload/FormDefinition.h"
#include "payload/ProtectedValue.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lyr::payload {

inline constexpr std::int32_t kNewestSettingsFormat = 11;

enum StartMode : std::int32_t { kStartNormal = 0, kStartScreensaver = 1, kStartKiosk = 2 };

struct ProjectSettings {
    std::int32_t formatVersion = kNewestSettingsFormat;
    std::int32_t startMode = kStartNormal; // other values than 1 and 2 are normal
    std::wstring title;
    std::wstring reservedText1;
    bool trayIconAtStart = false;
    bool showInTaskbar = false;
    bool splashEnabled = false;
    std::wstring reservedText2;
    std::int32_t splashWidth = 0;
    std::int32_t splashHeight = 0;
    std::int32_t splashDuration = 0; // milliseconds
    std::vector<FormDefinition> forms;
    // format 2 and later
    std::vector<EmbeddedFile> extensionModules;
    // 3
    std::map<std::wstring, ProtectedValue> secureValues;
    // 4
    std::map<std::wstring, EmbeddedFile> library;
    // 5
    std::vector<ProtectedValue> reservedValues;
    std::array<std::int32_t, 4> reservedNumbers{};
    bool reservedFlag1 = false;
    std::wstring reservedText3;
    bool askPassword = false;
    std::int32_t reservedNumber5 = 0;
    // 6
    PackedBlock splashPicture; // splash variant
    // 7
    std::wstring password;
    // 8
    PackedBlock trayIcon; // tray variant
    // 9
    std::map<std::wstring, ProtectedValue> globalVariables;
    // 10
    std::array<std::wstring, 7> reservedTexts;
    // 11
    bool reservedFlag2 = false;

    bool isScreensaver() const { return startMode == kStartScreensaver; }
    bool isKiosk() const { return startMode == kStartKiosk; }

    // Plain text of a protected value, or kNotFound for an unknown name.
    std::wstring secureValue(const std::wstring& name) const;
    std::wstring globalVariable(const std::wstring& name) const;

    std::optional<Bytes> splashPictureContent() const;
    std::optional<Bytes> trayIconContent() const;

    const EmbeddedFile* libraryFile(const std::wstring& name) const;
    // Writes one library file's content to `target`; false for an empty name
    // or path, an unknown name, or a failed write.
    bool extractLibraryFile(const std::wstring& name, const std::filesystem::path& target) const;
    // Every byte up to the first zero as the character of the same code;
    // empty for an unknown name.
    std::wstring libraryFileAsText(const std::wstring& name) const;

    // Writes the extension modules as 0.lyd, 1.lyd, ... into `folder` and
    // appends each written file name to `written`. Stops at the first failure;
    // files written so far stay.
    bool writeExtensionModules(const std::filesystem::path& folder,
                               std::vector<std::wstring>& written) const;
};

} // namespace lyr::payload
