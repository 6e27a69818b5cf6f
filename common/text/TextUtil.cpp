/*
 * Implements the stateless text helpers: a saturating base-10 parser, number formatting, and
 * replace, split and join over wide text. It also has a UTF-8 entry point that passes the decoding
 * on to the Utf conversions. Each function makes one left-to-right pass over its input.
 */
#include "common/text/TextUtil.h"

#include "common/text/Utf.h"

#include <limits>

namespace lyr {

namespace {

bool isConversionSpace(wchar_t c) {
    // Tab through carriage return are the codes 9 to 13, so one range test covers five of the six
    // white-space characters.
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

} // namespace

std::int32_t TextUtil::toInt(std::wstring_view text) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();

    size_t i = 0;
    while (i < text.size() && isConversionSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    // The magnitude saturates just past the int32 range, so arbitrarily long
    // digit runs cannot overflow the accumulator.
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        // Once the magnitude passes the int32 maximum it stops growing, so it never exceeds ten
        // times that maximum plus nine, well inside int64. Later digits are still consumed.
        if (magnitude <= kMax)
            magnitude = magnitude * 10 + (text[i] - L'0');
    }
    if (negative)
        return static_cast<std::int32_t>(-magnitude < kMin ? kMin : -magnitude);
    return static_cast<std::int32_t>(magnitude > kMax ? kMax : magnitude);
}

std::wstring TextUtil::intToText(std::int32_t value) {
    return std::to_wstring(value);
}

void TextUtil::replaceAll(std::wstring& target, std::wstring_view find,
                          std::wstring_view replacement) {
    if (find.empty())
        return;
    size_t pos = target.find(find);
    if (pos == std::wstring::npos)
        return;
    // Building a new text keeps the whole pass linear, whatever the number
    // of occurrences.
    std::wstring out;
    out.reserve(target.size());
    // from marks the first character not yet copied. Each step copies the text up to the match,
    // then the replacement.
    size_t from = 0;
    while (pos != std::wstring::npos) {
        out.append(target, from, pos - from);
        out.append(replacement);
        from = pos + find.size();
        pos = target.find(find, from);
    }
    out.append(target, from, std::wstring::npos);
    target.swap(out);
}

bool TextUtil::split(std::wstring_view text, std::wstring_view separator,
                     std::vector<std::wstring>& out) {
    if (separator.empty()) {
        out.emplace_back(text);
        return false;
    }
    size_t pieces = 0;
    size_t from = 0;
    for (;;) {
        // "a,,b" with "," appends "a", "" and "b" and returns true. A text without the separator
        // appends itself alone and returns false.
        const size_t pos = text.find(separator, from);
        if (pos == std::wstring_view::npos)
            break;
        out.emplace_back(text.substr(from, pos - from));
        ++pieces;
        from = pos + separator.size();
    }
    out.emplace_back(text.substr(from));
    ++pieces;
    return pieces > 1;
}

std::wstring TextUtil::join(const std::vector<std::wstring>& pieces, std::wstring_view separator) {
    size_t size = 0;
    for (const auto& piece : pieces)
        size += piece.size() + separator.size();
    std::wstring out;
    out.reserve(size);
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out.append(separator);
        out.append(pieces[i]);
    }
    return out;
}

bool TextUtil::utf8ToWide(const char* utf8, std::wstring& out) {
    if (utf8 == nullptr)
        return false;
    out = text::utf8ToWide(utf8);
    return true;
}

} // namespace lyr
