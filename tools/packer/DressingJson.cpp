/*
 * Turns the project file's dressing fields into an exe::Dressing, and turns what an executable
 * carries back into JSON. takeDressing checks icon, versionInfo, dpiAware and then the options, in
 * that order, and builds them into a local Dressing. The first problem fills the FieldError and
 * returns, leaving both the project and the caller's dressing as they were. Only when every field
 * passes are the fields erased from the project and the result moved out. dressingToJson writes an
 * executable's dressing under the same field names for inspect.
 */
#include "tools/packer/DressingJson.h"

#include "tools/packer/ProjectJson.h"

#include "payload/WholeFile.h"

#include "common/text/Utf.h"

#include <array>

namespace lyr::pack {
namespace {

using Json = nlohmann::ordered_json;
using namespace lyr::pack::exe;
using image::GroupEntry;
using image::readIconFile;

// The strings of the version resource, by the system's names, in the order
// they are written; FileVersion and ProductVersion come from the numbers.
constexpr std::array<const char*, 8> kVersionStrings = {
    "CompanyName",     "FileDescription",  "InternalName", "LegalCopyright",
    "LegalTrademarks", "OriginalFilename", "ProductName",  "Comments"};

// Decodes UTF-8 through the wide form into UTF-16. Version resource strings are stored
// zero-terminated, so an embedded zero would cut the text short; it is rejected instead.
std::optional<std::u16string> text16(const Json& j, const std::string& field, FieldError& error) {
    if (!j.is_string()) {
        error = FieldError{field, std::nullopt, "must be a text"};
        return std::nullopt;
    }
    std::u16string text =
        lyr::text::wideToUtf16(lyr::text::utf8ToWide(j.get_ref<const std::string&>()));
    if (text.find(u'\0') != std::u16string::npos) {
        error = FieldError{field, std::nullopt, "must not contain a zero character"};
        return std::nullopt;
    }
    return text;
}

// A value that is not a string goes the same way as text that does not parse, so both give one
// message; error is set only on failure.
std::optional<VersionNumber> versionNumber(const Json& j, const std::string& field,
                                           FieldError& error) {
    const std::optional<VersionNumber> number =
        j.is_string() ? parseVersionNumber(j.get_ref<const std::string&>()) : std::nullopt;
    if (!number) {
        error = FieldError{field, std::nullopt,
                           "must be a version number of one to four parts, each 0 to 65535, "
                           "such as \"1.2.0.15\""};
    }
    return number;
}

std::optional<VersionInfo> readVersionInfo(const Json& j, FieldError& error) {
    if (!j.is_object()) {
        error = FieldError{"versionInfo", std::nullopt, "must be an object"};
        return std::nullopt;
    }
    // Unknown keys are rejected before anything else, so a misspelt key names itself instead of
    // being dropped without a word.
    for (const auto& [key, value] : j.items()) {
        bool known = key == "fileVersion" || key == "productVersion";
        for (const char* name : kVersionStrings) {
            known = known || key == camelName(name);
        }
        if (!known) {
            error = FieldError{"versionInfo." + key, std::nullopt, "is not a field"};
            return std::nullopt;
        }
    }
    // Only fileVersion is required; productVersion falls back to the same JSON value, so a lone
    // "fileVersion": "1.2" gives both numbers and both strings as 1.2.
    if (!j.contains("fileVersion")) {
        error = FieldError{"versionInfo.fileVersion", std::nullopt, "is required"};
        return std::nullopt;
    }
    const Json& fileText = j["fileVersion"];
    const Json& productText = j.contains("productVersion") ? j["productVersion"] : fileText;
    VersionInfo info;
    const auto file = versionNumber(fileText, "versionInfo.fileVersion", error);
    // productVersion is parsed only after fileVersion succeeds, so error names the first bad field
    // and is not overwritten.
    const auto product =
        file ? versionNumber(productText, "versionInfo.productVersion", error) : std::nullopt;
    if (!product) {
        return std::nullopt;
    }
    info.fileVersion = *file;
    info.productVersion = *product;
    // The strings go in kVersionStrings order, whatever their order in the JSON, and absent ones
    // are left out.
    for (const char* name : kVersionStrings) {
        const std::string field = camelName(name);
        if (j.contains(field)) {
            auto value = text16(j[field], "versionInfo." + field, error);
            if (!value) {
                return std::nullopt;
            }
            info.strings.emplace_back(name, std::move(*value));
        }
    }
    // versionNumber accepted both values as strings; the text is kept as written, with each byte
    // widened on its own rather than decoded.
    const std::string fileVersion = fileText.get<std::string>();
    const std::string productVersion = productText.get<std::string>();
    info.strings.emplace_back("FileVersion",
                              std::u16string(fileVersion.begin(), fileVersion.end()));
    info.strings.emplace_back("ProductVersion",
                              std::u16string(productVersion.begin(), productVersion.end()));
    // Too long a text shows only when the resource is laid out.
    if (!writeVersionResource(info, "versionInfo", error)) {
        return std::nullopt;
    }
    return info;
}

// Used by dressingToJson to turn stored UTF-16 strings back into JSON text.
std::string utf8Of(const std::u16string& text) {
    return lyr::text::wideToUtf8(lyr::text::utf16ToWide(text));
}

// `playerControl` and `extensionsBeside`, the executable's options; either
// one makes the options resource be written.
bool takeOptions(const Json& project, Dressing& taken, FieldError& error) {
    // When neither key is present, taken.options stays empty and no options resource follows.
    // Either key alone gives a whole ExecutableOptions, with the other member left at its default.
    const auto player = project.find("playerControl");
    const auto beside = project.find("extensionsBeside");
    if (player == project.end() && beside == project.end()) {
        return true;
    }
    payload::ExecutableOptions options;
    if (player != project.end()) {
        // A value that is not a string and an unknown name both end as nullopt and share one
        // message.
        const auto source = player->is_string()
                                ? payload::playerSourceFromName(player->get<std::string>())
                                : std::nullopt;
        if (!source) {
            error = FieldError{"playerControl", std::nullopt,
                               "must be \"besideThenRegistered\" or \"registeredOnly\""};
            return false;
        }
        options.player = *source;
    }
    if (beside != project.end()) {
        if (!beside->is_array()) {
            error = FieldError{"extensionsBeside", std::nullopt, "must be an array of file names"};
            return false;
        }
        // Entries are checked in order, and the field text carries the index, so a bad third entry
        // is reported as extensionsBeside[2].
        for (std::size_t i = 0; i < beside->size(); ++i) {
            const Json& name = (*beside)[i];
            const std::string field = "extensionsBeside[" + std::to_string(i) + "]";
            // Text that is not valid UTF-8 yields nothing here and is reported like a bad name.
            const auto wide = name.is_string()
                                  ? lyr::text::utf8ToWideStrict(name.get<std::string>())
                                  : std::nullopt;
            if (!wide || !payload::isPlainFileName(*wide)) {
                error = FieldError{field, std::nullopt,
                                   "must be the name of a file beside the executable, without "
                                   "a folder (no \\ / : * ? \" < > |, not only dots)"};
                return false;
            }
            options.extensionsBeside.push_back(*wide);
        }
    }
    // Reached only when every option present has passed.
    taken.options = std::move(options);
    return true;
}

} // namespace

bool takeDressing(Json& project, const std::filesystem::path& baseDir, Dressing& dressing,
                  FieldError& error) {
    // A project that is not an object is left for the settings reader to report, and dressing is
    // not touched.
    if (!project.is_object()) {
        return true; // the settings reader names this one
    }
    Dressing taken;
    if (const auto it = project.find("icon"); it != project.end()) {
        // An empty path is refused, since joined to baseDir it would name the folder itself.
        if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
            error = FieldError{"icon", std::nullopt, "must be the path of an .ico file"};
            return false;
        }
        // operator/ keeps baseDir only for a relative path; an absolute icon path replaces it
        // whole.
        const std::filesystem::path path = baseDir / pathFromUtf8(it->get<std::string>());
        const auto file = payload::readWholeFile(path);
        if (!file) {
            error = FieldError{"icon", std::nullopt,
                               "names a file that cannot be read: " + pathToUtf8(path)};
            return false;
        }
        // readIconFile reports its own problems under the icon field and leaves taken.icon empty.
        taken.icon = readIconFile(*file, "icon", error);
        if (!taken.icon) {
            return false;
        }
    }
    if (const auto it = project.find("versionInfo"); it != project.end()) {
        taken.versionInfo = readVersionInfo(*it, error);
        if (!taken.versionInfo) {
            return false;
        }
    }
    if (const auto it = project.find("dpiAware"); it != project.end()) {
        taken.dpiAware =
            it->is_string() ? dpiAwarenessFromName(it->get<std::string>()) : std::nullopt;
        if (!taken.dpiAware) {
            error = FieldError{"dpiAware", std::nullopt,
                               "must be \"unaware\", \"system\" or \"perMonitor\""};
            return false;
        }
    }
    if (!takeOptions(project, taken, error)) {
        return false;
    }
    // The fields are erased only now that every check has passed; erasing a key that is absent
    // does nothing.
    for (const char* field :
         {"icon", "versionInfo", "dpiAware", "playerControl", "extensionsBeside"}) {
        project.erase(field);
    }
    dressing = std::move(taken);
    return true;
}

