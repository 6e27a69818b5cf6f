/*
 * Converts between UTF-8, UTF-16, the platform's wide text and single bytes. Input is read one
 * code point at a time through decodeOne, nextWide or an inline surrogate check. Wide output
 * becomes surrogate pairs where wchar_t is 16 bits and one unit per code point otherwise. The
 * lenient forms substitute U+FFFD where the strict form gives up.
 */
#include "common/text/Utf.h"

namespace lyr::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `pos`; advances `pos`. Nothing on an ill-formed
// sequence, after which `pos` has skipped the maximal bad prefix (one byte at least).
std::optional<char32_t> decodeOne(std::string_view s, size_t& pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // The lead byte fixes how many continuation bytes follow and the least code point that length
    // may carry, so overlong forms are caught after decoding.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++pos;
        return std::nullopt;
    }
    size_t p = pos + 1;
    for (int i = 0; i < extra; ++i, ++p) {
        // A missing or non-continuation byte stops decoding with pos left on it, so that byte is
        // decoded afresh. E2 82 followed by 'A' gives one failure and then 'A'.
        if (p >= s.size() || (static_cast<unsigned char>(s[p]) & 0xC0) != 0x80) {
            pos = p;
            return std::nullopt;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(s[p]) & 0x3F);
    }
    pos = p;
    // Out-of-range, overlong and surrogate values fail only after all their bytes are consumed. ED
    // A0 80 builds 0xD800 and gives one failure for three bytes.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return std::nullopt;
    }
    return cp;
}

void appendCodePoint(std::wstring& out, char32_t cp) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (cp >= 0x10000) {
            // U+1F600 becomes 0xF600, whose high ten bits 0x3D and low ten bits 0x200 give the
            // pair D83D DE00.
            cp -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
            return;
        }
    }
    out.push_back(static_cast<wchar_t>(cp));
}

// Reads one code point from wide text, joining surrogate pairs on UTF-16 hosts.
char32_t nextWide(std::wstring_view w, size_t& i) {
    char32_t c = static_cast<char32_t>(w[i++]);
    // A high surrogate is joined only when a low one follows it. A lone surrogate is returned as
    // it stands.
    if (c >= 0xD800 && c <= 0xDBFF && i < w.size()) {
        const auto lo = static_cast<char32_t>(w[i]);
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
            ++i;
            return 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        }
    }
    return c;
}

} // namespace

std::wstring utf8ToWide(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) {
        // A failed decode still advances pos, so the loop always progresses and each bad sequence
        // yields one U+FFFD.
        appendCodePoint(out, decodeOne(utf8, pos).value_or(kReplacement));
    }
    return out;
}

std::optional<std::wstring> utf8ToWideStrict(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) {
        auto cp = decodeOne(utf8, pos);
        if (!cp) {
            return std::nullopt;
        }
        appendCodePoint(out, *cp);
    }
    return out;
}

std::string wideToUtf8(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (size_t i = 0; i < wide.size();) {
        char32_t cp = nextWide(wide, i);
        // Unpaired surrogates and values past U+10FFFF have no UTF-8 form, so they are written as
        // U+FFFD.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            cp = kReplacement;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // U+20AC takes three bytes: E2, 82, AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u16string wideToUtf16(std::wstring_view wide) {
    std::u16string out;
    out.reserve(wide.size());
    for (size_t i = 0; i < wide.size();) {
        char32_t cp = nextWide(wide, i);
        // Supplementary code points become a pair. Lone surrogates and other units up to U+FFFF
        // pass through unchanged, and only values past U+10FFFF become U+FFFD.
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp > 0xFFFF ? kReplacement : cp));
        }
    }
    return out;
}

std::wstring utf16ToWide(std::u16string_view utf16) {
    std::wstring out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        // Only a high unit directly followed by a low unit is joined; any other surrogate is
        // copied as a single unit.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        }
        appendCodePoint(out, c);
    }
    return out;
}

std::wstring bytesToWide(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(b)));
    }
    return out;
}

} // namespace lyr::text
