/*
 * Supplies the byte sources a payload is read from and the PayloadStream that decodes the record's
 * little-endian numbers, counted blocks and texts on top of them. A source offers peek, which
 * shows the available bytes without moving, and consume, which advances by at most that much;
 * ByteSource builds read and skip from the two, and MemorySource and FileSource shortcut them.
 * skipToPayload scans a source for the magic and leaves it just behind it. PayloadStream keeps
 * only the first failure with its offset and reason, and its reads check that failure before
 * touching the source.
 */
#include "payload/PayloadStream.h"

#include "payload/Scramble.h"

#include "common/text/Utf.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

namespace lyr::payload {
namespace {

// Enough for the record's small fields between two blocks and for a quick
// scan for the magic; blocks are stepped over, not buffered.
constexpr std::size_t kFileBufferSize = 64 << 10;

// Example: 1 gives "only 1 byte is left", 0 gives "only 0 bytes are left".
std::string bytesLeftText(std::uint64_t left) {
    return "only " + std::to_string(left) + (left == 1 ? " byte is" : " bytes are") + " left";
}

} // namespace

// A chunk from peek may be shorter than count, hence the loop; an empty peek ends it, so fewer
// than count bytes come back at the end of the data.
std::size_t ByteSource::read(std::uint8_t* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const auto chunk = peek();
        if (chunk.empty()) {
            break;
        }
        const std::size_t n = std::min(chunk.size(), count - done);
        std::memcpy(out + done, chunk.data(), n);
        consume(n);
        done += n;
    }
    return done;
}

void ByteSource::skip(std::uint64_t count) {
    while (count > 0) {
        const auto chunk = peek();
        if (chunk.empty()) {
            break;
        }
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), count));
        consume(n);
        count -= n;
    }
}

void MemorySource::consume(std::size_t count) {
    // Clamped to what remains, so consuming more than is left only moves to the end.
    pos_ += std::min(count, data_.size() - pos_);
}

void MemorySource::skip(std::uint64_t count) {
    pos_ += static_cast<std::size_t>(std::min<std::uint64_t>(count, data_.size() - pos_));
}

FileSource::FileSource(std::shared_ptr<const FileStore> file)
    : file_(std::move(file)), size_(file_ ? file_->size() : 0) {}

// The buffer is allocated on first use and refilled only when used up while the file still has
// data; at the end the span is empty, which ends the ByteSource loops.
std::span<const std::uint8_t> FileSource::peek() {
    if (bufBegin_ == bufEnd_ && pos_ < size_) {
        if (buffer_.empty()) {
            buffer_.resize(kFileBufferSize);
        }
        bufBegin_ = 0;
        bufEnd_ = file_->readSome(pos_, buffer_);
    }
    return std::span<const std::uint8_t>(buffer_).subspan(bufBegin_, bufEnd_ - bufBegin_);
}

void FileSource::consume(std::size_t count) {
    count = std::min(count, bufEnd_ - bufBegin_);
    bufBegin_ += count;
    pos_ += count;
}

// A skip longer than the buffered bytes moves the position directly and drops the buffer, so a
// large block is stepped over unread and the next peek reads from the new position.
void FileSource::skip(std::uint64_t count) {
    const std::size_t buffered = bufEnd_ - bufBegin_;
    if (count <= buffered) {
        consume(static_cast<std::size_t>(count));
        return;
    }
    pos_ += std::min(count, remaining());
    bufBegin_ = bufEnd_ = 0;
}

// Buffered bytes are copied first; a remainder of at least 65536 bytes is read straight into out,
// a smaller one goes through the buffer. Example: 100 buffered and count 200000 copy 100 and read
// 199900 directly.
std::size_t FileSource::read(std::uint8_t* out, std::size_t count) {
    const std::size_t buffered = std::min(count, bufEnd_ - bufBegin_);
    std::memcpy(out, buffer_.data() + bufBegin_, buffered);
    consume(buffered);
    std::size_t done = buffered;
    if (count - done >= kFileBufferSize) {
        const std::size_t direct = file_->readSome(pos_, std::span(out + done, count - done));
        pos_ += direct;
        return done + direct;
    }
    return done + ByteSource::read(out + done, count - done);
}

std::array<std::uint8_t, 8> payloadMagic() {
    // Stored masked; the volatile mask keeps the compiler from folding the
    // plain bytes back into one constant.
    static constexpr std::uint8_t kMasked[8] = {0x14 ^ 0xA5, 0x09 ^ 0xA5, 0x13 ^ 0xA5, 0x49 ^ 0xA5,
                                                0x49 ^ 0xA5, 0x13 ^ 0xA5, 0x09 ^ 0xA5, 0x14 ^ 0xA5};
    static volatile std::uint8_t mask = 0xA5;
    std::array<std::uint8_t, 8> magic{};
    for (std::size_t i = 0; i < magic.size(); ++i) {
        magic[i] = static_cast<std::uint8_t>(kMasked[i] ^ mask);
    }
    return magic;
}

