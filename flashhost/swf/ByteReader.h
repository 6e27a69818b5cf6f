// Bounds-checked little-endian reader. A read past the end trips the failure
// flag, which stays set; every later read then yields zeros or empty spans,
// so a parser can read a whole record and check ok() once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lyr::swf {

class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    bool ok() const { return !failed_; }
    std::size_t offset() const { return pos_; }
    std::size_t remaining() const { return failed_ ? 0 : data_.size() - pos_; }
    bool atEnd() const { return remaining() == 0; }

    std::uint8_t u8() {
        auto b = bytes(1);
        return b.empty() ? 0 : b[0];
    }
    std::uint16_t u16() {
        auto b = bytes(2);
        return b.empty() ? 0 : std::uint16_t(b[0] | b[1] << 8);
    }
    std::uint32_t u32() {
        auto b = bytes(4);
        return b.empty() ? 0
                         : std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                               std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    }
    std::span<const std::uint8_t> bytes(std::size_t count) {
        if (failed_ || count > data_.size() - pos_) {
            failed_ = true;
            return {};
        }
        auto out = data_.subspan(pos_, count);
        pos_ += count;
        return out;
    }
    void skip(std::size_t count) { bytes(count); }
    void fail() { failed_ = true; }

  private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

} // namespace lyr::swf
