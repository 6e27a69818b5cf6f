// Writes payloads: the magic and a settings record, laid out by the same
// description the runtime reads with (payload/RecordLayout.h).
#pragma once

#include "payload/ProjectSettings.h"

#include "common/FieldError.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lyr::pack {

using payload::Bytes;

// Little-endian primitives of the payload format, in the order they are
// called. Also lets tests lay out records by hand.
class PayloadWriter {
  public:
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
    void raw(std::span<const std::uint8_t> bytes);

    const Bytes& bytes() const { return out_; }
    Bytes take() { return std::move(out_); }

  private:
    Bytes out_;
};

// The settings record alone; nothing when a block or text is too large for
// its 32-bit count (`error` then says which field).
std::optional<Bytes> writeSettingsRecord(const payload::ProjectSettings& settings,
                                         FieldError& error);
// Magic followed by the record: what is appended to a runtime executable.
std::optional<Bytes> buildPayload(const payload::ProjectSettings& settings, FieldError& error);

} // namespace lyr::pack