bool skipToPayload(ByteSource& source) {
    const auto magic = payloadMagic();
    // Knuth-Morris-Pratt: after a mismatch the longest matched prefix that is
    // also a suffix carries on, so overlapping candidates are not missed.
    std::array<std::size_t, 8> border{};
    for (std::size_t i = 1, k = 0; i < magic.size(); ++i) {
        while (k > 0 && magic[i] != magic[k]) {
            k = border[k - 1];
        }
        if (magic[i] == magic[k]) {
            ++k;
        }
        border[i] = k;
    }
    // While nothing is matched, memchr jumps to the next byte equal to the magic's first byte.
    // matched carries over between chunks, so a magic split across two peeks is still found.
    std::size_t matched = 0;
    for (;;) {
        const auto chunk = source.peek();
        if (chunk.empty()) {
            return false;
        }
        std::size_t i = 0;
        while (i < chunk.size()) {
            if (matched == 0) {
                const void* hit = std::memchr(chunk.data() + i, magic[0], chunk.size() - i);
                if (hit == nullptr) {
                    i = chunk.size();
                    break;
                }
                i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - chunk.data());
            }
            const std::uint8_t b = chunk[i++];
            while (matched > 0 && b != magic[matched]) {
                matched = border[matched - 1];
            }
            if (b == magic[matched]) {
                ++matched;
            }
            if (matched == magic.size()) {
                // Consumes up to and including the magic's last byte, so the source stands on the
                // record's first byte.
                source.consume(i);
                return true;
            }
        }
        source.consume(i);
    }
}

// Later calls keep the first failure but still return false, so callers can write return
// fail(...).
bool PayloadStream::fail(std::uint64_t at, std::string why) {
    if (!failed_) {
        failed_ = true;
        failedAt_ = at;
        failure_ = std::move(why);
    }
    return false;
}

bool PayloadStream::readBytes(std::uint8_t* out, std::size_t count) {
    if (failed_) {
        return false;
    }
    const std::uint64_t at = position();
    // Checked before reading so a short input reports what was missing. Example: needing 4 with 3
    // left gives "4 bytes needed, only 3 bytes are left".
    if (count > remaining()) {
        return fail(at, std::to_string(count) + " bytes needed, " + bytesLeftText(remaining()));
    }
    if (source_.read(out, count) != count) {
        return fail(at, "read error");
    }
    return true;
}

bool PayloadStream::readByte(std::uint8_t& value) {
    return readBytes(&value, 1);
}

bool PayloadStream::readInt32(std::int32_t& value) {
    std::uint8_t b[4];
    if (!readBytes(b, sizeof b)) {
        return false;
    }
    // Little-endian: bytes 01 02 03 04 give 0x04030201; it is assembled unsigned and then cast, so
    // a set top bit gives a negative value.
    value = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
        static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
    return true;
}

bool PayloadStream::readBool32(bool& value) {
    std::int32_t raw = 0;
    if (!readInt32(raw)) {
        return false;
    }
    // Only exactly 1 is true; 2 or -1 read as false.
    value = raw == 1;
    return true;
}

bool PayloadStream::checkCount(std::int64_t count, std::uint64_t minItemSize, std::uint64_t at) {
    if (failed_) {
        return false;
    }
    // remaining is divided rather than count multiplied, so a large count cannot overflow the
    // comparison.
    if (count > 0 && static_cast<std::uint64_t>(count) > remaining() / minItemSize) {
        return fail(at, "count " + std::to_string(count) + " cannot fit, " +
                            bytesLeftText(remaining()));
    }
    return true;
}

bool PayloadStream::readCount(std::int32_t& count, std::uint64_t& at) {
    at = position();
    return readInt32(count) && checkCountFits(count, at);
}

bool PayloadStream::checkCountFits(std::int32_t count, std::uint64_t at) {
    // One byte per item is the bound here, the size of raw block bytes.
    if (count > 0 && static_cast<std::uint64_t>(count) > remaining()) {
        return fail(at, "count " + std::to_string(count) + " exceeds the data, " +
                            bytesLeftText(remaining()));
    }
    return true;
}

bool PayloadStream::readBlock(Bytes& value) {
    std::int32_t count = 0;
    std::uint64_t at = 0;
    if (!readCount(count, at)) {
        return false;
    }
    // A zero or negative count is an empty block, not an error.
    if (count <= 0) {
        value.clear();
        return true;
    }
    // A count that fits the data can still be too large to allocate; the throw becomes a stream
    // failure.
    try {
        value.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return fail(at, "out of memory");
    }
    return readBytes(value.data(), value.size());
}

// The bytes were checked to fit in what is left before this is called.
bool PayloadStream::skipCounted(std::int32_t count, BlockExtent& extent) {
    // A negative count becomes an empty extent at the current position.
    extent = BlockExtent{position(), count > 0 ? static_cast<std::uint64_t>(count) : 0};
    source_.skip(extent.size);
    return true;
}

bool PayloadStream::readBlockExtent(BlockExtent& extent) {
    std::int32_t count = 0;
    std::uint64_t at = 0;
    return readCount(count, at) && skipCounted(count, extent);
}

bool PayloadStream::readPackedBlockExtent(BlockExtent& extent, std::int32_t& plainSize) {
    std::int32_t count = 0;
    if (!readInt32(count) || !readInt32(plainSize)) {
        return false;
    }
    // Both numbers have been read, so position() - 8 is where the stored count began and the error
    // points at it.
    return checkCountFits(count, position() - 8) && skipCounted(count, extent);
}

bool PayloadStream::readText(std::wstring& value, bool unscramble) {
    Bytes bytes;
    if (!readBlock(bytes)) {
        return false;
    }
    if (unscramble) {
        scramble(bytes, ScrambleVariant::String);
    }
    // The whole count is consumed; the text ends at the first zero byte.
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    // Example: stored bytes 'a', 'b', 0, 'x' give L"ab", and the stream still moves past all four.
    value = lyr::text::utf8ToWide(std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::size_t>(end - bytes.begin())));
    return true;
}

} // namespace lyr::payload
