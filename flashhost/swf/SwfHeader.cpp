#include "flashhost/swf/SwfHeader.h"

#include "common/bytes/ByteReader.h"

#include <zlib.h>

#include <algorithm>

namespace lyr::swf {
namespace {

using bytes::ByteReader;

// The RECT at the start of the body: 5 bits giving n, then four signed n-bit
// fields, most significant bit first, padded to a whole byte.
constexpr std::size_t kMaxRectBytes = (5 + 4 * 31 + 7) / 8;
constexpr std::size_t kMaxHeaderBody = kMaxRectBytes + 4;

class BitReader {
  public:
    explicit BitReader(std::span<const std::uint8_t> data) : data_(data) {}
    bool ok() const { return ok_; }
    std::uint32_t unsignedBits(unsigned count) {
        std::uint32_t value = 0;
        for (unsigned i = 0; i < count; ++i) {
            std::size_t byte = bit_ / 8;
            if (byte >= data_.size()) {
                ok_ = false;
                return 0;
            }
            value = value << 1 | ((data_[byte] >> (7 - bit_ % 8)) & 1);
            ++bit_;
        }
        return value;
    }
    std::int32_t signedBits(unsigned count) {
        std::uint32_t value = unsignedBits(count);
        if (count == 0 || count >= 32)
            return std::int32_t(value);
        if (value & (std::uint32_t(1) << (count - 1)))
            value |= ~std::uint32_t(0) << count;
        return std::int32_t(value);
    }
    std::size_t bytesUsed() const { return (bit_ + 7) / 8; }

