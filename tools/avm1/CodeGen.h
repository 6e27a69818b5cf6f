// Turns a parsed program into actions (see Compiler.h for the conventions).
#pragma once

#include "tools/avm1/ActionWriter.h"
#include "tools/avm1/Ast.h"
#include "tools/avm1/Diagnostic.h"

#include <optional>
#include <string>

namespace lyr::avm1 {

// The program's actions without the pool and the End action; every string
// it pushes is entered into the pool.
std::optional<std::string> generateProgram(const Node& program, ConstantPool& pool,
                                           Diagnostic& problem);

} // namespace lyr::avm1
