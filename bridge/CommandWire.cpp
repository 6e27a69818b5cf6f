#include "bridge/CommandWire.h"

#include "bridge/ReplacementScan.h"

#include <array>
#include <cstdint>

namespace lyr::wire {

namespace {

constexpr size_t npos = std::wstring_view::npos;

// The contents of the first `open`...`close` element at or after `from`;
// `next` receives the position just past the closing tag, or npos.
std::wstring_view elementText(std::wstring_view text, size_t from, size_t& next) {
    next = npos;
    const size_t open = text.find(kStringOpen, from);
    if (open == npos)
        return {};
    const size_t contentStart = open + kStringOpen.size();
    const size_t close = text.find(kStringClose, contentStart);
    if (close == npos)
        return {};
    next = close + kStringClose.size();
    return text.substr(contentStart, close - contentStart);
}

// The name piece: what lies between the first two double quotes.
std::wstring_view externalCallName(std::wstring_view request) {
    const size_t firstQuote = request.find(L'"');
    if (firstQuote == npos)
        return {};
    const size_t secondQuote = request.find(L'"', firstQuote + 1);
    if (secondQuote == npos)
        return {};
    return request.substr(firstQuote + 1, secondQuote - firstQuote - 1);
}

} // namespace

ExternalCallView cutExternalCallView(std::wstring_view request) {
    ExternalCallView call;
    call.name = externalCallName(request);

    size_t afterFormId = npos;
    call.formIdText = elementText(request, 0, afterFormId);
    // Without a complete first element there is no second one to look for.
    if (afterFormId != npos) {
        size_t unused = npos;
        call.argumentsText = elementText(request, afterFormId, unused);
    }
    return call;
}

ExternalCall cutExternalCall(std::wstring_view request) {
    const ExternalCallView call = cutExternalCallView(request);
    return {std::wstring(call.name), std::wstring(call.formIdText),
            std::wstring(call.argumentsText)};
}

namespace {

// The escaped quotes are dropped before the argument tables apply: the
// removal leads each sequence of the argument pieces. A removal sends a text
// the plain road, so the cutting below trims the quotes around a piece first.
constexpr Replacement kQuoteRemoval[] = {{kEscapedQuote, L""}};

const ReplacementScan& pieceTable() {
    static const ReplacementScan sequence(kQuoteRemoval, kArgumentPieceTable);
    return sequence;
}

const ReplacementScan& unescapeTable() {
    static const ReplacementScan sequence(kArgumentUnescapeTable);
    return sequence;
}

const ReplacementScan& pieceAndUnescapeTables() {
    static const ReplacementScan sequence(kQuoteRemoval, kArgumentPieceTable,
                                          kArgumentUnescapeTable);
    return sequence;
}

// The pieces of the arguments text after its marker, each decoded by `tables`.
void cutArguments(std::wstring_view argumentsText, const ReplacementScan& tables,
                  ArgumentList& out) {
    size_t marker = argumentsText.find(kEscapedArgumentMarker);
    size_t markerSize = kEscapedArgumentMarker.size();
    if (marker == npos) {
        marker = argumentsText.find(kArgumentMarker);
        markerSize = kArgumentMarker.size();
    }
    if (marker == npos) {
        out.clear();
        return;
    }

    // Cut first, then drop the escaped quotes piece by piece: a quote entity
    // holds no comma, so no match can span two pieces and the result is the
    // same as dropping them from the whole text first. The quotes at either
    // end of a piece are trimmed as it is copied out; they are matches of the
    // removal as they stand (the entity cannot overlap itself) and the rest
    // holds the same matches. The texts already in `out` are written over,
    // so a list used again keeps its buffers.
    const std::wstring_view tail = argumentsText.substr(marker + markerSize);
    size_t used = 0;
    size_t from = 0;
    for (;;) {
        const size_t comma = tail.find(L',', from);
        std::wstring_view source = tail.substr(from, comma - from);
        while (matchesAt(source, 0, kEscapedQuote))
            source.remove_prefix(kEscapedQuote.size());
        while (source.size() >= kEscapedQuote.size() &&
               matchesAt(source, source.size() - kEscapedQuote.size(), kEscapedQuote))
            source.remove_suffix(kEscapedQuote.size());
        std::wstring& piece = used < out.size() ? out[used] : out.emplace_back();
        ++used;
        tables.applyTo(source, piece);
        if (comma == npos)
            break;
        from = comma + 1;
    }
    out.resize(used);
}

} // namespace

void applyTable(std::wstring& text, const Replacement* table, size_t count) {
    for (size_t i = 0; i < count; ++i)
        replaceAllInPlace(text, table[i].find, table[i].replacement);
}

void parseArguments(std::wstring_view argumentsText, ArgumentList& out) {
    cutArguments(argumentsText, pieceTable(), out);
}

void parseAndUnescapeArguments(std::wstring_view argumentsText, ArgumentList& out) {
    cutArguments(argumentsText, pieceAndUnescapeTables(), out);
}

void unescapeArgument(std::wstring& argument) {
    unescapeTable().apply(argument);
}

namespace {

// The result table's finds are single characters and no replacement holds one
// of them, so one pass gives what the table applied entry by entry gives. Per
// ASCII character, its replacement, or nothing.
using ResultEscapes = std::array<std::wstring_view, 128>;

const ResultEscapes& resultEscapes() {
    static const ResultEscapes escapes = [] {
        ResultEscapes table{};
        for (const Replacement& r : kResultEscapeTable)
            if (r.find.size() == 1 && static_cast<std::uint32_t>(r.find[0]) < table.size())
                table[static_cast<size_t>(r.find[0])] = r.replacement;
        return table;
    }();
    return escapes;
}

const std::wstring_view* escapeOf(const ResultEscapes& escapes, wchar_t c) {
    const auto index = static_cast<std::uint32_t>(c);
    return index < escapes.size() && !escapes[index].empty() ? &escapes[index] : nullptr;
}

} // namespace

std::wstring escapeResult(std::wstring_view result) {
    std::wstring out;
    appendEscapedResult(out, result);
    return out;
}

void appendEscapedResult(std::wstring& out, std::wstring_view result) {
    // Room for the usual answer at once: a few characters to escape.
    out.reserve(out.size() + result.size() + result.size() / 8 + 8);
    const ResultEscapes& escapes = resultEscapes();
    size_t copied = 0;
    for (size_t i = 0; i < result.size(); ++i) {
        if (const std::wstring_view* escaped = escapeOf(escapes, result[i])) {
            out.append(result.substr(copied, i - copied)).append(*escaped);
            copied = i + 1;
        }
    }
    out.append(result.substr(copied));
}

} // namespace lyr::wire
