// The stored definition of one form (window) of the project. Fields are
// described, with their format-version gates, in payload/RecordLayout.h.
#pragma once

#include "payload/EmbeddedFile.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace lyr::payload {

inline constexpr std::int32_t kNewestFormFormat = 10;

struct FormDefinition {
    std::int32_t formatVersion = kNewestFormFormat;
    std::wstring name;
    bool centred = false;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t sizeUnit = 0; // 0 pixels, 1 percent of the full-screen client area
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t shapeKind = 0;   // 0 ordinary, 1 layered, 2 masked, 3 transparent movie
    std::int32_t borderStyle = 0; // 0 standard ... 5 noborder
    bool maximizeBox = false;
    bool minimizeBox = false;
    bool systemMenu = false;
    std::int32_t windowState = 0; // 1 minimised, 2 maximised
    bool scaleMovie = false;
    bool keepAspect = false;
    bool visible = false;
    bool topmost = false;
    std::array<std::int32_t, 2> reservedNumbers{};
    std::int32_t finalOpacity = 0;
    std::int32_t fadeStepTime = 0;
    std::int32_t fadeIn = 0; // on when exactly 1
    std::int32_t fadeOut = 0;
    std::wstring reservedText;
    bool closeOnEscape = false;
    bool allowClose = false;
    StoredBlock movie; // movie variant
    // format 2 and later
    PackedBlock maskPicture; // movie variant
    // 3
    std::int32_t backgroundColor = 0; // 0x00BBGGRR
    // 4
    bool popupStyle = true;
    // 5
    std::int32_t leftMouseButton = 0;
    std::int32_t middleMouseButton = 0;
    std::int32_t rightMouseButton = 0;
    // 6
    std::wstring windowTitle = L"form";
    // 7
    std::int32_t positionUnit = 0;
    // 8
    StoredBlock previewMovie; // movie variant
    StoredBlock reservedBlock;
    // 9
    bool fixedMovieArea = false;
    std::int32_t surroundColor = 0;
    // 10
    std::int32_t movieAreaWidth = 0;
    std::int32_t movieAreaHeight = 0;

    std::optional<Bytes> movieContent() const;
    std::optional<Bytes> previewMovieContent() const;
    std::optional<Bytes> maskPictureContent() const;

    bool writeMovieToFile(const std::filesystem::path& path) const;
    // Replaces the movie with a disk file, held scrambled like a stored one.
    // The earlier movie is released first, so a failure leaves none.
    bool loadMovieFile(const std::filesystem::path& path);

    // Byte 3 of the movie (the SWF version) read or replaced without
    // unscrambling the rest; needs a movie of at least 4 bytes.
    std::optional<std::uint8_t> movieVersion() const;
    bool setMovieVersion(std::uint8_t version);
};

} // namespace lyr::payload
