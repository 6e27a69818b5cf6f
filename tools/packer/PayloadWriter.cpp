/*
 * Serialises ProjectSettings into the payload byte format. The shared record description
 * (describeSettings) drives RecordWriter, which turns each field callback into PayloadWriter
 * primitives, checks every count against the signed 32-bit limit and keeps the first FieldError.
 * PayloadWriter either grows one in-memory buffer, which take() hands back, or, given a FILE*,
 * spills that buffer to the file whenever it would pass 64 KiB and writes oversized pieces
 * straight through. All three public entry points go through writeRecordInto; they differ only in
 * whether the magic comes first and where the bytes end up.
 */
#include "tools/packer/PayloadWriter.h"

#include "payload/PayloadStream.h"
#include "payload/RecordLayout.h"
#include "payload/Scramble.h"

#include "common/text/Utf.h"

#include <limits>

namespace lyr::pack {
namespace {

using namespace lyr::payload;

// 64 << 10 is 65536 bytes, the most raw() keeps buffered before handing bytes to a sink.
constexpr std::size_t kSinkBufferSize = 64 << 10;

// Largest count a field may have, 2147483647, because every count is written as a signed int32.
constexpr std::uint64_t kMaxCount =
    static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());

// Walks the record description writing every field the stored versions gate in.
class RecordWriter {
  public:
    explicit RecordWriter(PayloadWriter& out) : out_(out) {}

    // Only the first problem is kept; later fields are still written, so the bytes must be
    // discarded whenever this is not empty, as writeRecordInto does.
    const FieldError& error() const { return error_; }

    void int32(const char*, const std::int32_t& value) { out_.int32(value); }
    void bool32(const char*, const bool& value) { out_.bool32(value); }
    // The limit is checked on the UTF-8 byte length, not the wide character count; when it is
    // exceeded, a zero count stands in for the whole text.
    void text(const char* name, const std::wstring& value) {
        const std::string utf8 = lyr::text::wideToUtf8(value);
        if (checkSize(name, utf8.size())) {
            out_.textBytes(utf8);
        }
    }
    void int32s(const char*, std::span<const std::int32_t> values) {
        for (const std::int32_t v : values) {
            out_.int32(v);
        }
    }
    void texts(const char* name, std::span<const std::wstring> values) {
        for (const std::wstring& v : values) {
            text(name, v);
        }
    }
    // The variant is not used here: after the size check, the block's stored bytes are copied as
    // they are, a piece at a time.
    void block(const char* name, const StoredBlock& value, ScrambleVariant) {
        if (checkSize(name, value.size()) && !out_.storedBlock(value)) {
            unreadable(name);
        }
    }
    void packedBlock(const char* name, const PackedBlock& value, ScrambleVariant) {
        if (checkSize(name, value.storedSize()) && !out_.storedPackedBlock(value)) {
            unreadable(name);
        }
    }
    // The count comes first, then each form through the same description, so nested fields follow
    // the form's own gating.
    void forms(const char* name, const std::vector<FormDefinition>& forms) {
        count(name, forms.size());
        for (const FormDefinition& form : forms) {
            describeForm(*this, form);
        }
    }
    void fileList(const char* name, const std::vector<EmbeddedFile>& files) {
        count(name, files.size());
        for (const EmbeddedFile& file : files) {
            describeEmbeddedFile(*this, file);
        }
    }
    // std::map iterates by key, so entries come out sorted by key, each as its key text followed
    // by the file.
    void fileMap(const char* name, const std::map<std::wstring, EmbeddedFile>& files) {
        count(name, files.size());
        for (const auto& [key, file] : files) {
            text(name, key);
            describeEmbeddedFile(*this, file);
        }
    }
    void valueList(const char* name, const std::vector<ProtectedValue>& values) {
        count(name, values.size());
        for (const ProtectedValue& value : values) {
            protectedValue(name, value);
        }
    }
    void valueMap(const char* name, const std::map<std::wstring, ProtectedValue>& values) {
        count(name, values.size());
        for (const auto& [key, value] : values) {
            text(name, key);
            protectedValue(name, value);
        }
    }

  private:
    // Values are always written as kind 1: ciphertext, never plain text.
    void protectedValue(const char* name, const ProtectedValue& value) {
        // The kind is written before the size check, so an oversized value still leaves 1 followed
        // by a zero count.
        out_.int32(1);
        if (checkSize(name, value.ciphertext().size())) {
            out_.block(value.ciphertext());
        }
    }
    // Counts above 2147483647 never reach the cast: checkSize writes 0 and records the error
    // instead.
    void count(const char* name, std::uint64_t n) {
        if (checkSize(name, n)) {
            out_.int32(static_cast<std::int32_t>(n));
        }
    }
    void unreadable(const char* name) {
        if (error_.empty()) {
            error_ = FieldError{name, std::nullopt, "cannot be read (was its file changed?)"};
        }
    }
    // Returns false for n above kMaxCount after writing a 0 placeholder count, so the caller
    // writes nothing more for that field; for example, 2147483648 fails and 2147483647 passes.
    bool checkSize(const char* name, std::uint64_t n) {
        if (n > kMaxCount) {
            if (error_.empty()) {
                error_ = FieldError{name, std::nullopt, "is too large for the payload format"};
            }
            out_.int32(0);
            return false;
        }
        return true;
    }

