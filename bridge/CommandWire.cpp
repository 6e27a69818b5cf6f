#include "bridge/CommandWire.h"

#include "bridge/TextUtil.h"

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

} // namespace

ExternalCall cutExternalCall(std::wstring_view request) {
    ExternalCall call;

    const size_t firstQuote = request.find(L'"');
    if (firstQuote != npos) {
        const size_t secondQuote = request.find(L'"', firstQuote + 1);
        if (secondQuote != npos)
            call.name = request.substr(firstQuote + 1, secondQuote - firstQuote - 1);
    }

    size_t afterFormId = npos;
    call.formIdText = elementText(request, 0, afterFormId);
    // Without a complete first element there is no second one to look for.
    if (afterFormId != npos) {
        size_t unused = npos;
        call.argumentsText = elementText(request, afterFormId, unused);
    }
    return call;
}

void applyTable(std::wstring& text, const Replacement* table, size_t count) {
    for (size_t i = 0; i < count; ++i)
        TextUtil::replaceAll(text, table[i].find, table[i].replacement);
}

void parseArguments(std::wstring_view argumentsText, ArgumentList& out) {
    out.clear();
    size_t marker = argumentsText.find(kEscapedArgumentMarker);
    size_t markerSize = kEscapedArgumentMarker.size();
    if (marker == npos) {
        marker = argumentsText.find(kArgumentMarker);
        markerSize = kArgumentMarker.size();
    }
    if (marker == npos)
        return;

    std::wstring tail(argumentsText.substr(marker + markerSize));
    TextUtil::replaceAll(tail, kEscapedQuote, L"");
    TextUtil::split(tail, L",", out);
    for (auto& piece : out)
        applyTable(piece, kArgumentPieceTable);
}

void unescapeArgument(std::wstring& argument) {
    applyTable(argument, kArgumentUnescapeTable);
}

std::wstring escapeResult(std::wstring_view result) {
    std::wstring out(result);
    applyTable(out, kResultEscapeTable);
    return out;
}

} // namespace lyr::wire
