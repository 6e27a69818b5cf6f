// Bounds-checked little-endian reader over a byte span, read in order from a
// cursor or at absolute offsets. A read outside the bytes trips the failure
// flag, which stays set; every later read then yields zeros or empty spans,
// so a parser can read a whole record and check ok() once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace lyr::bytes {

class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    bool ok() const { return !failed_; }
    void fail() { failed_ = true; }
    std::size_t size() const { return data_.size(); }

    // From the cursor.
    std::size_t offset() const { return pos_; }
    std::size_t remaining() const { return failed_ ? 0 : data_.size() - pos_; }
    bool atEnd() const { return remaining() == 0; }

    std::uint8_t u8() { return take(1) ? u8At(pos_ - 1) : 0; }
    std::uint16_t u16() { return take(2) ? u16At(pos_ - 2) : 0; }
    std::uint32_t u32() { return take(4) ? u32At(pos_ - 4) : 0; }
    std::span<const std::uint8_t> bytes(std::size_t count) {
        return take(count) ? data_.subspan(pos_ - count, count) : std::span<const std::uint8_t>{};
    }
    void skip(std::size_t count) { take(count); }
    // The bytes up to a zero byte, which is read too; fails when none follows.
    std::optional<std::string_view> zeroTerminated() {
        for (std::size_t end = pos_; !failed_ && end < data_.size(); ++end) {
            if (data_[end] == 0) {
                const auto text = bytes(end - pos_);
                skip(1);
                return std::string_view(reinterpret_cast<const char*>(text.data()), text.size());
            }
        }
        failed_ = true;
        return std::nullopt;
    }

    // At absolute offsets (64-bit, so that offset arithmetic on 32-bit
    // targets cannot wrap into range); the cursor does not move.
    std::uint8_t u8At(std::uint64_t at) { return fits(at, 1) ? data_[at] : 0; }
    std::uint16_t u16At(std::uint64_t at) {
        return fits(at, 2) ? static_cast<std::uint16_t>(data_[at] | data_[at + 1] << 8) : 0;
    }
    std::uint32_t u32At(std::uint64_t at) {
        return fits(at, 4) ? std::uint32_t{u16At(at)} | std::uint32_t{u16At(at + 2)} << 16 : 0;
    }

  private:
    bool fits(std::uint64_t at, std::uint64_t count) {
        if (at > data_.size() || count > data_.size() - at)
            failed_ = true;
        return !failed_;
    }
    bool take(std::size_t count) {
        if (!fits(pos_, count))
            return false;
        pos_ += count;
        return true;
    }

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

} // namespace lyr::bytes
