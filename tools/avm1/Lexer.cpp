/*
 * Turns source text into tokens with one forward cursor and a running 1-based line count. run
 * alternates skipSpace and next until the input is used up, then appends an End token; the first
 * problem either of them reports stops the scan and is returned in place of the tokens. next picks
 * the token kind from the first character: a name start, a digit, a quote, or else the longest
 * matching punctuator. String escapes are decoded here, so later stages see the final UTF-8 text.
 */
#include "tools/avm1/Lexer.h"

#include <cctype>
#include <cstdlib>
#include <optional>

namespace lyr::avm1 {
namespace {

// Longest first, so that ">>>=" wins over ">>" and ">".
constexpr std::string_view kPunctuators[] = {
    ">>>=", "===", "!==", ">>>", "<<=", ">>=", "==", "!=", "<=", ">=", "&&", "||",
    "++",   "--",  "+=",  "-=",  "*=",  "/=",  "%=", "&=", "|=", "^=", "<<", ">>",
    "{",    "}",   "(",   ")",   "[",   "]",   ";",  ",",  "<",  ">",  "+",  "-",
    "*",    "/",   "%",   "&",   "|",   "^",   "!",  "~",  "?",  ":",  ".",  "="};

// Letters, '_' and '$' start a name; the cast to unsigned char keeps std::isalpha defined for
// bytes above 0x7F.
bool isNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

bool isNamePart(char c) {
    return isNameStart(c) || std::isdigit(static_cast<unsigned char>(c));
}

// Encodes a code point of at most 0xFFFF, the most that four hex digits give, as one to three
// UTF-8 bytes; for example 0xE9 becomes 0xC3 0xA9 and 0x20AC becomes 0xE2 0x82 0xAC.
void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | code >> 6));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | code >> 12));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

class Lexer {
  public:
    explicit Lexer(std::string_view source) : src_(source) {}

    std::variant<std::vector<Token>, Diagnostic> run() {
        std::vector<Token> tokens;
        while (true) {
            if (auto problem = skipSpace()) {
                return *problem;
            }
            if (pos_ >= src_.size()) {
                tokens.push_back({TokenKind::End, "", 0, line_});
                return tokens;
            }
            auto token = next();
            if (auto* problem = std::get_if<Diagnostic>(&token)) {
                return *problem;
            }
            tokens.push_back(std::get<Token>(std::move(token)));
        }
    }

  private:
    std::optional<Diagnostic> skipSpace() {
        while (pos_ < src_.size()) {
            const char c = src_[pos_];
            // The newline test comes before isspace, which also matches '\n', so every line break
            // advances line_.
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (src_.substr(pos_, 2) == "//") {
                while (pos_ < src_.size() && src_[pos_] != '\n') {
                    ++pos_;
                }
            } else if (src_.substr(pos_, 2) == "/*") {
                const int start = line_;
                const std::size_t end = src_.find("*/", pos_ + 2);
                if (end == std::string_view::npos) {
                    return Diagnostic{start, "comment without its closing */"};
                }
                // Counts the newlines inside the comment so that tokens after it keep their true
                // line.
                for (std::size_t i = pos_; i < end; ++i) {
                    line_ += src_[i] == '\n';
                }
                pos_ = end + 2;
            } else {
                // A lone '/' is not a comment and is left for next to read as a punctuator.
                break;
            }
        }
        return std::nullopt;
    }

    std::variant<Token, Diagnostic> next() {
        const char c = src_[pos_];
        if (isNameStart(c)) {
            const std::size_t start = pos_;
            while (pos_ < src_.size() && isNamePart(src_[pos_])) {
                ++pos_;
            }
            return Token{TokenKind::Name, std::string(src_.substr(start, pos_ - start)), 0, line_};
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            return number();
        }
        if (c == '"' || c == '\'') {
            return string(c);
        }
        // The table is scanned in order and the first match wins, which is why longer punctuators
        // come first.
        for (std::string_view p : kPunctuators) {
            if (src_.substr(pos_, p.size()) == p) {
                pos_ += p.size();
                return Token{TokenKind::Punct, std::string(p), 0, line_};
            }
        }
        return Diagnostic{line_, std::string("unexpected character '") + c + "'"};
    }

