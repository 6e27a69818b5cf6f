/*
 * Turns the syntax tree into action bytes with one Generator per body. generateProgram runs one
 * for the frame, and each function node compiles its body in a nested Generator whose finished
 * bytes go into a DefineFunction2 of the outer one. All generators share the caller's
 * ConstantPool, so strings from every body land in one pool. Errors from the tree or from a
 * writer's problem() are thrown as GenError and caught in generateProgram, which then returns
 * nothing and fills the diagnostic. Inside a function, this and arguments sit in registers 1 and
 * 2, while register 0 holds values briefly across stack shuffles.
 */
#include "tools/avm1/CodeGen.h"

#include <map>
#include <vector>

namespace lyr::avm1 {
namespace {

using swf::Op;

// A value is parked here by StoreRegister, which also leaves it on the stack, and read back a few
// actions later. Each use reads it back before any nested expression is compiled, so nested uses
// do not clash.
constexpr std::uint8_t kScratch = 0;
// The preload flags set in function() put this and then arguments into the registers from 1
// upward, matching these numbers; kFunctionRegisters covers registers 0 to 2.
constexpr std::uint8_t kThisRegister = 1;
constexpr std::uint8_t kArgumentsRegister = 2;
constexpr std::uint8_t kFunctionRegisters = 3;

// Carries a diagnostic out of any depth of recursion to generateProgram.
struct GenError {
    Diagnostic diagnostic;
};

// break and continue jump to breakTo and continueTo. forIn marks a loop whose remaining names sit
// on the stack, which a return inside it must drop.
struct Loop {
    Label breakTo;
    Label continueTo;
    bool forIn = false;
};

// Operators with no action of their own become the negation of another: a <= b is Not(a > b), and
// a != b is Not(a == b). assign() looks up compound operators here without their '=', so += uses
// +.
const std::map<std::string, std::vector<Op>, std::less<>> kBinaryOps = {
    {"+", {Op::Add2}},
    {"-", {Op::Subtract}},
    {"*", {Op::Multiply}},
    {"/", {Op::Divide}},
    {"%", {Op::Modulo}},
    {"==", {Op::Equals2}},
    {"!=", {Op::Equals2, Op::Not}},
    {"===", {Op::StrictEquals}},
    {"!==", {Op::StrictEquals, Op::Not}},
    {"<", {Op::Less2}},
    {">", {Op::Greater}},
    {"<=", {Op::Greater, Op::Not}},
    {">=", {Op::Less2, Op::Not}},
    {"&", {Op::BitAnd}},
    {"|", {Op::BitOr}},
    {"^", {Op::BitXor}},
    {"<<", {Op::BitLShift}},
    {">>", {Op::BitRShift}},
    {">>>", {Op::BitURShift}},
    {"instanceof", {Op::InstanceOf}},
};

// Code of one function body (or of the frame).
class Generator {
  public:
    // w_ writes through the shared pool, so every pushed string gets an index in it.
    Generator(ConstantPool& pool, bool inFunction)
        : pool_(pool), w_(pool), inFunction_(inFunction) {}

    // problem() carries no node, so the given line goes into the diagnostic: the frame passes 1,
    // and a function passes its own line.
    std::string body(const std::vector<NodePtr>& statements, int line) {
        statementList(statements);
        auto bytes = w_.finish();
        if (!bytes) {
            throw GenError{{line, *w_.problem()}};
        }
        return *bytes;
    }

  private:
    // Throws right away, so callers need no error path after calling it.
    [[noreturn]] static void fail(const Node& node, std::string message) {
        throw GenError{{node.line, std::move(message)}};
    }

    // Function declarations are defined before the other statements of
    // their list, so that code may call a function written further down.
    void statementList(const std::vector<NodePtr>& statements) {
        // First pass: function declarations only.
        for (const NodePtr& s : statements) {
            if (s->kind == NodeKind::Function) {
                defineNamed(*s);
            }
        }
        // Second pass skips the declarations so none is defined twice. Blocks come back through
        // here, so hoisting also works inside a block.
        for (const NodePtr& s : statements) {
            if (s->kind != NodeKind::Function) {
                statement(*s);
            }
        }
    }

