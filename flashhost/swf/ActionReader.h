// A strict reader of frame actions (the body of a DoAction tag): every
// record within bounds, Push values well formed, constant references inside
// the pool, branches landing on the start of a record of their own code
// block, function bodies inside their block, and the End action last. The
// real player forgives malformed actions; this reader is how the project's
// own movies are held to the format.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lyr::swf {

struct ActionCheck {
    std::vector<std::string> pool; // of the first ConstantPool action, if any
    std::size_t records = 0;       // all records, function bodies included
    std::size_t functions = 0;
};

// The problem and the byte offset where it was found.
struct ActionProblem {
    std::size_t offset = 0;
    std::string message;
};

// Checks the actions; on success says what they hold.
std::optional<ActionCheck> checkActions(std::span<const std::uint8_t> actions,
                                        ActionProblem* problem = nullptr);

// The entries of the ConstantPool action the actions start with, or nothing
// when they do not start with a well-formed one.
std::optional<std::vector<std::string>> leadingConstantPool(std::span<const std::uint8_t> actions);

} // namespace lyr::swf
