// The tables of a PE file (PE32 or PE32+) that say what it takes from other
// files and what it offers them: the import directory (data directory 1), the
// delay-load directory (13) and the export directory (0). Directories hold
// relative virtual addresses; each is turned into a file offset through the
// section table before it is read, and every read is bounds-checked, so a
// damaged file gives nothing rather than a wrong answer.
#pragma once

#include "common/bytes/LeBytes.h"

#include <optional>
#include <string>
#include <vector>

namespace lyr::pack::exe {

struct PeTables {
    bool pe32Plus = false;
    // DLL names as the file writes them, in table order.
    std::vector<std::string> imports;
    std::vector<std::string> delayImports;
    // Names of the exported functions, in the export table's (sorted) order.
    std::vector<std::string> exports;
};

// Nothing when the bytes are not a PE file or a table points outside it.
std::optional<PeTables> readPeTables(bytes::ByteSpan file);

} // namespace lyr::pack::exe
