// The syntax tree of the ActionScript subset: one node type whose kind says
// which fields it uses.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace lyr::avm1 {

enum class NodeKind {
    // expressions
    Number, // number
    String, // text
    True,
    False,
    Null,
    Undefined,
    This,
    Name,        // text
    Member,      // kids[0].text
    Index,       // kids[0][kids[1]]
    Call,        // kids[0](kids[1..])
    New,         // new kids[0](kids[1..])
    Assign,      // kids[0] text kids[1]; text is "=", "+=", ...
    Binary,      // kids[0] text kids[1]
    And,         // kids[0] && kids[1]
    Or,          // kids[0] || kids[1]
    Unary,       // text kids[0]: "!", "-", "+", "~", "typeof", "delete", "void"
    Update,      // text "++"/"--"; prefix when flag
    Conditional, // kids[0] ? kids[1] : kids[2]
    Function,    // text name (may be empty), names params, kids body
    Object,      // names keys, kids values
    Array,       // kids elements
    // statements
    Var,        // names, kids initial values (null when none)
    Expression, // kids[0]
    If,         // kids cond, then, else (null when none)
    While,      // kids cond, body
    DoWhile,    // kids body, cond
    For,        // kids init, cond, update, body (any but body may be null)
    ForIn,      // text variable, flag when declared with var, kids object, body
    Return,     // kids[0] or null
    Break,
    Continue,
    Block, // kids
    Empty,
};

struct Node {
    NodeKind kind = NodeKind::Empty;
    int line = 0;
    std::string text;
    double number = 0;
    bool flag = false;
    std::vector<std::string> names;
    std::vector<std::unique_ptr<Node>> kids;
};

using NodePtr = std::unique_ptr<Node>;

} // namespace lyr::avm1
