/*
 * A recursive-descent parser over the token list that holds only a reference to the tokens and a
 * cursor. Statement parsing dispatches on the leading keyword; expressions descend from assignment
 * through the conditional, ||, &&, the binary precedence table, unary and postfix forms down to
 * primaries, with each level calling the next tighter one. Any error throws ParseError from fail
 * with the current token's line, and parseProgram catches it once, so the first problem ends the
 * parse. Node fields are reused per kind: text for a name or operator, names for parallel name
 * lists, flag for one boolean, kids for operands in a fixed order.
 */
#include "tools/avm1/Parser.h"

#include <map>
#include <set>

namespace lyr::avm1 {
namespace {

// Wrapping the Diagnostic in its own type lets parseProgram catch just the parser's throws.
struct ParseError {
    Diagnostic diagnostic;
};

// identifier rejects these as names; primary turns the literal words into nodes before identifier
// is reached, and statement handles the keywords.
const std::set<std::string, std::less<>> kReserved = {
    "var",  "function", "if",    "else",     "while",     "do",     "for",
    "in",   "return",   "break", "continue", "new",       "typeof", "delete",
    "void", "true",     "false", "null",     "undefined", "this",   "instanceof"};

// Binary operators by precedence, loosest first.
const std::vector<std::set<std::string, std::less<>>> kBinaryLevels = {
    {"|"},
    {"^"},
    {"&"},
    {"==", "!=", "===", "!=="},
    {"<", ">", "<=", ">=", "instanceof"},
    {"<<", ">>", ">>>"},
    {"+", "-"},
    {"*", "/", "%"},
};

const std::set<std::string, std::less<>> kAssignOps = {
    "=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>=", ">>>="};

class Parser {
  public:
    explicit Parser(const std::vector<Token>& tokens) : t_(tokens) {}

    NodePtr program() {
        auto block = make(NodeKind::Block);
        while (peek().kind != TokenKind::End) {
            block->kids.push_back(statement());
        }
        return block;
    }

  private:
    // Clamps to the last token, which tokenize always makes End, so lookahead past the end reads
    // End instead of leaving the vector; the vector must not be empty.
    const Token& peek(std::size_t ahead = 0) const {
        return t_[std::min(pos_ + ahead, t_.size() - 1)];
    }
    // Matches Punct and Name tokens by text, so keywords are tested like punctuators, while a
    // String token holding the same text never matches.
    bool is(std::string_view text, std::size_t ahead = 0) const {
        const Token& t = peek(ahead);
        return (t.kind == TokenKind::Punct || t.kind == TokenKind::Name) && t.text == text;
    }
    bool accept(std::string_view text) {
        if (is(text)) {
            ++pos_;
            return true;
        }
        return false;
    }
    [[noreturn]] void fail(const std::string& message) const {
        throw ParseError{{peek().line, message}};
    }
    void expect(std::string_view text) {
        if (!accept(text)) {
            fail("expected '" + std::string(text) + "' but found " + describe(peek()));
        }
    }
    static std::string describe(const Token& t) {
        switch (t.kind) {
        case TokenKind::End:
            return "the end of the source";
        case TokenKind::String:
            return "a string";
        case TokenKind::Number:
            return "the number " + t.text;
        default:
            return "'" + t.text + "'";
        }
    }
    // Reserved words are refused here, so 'var if' or 'function for()' fails with the found token
    // named.
    std::string identifier() {
        const Token& t = peek();
        if (t.kind != TokenKind::Name || kReserved.count(t.text)) {
            fail("expected a name but found " + describe(t));
        }
        ++pos_;
        return t.text;
    }
    // A node takes the current token's line when made; after accept has consumed a keyword, as for
    // if and while, that is the line of the token following it.
    NodePtr make(NodeKind kind) const {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->line = peek().line;
        return node;
    }
    // A semicolon is optional only before '}' or the end of source; a line break does not end a
    // statement, so 'a = 1 b = 2' fails at 'b'.
    void endStatement() {
        if (!accept(";") && !is("}") && peek().kind != TokenKind::End) {
            // A statement ends at a semicolon, a closing brace or the end.
            fail("expected ';' but found " + describe(peek()));
        }
    }

