// Fuzzes the settings record reader and every content produced from what it
// read. Bad input may fail; it must never crash, hang or allocate absurdly.
#include "payload/PayloadLocator.h"

#include <cstddef>
#include <cstdint>

using namespace lyr::payload;

namespace {

void takeEveryContent(const ProjectSettings& s) {
    for (const FormDefinition& form : s.forms) {
        (void)form.movieContent();
        (void)form.previewMovieContent();
        (void)form.maskPictureContent();
        (void)form.movieVersion();
    }
    for (const EmbeddedFile& module : s.extensionModules) {
        (void)module.content();
    }
    for (const auto& [name, file] : s.library) {
        (void)s.libraryFileAsText(name);
    }
    for (const auto& [name, value] : s.secureValues) {
        (void)s.secureValue(name);
    }
    for (const auto& [name, value] : s.globalVariables) {
        (void)value.plainText();
    }
    (void)s.splashPictureContent();
    (void)s.trayIconContent();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    ProjectSettings settings;
    LoadError error;
    if (readSettingsRecord(bytes, settings, error)) {
        takeEveryContent(settings);
    }
    // The same bytes as a whole file: the magic scan, then the record.
    ProjectSettings located;
    if (loadPayloadFromMemory(bytes, located, error)) {
        takeEveryContent(located);
    }
    return 0;
}
