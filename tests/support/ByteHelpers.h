// Byte helpers of the tests: texts and hex as bytes, filler patterns, files written whole.
#pragma once

#include "payload/WholeFile.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace lyr::test {

using payload::Bytes;

inline Bytes bytesOf(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

inline std::string hexOf(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t b : bytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

inline Bytes bytesOfHex(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

// Deterministic filler bytes.
inline Bytes patternBytes(std::size_t n, unsigned seed = 1) {
    Bytes out(n);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : out) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return out;
}

inline void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    if (!payload::writeWholeFile(path, bytes)) {
        throw std::runtime_error("cannot write test file " + path.string());
    }
}

// `head` followed by `n` filler bytes: a file of some kind with made-up content.
inline Bytes headedBytes(std::string_view head, std::size_t n, unsigned seed = 1) {
    Bytes out = bytesOf(head);
    const Bytes rest = patternBytes(n, seed);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// The headers of a Windows executable for the processor (0x8664 x86-64,
// 0x014C i386), a DLL or a program, followed by `n` filler bytes.
inline Bytes peFile(std::uint16_t machine, bool dll, std::size_t n = 0) {
    Bytes out(0x100, 0);
    out[0] = 'M';
    out[1] = 'Z';
    out[0x3C] = 0x80;
    out[0x80] = 'P';
    out[0x81] = 'E';
    out[0x84] = static_cast<std::uint8_t>(machine);
    out[0x85] = static_cast<std::uint8_t>(machine >> 8);
    out[0x80 + 23] = dll ? 0x20 : 0x00; // characteristics 0x2000: a DLL
    const Bytes rest = patternBytes(n);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

} // namespace lyr::test
