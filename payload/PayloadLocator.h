// Finding a payload (any bytes, the eight magic bytes, the settings record)
// and reading its settings record.
#pragma once

#include "payload/ProjectSettings.h"

#include "common/FieldError.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>

namespace lyr::payload {

// Reading always stops at a byte offset, so `offset` is always set.
using LoadError = FieldError;

// File offset of every stored block and packed block read, by field path
// ("forms[0].maskPicture"), so that a report can place a block whose content
// turns out damaged.
using BlockOffsets = std::map<std::string, std::uint64_t>;

// Where the settings record lies in the file: from just behind the magic to
// the byte after its last field.
struct PayloadExtent {
    std::uint64_t recordOffset = 0;
    std::uint64_t recordEnd = 0;
};

// Opens the file, reads from just behind the first magic and fills
// `settings`. On failure `settings` is left as it was, so a second attempt
// with another file starts clean. The record's small fields are read; its
// blocks are checked against the file's size and stay in the file, which is
// kept open for as long as a block of `settings` refers to it.
bool loadPayload(const std::filesystem::path& path, ProjectSettings& settings);
bool loadPayload(const std::filesystem::path& path, ProjectSettings& settings, LoadError& error,
                 BlockOffsets* blockOffsets = nullptr, PayloadExtent* extent = nullptr);

// The same over bytes in memory (a whole file: bytes, magic, record).
bool loadPayloadFromMemory(std::span<const std::uint8_t> file, ProjectSettings& settings,
                           LoadError& error);

// Reads a settings record that starts at the first byte of `record`;
// `baseOffset` is added to the offsets reported in `error`.
bool readSettingsRecord(std::span<const std::uint8_t> record, ProjectSettings& settings,
                        LoadError& error, std::uint64_t baseOffset = 0);

// File offset of the first byte behind the magic, or nothing.
std::optional<std::uint64_t> findPayload(const std::filesystem::path& path);

} // namespace lyr::payload
