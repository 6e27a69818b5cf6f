// The lyrpack commands behind the command line (tools/packer/Cli.h). Each
// returns the exit code and reports on `err` in the one shape of
// common/FieldError.h.
#pragma once

#include "common/FieldError.h"

#include <ostream>
#include <string>

namespace lyr::pack {

int packCommand(const std::string& project, const std::string& runtime, bool sideFile,
                const std::string& output, std::ostream& out, std::ostream& err);
int inspectCommand(const std::string& file, const std::string& extractDir, std::ostream& out,
                   std::ostream& err);

// Writes "lyrpack <command>: <error>" and returns the failure exit code.
inline int fail(std::ostream& err, const char* command, const FieldError& error) {
    err << "lyrpack " << command << ": " << error << "\n";
    return 1;
}

} // namespace lyr::pack