    // The name is pushed below the function value. DefineLocal then makes it local to the
    // enclosing function, or SetVariable sets it at frame level: function f(){} at frame level
    // becomes Push "f", DefineFunction2, SetVariable.
    void defineNamed(const Node& fn) {
        w_.pushString(fn.text);
        function(fn);
        w_.op(inFunction_ ? Op::DefineLocal : Op::SetVariable);
    }

    // The body is compiled to finished bytes before the header, as defineFunction needs them. A
    // GenError from the body passes through with the body's own line. Parameters are read by name
    // with GetVariable; only this and arguments are preloaded, and super is suppressed.
    void function(const Node& fn) {
        Generator inner(pool_, true);
        const std::string code = inner.body(fn.kids, fn.line);
        FunctionHeader header;
        header.params = fn.names;
        header.registerCount = kFunctionRegisters;
        header.flags = kPreloadThis | kPreloadArguments | kSuppressSuper;
        w_.defineFunction(header, code);
    }

    void statement(const Node& s) {
        switch (s.kind) {
        case NodeKind::Empty:
            return;
        case NodeKind::Block:
            statementList(s.kids);
            return;
        case NodeKind::Function:
            defineNamed(s);
            return;
        case NodeKind::Expression:
            discard(*s.kids[0]);
            return;
        case NodeKind::Var:
            varStatement(s);
            return;
        case NodeKind::If:
            ifStatement(s);
            return;
        // Laid out as continueTo: condition, Not, If breakTo, body, Jump continueTo, then breakTo,
        // so continue tests the condition again.
        case NodeKind::While: {
            Loop loop{w_.newLabel(), w_.newLabel()};
            w_.bind(loop.continueTo);
            expr(*s.kids[0]);
            w_.op(Op::Not);
            w_.branch(Op::If, loop.breakTo);
            loopBody(*s.kids[1], loop);
            w_.branch(Op::Jump, loop.continueTo);
            w_.bind(loop.breakTo);
            return;
        }
        // The body comes first, and the test jumps back to top when true. continue goes to the
        // test, not to top, so the test is not skipped.
        case NodeKind::DoWhile: {
            Loop loop{w_.newLabel(), w_.newLabel()};
            const Label top = w_.newLabel();
            w_.bind(top);
            loopBody(*s.kids[0], loop);
            w_.bind(loop.continueTo);
            expr(*s.kids[1]);
            w_.branch(Op::If, top);
            w_.bind(loop.breakTo);
            return;
        }
        case NodeKind::For:
            forStatement(s);
            return;
        case NodeKind::ForIn:
            forIn(s);
            return;
        case NodeKind::Return:
            returnStatement(s);
            return;
        case NodeKind::Break:
        // Jumps to the innermost loop of this Generator. Loops around a function literal belong to
        // the outer Generator, so break in a function body with no loop of its own is an error.
        case NodeKind::Continue: {
            if (loops_.empty()) {
                fail(s, (s.kind == NodeKind::Break ? "break" : "continue") +
                            std::string(" outside a loop"));
            }
            const Loop& loop = loops_.back();
            w_.branch(Op::Jump, s.kind == NodeKind::Break ? loop.breakTo : loop.continueTo);
            return;
        }
        default:
            fail(s, "not a statement");
        }
    }

    void loopBody(const Node& body, const Loop& loop) {
        loops_.push_back(loop);
        statement(body);
        loops_.pop_back();
    }

    // At frame level a var without value emits nothing; inside a function DefineLocal2 declares it
    // local with no value. A value is set with DefineLocal in a function and SetVariable at frame
    // level: var a = 1, b; in a function gives Push "a", Push 1, DefineLocal, then Push "b",
    // DefineLocal2.
    void varStatement(const Node& s) {
        for (std::size_t i = 0; i < s.names.size(); ++i) {
            const Node* value = s.kids[i].get();
            if (!value && !inFunction_) {
                continue;
            }
            w_.pushString(s.names[i]);
            if (value) {
                expr(*value);
                w_.op(inFunction_ ? Op::DefineLocal : Op::SetVariable);
            } else {
                w_.op(Op::DefineLocal2);
            }
        }
    }

