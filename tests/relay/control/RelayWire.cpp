/*
 * Turns frames into bytes and back. encodeFrame writes the total count, then each field's count
 * and bytes. FrameReader::feed appends incoming bytes to pending_, cuts every complete frame off
 * its front, splits it into fields and queues it in frames_, and next hands the queued frames out
 * in arrival order. A partial frame stays in pending_ until later feeds complete it. An oversized
 * count or a field running past its frame sets broken_ for good.
 */
#include "tests/relay/control/RelayWire.h"

namespace lyr::relay {
namespace {

// Writes the low four bytes of n, least significant first, so 0x0102 becomes 02 01 00 00.
void putCount(std::string& out, std::size_t n) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char((n >> (8 * i)) & 0xFF));
}

// The caller must make sure four bytes exist at `at`.
std::uint32_t countAt(std::string_view bytes, std::size_t at) {
    std::uint32_t n = 0;
    for (int i = 3; i >= 0; --i)
        n = n << 8 | std::uint8_t(bytes[at + i]);
    return n;
}

} // namespace

std::string encodeFrame(const Frame& fields) {
    std::size_t size = 0;
    for (const Field& f : fields)
        size += 4 + f.size();
    std::string out;
    out.reserve(4 + size);
    putCount(out, size);
    for (const Field& f : fields) {
        putCount(out, f.size());
        out += f;
    }
    return out;
}

bool FrameReader::feed(std::string_view bytes) {
    if (broken_)
        return false;
    pending_ += bytes;
    std::size_t at = 0;
    while (pending_.size() - at >= 4) {
        const std::uint32_t size = countAt(pending_, at);
        // This is checked before waiting for the body, so an oversized announced count fails at
        // once instead of being buffered.
        if (size > kMaxFrame)
            return !(broken_ = true);
        // The body is incomplete, so the loop stops and waits for the next feed.
        if (pending_.size() - at - 4 < size)
            break;
        const std::string_view body(pending_.data() + at + 4, size);
        Frame frame;
        for (std::size_t f = 0; f < body.size();) {
            // This compares by subtraction, so a huge field count cannot overflow f + 4 + n.
            if (body.size() - f < 4 || body.size() - f - 4 < countAt(body, f))
                return !(broken_ = true);
            const std::uint32_t n = countAt(body, f);
            frame.emplace_back(body.substr(f + 4, n));
            f += 4 + n;
        }
        frames_.push_back(std::move(frame));
        at += 4 + size;
    }
    // Consumed bytes are erased once, after the loop, leaving any partial frame at the front.
    pending_.erase(0, at);
    return true;
}

std::optional<Frame> FrameReader::next() {
    if (frames_.empty())
        return std::nullopt;
    Frame frame = std::move(frames_.front());
    frames_.pop_front();
    return frame;
}

} // namespace lyr::relay
