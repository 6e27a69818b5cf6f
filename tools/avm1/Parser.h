// Parses the ActionScript subset into a syntax tree: var, function
// declarations and expressions, if/else, while, do/while, for, for-in,
// return, break, continue, blocks; expressions with the usual precedence,
// object and array literals, new, typeof, delete, ++/--, compound assignment.
#pragma once

#include "tools/avm1/Ast.h"
#include "tools/avm1/Diagnostic.h"
#include "tools/avm1/Lexer.h"

#include <variant>
#include <vector>

namespace lyr::avm1 {

// The program as a Block node of its statements.
std::variant<NodePtr, Diagnostic> parseProgram(const std::vector<Token>& tokens);

} // namespace lyr::avm1
