#include "flashhost/standin/InvokeRequest.h"

#include "common/text/Xml.h"

#include <gtest/gtest.h>

namespace lyr::flash {
namespace {

TEST(InvokeRequestTest, EscapesTheFiveXmlCharacters) {
    struct Row {
        std::wstring in, out;
    };
    // The "&amp;" row becomes "&amp;amp;": already escaped text is escaped again, so each text
    // must pass through xmlEscape exactly once.
    for (const Row& row : {Row{L"", L""}, Row{L"plain", L"plain"}, Row{L"a&b", L"a&amp;b"},
                           Row{L"<{pell}>", L"&lt;{pell}&gt;"}, Row{L"\"q\"", L"&quot;q&quot;"},
                           Row{L"it's", L"it&apos;s"}, Row{L"&amp;", L"&amp;amp;"},
                           Row{L"\u00e9\u20ac\n\t", L"\u00e9\u20ac\n\t"}})
        EXPECT_EQ(text::xmlEscape(row.in), row.out);
}

TEST(InvokeRequestTest, BuildsTheRequestAsThePlayerDoes) {
    EXPECT_EQ(buildInvokeRequest(L"lyr.hasEI", {L"000000", L""}),
              L"<invoke name=\"lyr.hasEI\" returntype=\"xml\"><arguments><string>000000</string>"
              L"<string></string></arguments></invoke>");
    EXPECT_EQ(buildInvokeRequest(L"lyr.Application.setTitle", {L"000003", L"<{pell}>\"a@co@b\""}),
              L"<invoke name=\"lyr.Application.setTitle\" returntype=\"xml\"><arguments>"
              L"<string>000003</string><string>&lt;{pell}&gt;&quot;a@co@b&quot;</string>"
              L"</arguments></invoke>");
    // An empty argument list still yields an empty arguments element.
    EXPECT_EQ(buildInvokeRequest(L"f", {}),
              L"<invoke name=\"f\" returntype=\"xml\"><arguments></arguments></invoke>");
}

TEST(InvokeRequestTest, NameOfARequest) {
    EXPECT_EQ(invokeRequestName(buildInvokeRequest(L"LYRAS3EVENTCALLBACK", {L"x"})),
              L"LYRAS3EVENTCALLBACK");
    // The name survives escaping and unescaping, so its special characters come back as written.
    EXPECT_EQ(invokeRequestName(buildInvokeRequest(L"a<b>&'", {})), L"a<b>&'");
    EXPECT_EQ(invokeRequestName(L"<invoke name=\"unterminated"), L"");
    EXPECT_EQ(invokeRequestName(L"no quotes"), L"");
    // The first quoted span is read even without an invoke element, and it is unescaped one level
    // only: "&amp;lt;" gives "&lt;", not "<".
    EXPECT_EQ(invokeRequestName(L"\"&amp;lt;\""), L"&lt;");
}

} // namespace
} // namespace lyr::flash
