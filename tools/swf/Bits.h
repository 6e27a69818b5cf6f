// Bit fields of SWF records (RECT, shape records): values are written from
// the most significant bit of each byte; a record ends on a byte boundary.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace lyr::swf {

class BitWriter {
  public:
    explicit BitWriter(std::string& out) : out_(out) {}
    void put(std::uint32_t value, unsigned bits) {
        for (unsigned i = bits; i-- > 0;) {
            acc_ = static_cast<std::uint8_t>(acc_ << 1 | ((value >> i) & 1));
            if (++used_ == 8) {
                flush();
            }
        }
    }
    void flush() {
        if (used_ > 0) {
            out_.push_back(static_cast<char>(acc_ << (8 - used_)));
            acc_ = 0;
            used_ = 0;
        }
    }

  private:
    std::string& out_;
    std::uint8_t acc_ = 0;
    unsigned used_ = 0;
};

// Bits of a two's-complement field that holds v.
inline unsigned signedBits(std::int64_t v) {
    unsigned bits = 1;
    while (v < -(std::int64_t{1} << (bits - 1)) || v >= (std::int64_t{1} << (bits - 1))) {
        ++bits;
    }
    return bits;
}

// A RECT from (0, 0) to (xMax, yMax), in twips.
inline void putRect(std::string& out, std::int64_t xMax, std::int64_t yMax) {
    const std::int64_t values[4] = {0, xMax, 0, yMax};
    unsigned bits = 1;
    for (const std::int64_t v : values) {
        bits = std::max(bits, signedBits(v));
    }
    BitWriter w(out);
    w.put(bits, 5);
    for (const std::int64_t v : values) {
        w.put(static_cast<std::uint32_t>(v), bits);
    }
    w.flush();
}

} // namespace lyr::swf
