/*
 * Runs tokenize, parse and generation in turn, stopping at the first Diagnostic; the result is the
 * constant-pool action, then the code, then a zero byte as the End action, with the pool entries
 * returned alongside.
 */
#include "tools/avm1/Compiler.h"

#include "tools/avm1/CodeGen.h"
#include "tools/avm1/Parser.h"

namespace lyr::avm1 {

std::variant<CompiledActions, Diagnostic> compileActions(std::string_view source) {
    auto tokens = tokenize(source);
    if (auto* problem = std::get_if<Diagnostic>(&tokens)) {
        return *problem;
    }
    auto program = parseProgram(std::get<std::vector<Token>>(tokens));
    if (auto* problem = std::get_if<Diagnostic>(&program)) {
        return *problem;
    }
    ConstantPool pool;
    Diagnostic problem;
    auto code = generateProgram(*std::get<NodePtr>(program), pool, problem);
    if (!code) {
        return problem;
    }
    // No pool action is written when nothing was pooled; a nullopt from action() means the entries
    // overflow one record.
    auto poolAction = pool.entries().empty() ? std::optional<std::string>("") : pool.action();
    if (!poolAction) {
        return Diagnostic{1, "the strings of the program do not fit one constant pool"};
    }
    CompiledActions out;
    out.bytes = *poolAction + *code;
    out.bytes.push_back('\0');
    out.pool = pool.entries();
    return out;
}

} // namespace lyr::avm1