    NodePtr statement() {
        if (is("{")) {
            auto block = make(NodeKind::Block);
            ++pos_;
            while (!accept("}")) {
                if (peek().kind == TokenKind::End) {
                    fail("a block without its closing '}'");
                }
                block->kids.push_back(statement());
            }
            return block;
        }
        if (accept(";")) {
            return make(NodeKind::Empty);
        }
        if (is("var")) {
            ++pos_;
            auto node = varList();
            endStatement();
            return node;
        }
        // Only 'function' followed by a name is a declaration; 'function (' falls through and is
        // parsed as an expression.
        if (is("function") && peek(1).kind == TokenKind::Name) {
            ++pos_;
            return function(true);
        }
        if (accept("if")) {
            auto node = make(NodeKind::If);
            expect("(");
            node->kids.push_back(expression());
            expect(")");
            node->kids.push_back(statement());
            // If has three kids: condition, then-branch, and else-branch or null. The inner
            // statement call takes any 'else' first, so an else binds to the nearest if.
            node->kids.push_back(accept("else") ? statement() : nullptr);
            return node;
        }
        if (accept("while")) {
            auto node = make(NodeKind::While);
            expect("(");
            node->kids.push_back(expression());
            expect(")");
            node->kids.push_back(statement());
            return node;
        }
        if (accept("do")) {
            auto node = make(NodeKind::DoWhile);
            node->kids.push_back(statement());
            expect("while");
            expect("(");
            node->kids.push_back(expression());
            expect(")");
            endStatement();
            return node;
        }
        if (accept("for")) {
            return forStatement();
        }
        if (accept("return")) {
            auto node = make(NodeKind::Return);
            node->kids.push_back(is(";") || is("}") ? nullptr : expression());
            endStatement();
            return node;
        }
        if (accept("break")) {
            auto node = make(NodeKind::Break);
            endStatement();
            return node;
        }
        if (accept("continue")) {
            auto node = make(NodeKind::Continue);
            endStatement();
            return node;
        }
        auto node = make(NodeKind::Expression);
        node->kids.push_back(expression());
        endStatement();
        return node;
    }

    // names and kids run in parallel, one entry per declarator, with a null kid where there is no
    // initializer; initializers are parsed at assignment level so that the comma separates
    // declarators.
    NodePtr varList() {
        auto node = make(NodeKind::Var);
        do {
            node->names.push_back(identifier());
            node->kids.push_back(accept("=") ? assignment() : nullptr);
        } while (accept(","));
        return node;
    }

    NodePtr forStatement() {
        expect("(");
        const bool declared = is("var");
        // Two or three tokens of lookahead pick for-in: 'var k in' or 'k in'. Only a plain name
        // can be the loop variable; anything else is parsed as the start of a three-part for.
        if (peek(declared ? 1 : 0).kind == TokenKind::Name && is("in", declared ? 2 : 1)) {
            auto node = make(NodeKind::ForIn);
            pos_ += declared ? 1 : 0;
            node->text = identifier();
            // For-in keeps the variable in text and whether it was declared with var in flag; its
            // kids are the object and the body.
            node->flag = declared;
            expect("in");
            node->kids.push_back(expression());
            expect(")");
            node->kids.push_back(statement());
            return node;
        }
        // A for node always has four kids: initializer, condition, update and body, with null for
        // an omitted part.
        auto node = make(NodeKind::For);
        if (accept("var")) {
            node->kids.push_back(varList());
        } else if (is(";")) {
            node->kids.push_back(nullptr);
        } else {
            // An expression initializer is wrapped in an Expression statement node, so the first
            // kid is always a Var, an Expression or null.
            auto init = make(NodeKind::Expression);
            init->kids.push_back(expression());
            node->kids.push_back(std::move(init));
        }
        expect(";");
        node->kids.push_back(is(";") ? nullptr : expression());
        expect(";");
        node->kids.push_back(is(")") ? nullptr : expression());
        expect(")");
        node->kids.push_back(statement());
        return node;
    }

    // After "function": the name (required for a declaration), parameters, body.
    NodePtr function(bool declaration) {
        auto node = make(NodeKind::Function);
        // A function expression may be named or anonymous; an anonymous one gets no name in text.
        if (declaration || peek().kind == TokenKind::Name) {
            node->text = identifier();
        }
        // The body statements go straight into kids, not into a nested Block, and the parameters
        // go into names.
        node->flag = declaration;
        expect("(");
        if (!accept(")")) {
            do {
                node->names.push_back(identifier());
            } while (accept(","));
            expect(")");
        }
        expect("{");
        while (!accept("}")) {
            if (peek().kind == TokenKind::End) {
                fail("a function without its closing '}'");
            }
            node->kids.push_back(statement());
        }
        return node;
    }