    // If jumps when its value is true, so the condition is negated to skip the then branch. The
    // end label is needed only when there is an else.
    void ifStatement(const Node& s) {
        const Label otherwise = w_.newLabel();
        expr(*s.kids[0]);
        w_.op(Op::Not);
        w_.branch(Op::If, otherwise);
        statement(*s.kids[1]);
        if (s.kids[2]) {
            const Label end = w_.newLabel();
            w_.branch(Op::Jump, end);
            w_.bind(otherwise);
            statement(*s.kids[2]);
            w_.bind(end);
        } else {
            w_.bind(otherwise);
        }
    }

    // The init runs once before top, and with no condition the loop is left only by break or
    // return. continue goes to the update, whose value is discarded, then back to the test.
    void forStatement(const Node& s) {
        if (s.kids[0]) {
            statement(*s.kids[0]);
        }
        Loop loop{w_.newLabel(), w_.newLabel()};
        const Label top = w_.newLabel();
        w_.bind(top);
        if (s.kids[1]) {
            expr(*s.kids[1]);
            w_.op(Op::Not);
            w_.branch(Op::If, loop.breakTo);
        }
        loopBody(*s.kids[3], loop);
        w_.bind(loop.continueTo);
        if (s.kids[2]) {
            discard(*s.kids[2]);
        }
        w_.branch(Op::Jump, top);
        w_.bind(loop.breakTo);
    }

    // Enumerate2 leaves the names on the stack above a null; the loop takes
    // one per turn, and leaving early (break, return) drops the rest.
    void forIn(const Node& s) {
        // next is the continue target. breakTo and done differ: done is reached after the null has
        // been consumed, while break arrives with names still stacked and drops them first.
        const Label next = w_.newLabel();
        const Label done = w_.newLabel();
        Loop loop{w_.newLabel(), next, true};
        expr(*s.kids[0]);
        w_.op(Op::Enumerate2);
        w_.bind(next);
        // StoreRegister copies the name into scratch, and Equals2 against null consumes the
        // original. On the null the loop ends with the stack as it was before Enumerate2.
        w_.storeRegister(kScratch);
        w_.pushNull();
        w_.op(Op::Equals2);
        w_.branch(Op::If, done);
        w_.pushString(s.text);
        w_.pushRegister(kScratch);
        // Only a var-declared variable inside a function becomes a local; otherwise the name is
        // set as a variable.
        w_.op(s.flag && inFunction_ ? Op::DefineLocal : Op::SetVariable);
        loopBody(*s.kids[1], loop);
        w_.branch(Op::Jump, next);
        w_.bind(loop.breakTo);
        dropNames();
        w_.bind(done);
    }

    // Each turn compares the top with null and consumes it, repeating while it was not null. It
    // stops just after popping the null that Enumerate2 put below the names.
    void dropNames() {
        const Label again = w_.newLabel();
        w_.bind(again);
        w_.pushNull();
        w_.op(Op::Equals2);
        w_.op(Op::Not);
        w_.branch(Op::If, again);
    }

    void returnStatement(const Node& s) {
        if (!inFunction_) {
            fail(s, "return outside a function");
        }
        if (s.kids[0]) {
            expr(*s.kids[0]);
        } else {
            w_.pushUndefined();
        }
        // Inside for-in loops the names lie below the return value. The value is parked in scratch
        // and popped, and each enclosing for-in gets one dropNames that clears its block down to
        // its null. The value is then pushed back for Return.
        bool inForIn = false;
        for (const Loop& loop : loops_) {
            inForIn = inForIn || loop.forIn;
        }
        if (inForIn) {
            w_.storeRegister(kScratch);
            w_.op(Op::Pop);
            for (const Loop& loop : loops_) {
                if (loop.forIn) {
                    dropNames();
                }
            }
            w_.pushRegister(kScratch);
        }
        w_.op(Op::Return);
    }

    // An expression whose value is not used.
    void discard(const Node& e) {
        // Assignments and updates are compiled without keeping their value, which saves the copy
        // through scratch and the Pop.
        switch (e.kind) {
        case NodeKind::Assign:
            assign(e, false);
            return;
        case NodeKind::Update:
            update(e, false);
            return;
        default:
            expr(e);
            w_.op(Op::Pop);
        }
    }

