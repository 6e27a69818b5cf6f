// Stored byte blocks. A block read from a payload stays in the payload file,
// scrambled, for the whole run: the file is kept open and the block is a
// stretch of it, read when its content is asked for. That is how stored
// data "stays in memory in its scrambled form" here without holding
// hundreds of megabytes of library files in the process. Contents are
// produced on demand as new buffers owned by the caller, or streamed to a
// file piece by piece.
#pragma once

#include "payload/BlockStore.h"
#include "payload/Scramble.h"
#include "payload/StoredBytes.h"
#include "payload/WholeFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace lyr::payload {

// Pieces of a streamed block are at most this long, so streaming a block of
// any size needs only this much memory.
inline constexpr std::size_t kBlockPieceSize = 1 << 20;

// Receives one piece of a block; false stops the stream.
using BlockPiece = std::function<bool(std::span<const std::uint8_t>)>;

// A block as stored: scrambled bytes, unscrambled with the variant its
// field prescribes.
class StoredBlock {
  public:
    StoredBlock() = default;
    // `size` scrambled bytes at `offset` of `store` (a payload).
    StoredBlock(std::shared_ptr<const BlockStore> store, std::uint64_t offset, std::uint64_t size);
    // `size` plain bytes at the start of `store` (an author's file), whose
    // stored form is their scramble with `variant`.
    static StoredBlock fromPlain(std::shared_ptr<const BlockStore> store, std::uint64_t size,
                                 ScrambleVariant variant);

    bool empty() const { return size_ == 0; }
    std::uint64_t size() const { return size_; }
    void setStored(StoredBytes stored);
    void clear() { *this = StoredBlock(); }

    // The stored (scrambled) bytes in one buffer, or piece by piece; false or
    // nothing when they cannot be read (or memory runs out).
    std::optional<Bytes> stored() const;
    bool forEachStoredPiece(const BlockPiece& piece) const;

    // Unscrambled copy; nothing when the bytes cannot be read or memory runs out.
    std::optional<Bytes> content(ScrambleVariant variant) const;
    bool forEachContentPiece(ScrambleVariant variant, const BlockPiece& piece) const;
    // Streams the content into a new or truncated file; false (and no file
    // left behind) when the content or the file fails.
    bool writeContent(const std::filesystem::path& path, ScrambleVariant variant) const;
    // Keeps a scrambled copy of the plain bytes.
    void setContent(std::span<const std::uint8_t> plain, ScrambleVariant variant);

    // One plain byte read or replaced without unscrambling the rest (block
    // variants only). Nothing/false when `position` is past the end or the
    // byte cannot be read. Replacing one first takes a copy of the block.
    std::optional<std::uint8_t> plainByte(std::uint64_t position, ScrambleVariant variant) const;
    bool setPlainByte(std::uint64_t position, std::uint8_t value, ScrambleVariant variant);

  private:
    // `out.size()` bytes from `position` in the form `want` (nothing: the
    // stored form; a variant: the content unscrambled with it).
    bool readAs(std::uint64_t position, std::span<std::uint8_t> out,
                std::optional<ScrambleVariant> want) const;
    bool forEachPiece(std::optional<ScrambleVariant> want, const BlockPiece& piece) const;
    std::optional<Bytes> readWhole(std::optional<ScrambleVariant> want) const;

    std::shared_ptr<const BlockStore> store_;
    std::uint64_t offset_ = 0;
    std::uint64_t size_ = 0;
    // Set when the store holds the plain bytes rather than the stored ones.
    std::optional<ScrambleVariant> plainVariant_;
};

// A scrambled zlib stream with the byte count it inflates to.
class PackedBlock {
  public:
    bool empty() const { return stored_.empty(); }
    const StoredBlock& storedBlock() const { return stored_; }
    std::optional<Bytes> stored() const { return stored_.stored(); }
    std::uint64_t storedSize() const { return stored_.size(); }
    std::int32_t plainSize() const { return plainSize_; }
    void setStored(StoredBytes stored, std::int32_t plainSize);
    void setStored(StoredBlock stored, std::int32_t plainSize);
    void clear();

    // Unscrambles and inflates; the result has exactly plainSize() bytes
    // (zero-filled past the inflated data when the stored count is larger).
    // Nothing for an empty block, data that does not inflate into
    // plainSize() bytes, or a plain count no zlib stream of this size can
    // reach.
    std::optional<Bytes> content(ScrambleVariant variant) const;
    // Compresses plain bytes and keeps them scrambled; false when zlib fails.
    bool setContent(std::span<const std::uint8_t> plain, ScrambleVariant variant);

  private:
    StoredBlock stored_;
    std::int32_t plainSize_ = 0;
};

// An extension module or library file: an unused number, then a block
// scrambled with the file variant.
struct EmbeddedFile {
    std::int32_t reserved = 0;
    StoredBlock block;

    std::optional<Bytes> content() const { return block.content(ScrambleVariant::File); }
    bool writeContent(const std::filesystem::path& path) const {
        return block.writeContent(path, ScrambleVariant::File);
    }
    void setContent(std::span<const std::uint8_t> plain) {
        block.setContent(plain, ScrambleVariant::File);
    }
};

} // namespace lyr::payload
