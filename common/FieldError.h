// The one shape of every failure reported to an author: the field it concerns,
// the byte offset in the file where that field starts (when there is a file
// position to give), and the problem. The payload reader, the project reader,
// the payload and movie writers and the resource writer all report this way,
// so every message reads alike:
//   field forms[1].movie at byte offset 812: block size exceeds the file
//   field versionInfo.fileVersion: needs four parts of 0 to 65535
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace lyr {

struct FieldError {
    std::string field; // e.g. "forms[1].movie"; empty when no field was reached
    std::optional<std::uint64_t> offset;
    std::string reason;

    bool empty() const { return field.empty() && !offset && reason.empty(); }

    std::string message() const {
        std::string text;
        if (!field.empty()) {
            text = "field " + field;
        }
        if (offset) {
            text +=
                (text.empty() ? "at byte offset " : " at byte offset ") + std::to_string(*offset);
        }
        return text.empty() ? reason : text + ": " + reason;
    }
};

inline std::ostream& operator<<(std::ostream& out, const FieldError& error) {
    return out << error.message();
}

} // namespace lyr
