/*
 * Converts module results into the text forms the movie reads. stripQuotes and quoteForMovie
 * handle one surrounding pair of double quotes. The two list functions turn a separated list into
 * a bracketed array of quoted strings: listToArrayText strips outer quotes before splitting, and
 * piecesToArrayText splits the text as given. Both pass through arrayOfPieces, which rewrites each
 * double quote inside a piece as "@q@".
 */
#include "bridge/ValueCodec.h"

#include "common/text/TextUtil.h"

#include <vector>

namespace lyr {

namespace {

constexpr std::wstring_view kQuote = L"\"";
constexpr std::wstring_view kQuoteInValue = L"@q@";

bool isQuoted(std::wstring_view text) {
    // A lone double quote passes as quoted, because its front and back are the same character.
    return !text.empty() && text.front() == L'"' && text.back() == L'"';
}

// Each piece between separators quoted, joined with ",", in brackets.
std::wstring arrayOfPieces(std::wstring_view list, std::wstring_view separator) {
    std::vector<std::wstring> pieces;
    TextUtil::split(list, separator, pieces);
    std::wstring out = L"[";
    // For example, "x|y" split at "|" gives ["x","y"].
    for (size_t i = 0; i < pieces.size(); ++i) {
        // An inner quote such as a"b becomes a@q@b, so it cannot close the string it sits in.
        TextUtil::replaceAll(pieces[i], kQuote, kQuoteInValue);
        if (i > 0)
            out += L',';
        out += L'"';
        out += pieces[i];
        out += L'"';
    }
    out += L']';
    return out;
}

} // namespace

std::wstring ValueCodec::stripQuotes(std::wstring_view text) {
    if (!isQuoted(text))
        return std::wstring(text);
    // A text of one double quote gives empty text rather than a negative-length slice.
    if (text.size() == 1)
        return {};
    return std::wstring(text.substr(1, text.size() - 2));
}

std::wstring ValueCodec::quoteForMovie(std::wstring_view text) {
    std::wstring out(text);
    // For example, "ab" with its quotes becomes @q@ab@q@, while ab without quotes comes back as it
    // was.
    if (isQuoted(text))
        TextUtil::replaceAll(out, kQuote, kQuoteInValue);
    return out;
}

std::wstring ValueCodec::listToArrayText(std::wstring_view list, std::wstring_view separator) {
    // A list of two quotes alone is one empty piece, not an empty list.
    return list.empty() ? L"[]" : arrayOfPieces(stripQuotes(list), separator);
}

std::wstring ValueCodec::piecesToArrayText(std::wstring_view list, std::wstring_view separator) {
    return list.empty() ? L"[]" : arrayOfPieces(list, separator);
}

} // namespace lyr
