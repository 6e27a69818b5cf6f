// The project description in JSON, to and from a settings record. Field
// names are those of payload/RecordLayout.h; see tools/README.md.
#pragma once

#include "payload/ProjectSettings.h"

#include "common/FieldError.h"

namespace lyr::pack::exe {
struct Dressing;
}

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lyr::pack {

// Fills `settings` from a project description; stored files named by path
// are read relative to `baseDir`. Unknown fields, and fields the chosen
// format version does not store, are errors.
bool projectFromJson(const nlohmann::ordered_json& project, const std::filesystem::path& baseDir,
                     payload::ProjectSettings& settings, FieldError& error);
// A file on disk that a project stores, by the field that names it.
struct NamedFile {
    std::string field; // "library[\"intro.flv\"]"
    std::filesystem::path path;
};

// With `dressing`, the executable's own fields (icon, versionInfo,
// dpiAware) are read into it; without, they are unknown fields. With
// `namedFiles`, every stored file given by path is listed there: those are
// read only when the payload is written.
bool loadProjectFile(const std::filesystem::path& jsonFile, payload::ProjectSettings& settings,
                     FieldError& error, exe::Dressing* dressing = nullptr,
                     std::vector<NamedFile>* namedFiles = nullptr);

struct StoredFileInfo {
    std::string field;            // "forms[0].movie"
    std::string path;             // where it is (or would be) extracted, relative
    std::uint64_t size = 0;       // content bytes
    std::uint64_t storedSize = 0; // bytes in the payload
    bool packed = false;
    std::string problem; // e.g. a packed block that does not inflate
};

// Stored files appear in the JSON as relative paths (extracted under
// `extractDir` when one is given), or inline as {"hex": ...}.
enum class FileStyle { Paths, Inline };

struct ProjectDump {
    nlohmann::ordered_json settings;
    std::vector<StoredFileInfo> files;
};

bool projectToJson(const payload::ProjectSettings& settings, FileStyle style,
                   const std::filesystem::path* extractDir, ProjectDump& dump, FieldError& error);

// UTF-8 text and paths, the same on Windows and elsewhere.
std::filesystem::path pathFromUtf8(const std::string& utf8);
std::string pathToUtf8(const std::filesystem::path& path);

} // namespace lyr::pack
