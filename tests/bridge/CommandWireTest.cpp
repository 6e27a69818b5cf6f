/*
 * Checks the text wire between the player and the bridge. A request is cut into its name, form id
 * text and arguments text. The arguments text is split after its marker, and each argument is
 * decoded through the piece table and then the unescape table. Results are escaped on the way
 * back. Table-driven tests pin exact outputs for each stage. A randomized test checks the
 * single-pass decoders and escapers against replace-all references built from the same tables. A
 * long-input test pushes multi-megabyte texts through every stage.
 */
#include "bridge/CommandWire.h"
#include "common/text/TextUtil.h"

#include <random>

#include <gtest/gtest.h>

namespace lyr::wire {
namespace {

// One request and the three texts cutExternalCall must cut from it; what labels the case in a
// failure message.
struct CutCase {
    const wchar_t* what;
    const wchar_t* request;
    const wchar_t* name;
    const wchar_t* formId;
    const wchar_t* arguments;
};

// The name is the text between the first pair of quotes, so one quote or none gives an empty name.
// The form id is the content of the first <string> element and the arguments are the content of
// the second; other elements are skipped, and an unclosed or upper-case element counts as absent.
// In the last case the search for <string> starts at the very beginning of the request, so it
// finds "b" inside the name attribute, and "7" becomes the arguments.
TEST(CutExternalCall, TakesNameAndFirstTwoStringElements) {
    const CutCase cases[] = {
        {L"well formed",
         L"<invoke name=\"lyr.Application.createForm\" returntype=\"xml\"><arguments>"
         L"<string>000001</string><string>&lt;{pell}&gt;&quot;a&quot;</string>"
         L"</arguments></invoke>",
         L"lyr.Application.createForm", L"000001", L"&lt;{pell}&gt;&quot;a&quot;"},
        {L"probe with a null argument",
         L"<invoke name=\"lyr.hasEI\" returntype=\"xml\"><arguments><null/></arguments></invoke>",
         L"lyr.hasEI", L"", L""},
        {L"one string only",
         L"<invoke name=\"lyr.initforms\"><arguments><string>000002</string></arguments></invoke>",
         L"lyr.initforms", L"000002", L""},
        {L"other elements around the strings",
         L"<invoke name=\"m.f\"><arguments><number>5</number><string>000003</string><true/>"
         L"<string>x</string><string>y</string></arguments></invoke>",
         L"m.f", L"000003", L"x"},
        {L"empty strings",
         L"<invoke name=\"m.f\"><arguments><string></string><string></string></arguments></invoke>",
         L"m.f", L"", L""},
        {L"first string not closed", L"<invoke name=\"m.f\"><arguments><string>000004", L"m.f", L"",
         L""},
        {L"second string not closed",
         L"<invoke name=\"m.f\"><arguments><string>1</string><string>abc", L"m.f", L"1", L""},
        {L"no quotes", L"<invoke name=m.f><string>1</string>", L"", L"1", L""},
        {L"one quote", L"<invoke name=\"m.f><string>1</string>", L"", L"1", L""},
        {L"empty name", L"<invoke name=\"\"><string>1</string><string>2</string>", L"", L"1", L"2"},
        {L"empty request", L"", L"", L"", L""},
        {L"case of the tags matters", L"<invoke name=\"m.f\"><STRING>1</STRING>", L"m.f", L"", L""},
        {L"the search starts at the very beginning",
         L"<invoke name=\"a<string>b</string>c\"><arguments><string>7</string></arguments>",
         L"a<string>b</string>c", L"b", L"7"},
    };
    // Every field is checked for every case, so a case that gets the name right but the form id
    // wrong still fails, labelled by its description.
    for (const auto& c : cases) {
        const ExternalCall call = cutExternalCall(c.request);
        EXPECT_EQ(call.name, c.name) << c.what;
        EXPECT_EQ(call.formIdText, c.formId) << c.what;
        EXPECT_EQ(call.argumentsText, c.arguments) << c.what;
    }
}

// An arguments text and the list parseArguments must leave behind.
struct ParseCase {
    const wchar_t* text;
    ArgumentList expected;
};

// Without a marker the list ends up empty. With one, the escaped quotes are dropped and the rest
// is split at every comma, keeping empty pieces. So a bare marker gives one empty argument, and a
// marker followed by a comma gives two.
TEST(ParseArguments, NeedsTheMarkerAndSplitsAtCommas) {
    const ParseCase cases[] = {
        {L"", {}},
        {L"abc", {}},
        {L"&quot;a&quot;,&quot;b&quot;", {}},
        {L"&lt;{pell}&gt;", {L""}},
        {L"&lt;{pell}&gt;&quot;&quot;", {L""}},
        {L"&lt;{pell}&gt;&quot;a&quot;,&quot;b&quot;", {L"a", L"b"}},
        {L"&lt;{pell}&gt;&quot;a&quot;,&quot;&quot;,&quot;c&quot;", {L"a", L"", L"c"}},
        {L"&lt;{pell}&gt;,", {L"", L""}},
        // The unescaped marker is accepted too; its quotes are not XML-escaped
        // and so are not removed.
        {L"<{pell}>\"a\",\"b\"", {L"\"a\"", L"\"b\""}},
        // The escaped marker wins wherever the plain one is.
        {L"<{pell}>x&lt;{pell}&gt;&quot;z&quot;", {L"z"}},
        // Only the first marker counts; later ones are text.
        {L"&lt;{pell}&gt;&quot;a&lt;{pell}&gt;b&quot;", {L"a&lt;{pell}&gt;b"}},
        {L"junk before &lt;{pell}&gt;&quot;v&quot;", {L"v"}},
    };
    for (const auto& c : cases) {
        // The list starts with a stale entry, so each case also shows that parseArguments replaces
        // the list rather than appending; the empty expectations prove it is cleared.
        ArgumentList out = {L"stale"};
        parseArguments(c.text, out);
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

// An input text and its expected decoded or escaped form, shared by the three table tests below.
struct PieceCase {
    const wchar_t* piece;
    const wchar_t* expected;
};

// One argument through the piece table; the order of the table shows where
// two entries could match the same text.
TEST(ParseArguments, DecodesEachPieceInTableOrder) {
    // Entries are applied in table order, each over the whole piece. For "@co@q@", the @co@ entry
    // turns the start into a comma, leaving "q@", which no longer matches @q@, so the result is
    // ",q@". Neither &amp; nor &lt; is touched at this stage.
    const PieceCase cases[] = {
        {L"it&apos;s", L"it's"},       {L"a@co@b", L"a,b"},      {L"x@dq@y", L"x\"y"},
        {L"@q@c@q@", L"\"c\""},        {L"@c@q@c@", L"\",\""},   {L"a@c@b", L"a,b"},
        {L"a@q@b", L"a\"b"},           {L"@co@q@", L",q@"}, // @co@ is taken before @q@ could match
        {L"@dq@c@q@", L"\"c\""},                            // @dq@ first, then the lone @q@
        {L"@q@c@q@c@q@", L"\"c\"c\""}, {L"a&amp;b", L"a&amp;b"}, {L"&lt;b&gt;", L"&lt;b&gt;"},
    };
    // Each piece is wrapped in the escaped marker and escaped quotes, so it arrives as exactly one
    // argument. ASSERT stops the case before out[0] would be read from an empty list.
    for (const auto& c : cases) {
        ArgumentList out;
        parseArguments(std::wstring(L"&lt;{pell}&gt;&quot;") + c.piece + L"&quot;", out);
        ASSERT_EQ(out.size(), 1u) << c.piece;
        EXPECT_EQ(out[0], c.expected) << c.piece;
    }
}

// A backslash followed by a quote is removed as a pair. So "\\\"" (backslash, backslash, quote)
// keeps one backslash, while "\a\"" has no such pair and is unchanged. The entity &lt; is decoded
// before @amp@ becomes "&", so "@amp@lt;" ends as the text "&lt;" and is not decoded again.
TEST(UnescapeArgument, AppliesItsTableInOrder) {
    const PieceCase cases[] =
        {
            {L"a\\\"b", L"ab"},     {L"\\\\\"", L"\\"}, {L"\\a\"", L"\\a\""},
            {L"&lt;b&gt;", L"<b>"}, {L"@amp@", L"&"},   {L"&amp;", L"&amp;"},
            {L"@amp@lt;", L"&lt;"}, // &lt; is decoded before @amp@ makes one
            {L"&&lt;", L"&<"},      {L"", L""},
        };
    // A copy is taken because unescapeArgument rewrites its argument in place.
    for (const auto& c : cases) {
        std::wstring argument = c.piece;
        unescapeArgument(argument);
        EXPECT_EQ(argument, c.expected) << c.piece;
    }
}

// Ampersands are left alone, so a result that is already escaped, such as "&lt;", passes through
// unchanged instead of becoming "&amp;lt;".
TEST(EscapeResult, EscapesAngleBracketsAndQuotesButNotAmpersands) {
    const PieceCase cases[] = {
        {L"<a href=\"x\">y</a>", L"&lt;a href=&quot;x&quot;&gt;y&lt;/a&gt;"},
        {L"a&b", L"a&b"},
        {L"&lt;", L"&lt;"},
        {L"\"\"", L"&quot;&quot;"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escapeResult(c.piece), c.expected) << c.piece;
}

// A request of a few megabytes goes through whole; a quadratic pass would not
// finish within the test's time limit.
// The decoding written the plain way: the whole tail, then every table entry
// as a replace-all over each text. The wire's own decoding must agree with it
// on any input, however the escapes overlap.
std::vector<std::wstring> decodedThePlainWay(std::wstring_view argumentsText) {
    // The reference decoder: the same steps as the wire, done as whole-text replace-alls so that
    // ordering effects are easy to read.
    std::vector<std::wstring> out;
    // The escaped marker is looked for first anywhere in the text, and the plain one only if it is
    // absent. That matches the case where the escaped marker wins although the plain one comes
    // earlier. size keeps the length of whichever marker was found.
    size_t marker = argumentsText.find(kEscapedArgumentMarker);
    size_t size = kEscapedArgumentMarker.size();
    if (marker == std::wstring_view::npos) {
        marker = argumentsText.find(kArgumentMarker);
        size = kArgumentMarker.size();
    }
    // No marker of either kind gives an empty list, as parseArguments does.
    if (marker == std::wstring_view::npos)
        return out;
    // Only the first occurrence of the chosen marker is cut off; later markers stay in the tail as
    // plain text.
    std::wstring tail(argumentsText.substr(marker + size));
    // All escaped quotes go before the split. So fragments such as "&ap", "&quot;", "os;" join
    // into "&apos;", which the piece table then decodes; the wire must reproduce this.
    TextUtil::replaceAll(tail, kEscapedQuote, L"");
    TextUtil::split(tail, L",", out);
    // For each piece, every piece-table entry runs as a replace-all in order, then every unescape
    // entry. A later entry therefore sees text an earlier one produced.
    for (auto& piece : out) {
        for (const Replacement& r : kArgumentPieceTable)
            TextUtil::replaceAll(piece, r.find, r.replacement);
        for (const Replacement& r : kArgumentUnescapeTable)
            TextUtil::replaceAll(piece, r.find, r.replacement);
    }
    return out;
}

// The reference escaper: each result-escape entry applied in order as a replace-all over the whole
// text.
std::wstring escapedThePlainWay(std::wstring text) {
    for (const Replacement& r : kResultEscapeTable)
        TextUtil::replaceAll(text, r.find, r.replacement);
    return text;
}

// Random joins of escape fragments make overlaps, escapes split by a removed quote, and escapes
// formed by a replacement. Each text must decode and escape exactly as the replace-all references
// do.
TEST(CommandWireDecoding, AgreesWithPlainReplaceAllOnOverlappingEscapes) {
    // Fragments of every escape, so that random joins make overlaps, escapes
    // split by a removed quote, and escapes formed by a replacement.
    const std::wstring_view fragments[] = {
        L"&quot;", L"&qu",     L"ot;",     L"&apos;", L"&ap",      L"@co@",
        L"@dq@",   L"@q@c@q@", L"@c@q@c@", L"@c@",    L"@q@",      L"@",
        L"c",      L"q",       L"\\",      L"\"",     L"&lt;",     L"&gt;",
        L"&l",     L"t;",      L"@amp@",   L"@am",    L"p@",       L",",
        L"x",      L"<",       L">",       L"&",      L"<{pell}>", L"&lt;{pell}&gt;",
        L"\u00e9"};
    // A fixed seed makes every run draw the same texts, and each assertion prints the failing
    // text, so a failure can be replayed.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<size_t> pick(0, std::size(fragments) - 1);
    // Between 0 and 14 fragments per round; zero leaves the marker alone, which must decode to one
    // empty argument.
    std::uniform_int_distribution<int> length(0, 14);
    ArgumentList reused;
    for (int round = 0; round < 20000; ++round) {
        // Odd rounds start with the escaped marker and even rounds with the plain one, so both
        // routes are drawn; fragments may add a second marker later.
        std::wstring text = round % 2 ? L"&lt;{pell}&gt;" : L"<{pell}>";
        for (int i = length(random); i > 0; --i)
            text += fragments[pick(random)];

        // A fresh list for the two-step route, parseArguments then unescapeArgument on each entry.
        ArgumentList arguments;
        parseArguments(text, arguments);
        for (auto& argument : arguments)
            unescapeArgument(argument);
        const std::vector<std::wstring> plain = decodedThePlainWay(text);
        ASSERT_EQ(arguments, plain) << text;
        // The one-step decoding, into a list that still holds the texts of
        // the round before.
        parseAndUnescapeArguments(text, reused);
        ASSERT_EQ(reused, plain) << text;
        // Escaping is checked on the same random text, which carries raw <, >, quotes and
        // ampersands.
        ASSERT_EQ(escapeResult(text), escapedThePlainWay(text)) << text;
        // appendEscapedResult must keep the existing "<string>" prefix and add the escaped text
        // after it.
        std::wstring appended = L"<string>";
        appendEscapedResult(appended, text);
        ASSERT_EQ(appended, L"<string>" + escapedThePlainWay(text)) << text;
    }
}

TEST(CommandWireLongInput, CutsAndParsesMegabyteRequests) {
    // Each argument is 26 characters plus a comma, so 200000 of them make about 5.4 million
    // characters, well over the asserted 4,000,000.
    constexpr size_t kArguments = 200000;
    std::wstring arguments = L"&lt;{pell}&gt;";
    for (size_t i = 0; i < kArguments; ++i) {
        if (i > 0)
            arguments += L",";
        // After the split, @co@ becomes a comma inside the argument and does not split it. The
        // &lt; and &gt; stay, because parseArguments alone does not run the unescape table. Each
        // argument therefore decodes to "v,&lt;x&gt;".
        arguments += L"&quot;v@co@&lt;x&gt;&quot;";
    }
    const std::wstring request = L"<invoke name=\"m.f\" returntype=\"xml\"><arguments>"
                                 L"<string>000000</string><string>" +
                                 arguments + L"</string></arguments></invoke>";
    ASSERT_GT(request.size(), 4'000'000u);

    const ExternalCall call = cutExternalCall(request);
    // The arguments text must be the whole second string element; a cut that stopped early would
    // be shorter.
    EXPECT_EQ(call.argumentsText.size(), arguments.size());
    ArgumentList out;
    parseArguments(call.argumentsText, out);
    ASSERT_EQ(out.size(), kArguments);
    EXPECT_EQ(out.front(), L"v,&lt;x&gt;");
    EXPECT_EQ(out.back(), L"v,&lt;x&gt;");

    // A run of bare '@' matches none of the @-escapes, since each needs letters between the signs,
    // so the length must stay 3,000,000.
    std::wstring longArgument(3'000'000, L'@');
    unescapeArgument(longArgument);
    EXPECT_EQ(longArgument.size(), 3'000'000u);
    // Each '<' becomes the four characters "&lt;", so 3,000,000 of them give 12,000,000.
    EXPECT_EQ(escapeResult(std::wstring(3'000'000, L'<')).size(), 12'000'000u);
}

} // namespace
} // namespace lyr::wire
