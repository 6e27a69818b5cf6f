// The lyrpack command line, callable in-process so tests run it on every
// platform without spawning a program.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace lyr::pack {

// `args` are the UTF-8 arguments after the program name. Returns the exit
// code: 0 success, 1 failure (reported on `err`), 2 bad usage.
int runLyrpack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace lyr::pack
