/*
 * A StoredBlock names a stretch of a shared BlockStore and, on read, converts between the scramble
 * form its bytes are in and the form the caller wants, either as one buffer or in reused pieces. A
 * PackedBlock adds a plain size to a StoredBlock holding zlib data: its content is unscrambled and
 * then inflated, and setContent compresses, scrambles and keeps the result in memory. Every edit
 * builds a new memory-backed block rather than writing into the store.
 */
#include "payload/EmbeddedFile.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>
#include <system_error>

namespace lyr::payload {
namespace {

// Deflate cannot expand data by more than 1032:1; a plain count beyond what
// the stored bytes could ever inflate to is damage, and honouring it would
// let a few bytes ask for gigabytes.
constexpr std::uint64_t kMaxInflateRatio = 1032;
// Lets tiny stored data still name a small plain size: 10 stored bytes allow up to 10 × 1032 +
// 1024 = 11344.
constexpr std::uint64_t kInflateSlack = 1024;

} // namespace

// A zero size drops the store and a null store forces size 0, so store_ is set exactly when size_
// is above 0. readAs relies on this when it dereferences the store.
StoredBlock::StoredBlock(std::shared_ptr<const BlockStore> store, std::uint64_t offset,
                         std::uint64_t size)
    : store_(size > 0 ? std::move(store) : nullptr), offset_(offset), size_(store_ ? size : 0) {}

// The store holds the plain content itself. The variant is recorded only for a non-empty block, so
// that reading the stored form scrambles it on the fly.
StoredBlock StoredBlock::fromPlain(std::shared_ptr<const BlockStore> store, std::uint64_t size,
                                   ScrambleVariant variant) {
    StoredBlock block(std::move(store), 0, size);
    if (!block.empty()) {
        block.plainVariant_ = variant;
    }
    return block;
}

void StoredBlock::setStored(StoredBytes stored) {
    const std::uint64_t size = stored.size();
    *this = StoredBlock(std::make_shared<MemoryStore>(std::move(stored)), 0, size);
}

void StoredBlock::setContent(std::span<const std::uint8_t> plain, ScrambleVariant variant) {
    StoredBytes stored(plain.begin(), plain.end());
    scramble(stored, variant);
    setStored(std::move(stored));
}

bool StoredBlock::readAs(std::uint64_t position, std::span<std::uint8_t> out,
                         std::optional<ScrambleVariant> want) const {
    // Position is checked first and then compared against the room left, so no sum can overflow:
    // with size 100, position 90 allows at most 10 bytes.
    if (position > size_ || out.size() > size_ - position ||
        (!out.empty() && !store_->read(offset_ + position, out))) {
        return false;
    }
    // Scrambling twice restores the data, so the form held and the form
    // wanted each contribute their keystream, and matching forms none.
    if (plainVariant_ != want) {
        if (plainVariant_) {
            scrambleRange(out, size_, position, *plainVariant_);
        }
        if (want) {
            scrambleRange(out, size_, position, *want);
        }
    }
    return true;
}

bool StoredBlock::forEachPiece(std::optional<ScrambleVariant> want, const BlockPiece& piece) const {
    if (empty()) {
        return true;
    }
    try {
        // One buffer of at most kBlockPieceSize is reused for every piece. A failed read, or a
        // piece returning false, stops the walk with false.
        Bytes buffer(static_cast<std::size_t>(std::min<std::uint64_t>(size_, kBlockPieceSize)));
        for (std::uint64_t at = 0; at < size_;) {
            const auto n =
                static_cast<std::size_t>(std::min<std::uint64_t>(size_ - at, buffer.size()));
            const std::span<std::uint8_t> chunk(buffer.data(), n);
            if (!readAs(at, chunk, want) || !piece(chunk)) {
                return false;
            }
            at += n;
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::optional<Bytes> StoredBlock::readWhole(std::optional<ScrambleVariant> want) const {
    if (size_ > std::numeric_limits<std::size_t>::max()) {
        return std::nullopt;
    }
    try {
        Bytes bytes(static_cast<std::size_t>(size_));
        if (!readAs(0, bytes, want)) {
            return std::nullopt;
        }
        return bytes;
    } catch (const std::exception&) { // bad_alloc, or length_error past max_size
        return std::nullopt;
    }
}

std::optional<Bytes> StoredBlock::stored() const {
    return readWhole(std::nullopt);
}

bool StoredBlock::forEachStoredPiece(const BlockPiece& piece) const {
    return forEachPiece(std::nullopt, piece);
}

std::optional<Bytes> StoredBlock::content(ScrambleVariant variant) const {
    return readWhole(variant);
}

bool StoredBlock::forEachContentPiece(ScrambleVariant variant, const BlockPiece& piece) const {
    return forEachPiece(variant, piece);
}

bool StoredBlock::writeContent(const std::filesystem::path& path, ScrambleVariant variant) const {
    FilePtr file = openFile(path, "wb+");
    if (!file) {
        return false;
    }
    const bool streamed = forEachContentPiece(variant, [&](std::span<const std::uint8_t> piece) {
        return std::fwrite(piece.data(), 1, piece.size(), file.get()) == piece.size();
    });
    // A write error can surface only when the buffer is flushed.
    if (std::fclose(file.release()) != 0 || !streamed) {
        // Reached on a failed stream or close; the partly written file is removed so no truncated
        // copy stays behind.
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return false;
    }
    return true;
}

std::optional<std::uint8_t> StoredBlock::plainByte(std::uint64_t position,
                                                   ScrambleVariant variant) const {
    std::uint8_t byte = 0;
    if (position >= size_ || !readAs(position, std::span(&byte, 1), variant)) {
        return std::nullopt;
    }
    return byte;
}

// Costs a copy of the whole stored form. The new value is XORed with the keystream byte of its
// position to give its stored byte, and the edited copy replaces the block in memory even when it
// was file-backed.
bool StoredBlock::setPlainByte(std::uint64_t position, std::uint8_t value,
                               ScrambleVariant variant) {
    if (position >= size_) {
        return false;
    }
    auto copy = stored();
    if (!copy) {
        return false;
    }
    (*copy)[static_cast<std::size_t>(position)] =
        static_cast<std::uint8_t>(value ^ blockKeystreamByte(size_, position, variant));
    setStored(StoredBytes(copy->begin(), copy->end()));
    return true;
}

void PackedBlock::setStored(StoredBytes stored, std::int32_t plainSize) {
    stored_.setStored(std::move(stored));
    plainSize_ = plainSize;
}

void PackedBlock::setStored(StoredBlock stored, std::int32_t plainSize) {
    stored_ = std::move(stored);
    plainSize_ = plainSize;
}

void PackedBlock::clear() {
    stored_.clear();
    plainSize_ = 0;
}

std::optional<Bytes> PackedBlock::content(ScrambleVariant variant) const {
    // A negative plain size is damage, and an empty stored block has nothing to inflate.
    if (stored_.empty() || plainSize_ < 0) {
        return std::nullopt;
    }
    const auto plainSize = static_cast<std::uint64_t>(plainSize_);
    // Checked before any allocation: 100 stored bytes allow at most 104224 plain bytes, so a count
    // of a million is refused.
    if (plainSize > stored_.size() * kMaxInflateRatio + kInflateSlack) {
        return std::nullopt;
    }
    try {
        const auto packed = stored_.content(variant);
        if (!packed) {
            return std::nullopt;
        }
        // Zero-filled, so a plain count larger than the inflated data hands
        // out zeros rather than whatever the heap held before.
        Bytes plain(static_cast<std::size_t>(plainSize));
        uLongf plainLength = static_cast<uLongf>(plain.size());
        const int rc = uncompress(plain.data(), &plainLength, packed->data(),
                                  static_cast<uLong>(packed->size()));
        // Data that inflates past plainSize fails here rather than being cut short.
        if (rc != Z_OK) {
            return std::nullopt;
        }
        return plain;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool PackedBlock::setContent(std::span<const std::uint8_t> plain, ScrambleVariant variant) {
    // The plain size is kept as int32, and this limit also keeps sizes within uLong where that
    // type is 32 bits.
    if (plain.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    // Sized for zlib's worst case, then trimmed to the length actually written.
    Bytes packed(compressBound(static_cast<uLong>(plain.size())));
    uLongf packedLength = static_cast<uLongf>(packed.size());
    if (compress2(packed.data(), &packedLength, plain.data(), static_cast<uLong>(plain.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return false;
    }
    StoredBytes stored(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedLength));
    scramble(stored, variant);
    stored_.setStored(std::move(stored));
    // Set only after compression has succeeded, so a failure leaves the block unchanged.
    plainSize_ = static_cast<std::int32_t>(plain.size());
    return true;
}

} // namespace lyr::payload