    // Digits and dots are gathered loosely and strtod judges them: '1.2.3' and '1e' leave unread
    // characters and are reported, as is '12ab', where a name character follows. A number must
    // start with a digit, so '.5' lexes as '.' then 5.
    std::variant<Token, Diagnostic> number() {
        const std::size_t start = pos_;
        if (src_.substr(pos_, 2) == "0x" || src_.substr(pos_, 2) == "0X") {
            pos_ += 2;
            while (pos_ < src_.size() && hexValue(src_[pos_]) >= 0) {
                ++pos_;
            }
        } else {
            while (pos_ < src_.size() &&
                   (std::isdigit(static_cast<unsigned char>(src_[pos_])) || src_[pos_] == '.')) {
                ++pos_;
            }
            if (pos_ < src_.size() && (src_[pos_] == 'e' || src_[pos_] == 'E')) {
                ++pos_;
                if (pos_ < src_.size() && (src_[pos_] == '+' || src_[pos_] == '-')) {
                    ++pos_;
                }
                while (pos_ < src_.size() && std::isdigit(static_cast<unsigned char>(src_[pos_]))) {
                    ++pos_;
                }
            }
        }
        const std::string text(src_.substr(start, pos_ - start));
        char* end = nullptr;
        // Text starting '0x' with digits goes to strtoull; a bare '0x' goes to strtod, which reads
        // only the 0, so it is reported as malformed.
        const double value = text.size() > 2 && (text[1] == 'x' || text[1] == 'X')
                                 ? static_cast<double>(std::strtoull(text.c_str(), &end, 16))
                                 : std::strtod(text.c_str(), &end);
        if (end != text.c_str() + text.size() || (pos_ < src_.size() && isNamePart(src_[pos_]))) {
            return Diagnostic{line_, "malformed number '" + text + "'"};
        }
        return Token{TokenKind::Number, text, value, line_};
    }

    std::variant<Token, Diagnostic> string(char quote) {
        // The line is taken at the opening quote so that the token and its errors point where the
        // string starts.
        const int line = line_;
        std::string out;
        ++pos_;
        while (true) {
            // A raw line break ends the string with an error, so a string cannot span lines
            // unescaped.
            if (pos_ >= src_.size() || src_[pos_] == '\n') {
                return Diagnostic{line, "string without its closing quote"};
            }
            const char c = src_[pos_++];
            if (c == quote) {
                break;
            }
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (pos_ >= src_.size()) {
                return Diagnostic{line, "string without its closing quote"};
            }
            const char e = src_[pos_++];
            switch (e) {
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'u':
            case 'x': {
                const std::size_t digits = e == 'u' ? 4 : 2;
                unsigned code = 0;
                for (std::size_t i = 0; i < digits; ++i) {
                    const int h = pos_ < src_.size() ? hexValue(src_[pos_]) : -1;
                    if (h < 0) {
                        return Diagnostic{line, std::string("\\") + e + " needs " +
                                                    std::to_string(digits) + " hex digits"};
                    }
                    code = code * 16 + static_cast<unsigned>(h);
                    ++pos_;
                }
                // Actions store strings NUL-terminated, so a NUL would cut the string short.
                if (code == 0) {
                    return Diagnostic{line, "strings cannot hold the NUL character"};
                }
                appendUtf8(out, code);
                break;
            }
            // Any other escaped character stands for itself, which covers the backslash and both
            // quote characters.
            default:
                out.push_back(e);
                break;
            }
        }
        return Token{TokenKind::String, out, 0, line};
    }

    // A view into the caller's text: the source must outlive the Lexer, which tokenize ensures by
    // using it within one call.
    std::string_view src_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

} // namespace

std::variant<std::vector<Token>, Diagnostic> tokenize(std::string_view source) {
    return Lexer(source).run();
}

} // namespace lyr::avm1
