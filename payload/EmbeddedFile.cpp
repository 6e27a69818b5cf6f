#include "payload/EmbeddedFile.h"

#include <zlib.h>

#include <limits>
#include <new>

namespace lyr::payload {
namespace {

// Deflate cannot expand data by more than 1032:1; a plain count beyond what
// the stored bytes could ever inflate to is damage, and honouring it would
// let a few bytes ask for gigabytes.
constexpr std::uint64_t kMaxInflateRatio = 1032;
constexpr std::uint64_t kInflateSlack = 1024;

} // namespace

std::optional<Bytes> StoredBlock::content(ScrambleVariant variant) const {
    try {
        Bytes plain(stored_.begin(), stored_.end());
        scramble(plain, variant);
        return plain;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

void StoredBlock::setContent(std::span<const std::uint8_t> plain, ScrambleVariant variant) {
    stored_.assign(plain.begin(), plain.end());
    scramble(stored_, variant);
}

std::optional<std::uint8_t> StoredBlock::plainByte(std::size_t position,
                                                   ScrambleVariant variant) const {
    if (position >= stored_.size()) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(stored_[position] ^
                                     blockKeystreamByte(stored_.size(), position, variant));
}

bool StoredBlock::setPlainByte(std::size_t position, std::uint8_t value, ScrambleVariant variant) {
    if (position >= stored_.size()) {
        return false;
    }
    stored_[position] =
        static_cast<std::uint8_t>(value ^ blockKeystreamByte(stored_.size(), position, variant));
    return true;
}

void PackedBlock::setStored(StoredBytes stored, std::int32_t plainSize) {
    stored_ = std::move(stored);
    plainSize_ = plainSize;
}

void PackedBlock::clear() {
    stored_ = StoredBytes();
    plainSize_ = 0;
}

std::optional<Bytes> PackedBlock::content(ScrambleVariant variant) const {
    if (stored_.empty() || plainSize_ < 0) {
        return std::nullopt;
    }
    const auto plainSize = static_cast<std::uint64_t>(plainSize_);
    if (plainSize > stored_.size() * kMaxInflateRatio + kInflateSlack) {
        return std::nullopt;
    }
    try {
        Bytes packed(stored_.begin(), stored_.end());
        scramble(packed, variant);
        // Zero-filled, so a plain count larger than the inflated data hands
        // out zeros rather than whatever the heap held before.
        Bytes plain(static_cast<std::size_t>(plainSize));
        uLongf plainLength = static_cast<uLongf>(plain.size());
        const int rc = uncompress(plain.data(), &plainLength, packed.data(),
                                  static_cast<uLong>(packed.size()));
        if (rc != Z_OK) {
            return std::nullopt;
        }
        return plain;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool PackedBlock::setContent(std::span<const std::uint8_t> plain, ScrambleVariant variant) {
    if (plain.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    Bytes packed(compressBound(static_cast<uLong>(plain.size())));
    uLongf packedLength = static_cast<uLongf>(packed.size());
    if (compress2(packed.data(), &packedLength, plain.data(), static_cast<uLong>(plain.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return false;
    }
    stored_.assign(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedLength));
    scramble(stored_, variant);
    plainSize_ = static_cast<std::int32_t>(plain.size());
    return true;
}

} // namespace lyr::payload
