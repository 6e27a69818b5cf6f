/*
 * Builds transcript lines and appends them to a file. transcriptLine joins the player number, the
 * event name and each escaped field with tabs and ends the line with a line feed.
 * Transcript::write opens the file for appending for that single line.
 */
#include "flashhost/standin/Transcript.h"

#include "common/text/Utf.h"

#include <fstream>

namespace lyr::flash {
namespace {

// The field is converted to UTF-8 first and then escaped byte by byte. Only backslash, tab, LF and
// CR are rewritten, so a field holding a, tab, b is written a\tb and a field can never split a
// line.
void appendEscaped(std::string& out, std::wstring_view field) {
    for (char c : text::wideToUtf8(field)) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
            break;
        }
    }
}

} // namespace

std::string transcriptLine(int player, std::string_view event,
                           std::initializer_list<std::wstring_view> fields) {
    std::string line = std::to_string(player);
    line += '\t';
    line += event;
    for (std::wstring_view field : fields) {
        line += '\t';
        appendEscaped(line, field);
    }
    line += '\n';
    return line;
}

void Transcript::write(int player, std::string_view event,
                       std::initializer_list<std::wstring_view> fields) const {
    std::string line = transcriptLine(player, event, fields);
    // Binary mode keeps the LF from becoming CRLF on Windows. If the file cannot be opened, the
    // line is not written and nothing is reported.
    std::ofstream out(file_, std::ios::binary | std::ios::app);
    out.write(line.data(), std::streamsize(line.size()));
}

} // namespace lyr::flash
