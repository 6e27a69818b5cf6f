// Sequential little-endian reading of a payload, over a file or over memory.
//
//   int32   4 bytes, signed
//   bool32  an int32; true exactly when it equals 1
//   text    int32 count n, then n bytes of string-scrambled UTF-8; n <= 0 is
//           the empty text. The text ends at the first zero byte.
//   block   int32 count n, then n bytes; n <= 0 is the empty block
//
// Counts are checked against the bytes left before anything is allocated, so
// a damaged count fails the read instead of asking for gigabytes. A stored
// block's bytes are not read at all: the stream notes where they lie and
// steps over them.
#pragma once

#include "payload/BlockStore.h"
#include "payload/StoredBytes.h"
#include "payload/WholeFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace lyr::payload {

// Where the bytes come from. Both kinds expose their buffered bytes so that
// the magic scanner runs over them without copying.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Buffered bytes from the current position, refilled when used up; empty
    // at the end of the data or on a read error.
    virtual std::span<const std::uint8_t> peek() = 0;
    virtual void consume(std::size_t count) = 0;
    // Steps over `count` bytes without reading them where it can.
    virtual void skip(std::uint64_t count);
    // Copies up to `count` bytes; the number copied.
    virtual std::size_t read(std::uint8_t* out, std::size_t count);
    // Position from the start of the data, and bytes left after it.
    virtual std::uint64_t position() const = 0;
    virtual std::uint64_t remaining() const = 0;
};

class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::span<const std::uint8_t> data) : data_(data) {}
    std::span<const std::uint8_t> peek() override { return data_.subspan(pos_); }
    void consume(std::size_t count) override;
    void skip(std::uint64_t count) override;
    std::uint64_t position() const override { return pos_; }
    std::uint64_t remaining() const override { return data_.size() - pos_; }

  private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

// An open file read through a small buffer of its own; large reads go
// straight into the caller's memory and skips move the position only.
class FileSource final : public ByteSource {
  public:
    explicit FileSource(std::shared_ptr<const FileStore> file);

    std::span<const std::uint8_t> peek() override;
    void consume(std::size_t count) override;
    void skip(std::uint64_t count) override;
    std::size_t read(std::uint8_t* out, std::size_t count) override;
    std::uint64_t position() const override { return pos_; }
    std::uint64_t remaining() const override { return size_ > pos_ ? size_ - pos_ : 0; }

  private:
    std::shared_ptr<const FileStore> file_;
    std::uint64_t size_ = 0;
    std::uint64_t pos_ = 0;
    Bytes buffer_;
    std::size_t bufBegin_ = 0;
    std::size_t bufEnd_ = 0;
};

// Where a stored block's bytes lie in the data the stream reads.
struct BlockExtent {
    std::uint64_t offset = 0;
    std::uint64_t size = 0; // 0 for an empty block
};

// Moves the source just behind the first occurrence of the payload magic;
// false when the data ends first. Overlapping partial matches are handled.
bool skipToPayload(ByteSource& source);

// The eight magic bytes, assembled at run time so that no contiguous copy of
// them sits in the executable (the locator would find it before the payload).
std::array<std::uint8_t, 8> payloadMagic();

// Every read returns false at the end of the data or on a short read, and
// after the first failure every later read fails too.
class PayloadStream {
  public:
    explicit PayloadStream(ByteSource& source) : source_(source) {}

    bool readByte(std::uint8_t& value);
    bool readInt32(std::int32_t& value);
    bool readBool32(bool& value);
    bool readBytes(std::uint8_t* out, std::size_t count);
    // Texts of this format are always scrambled; `unscramble` exists for
    // data written without it.
    bool readText(std::wstring& value, bool unscramble = true);
    bool readBlock(Bytes& value);
    // A block whose bytes are stepped over, not read.
    bool readBlockExtent(BlockExtent& extent);
    // A packed block: stored count, plain count, then the stored bytes,
    // stepped over.
    bool readPackedBlockExtent(BlockExtent& extent, std::int32_t& plainSize);

    // Fails the stream unless `count` items of at least `minItemSize` bytes
    // each can still follow; `at` is where the count was stored.
    bool checkCount(std::int64_t count, std::uint64_t minItemSize, std::uint64_t at);

    bool failed() const { return failed_; }
    std::uint64_t position() const { return source_.position(); }
    std::uint64_t remaining() const { return source_.remaining(); }
    // Position of the field that failed and why; empty while nothing failed.
    std::uint64_t failedAt() const { return failedAt_; }
    const std::string& failure() const { return failure_; }

  private:
    bool fail(std::uint64_t at, std::string why);
    bool readCount(std::int32_t& count, std::uint64_t& at);
    bool checkCountFits(std::int32_t count, std::uint64_t at);
    bool skipCounted(std::int32_t count, BlockExtent& extent);

    ByteSource& source_;
    bool failed_ = false;
    std::uint64_t failedAt_ = 0;
    std::string failure_;
};

} // namespace lyr::payload