    // Inside a function, arguments is read from its preloaded register. Every other name,
    // parameters included, is looked up with GetVariable.
    void pushName(const std::string& name) {
        if (inFunction_ && name == "arguments") {
            w_.pushRegister(kArgumentsRegister);
            return;
        }
        w_.pushString(name);
        w_.op(Op::GetVariable);
    }

    // Pushes the object and the member name of a Member or Index node.
    void memberRef(const Node& e) {
        expr(*e.kids[0]);
        if (e.kind == NodeKind::Member) {
            w_.pushString(e.text);
        } else {
            expr(*e.kids[1]);
        }
    }

    // Expects the target's name, or its object and name, below the value. With keep, the value is
    // copied to scratch before the set consumes it, then pushed back as the expression's result.
    void store(const Node& target, bool keep) {
        if (keep) {
            w_.storeRegister(kScratch);
        }
        w_.op(target.kind == NodeKind::Name ? Op::SetVariable : Op::SetMember);
        if (keep) {
            w_.pushRegister(kScratch);
        }
    }

    // Pushes where to store, not the current value. arguments is refused inside a function because
    // reads take it from register 2, while SetVariable would set a variable by that name.
    void targetRef(const Node& target) {
        if (target.kind == NodeKind::Name) {
            if (inFunction_ && target.text == "arguments") {
                fail(target, "cannot assign to arguments");
            }
            w_.pushString(target.text);
        } else {
            memberRef(target);
        }
    }

    // Pushes what a compound assignment stores into, then the target's
    // current value. A member's object and name are evaluated once
    // (`a[f()] += 1` calls f once): the pair is copied on the stack.
    void targetAndValue(const Node& target) {
        if (target.kind == NodeKind::Name) {
            targetRef(target);
            pushName(target.text);
            return;
        }
        expr(*target.kids[0]);
        w_.op(Op::PushDuplicate);
        if (target.kind == NodeKind::Member) {
            w_.pushString(target.text);
        } else {
            expr(*target.kids[1]);
        }
        // object object name -> object name object name
        w_.storeRegister(kScratch);
        w_.op(Op::StackSwap);
        w_.pushRegister(kScratch);
        // The stack goes obj, then obj obj, then obj obj name; StackSwap gives obj name obj, the
        // scratch copy gives obj name obj name, and GetMember leaves obj name value.
        w_.op(Op::GetMember);
    }

    // A compound operator drops its last character to find the binary operator. a.b -= 2 pushes a,
    // "b", the current a.b and 2, then Subtract and SetMember.
    void assign(const Node& e, bool keep) {
        const Node& target = *e.kids[0];
        if (e.text != "=") {
            targetAndValue(target);
            expr(*e.kids[1]);
            for (Op op : kBinaryOps.at(e.text.substr(0, e.text.size() - 1))) {
                w_.op(op);
            }
        } else {
            targetRef(target);
            expr(*e.kids[1]);
        }
        store(target, keep);
    }

    // ToNumber makes the saved old value a number: with x = "5", x++ yields 5 and stores 6. A
    // postfix update saves before the step, a prefix one (flag) after it. StoreRegister leaves the
    // value on the stack for the step and the set.
    void update(const Node& e, bool keep) {
        const Node& target = *e.kids[0];
        const Op step = e.text == "++" ? Op::Increment : Op::Decrement;
        targetAndValue(target);
        w_.op(Op::ToNumber);
        if (keep && !e.flag) {
            w_.storeRegister(kScratch);
        }
        w_.op(step);
        if (keep && e.flag) {
            w_.storeRegister(kScratch);
        }
        w_.op(target.kind == NodeKind::Name ? Op::SetVariable : Op::SetMember);
        if (keep) {
            w_.pushRegister(kScratch);
        }
    }

    // Arguments go last to first, then their count.
    void argumentsOf(const Node& call) {
        // kids[0] is the callee, so i runs from the last argument down to 1: f(a, b) pushes b, a,
        // then 2.
        for (std::size_t i = call.kids.size(); i-- > 1;) {
            expr(*call.kids[i]);
        }
        w_.pushNumber(static_cast<double>(call.kids.size() - 1));
    }