    // Expressions stop at assignment level; a comma where an expression could continue is an
    // error, as in 'i++, j++' in a for update.
    NodePtr expression() {
        auto first = assignment();
        if (!is(",")) {
            return first;
        }
        fail("the comma operator is not supported");
    }

    static bool assignable(const Node& node) {
        return node.kind == NodeKind::Name || node.kind == NodeKind::Member ||
               node.kind == NodeKind::Index;
    }

    // Right-associative: 'a = b = c' becomes Assign(a, Assign(b, c)). The target is parsed as an
    // ordinary expression and checked afterwards, so '1 = 2' fails only on seeing '='.
    NodePtr assignment() {
        auto target = conditional();
        if (peek().kind == TokenKind::Punct && kAssignOps.count(peek().text)) {
            if (!assignable(*target)) {
                fail("cannot assign to this expression");
            }
            auto node = make(NodeKind::Assign);
            node->text = peek().text;
            ++pos_;
            node->kids.push_back(std::move(target));
            node->kids.push_back(assignment());
            return node;
        }
        return target;
    }

    NodePtr conditional() {
        auto cond = logicalOr();
        if (!accept("?")) {
            return cond;
        }
        // Both branches are full assignments, so 'c ? a = 1 : b' parses, and a conditional in the
        // last branch nests to the right.
        auto node = make(NodeKind::Conditional);
        node->kids.push_back(std::move(cond));
        node->kids.push_back(assignment());
        expect(":");
        node->kids.push_back(assignment());
        return node;
    }

    NodePtr logicalOr() {
        auto left = logicalAnd();
        while (is("||")) {
            // The loop builds a left-leaning chain: 'a || b || c' is Or(Or(a, b), c). || and &&
            // get their own node kinds rather than Binary.
            auto node = make(NodeKind::Or);
            ++pos_;
            node->kids.push_back(std::move(left));
            node->kids.push_back(logicalAnd());
            left = std::move(node);
        }
        return left;
    }

    NodePtr logicalAnd() {
        auto left = binary(0);
        while (is("&&")) {
            auto node = make(NodeKind::And);
            ++pos_;
            node->kids.push_back(std::move(left));
            node->kids.push_back(binary(0));
            left = std::move(node);
        }
        return left;
    }

    // Each level parses the tighter one before looping, so index 0 binds loosest: in '1 + 2 * 3'
    // the '*' (level 7) becomes the right kid of '+' (level 6), and 'a - b - c' comes out as (a -
    // b) - c.
    NodePtr binary(std::size_t level) {
        if (level == kBinaryLevels.size()) {
            return unary();
        }
        auto left = binary(level + 1);
        // 'instanceof' is a Name token, so it is let through here by its text although it is not a
        // punctuator.
        while ((peek().kind == TokenKind::Punct || peek().text == "instanceof") &&
               kBinaryLevels[level].count(peek().text)) {
            auto node = make(NodeKind::Binary);
            node->text = peek().text;
            ++pos_;
            node->kids.push_back(std::move(left));
            node->kids.push_back(binary(level + 1));
            left = std::move(node);
        }
        return left;
    }

    NodePtr unary() {
        // Prefix operators recurse, so '!!x' and '- -x' nest. '++' lexes as one punctuator and is
        // not mistaken for '+'.
        for (std::string_view op : {"!", "-", "+", "~", "typeof", "delete", "void"}) {
            if (is(op)) {
                auto node = make(NodeKind::Unary);
                node->text = op;
                ++pos_;
                node->kids.push_back(unary());
                // delete must act on something with a name: a plain name, a member or an index.
                if (op == "delete" && node->kids[0]->kind != NodeKind::Member &&
                    node->kids[0]->kind != NodeKind::Index &&
                    node->kids[0]->kind != NodeKind::Name) {
                    fail("delete needs a name or a member");
                }
                return node;
            }
        }
        if (is("++") || is("--")) {
            auto node = make(NodeKind::Update);
            node->text = peek().text;
            // flag marks the prefix form; the postfix branch below does not set it.
            node->flag = true;
            ++pos_;
            node->kids.push_back(unary());
            if (!assignable(*node->kids[0])) {
                fail("cannot " + node->text + " this expression");
            }
            return node;
        }
        auto operand = postfix();
        // A postfix update applies to the whole postfix chain, so 'a.b[i]++' updates the indexed
        // member.
        if (is("++") || is("--")) {
            if (!assignable(*operand)) {
                fail("cannot " + peek().text + " this expression");
            }
            auto node = make(NodeKind::Update);
            node->text = peek().text;
            ++pos_;
            node->kids.push_back(std::move(operand));
            return node;
        }
        return operand;
    }

