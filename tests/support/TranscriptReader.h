// Reads the stand-in player's transcript (format in
// flashhost/standin/Transcript.h): one line per event, tab-separated fields
// with \\ \t \n \r escaped, UTF-8.
#pragma once

#include "common/text/Utf.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace lyr::test {

struct TranscriptLine {
    int player = 0;
    std::vector<std::wstring> fields; // the event first

    bool is(std::wstring_view event) const { return !fields.empty() && fields[0] == event; }
    // The fields after the event, joined with " | ".
    std::wstring text() const {
        std::wstring out;
        for (size_t i = 1; i < fields.size(); ++i)
            out += (i > 1 ? L" | " : L"") + fields[i];
        return out;
    }
};

inline std::wstring unescapeTranscriptField(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 1 < field.size()) {
            const char c = field[++i];
            out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            out += field[i];
        }
    }
    return text::utf8ToWide(out);
}

inline std::vector<TranscriptLine> readTranscript(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<TranscriptLine> out;
    for (std::string raw; std::getline(in, raw);) {
        TranscriptLine line;
        std::stringstream parts(raw);
        std::string field;
        if (std::getline(parts, field, '\t'))
            line.player = std::atoi(field.c_str());
        while (std::getline(parts, field, '\t'))
            line.fields.push_back(unescapeTranscriptField(field));
        out.push_back(std::move(line));
    }
    return out;
}

// The lines of one event kind as their text(), of one player or (0) of all.
inline std::vector<std::wstring> transcriptEvents(const std::vector<TranscriptLine>& lines,
                                                  std::wstring_view event, int player = 0) {
    std::vector<std::wstring> out;
    for (const TranscriptLine& line : lines)
        if (line.is(event) && (player == 0 || line.player == player))
            out.push_back(line.text());
    return out;
}

} // namespace lyr::test
