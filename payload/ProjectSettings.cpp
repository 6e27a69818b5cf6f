/*
 * Answers look-ups on a loaded settings record. Protected values are found by name and decrypted
 * on each call, packed pictures are unpacked with their own scramble variant, and library files
 * are found by name, then written to disk or read as text. The extension modules are written out
 * under file names taken from their index.
 */
#include "payload/ProjectSettings.h"

#include "common/text/Utf.h"

#include <algorithm>
#include <string_view>

namespace lyr::payload {
namespace {

// Shared by secureValue and globalVariable. An unknown name yields kNotFound, but a known value
// that fails to decrypt yields empty text, so callers can tell the two apart.
std::wstring lookUp(const std::map<std::wstring, ProtectedValue>& values,
                    const std::wstring& name) {
    const auto it = values.find(name);
    return it == values.end() ? std::wstring(kNotFound) : it->second.plainText();
}

} // namespace

std::wstring ProjectSettings::secureValue(const std::wstring& name) const {
    return lookUp(secureValues, name);
}

std::wstring ProjectSettings::globalVariable(const std::wstring& name) const {
    return lookUp(globalVariables, name);
}

std::optional<Bytes> ProjectSettings::splashPictureContent() const {
    return splashPicture.content(ScrambleVariant::Splash);
}

std::optional<Bytes> ProjectSettings::trayIconContent() const {
    return trayIcon.content(ScrambleVariant::Tray);
}

const EmbeddedFile* ProjectSettings::libraryFile(const std::wstring& name) const {
    const auto it = library.find(name);
    return it == library.end() ? nullptr : &it->second;
}

bool ProjectSettings::extractLibraryFile(const std::wstring& name,
                                         const std::filesystem::path& target) const {
    if (name.empty() || target.empty()) {
        return false;
    }
    const EmbeddedFile* file = libraryFile(name);
    if (file == nullptr) {
        return false;
    }
    return file->writeContent(target);
}

std::wstring ProjectSettings::libraryFileAsText(const std::wstring& name) const {
    const EmbeddedFile* file = libraryFile(name);
    if (file == nullptr) {
        return {};
    }
    const auto content = file->content();
    if (!content) {
        return {};
    }
    // The text stops at the first zero byte, so content bytes 'a','b',0,'c' give L"ab". Content
    // with no zero byte is used whole.
    const auto end = std::find(content->begin(), content->end(), std::uint8_t{0});
    return lyr::text::bytesToWide(
        std::string_view(reinterpret_cast<const char*>(content->data()),
                         static_cast<std::size_t>(end - content->begin())));
}

bool ProjectSettings::writeExtensionModules(const std::filesystem::path& folder,
                                            std::vector<std::wstring>& written) const {
    for (std::size_t j = 0; j < extensionModules.size(); ++j) {
        const std::wstring fileName = std::to_wstring(j) + L".lyd";
        if (!extensionModules[j].writeContent(folder / fileName)) {
            return false;
        }
        // Only names whose write succeeded are appended, so after a false return `written` lists
        // just the files already on disk.
        written.push_back(fileName);
    }
    return true;
}

} // namespace lyr::payload
