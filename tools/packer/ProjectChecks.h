// What lyrpack refuses, or warns about, before it writes a projector: files
// the runtime would take without a word and then silently not use (a splash
// that is not a picture, a movie that is not an SWF file, an extension built
// for the other processor), and choices that pack but may not work as meant.
#pragma once

#include "common/FieldError.h"
#include "payload/ProjectSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lyr::pack {

// The first stored file the runtime could not use, by its field. With the
// runtime's processor (its PE machine), extensions must be built for it.
bool checkStoredFiles(const payload::ProjectSettings& settings,
                      std::optional<std::uint16_t> runtimeMachine, FieldError& error);

// Problems that do not stop packing, one message each.
std::vector<FieldError> projectWarnings(const payload::ProjectSettings& settings);

// "2 forms, 1 library file, 0 extension modules, payload 5242880 bytes (5.0 MiB)":
// what a projector carries, for the line pack ends with.
std::string packSummary(const payload::ProjectSettings& settings, std::uint64_t payloadSize);

} // namespace lyr::pack
