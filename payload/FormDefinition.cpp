/*
 * Gives the form's movie blocks their plain bytes by unscrambling with the movie variant, and
 * moves the main movie between disk files and its scrambled block.
 */
#include "payload/FormDefinition.h"

namespace lyr::payload {
namespace {
// Offset of the version byte in the movie's plain bytes; a movie shorter than four bytes gives
// nothing or false.
constexpr std::size_t kSwfVersionByte = 3;
}

std::optional<Bytes> FormDefinition::movieContent() const {
    return movie.content(ScrambleVariant::Movie);
}

std::optional<Bytes> FormDefinition::previewMovieContent() const {
    return previewMovie.content(ScrambleVariant::Movie);
}

std::optional<Bytes> FormDefinition::maskPictureContent() const {
    return maskPicture.content(ScrambleVariant::Movie);
}

bool FormDefinition::writeMovieToFile(const std::filesystem::path& path) const {
    return movie.writeContent(path, ScrambleVariant::Movie);
}

bool FormDefinition::loadMovieFile(const std::filesystem::path& path) {
    movie.clear();
    auto content = readWholeFile(path);
    if (!content) {
        return false;
    }
    movie.setContent(*content, ScrambleVariant::Movie);
    return true;
}

std::optional<std::uint8_t> FormDefinition::movieVersion() const {
    return movie.plainByte(kSwfVersionByte, ScrambleVariant::Movie);
}

// The change goes through setPlainByte, which copies the block first, so only this form's movie
// changes.
bool FormDefinition::setMovieVersion(std::uint8_t version) {
    return movie.setPlainByte(kSwfVersionByte, version, ScrambleVariant::Movie);
}

} // namespace lyr::payload