// Uses the field names takeDressing reads, but describes an icon by its images rather than by a
// path.
Json dressingToJson(const DressingView& view) {
    Json out = Json::object();
    if (view.icon) {
        Json images = Json::array();
        for (const GroupEntry& e : *view.icon) {
            // An icon directory stores 256 as 0 in its width and height bytes, so 0 is shown as
            // 256.
            images.push_back({{"width", e.width == 0 ? 256 : e.width},
                              {"height", e.height == 0 ? 256 : e.height},
                              {"bitCount", e.bitCount},
                              {"bytes", e.bytes}});
        }
        out["icon"] = {{"images", std::move(images)}};
    }
    if (view.versionInfo) {
        // The version numbers come from the stored numbers, and the FileVersion and ProductVersion
        // strings are skipped below, so each appears once.
        Json version = {{"fileVersion", versionNumberText(view.versionInfo->fileVersion)},
                        {"productVersion", versionNumberText(view.versionInfo->productVersion)}};
        for (const auto& [key, value] : view.versionInfo->strings) {
            if (key != "FileVersion" && key != "ProductVersion") {
                version[camelName(key)] = utf8Of(value);
            }
        }
        out["versionInfo"] = std::move(version);
    }
    // dpiAware is written for every executable, unlike the optional fields around it.
    out["dpiAware"] = dpiAwarenessName(view.dpiAware);
    if (view.options) {
        // Whenever the options exist, both playerControl and extensionsBeside are written, even if
        // the project gave only one of them.
        out["playerControl"] = std::string(payload::playerSourceName(view.options->player));
        Json beside = Json::array();
        for (const std::wstring& name : view.options->extensionsBeside) {
            beside.push_back(lyr::text::wideToUtf8(name));
        }
        out["extensionsBeside"] = std::move(beside);
    }
    return out;
}

} // namespace lyr::pack
