// Splits ActionScript source into tokens: names (keywords included),
// numbers, strings with their escapes decoded to UTF-8, and punctuators.
// Comments of both styles and white space are skipped.
#pragma once

#include "tools/avm1/Diagnostic.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lyr::avm1 {

enum class TokenKind { Name, Number, String, Punct, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text; // the name, the decoded string or the punctuator
    double number = 0;
    int line = 1;
};

std::variant<std::vector<Token>, Diagnostic> tokenize(std::string_view source);

} // namespace lyr::avm1