    // fscommand(command, arguments), loadMovieNum(url, level) and
    // set(path, value) are statements of the player, not functions: GetURL2
    // to "FSCommand:" or to the level, and SetVariable with a target path.
    bool playerCall(const Node& e) {
        const Node& callee = *e.kids[0];
        if (callee.kind != NodeKind::Name ||
            (callee.text != "fscommand" && callee.text != "loadMovieNum" && callee.text != "set")) {
            return false;
        }
        // kids holds the callee and the two arguments.
        if (e.kids.size() != 3) {
            fail(e, callee.text + " takes two arguments");
        }
        // set pushes the path and the value for SetVariable. As with the other two, undefined
        // stands as the call's value, so discard() can pop it.
        if (callee.text == "set") {
            expr(*e.kids[1]);
            expr(*e.kids[2]);
            w_.op(Op::SetVariable);
            w_.pushUndefined();
            return true;
        }
        // fscommand sends "FSCommand:" plus the command as the URL, with the arguments as the
        // target. loadMovieNum sends the URL, with "_level" plus the level as the target.
        if (callee.text == "fscommand") {
            w_.pushString("FSCommand:");
            expr(*e.kids[1]);
            w_.op(Op::Add2);
            expr(*e.kids[2]);
        } else {
            expr(*e.kids[1]);
            w_.pushString("_level");
            expr(*e.kids[2]);
            w_.op(Op::Add2);
        }
        // GetUrl2's body is a single flags byte, here zero.
        w_.record(Op::GetUrl2, std::string(1, '\0'));
        w_.pushUndefined();
        return true;
    }

    void call(const Node& e, Op byName, Op byMember) {
        const Node& callee = *e.kids[0];
        // Player statements are recognised only in plain calls, not after new.
        if (byName == Op::CallFunction && playerCall(e)) {
            return;
        }
        argumentsOf(e);
        // Inside a function, arguments is a register value, not a variable name, so it falls to
        // the last branch.
        if (callee.kind == NodeKind::Name && !(inFunction_ && callee.text == "arguments")) {
            w_.pushString(callee.text);
            w_.op(byName);
        } else if (callee.kind == NodeKind::Member || callee.kind == NodeKind::Index) {
            memberRef(callee);
            w_.op(byMember);
        } else {
            // An undefined method name applies the function value itself.
            expr(callee);
            w_.pushUndefined();
            w_.op(byMember);
        }
    }

