// Stored byte blocks. Data stays scrambled in memory for the whole run;
// contents are produced on demand as new buffers owned by the caller.
#pragma once

#include "payload/Scramble.h"
#include "payload/StoredBytes.h"
#include "payload/WholeFile.h"

#include <cstdint>
#include <optional>
#include <span>

namespace lyr::payload {

// A block as stored: scrambled bytes, unscrambled with the variant its
// field prescribes.
class StoredBlock {
  public:
    bool empty() const { return stored_.empty(); }
    std::size_t size() const { return stored_.size(); }
    std::span<const std::uint8_t> stored() const { return stored_; }
    void setStored(StoredBytes stored) { stored_ = std::move(stored); }
    void clear() { stored_ = StoredBytes(); }

    // Unscrambled copy; nothing only when memory runs out.
    std::optional<Bytes> content(ScrambleVariant variant) const;
    // Keeps a scrambled copy of the plain bytes.
    void setContent(std::span<const std::uint8_t> plain, ScrambleVariant variant);

    // One plain byte read or replaced in place, without unscrambling the
    // rest (block variants only). Nothing/false when `position` is past the end.
    std::optional<std::uint8_t> plainByte(std::size_t position, ScrambleVariant variant) const;
    bool setPlainByte(std::size_t position, std::uint8_t value, ScrambleVariant variant);

  private:
    StoredBytes stored_;
};

// A scrambled zlib stream with the byte count it inflates to.
class PackedBlock {
  public:
    bool empty() const { return stored_.empty(); }
    std::span<const std::uint8_t> stored() const { return stored_; }
    std::int32_t plainSize() const { return plainSize_; }
    void setStored(StoredBytes stored, std::int32_t plainSize);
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
    StoredBytes stored_;
    std::int32_t plainSize_ = 0;
};

// An extension module or library file: an unused number, then a block
// scrambled with the file variant.
struct EmbeddedFile {
    std::int32_t reserved = 0;
    StoredBlock block;

    std::optional<Bytes> content() const { return block.content(ScrambleVariant::File); }
    void setContent(std::span<const std::uint8_t> plain) {
        block.setContent(plain, ScrambleVariant::File);
    }
};

} // namespace lyr::payload