    // Runs after '(' is consumed and appends each argument to the node's kids after any kids it
    // already has, such as the callee of a Call.
    void arguments(Node& call) {
        if (accept(")")) {
            return;
        }
        do {
            call.kids.push_back(assignment());
        } while (accept(","));
        expect(")");
    }

    NodePtr postfix() {
        NodePtr node;
        // After 'new', the callee takes members and indexes but no call, so 'new a.B(1)' is
        // New(Member(a, B), 1), and the argument list is optional. The loop below then applies to
        // the New node, so 'new A().b' is Member(New(A), b).
        if (accept("new")) {
            node = make(NodeKind::New);
            auto callee = primary();
            while (is(".") || is("[")) {
                callee = memberOf(std::move(callee));
            }
            node->kids.push_back(std::move(callee));
            if (accept("(")) {
                arguments(*node);
            }
        } else {
            node = primary();
        }
        while (true) {
            if (is(".") || is("[")) {
                node = memberOf(std::move(node));
            } else if (accept("(")) {
                auto call = make(NodeKind::Call);
                call->kids.push_back(std::move(node));
                arguments(*call);
                node = std::move(call);
            } else {
                return node;
            }
        }
    }

    NodePtr memberOf(NodePtr object) {
        // Any name may follow '.', reserved words included, so 'o.delete' is a Member.
        if (accept(".")) {
            auto node = make(NodeKind::Member);
            const Token& t = peek();
            if (t.kind != TokenKind::Name) {
                fail("expected a member name after '.'");
            }
            node->text = t.text;
            ++pos_;
            node->kids.push_back(std::move(object));
            return node;
        }
        expect("[");
        auto node = make(NodeKind::Index);
        node->kids.push_back(std::move(object));
        node->kids.push_back(expression());
        expect("]");
        return node;
    }

    NodePtr primary() {
        const Token& t = peek();
        if (t.kind == TokenKind::Number) {
            auto node = make(NodeKind::Number);
            node->number = t.number;
            ++pos_;
            return node;
        }
        if (t.kind == TokenKind::String) {
            auto node = make(NodeKind::String);
            node->text = t.text;
            ++pos_;
            return node;
        }
        // These words become their own node kinds before identifier, which would reject them as
        // reserved.
        static const std::map<std::string, NodeKind, std::less<>> words = {
            {"true", NodeKind::True},
            {"false", NodeKind::False},
            {"null", NodeKind::Null},
            {"undefined", NodeKind::Undefined},
            {"this", NodeKind::This}};
        if (t.kind == TokenKind::Name) {
            if (auto word = words.find(t.text); word != words.end()) {
                ++pos_;
                return make(word->second);
            }
            if (accept("function")) {
                return function(false);
            }
            auto node = make(NodeKind::Name);
            node->text = identifier();
            return node;
        }
        // Parentheses leave no node of their own, so '(a) = 1' assigns to the name a.
        if (accept("(")) {
            auto inner = expression();
            expect(")");
            return inner;
        }
        if (is("[")) {
            auto node = make(NodeKind::Array);
            ++pos_;
            // No holes or trailing comma: after a ',' an element must follow.
            if (!accept("]")) {
                do {
                    node->kids.push_back(assignment());
                } while (accept(","));
                expect("]");
            }
            return node;
        }
        if (is("{")) {
            auto node = make(NodeKind::Object);
            ++pos_;
            if (!accept("}")) {
                do {
                    const Token& key = peek();
                    // Keys are names or strings, never numbers; each key lands in names and its
                    // value in kids at the same index, and a repeated key is kept twice.
                    if (key.kind != TokenKind::Name && key.kind != TokenKind::String) {
                        fail("expected a member name in an object literal");
                    }
                    node->names.push_back(key.text);
                    ++pos_;
                    expect(":");
                    node->kids.push_back(assignment());
                } while (accept(","));
                expect("}");
            }
            return node;
        }
        fail("unexpected " + describe(t));
    }

    // Only a reference: the token vector must outlive the Parser, and node text is copied out of
    // the tokens.
    const std::vector<Token>& t_;
    std::size_t pos_ = 0;
};

} // namespace

std::variant<NodePtr, Diagnostic> parseProgram(const std::vector<Token>& tokens) {
    try {
        return Parser(tokens).program();
    } catch (const ParseError& error) {
        return error.diagnostic;
    }
}

} // namespace lyr::avm1
