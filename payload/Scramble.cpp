#include "payload/Scramble.h"

#include <lyr/BuildSettings.h>

#include <algorithm>
#include <array>

namespace lyr::payload {
namespace {

unsigned addend(ScrambleVariant variant) {
    switch (variant) {
    case ScrambleVariant::String:
        return build::kScrambleAddString;
    case ScrambleVariant::Movie:
        return build::kScrambleAddMovie;
    case ScrambleVariant::Splash:
        return build::kScrambleAddSplash;
    case ScrambleVariant::Tray:
        return build::kScrambleAddTray;
    case ScrambleVariant::File:
        return build::kScrambleAddFile;
    }
    return 0;
}

// byte i ^= (base + M * i) mod 256. The keystream repeats every 256 bytes,
// so one period is computed and XORed over the data in runs the compiler
// can vectorise (movies run to hundreds of megabytes).
void xorKeystream(std::span<std::uint8_t> bytes, unsigned base) {
    std::array<std::uint8_t, 256> period;
    for (unsigned i = 0; i < period.size(); ++i) {
        period[i] = static_cast<std::uint8_t>(base + build::kScrambleMultiplier * i);
    }
    std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const std::size_t run = std::min<std::size_t>(left, period.size());
        for (std::size_t i = 0; i < run; ++i) {
            p[i] ^= period[i];
        }
        p += run;
        left -= run;
    }
}

// Texts: in each full 512-byte block k only the byte at 513 * k changes; the
// tail of R bytes is treated like a block variant of length R. From block 513
// on, 513 * k runs past the block and eventually past the data; positions past
// the data are skipped instead of being written out of bounds.
void scrambleText(std::span<std::uint8_t> bytes) {
    const std::size_t n = bytes.size();
    const std::size_t blocks = n / 512;
    const std::size_t tail = n % 512;
    const unsigned a = build::kScrambleAddString;
    for (std::size_t k = 0; k < blocks; ++k) {
        const std::size_t pos = 513 * k;
        if (pos >= n) {
            break;
        }
        bytes[pos] ^= static_cast<std::uint8_t>(a + build::kScrambleMultiplier * k);
    }
    xorKeystream(bytes.subspan(512 * blocks), static_cast<unsigned>(tail) + a);
}

} // namespace

std::uint8_t blockKeystreamByte(std::uint64_t size, std::uint64_t position,
                                ScrambleVariant variant) {
    return static_cast<std::uint8_t>(size + addend(variant) +
                                     build::kScrambleMultiplier * position);
}

void scrambleRange(std::span<std::uint8_t> bytes, std::uint64_t size, std::uint64_t position,
                   ScrambleVariant variant) {
    // Only the low byte of every term matters, so the sums may wrap.
    xorKeystream(bytes, static_cast<unsigned>(blockKeystreamByte(size, position, variant)));
}

void scramble(std::span<std::uint8_t> bytes, ScrambleVariant variant) {
    if (bytes.empty()) {
        return;
    }
    if (variant == ScrambleVariant::String) {
        scrambleText(bytes);
        return;
    }
    xorKeystream(bytes, static_cast<unsigned>(bytes.size()) + addend(variant));
}

} // namespace lyr::payload