    void expr(const Node& e) {
        switch (e.kind) {
        case NodeKind::Number:
            w_.pushNumber(e.number);
            return;
        case NodeKind::String:
            w_.pushString(e.text);
            return;
        case NodeKind::True:
            w_.pushBoolean(true);
            return;
        case NodeKind::False:
            w_.pushBoolean(false);
            return;
        case NodeKind::Null:
            w_.pushNull();
            return;
        case NodeKind::Undefined:
            w_.pushUndefined();
            return;
        case NodeKind::This:
            // At frame level this is looked up by name.
            if (inFunction_) {
                w_.pushRegister(kThisRegister);
            } else {
                pushName("this");
            }
            return;
        case NodeKind::Name:
            pushName(e.text);
            return;
        case NodeKind::Member:
        case NodeKind::Index:
            memberRef(e);
            w_.op(Op::GetMember);
            return;
        case NodeKind::Call:
            call(e, Op::CallFunction, Op::CallMethod);
            return;
        case NodeKind::New:
            call(e, Op::NewObject, Op::NewMethod);
            return;
        case NodeKind::Assign:
            assign(e, true);
            return;
        case NodeKind::Update:
            update(e, true);
            return;
        case NodeKind::Binary:
            expr(*e.kids[0]);
            expr(*e.kids[1]);
            for (Op op : kBinaryOps.at(e.text)) {
                w_.op(op);
            }
            return;
        case NodeKind::And:
        case NodeKind::Or: {
            // The left value is the result when it decides; else the right one.
            const Label end = w_.newLabel();
            expr(*e.kids[0]);
            w_.op(Op::PushDuplicate);
            if (e.kind == NodeKind::And) {
                w_.op(Op::Not);
            }
            // For a && b the code is a, duplicate, Not, If end. A falsy a jumps with its copy left
            // as the result; otherwise the copy is popped and b takes its place. 0 && f() leaves 0
            // and never calls f.
            w_.branch(Op::If, end);
            w_.op(Op::Pop);
            expr(*e.kids[1]);
            w_.bind(end);
            return;
        }
        case NodeKind::Unary:
            unary(e);
            return;
        // Same layout as if/else, with each branch leaving one value.
        case NodeKind::Conditional: {
            const Label otherwise = w_.newLabel();
            const Label end = w_.newLabel();
            expr(*e.kids[0]);
            w_.op(Op::Not);
            w_.branch(Op::If, otherwise);
            expr(*e.kids[1]);
            w_.branch(Op::Jump, end);
            w_.bind(otherwise);
            expr(*e.kids[2]);
            w_.bind(end);
            return;
        }
        case NodeKind::Function:
            // Declarations reach defineNamed as statements; a named function here is refused.
            if (!e.text.empty()) {
                fail(e, "a function value cannot have a name here");
            }
            function(e);
            return;
        case NodeKind::Object:
            // Name and value pairs go in source order, then the pair count, for InitObject: {a: 1}
            // pushes "a", 1, 1.
            for (std::size_t i = 0; i < e.names.size(); ++i) {
                w_.pushString(e.names[i]);
                expr(*e.kids[i]);
            }
            w_.pushNumber(static_cast<double>(e.names.size()));
            w_.op(Op::InitObject);
            return;
        case NodeKind::Array:
            // Elements go last to first, then the count: [7, 8] pushes 8, 7, 2.
            for (std::size_t i = e.kids.size(); i-- > 0;) {
                expr(*e.kids[i]);
            }
            w_.pushNumber(static_cast<double>(e.kids.size()));
            w_.op(Op::InitArray);
            return;
        default:
            fail(e, "not an expression");
        }
    }

    void unary(const Node& e) {
        const Node& operand = *e.kids[0];
        // delete of a plain name uses Delete2 with the name; delete of a member uses Delete with
        // the object and the name.
        if (e.text == "delete") {
            if (operand.kind == NodeKind::Name) {
                w_.pushString(operand.text);
                w_.op(Op::Delete2);
            } else {
                memberRef(operand);
                w_.op(Op::Delete);
            }
            return;
        }
        // A negated literal is folded into one push: -5 pushes the Integer -5, and -0 pushes a
        // Double that keeps the sign.
        if (e.text == "-" && operand.kind == NodeKind::Number) {
            w_.pushNumber(-operand.number);
            return;
        }
        // Any other negation is 0 - x.
        if (e.text == "-") {
            w_.pushNumber(0);
            expr(operand);
            w_.op(Op::Subtract);
            return;
        }
        expr(operand);
        if (e.text == "!") {
            w_.op(Op::Not);
        } else if (e.text == "+") {
            w_.op(Op::ToNumber);
        } else if (e.text == "~") {
            // ~x is x ^ -1, which flips every bit of the 32-bit value.
            w_.pushNumber(-1);
            w_.op(Op::BitXor);
        } else if (e.text == "typeof") {
            w_.op(Op::TypeOf);
        } else if (e.text == "void") {
            // void keeps the operand's side effects and replaces its value with undefined.
            w_.op(Op::Pop);
            w_.pushUndefined();
        } else {
            fail(e, "unknown operator " + e.text);
        }
    }

    ConstantPool& pool_;
    ActionWriter w_;
    bool inFunction_;
    // Innermost loop last; loopBody pushes and pops an entry around each body.
    std::vector<Loop> loops_;
};

} // namespace

// The frame runs with inFunction false, so return is refused and var, function and for-in set
// variables with SetVariable. Strings pushed before an error stay in the pool.
std::optional<std::string> generateProgram(const Node& program, ConstantPool& pool,
                                           Diagnostic& problem) {
    try {
        return Generator(pool, false).body(program.kids, 1);
    } catch (const GenError& error) {
        problem = error.diagnostic;
        return std::nullopt;
    }
}

} // namespace lyr::avm1
