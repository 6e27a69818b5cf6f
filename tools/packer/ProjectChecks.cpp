/*
 * Validates the files a project stores before packing, by their leading bytes or headers. Form
 * movies must be SWF, mask and splash pictures BMP or PNG, the tray icon a readable icon, and
 * extension modules DLLs built for the runtime's machine. checkStoredFiles visits forms, splash,
 * tray icon and extensions in that order, stops at the first failure and writes it to error.
 * projectWarnings and packSummary only read the settings: the first lists library names with a
 * folder part, the second builds the closing line of pack.
 */
#include "tools/packer/ProjectChecks.h"

#include "tools/packer/executable/PeImage.h"

#include "common/image/IconFile.h"
#include "common/text/Utf.h"

#include <algorithm>
#include <cstdio>
#include <array>
#include <string_view>

namespace lyr::pack {
namespace {

using payload::Bytes;

// Byte-wise prefix test: each char is compared as an unsigned byte, so the \x89 of the PNG
// signature matches the byte 0x89.
bool startsWith(const Bytes& bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                      [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

bool isSwf(const Bytes& bytes) {
    // The three SWF signatures: FWS for uncompressed, CWS for zlib-compressed and ZWS for
    // LZMA-compressed movies.
    return startsWith(bytes, "FWS") || startsWith(bytes, "CWS") || startsWith(bytes, "ZWS");
}

bool isPicture(const Bytes& bytes) {
    return startsWith(bytes, "BM") || startsWith(bytes, "\x89PNG\r\n\x1A\n");
}

constexpr const char* kNotSwf = "is not an SWF movie (it starts with neither FWS, CWS nor ZWS)";
constexpr const char* kNotPicture = "is neither a bitmap (BM) nor a PNG file";

// Each check sees a file that is there; empty ones stand for none.
bool check(const std::optional<Bytes>& content, bool (*valid)(const Bytes&), std::string field,
           const char* why, FieldError& error) {
    // Absent or empty content passes without calling valid; only a non-empty file that fails sets
    // error.
    if (!content || content->empty() || valid(*content))
        return true;
    error = {std::move(field), std::nullopt, why};
    return false;
}

bool checkForm(const payload::FormDefinition& form, const std::string& prefix, FieldError& error) {
    // && stops at the first bad file, so error names just one field, such as
    // forms[2].previewMovie.
    return check(form.movieContent(), isSwf, prefix + ".movie", kNotSwf, error) &&
           check(form.previewMovieContent(), isSwf, prefix + ".previewMovie", kNotSwf, error) &&
           check(form.maskPictureContent(), isPicture, prefix + ".maskPicture", kNotPicture, error);
}

bool checkSplash(const payload::ProjectSettings& s, FieldError& error) {
    const auto splash = s.splashPictureContent();
    if (!check(splash, isPicture, "splashPicture", kNotPicture, error))
        return false;
    // The size check applies only when a splash is actually stored; without one, zero sizes are
    // accepted.
    if (!splash || splash->empty())
        return true;
    for (const auto& [field, value] :
         {std::pair{"splashWidth", s.splashWidth}, std::pair{"splashHeight", s.splashHeight}}) {
        // Width is checked before height, so when both are 0 the error names splashWidth.
        if (value <= 0) {
            error = {field, std::nullopt,
                     "must be above 0 with a splash picture: the splash is shown at splashWidth "
                     "by splashHeight pixels"};
            return false;
        }
    }
    return true;
}

bool checkExtension(const Bytes& content, const std::string& field,
                    std::optional<std::uint16_t> runtimeMachine, FieldError& error) {
    // readPeImage yields nothing when the MZ and PE headers are missing; after that, the DLL flag
    // and then the machine are checked, in that order.
    const auto image = exe::readPeImage(content);
    if (!image) {
        error = {field, std::nullopt, "is not a Windows DLL (no MZ and PE headers)"};
        return false;
    }
    if (!image->dll) {
        error = {field, std::nullopt, "is a Windows program, not a DLL"};
        return false;
    }
    // When the runtime's machine is not known, only the DLL tests apply.
    if (runtimeMachine && image->machine != *runtimeMachine) {
        error = {field, std::nullopt,
                 "is a " + exe::machineName(image->machine) + " DLL and the runtime is " +
                     exe::machineName(*runtimeMachine) +
                     ": a projector loads only extensions built for its own kind"};
        return false;
    }
    return true;
}

bool hasFolderPart(const std::wstring& name) {
    // Either separator counts, so both a/b.txt and a\b.txt are reported.
    return name.find_first_of(L"/\\") != std::wstring::npos;
}

} // namespace

bool checkStoredFiles(const payload::ProjectSettings& s,
                      std::optional<std::uint16_t> runtimeMachine, FieldError& error) {
    for (std::size_t i = 0; i < s.forms.size(); ++i) {
        if (!checkForm(s.forms[i], "forms[" + std::to_string(i) + "]", error))
            return false;
    }
    if (!checkSplash(s, error))
        return false;
    // readIconFile fills error itself, under the field name trayIcon, when the icon cannot be
    // read.
    if (const auto tray = s.trayIconContent();
        tray && !tray->empty() && !image::readIconFile(*tray, "trayIcon", error))
        return false;
    for (std::size_t i = 0; i < s.extensionModules.size(); ++i) {
        const auto content = s.extensionModules[i].content();
        const std::string field = "extensionModules[" + std::to_string(i) + "]";
        // Extensions are named by index in the error, for example extensionModules[1]; empty ones
        // are skipped.
        if (content && !content->empty() && !checkExtension(*content, field, runtimeMachine, error))
            return false;
    }
    return true;
}

std::vector<FieldError> projectWarnings(const payload::ProjectSettings& s) {
    std::vector<FieldError> warnings;
    // Every library name with a folder part gives one warning, keyed as library["name"] with the
    // name in UTF-8.
    for (const auto& [name, file] : s.library) {
        if (hasFolderPart(name)) {
            warnings.push_back(
                {"library[\"" + text::wideToUtf8(name) + "\"]", std::nullopt,
                 "has a folder part: the Library commands never create folders, so this file "
                 "can only be extracted where that folder already exists"});
        }
    }
    return warnings;
}

std::string packSummary(const payload::ProjectSettings& s, std::uint64_t payloadSize) {
    const auto count = [](std::size_t n, const char* one, const char* many) {
        // The singular is used only for exactly one, so zero reads as 0 forms.
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string text = count(s.forms.size(), "form", "forms") + ", " +
                       count(s.library.size(), "library file", "library files") + ", " +
                       count(s.extensionModules.size(), "extension module", "extension modules") +
                       ", payload " + std::to_string(payloadSize) + " bytes";
    // The MiB figure is added from 1048576 bytes up: 5242880 gives "payload 5242880 bytes (5.0
    // MiB)", while 1048575 gets no suffix.
    if (payloadSize >= (std::uint64_t(1) << 20)) {
        char mib[32];
        std::snprintf(mib, sizeof mib, " (%.1f MiB)", double(payloadSize) / double(1 << 20));
        text += mib;
    }
    return text;
}

} // namespace lyr::pack
