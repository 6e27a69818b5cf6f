// Byte helpers for tests of the SWF readers.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace lyr::test {

inline std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A small deterministic generator for mutation loops.
class Lcg {
  public:
    explicit Lcg(std::uint32_t seed) : state_(seed) {}
    std::uint32_t next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }

  private:
    std::uint32_t state_;
};

} // namespace lyr::test