  private:
    std::span<const std::uint8_t> data_;
    std::size_t bit_ = 0;
    bool ok_ = true;
};

// Inflates at most `limit` bytes of a zlib stream. Whatever came out before
// the end, the limit or a damaged spot is kept; the result says whether the
// stream ended cleanly or the limit was reached.
bool inflateUpTo(std::span<const std::uint8_t> in, std::size_t limit,
                 std::vector<std::uint8_t>& out) {
    out.clear();
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(std::min<std::size_t>(in.size(), 0x7fffffff));
    std::size_t chunk = std::min<std::size_t>(limit, 1 << 16);
    int status = Z_OK;
    while (out.size() < limit && status == Z_OK) {
        std::size_t before = out.size();
        std::size_t grow = std::min(chunk, limit - before);
        out.resize(before + grow);
        z.next_out = out.data() + before;
        z.avail_out = uInt(grow);
        status = inflate(&z, Z_NO_FLUSH);
        out.resize(before + (grow - z.avail_out));
        if (status == Z_BUF_ERROR && z.avail_out != 0)
            break; // input ran out
    }
    inflateEnd(&z);
    return status == Z_STREAM_END || out.size() == limit;
}

// The fixed part of every SWF file:
//   0  3  signature: "FWS" plain, "CWS" zlib body, "ZWS" LZMA body
//   3  1  version
//   4  4  file length, uncompressed, header included
//   8  .. body (compressed for CWS/ZWS): RECT stage, u16 frame rate (8.8),
//         u16 frame count, then the tags
bool readFixed(ByteReader& r, SwfHeader& header, SwfError& error) {
    auto sig = r.bytes(3);
    header.version = r.u8();
    header.fileLength = r.u32();
    if (!r.ok()) {
        error = SwfError::TooShort;
        return false;
    }
    header.signature.assign(sig.begin(), sig.end());
    if (sig[1] != 'W' || sig[2] != 'S') {
        error = SwfError::BadSignature;
        return false;
    }
    switch (sig[0]) {
    case 'F':
        header.compression = Compression::None;
        return true;
    case 'C':
        header.compression = Compression::Zlib;
        return true;
    case 'Z':
        header.compression = Compression::Lzma;
        error = SwfError::Unsupported;
        return false;
    default:
        error = SwfError::BadSignature;
        return false;
    }
}

// Stage, frame rate and frame count from the start of the body; the number
// of body bytes they took, or 0 when the body is too short.
std::size_t readBodyHeader(std::span<const std::uint8_t> body, SwfHeader& header) {
    BitReader bits(body);
    unsigned n = bits.unsignedBits(5);
    header.xMin = bits.signedBits(n);
    header.xMax = bits.signedBits(n);
    header.yMin = bits.signedBits(n);
    header.yMax = bits.signedBits(n);
    if (!bits.ok())
        return 0;
    ByteReader r(body.subspan(bits.bytesUsed()));
    header.frameRateFixed = r.u16();
    header.frameCount = r.u16();
    return r.ok() ? bits.bytesUsed() + 4 : 0;
}

std::size_t declaredBodyLength(const SwfHeader& header) {
    return header.fileLength > 8 ? std::size_t(header.fileLength) - 8 : 0;
}

} // namespace

const char* swfErrorText(SwfError error) {
    switch (error) {
    case SwfError::None:
        return "none";
    case SwfError::TooShort:
        return "too short";
    case SwfError::BadSignature:
        return "bad signature";
    case SwfError::Unsupported:
        return "unsupported compression";
    case SwfError::Corrupt:
        return "corrupt body";
    }
    return "unknown";
}

std::optional<SwfHeader> readSwfHeader(std::span<const std::uint8_t> file, SwfError* error) {
    SwfError ignored;
    SwfError& err = error ? *error : ignored;
    err = SwfError::None;
    SwfHeader header;
    ByteReader r(file);
    if (!readFixed(r, header, err))
        return std::nullopt;
    std::span<const std::uint8_t> rest = file.subspan(8);
    std::vector<std::uint8_t> inflated;
    if (header.compression == Compression::Zlib) {
        inflateUpTo(rest, kMaxHeaderBody, inflated);
        rest = inflated;
    }
    if (readBodyHeader(rest, header) == 0) {
        err = header.compression == Compression::Zlib ? SwfError::Corrupt : SwfError::TooShort;
        return std::nullopt;
    }
    return header;
}

// Tags follow the body header until an End tag:
//   u16  code << 6 | short length (0..62); 63 means a u32 length follows
//   ...  body of that length
// ShowFrame closes a frame; FrameLabel holds a zero-terminated name for the
// frame it is in; SetBackgroundColor holds R, G, B.
std::optional<SwfMovie> SwfMovie::read(std::span<const std::uint8_t> file, SwfError* error) {
    SwfError ignored;
    SwfError& err = error ? *error : ignored;
    err = SwfError::None;
    SwfMovie movie;
    ByteReader fixed(file);
    if (!readFixed(fixed, movie.header_, err))
        return std::nullopt;

    std::size_t wanted = std::min(declaredBodyLength(movie.header_), kMaxBody);
    std::span<const std::uint8_t> rest = file.subspan(8);
    if (movie.header_.compression == Compression::Zlib) {
        inflateUpTo(rest, wanted, movie.body_);
    } else {
        std::size_t take = std::min(wanted, rest.size());
        movie.body_.assign(rest.begin(), rest.begin() + std::ptrdiff_t(take));
    }
    std::size_t used = readBodyHeader(movie.body_, movie.header_);
    if (used == 0) {
        err =
            movie.header_.compression == Compression::Zlib ? SwfError::Corrupt : SwfError::TooShort;
        return std::nullopt;
    }

    ByteReader r(std::span<const std::uint8_t>(movie.body_).subspan(used));
    std::uint16_t frame = 0;
    movie.truncated_ = true;
    while (!r.atEnd()) {
        std::uint16_t codeAndLength = r.u16();
        std::uint16_t code = codeAndLength >> 6;
        std::size_t length = codeAndLength & 0x3F;
        if (length == 0x3F)
            length = r.u32();
        std::size_t offset = used + r.offset();
        auto body = r.bytes(length);
        if (!r.ok())
            break;
        if (code == kTagCodeEnd) {
            movie.truncated_ = false;
            break;
        }
        movie.tags_.push_back(SwfTag{code, frame, offset, length});
        if (code == kTagCodeShowFrame && frame < 0xFFFF) {
            ++frame;
        } else if (code == kTagCodeSetBackgroundColor && length >= 3 && !movie.background_) {
            movie.background_ =
                std::uint32_t(body[0]) << 16 | std::uint32_t(body[1]) << 8 | body[2];
        } else if (code == kTagCodeFrameLabel) {
            auto end = std::find(body.begin(), body.end(), std::uint8_t(0));
            movie.labels_.emplace_back(std::string(body.begin(), end), frame);
        }
    }
    return movie;
}

std::optional<std::uint16_t> SwfMovie::frameOfLabel(const std::string& label) const {
    for (const auto& [name, frame] : labels_)
        if (name == label)
            return frame;
    return std::nullopt;
}

} // namespace lyr::swf