    PayloadWriter& out_;
    FieldError error_;
};

// Little-endian: v = 0x01020304 gives the bytes 04 03 02 01, and -1, cast to 0xFFFFFFFF, gives
// four 0xFF bytes.
void putLe32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

} // namespace

void PayloadWriter::magic() {
    const auto m = payloadMagic();
    out_.insert(out_.end(), m.begin(), m.end());
}

void PayloadWriter::int32(std::int32_t value) {
    putLe32(out_, static_cast<std::uint32_t>(value));
}

void PayloadWriter::text(std::wstring_view value) {
    textBytes(lyr::text::wideToUtf8(value));
}

// The count that block() writes is the length of the bytes after scramble() has run.
void PayloadWriter::textBytes(std::string_view utf8) {
    Bytes bytes(utf8.begin(), utf8.end());
    scramble(bytes, ScrambleVariant::String);
    block(bytes);
}

void PayloadWriter::block(std::span<const std::uint8_t> stored) {
    int32(static_cast<std::int32_t>(stored.size()));
    raw(stored);
}

void PayloadWriter::packedBlock(std::span<const std::uint8_t> stored, std::int32_t plainSize) {
    int32(static_cast<std::int32_t>(stored.size()));
    int32(plainSize);
    raw(stored);
}

// The callback returns true for every piece, so a false result comes from the block failing to
// produce its bytes; the count has already been written by then.
bool PayloadWriter::storedBlock(const StoredBlock& stored) {
    int32(static_cast<std::int32_t>(stored.size()));
    return stored.forEachStoredPiece([this](std::span<const std::uint8_t> piece) {
        raw(piece);
        return true;
    });
}

bool PayloadWriter::storedPackedBlock(const PackedBlock& packed) {
    int32(static_cast<std::int32_t>(packed.storedSize()));
    int32(packed.plainSize());
    return packed.storedBlock().forEachStoredPiece([this](std::span<const std::uint8_t> piece) {
        raw(piece);
        return true;
    });
}

// With a sink, the buffer is flushed first if appending would take it past 65536 bytes. For
// example, 60000 buffered plus a 10000-byte piece flushes the 60000 and buffers the 10000, while a
// piece of 65536 bytes or more goes straight to fwrite. Without a sink, everything is buffered.
void PayloadWriter::raw(std::span<const std::uint8_t> bytes) {
    if (sink_ != nullptr && out_.size() + bytes.size() > kSinkBufferSize) {
        flush();
        if (bytes.size() >= kSinkBufferSize) {
            // A short write is only remembered here; written_ still counts the whole piece, so
            // size() matches what was attempted.
            sinkFailed_ |= std::fwrite(bytes.data(), 1, bytes.size(), sink_) != bytes.size();
            written_ += bytes.size();
            return;
        }
    }
    out_.insert(out_.end(), bytes.begin(), bytes.end());
}

// Failure is sticky: once any fwrite came up short, every later flush returns false. Without a
// sink it writes nothing and returns true.
bool PayloadWriter::flush() {
    if (sink_ != nullptr && !out_.empty()) {
        sinkFailed_ |= std::fwrite(out_.data(), 1, out_.size(), sink_) != out_.size();
        written_ += out_.size();
        out_.clear();
    }
    return !sinkFailed_;
}

namespace {

// Leaves error untouched on success; on failure, whatever was written to out is incomplete.
bool writeRecordInto(PayloadWriter& out, const ProjectSettings& settings, FieldError& error) {
    RecordWriter writer(out);
    describeSettings(writer, settings);
    if (!writer.error().empty()) {
        error = writer.error();
        return false;
    }
    return true;
}

} // namespace

std::optional<Bytes> writeSettingsRecord(const ProjectSettings& settings, FieldError& error) {
    PayloadWriter out;
    if (!writeRecordInto(out, settings, error)) {
        return std::nullopt;
    }
    return out.take();
}

std::optional<Bytes> buildPayload(const ProjectSettings& settings, FieldError& error) {
    PayloadWriter out;
    out.magic();
    if (!writeRecordInto(out, settings, error)) {
        return std::nullopt;
    }
    return out.take();
}

// The payload starts at the sink's current position; after a successful flush the buffer is empty,
// so size() is the number of bytes handed to the file.
std::optional<std::uint64_t> appendPayload(const ProjectSettings& settings, std::FILE* sink,
                                           FieldError& error) {
    PayloadWriter out(sink);
    out.magic();
    if (!writeRecordInto(out, settings, error)) {
        return std::nullopt;
    }
    // Field errors are reported before write errors, and a failed write is attributed to the
    // --output option.
    if (!out.flush()) {
        error = FieldError{"--output", std::nullopt, "cannot be written"};
        return std::nullopt;
    }
    return out.size();
}

} // namespace lyr::pack
