// Writes payloads: the magic and a settings record, laid out by the same
// description the runtime reads with (payload/RecordLayout.h).
#pragma once

#include "payload/ProjectSettings.h"

#include "common/FieldError.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lyr::pack {

using payload::Bytes;

// Little-endian primitives of the payload format, in the order they are
// called, into memory or onto the end of an open file. Also lets tests lay
// out records by hand.
class PayloadWriter {
  public:
    PayloadWriter() = default;
    // Appends to `sink` as it goes, holding at most a small buffer and one
    // piece of a block in memory.
    explicit PayloadWriter(std::FILE* sink) : sink_(sink) {}

    void magic();
    void int32(std::int32_t value);
    void bool32(bool value) { int32(value ? 1 : 0); }
    // UTF-8, string-scrambled, with its byte count.
    void text(std::wstring_view value);
    // Raw bytes under a text count, scrambled as a text (for zero bytes or
    // invalid UTF-8 inside a text).
    void textBytes(std::string_view utf8);
    void block(std::span<const std::uint8_t> stored);
    void packedBlock(std::span<const std::uint8_t> stored, std::int32_t plainSize);
    // A stored block read piece by piece; false when its bytes cannot be
    // read (the count is then written and the payload is incomplete).
    bool storedBlock(const payload::StoredBlock& stored);
    bool storedPackedBlock(const payload::PackedBlock& packed);
    void raw(std::span<const std::uint8_t> bytes);

    // Hands what is buffered to the sink; false when a write to it failed.
    bool flush();
    // Bytes written so far, buffered or not.
    std::uint64_t size() const { return written_ + out_.size(); }

    const Bytes& bytes() const { return out_; }
    Bytes take() { return std::move(out_); }

  private:
    Bytes out_;
    std::FILE* sink_ = nullptr;
    std::uint64_t written_ = 0;
    bool sinkFailed_ = false;
};

// The settings record alone; nothing when a block or text is too large for
// its 32-bit count (`error` then says which field).
std::optional<Bytes> writeSettingsRecord(const payload::ProjectSettings& settings,
                                         FieldError& error);
// Magic followed by the record: what is appended to a runtime executable.
std::optional<Bytes> buildPayload(const payload::ProjectSettings& settings, FieldError& error);
// The same appended to an open file, a piece at a time; the number of bytes
// written, or nothing (`error` says why: a field, or "--output").
std::optional<std::uint64_t> appendPayload(const payload::ProjectSettings& settings,
                                           std::FILE* sink, FieldError& error);

} // namespace lyr::pack
