// A problem in a source text: the 1-based line where it was found and what it is.
#pragma once

#include <string>

namespace lyr::avm1 {

struct Diagnostic {
    int line = 0;
    std::string message;
};

} // namespace lyr::avm1
