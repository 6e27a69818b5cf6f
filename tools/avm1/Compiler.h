// Compiles the ActionScript subset of Parser.h into the actions of one frame
// (the body of a DoAction tag): the constant pool of every string the code
// uses, the code, and the closing End action.
//
// Functions become DefineFunction2 records with `this` in register 1 and
// `arguments` in register 2; parameters and `var`s stay named locals so that
// inner functions see them through the scope chain. Register 0 is scratch.
#pragma once

#include "tools/avm1/Diagnostic.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lyr::avm1 {

struct CompiledActions {
    std::string bytes;             // the DoAction body
    std::vector<std::string> pool; // the constant pool, in index order
};

std::variant<CompiledActions, Diagnostic> compileActions(std::string_view source);

} // namespace lyr::avm1
