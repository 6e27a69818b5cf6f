// The command wire between a movie and the runtime.
//
// A movie's external call reaches the runtime as the player's XML invocation
// request, for example
//
//   <invoke name="lyr.Application.createForm" returntype="xml"><arguments>
//     <string>000000</string><string>&lt;{pell}&gt;&quot;a&quot;,&quot;b&quot;</string>
//   </arguments></invoke>
//
// (one line on the wire). It is not parsed as XML: the name is the text between
// the first two double quotes, the form id text and the arguments text are the
// contents of the first two <string> elements, found by plain substring search.
// XML character references are only ever decoded by the tables below; "&amp;"
// never becomes an ampersand.
//
// The arguments text is the argument marker followed by the quoted arguments
// joined with ",". The movie side has already replaced, in every argument, ","
// by "@co@", the double quote by "@dq@" and "&" by "@amp@", and the player has
// then XML-escaped the whole text. Decoding undoes both, table by table, each
// table applied in its order with replace-all semantics.
//
// The result text goes back escaped for the player's return value; the
// ampersand is left as it is, as movies written for this runtime expect.
#pragma once

#include "sdk/ArgumentList.h"

#include <string>
#include <string_view>

namespace lyr::wire {

struct Replacement {
    std::wstring_view find;
    std::wstring_view replacement;
};

inline constexpr std::wstring_view kArgumentMarker = L"<{pell}>";
inline constexpr std::wstring_view kEscapedArgumentMarker = L"&lt;{pell}&gt;";
inline constexpr std::wstring_view kEscapedQuote = L"&quot;";
inline constexpr std::wstring_view kStringOpen = L"<string>";
inline constexpr std::wstring_view kStringClose = L"</string>";

// Applied to each piece of the argument list after the split at ",".
inline constexpr Replacement kArgumentPieceTable[] = {
    {L"&apos;", L"'"},      {L"@co@", L","}, {L"@dq@", L"\""}, {L"@q@c@q@", L"\"c\""},
    {L"@c@q@c@", L"\",\""}, {L"@c@", L","},  {L"@q@", L"\""},
};

// Applied to every argument just before the method is invoked.
inline constexpr Replacement kArgumentUnescapeTable[] = {
    {L"\\\"", L""},
    {L"&lt;", L"<"},
    {L"&gt;", L">"},
    {L"@amp@", L"&"},
};

// Applied to every result text.
inline constexpr Replacement kResultEscapeTable[] = {
    {L"<", L"&lt;"},
    {L">", L"&gt;"},
    {L"\"", L"&quot;"},
};

struct ExternalCall {
    std::wstring name;
    std::wstring formIdText;
    std::wstring argumentsText;
};

// The same three pieces as views into the request.
struct ExternalCallView {
    std::wstring_view name;
    std::wstring_view formIdText;
    std::wstring_view argumentsText;
};

// Cuts an invocation request into its three pieces; a missing delimiter gives
// an empty piece.
ExternalCallView cutExternalCallView(std::wstring_view request);
ExternalCall cutExternalCall(std::wstring_view request);

// Replaces `out` with the arguments of an arguments text: empty when the text
// holds no argument marker; otherwise the pieces after the first marker, with
// the argument piece table applied to each.
void parseArguments(std::wstring_view argumentsText, ArgumentList& out);

void unescapeArgument(std::wstring& argument);

// parseArguments, then unescapeArgument on every argument, in one step.
void parseAndUnescapeArguments(std::wstring_view argumentsText, ArgumentList& out);

std::wstring escapeResult(std::wstring_view result);
// The same text appended to `out`, which may already hold text of its own.
void appendEscapedResult(std::wstring& out, std::wstring_view result);

// Replace-all of each entry in table order, in place where the replacement is
// no longer than what it replaces.
void applyTable(std::wstring& text, const Replacement* table, size_t count);

template <size_t N> void applyTable(std::wstring& text, const Replacement (&table)[N]) {
    applyTable(text, table, N);
}

} // namespace lyr::wire
