// Settings records laid out by hand, field by field in stored order, for
// tests that need damaged, unusual or exactly known bytes. Independent of the
// shared record description on purpose.
#pragma once

#include "tools/packer/PayloadWriter.h"

#include <string>

namespace lyr::test {

using pack::PayloadWriter;
using payload::Bytes;

// Fields 1 to 12 of the settings record, with `formCount` stored as is.
inline void writeSettingsHead(PayloadWriter& w, std::int32_t version, const std::wstring& title,
                              std::int32_t formCount = 0) {
    w.int32(version);
    w.int32(0); // start mode
    w.text(title);
    w.text(L"");     // reserved
    w.bool32(false); // tray icon at start
    w.bool32(false); // show in taskbar
    w.bool32(false); // splash
    w.text(L"");     // reserved
    w.int32(0);      // splash width
    w.int32(0);      // splash height
    w.int32(0);      // splash duration
    w.int32(formCount);
}

// Fields 13 to 27 as far as `version` stores them, all empty or zero.
inline void writeSettingsTail(PayloadWriter& w, std::int32_t version, bool askPassword = false) {
    if (version >= 2) {
        w.int32(0); // extension modules
    }
    if (version >= 3) {
        w.int32(0); // secure values
    }
    if (version >= 4) {
        w.int32(0); // library
    }
    if (version >= 5) {
        w.int32(0); // reserved values
        for (int i = 0; i < 4; ++i) {
            w.int32(0);
        }
        w.bool32(false);
        w.text(L"");
        w.bool32(askPassword);
        w.int32(0);
    }
    if (version >= 6) {
        w.packedBlock({}, 0); // splash picture
    }
    if (version >= 7) {
        w.text(L""); // password
    }
    if (version >= 8) {
        w.packedBlock({}, 0); // tray icon
    }
    if (version >= 9) {
        w.int32(0); // global variables
    }
    if (version >= 10) {
        for (int i = 0; i < 7; ++i) {
            w.text(L"");
        }
    }
    if (version >= 11) {
        w.bool32(false);
    }
}

inline Bytes minimalRecord(std::int32_t version, const std::wstring& title) {
    PayloadWriter w;
    writeSettingsHead(w, version, title);
    writeSettingsTail(w, version);
    return w.take();
}

} // namespace lyr::test

namespace lyr::test {

// A form definition of `version` with zero values and the given name and movie.
inline void writeForm(PayloadWriter& w, std::int32_t version, const std::wstring& name,
                      std::span<const std::uint8_t> storedMovie = {}) {
    w.int32(version);
    w.text(name);
    for (int i = 0; i < 22; ++i) { // centred .. fade out
        w.int32(0);
    }
    w.text(L"");
    w.bool32(false);
    w.bool32(false);
    w.block(storedMovie);
    if (version >= 2) {
        w.packedBlock({}, 0);
    }
    if (version >= 3) {
        w.int32(0);
    }
    if (version >= 4) {
        w.bool32(false);
    }
    if (version >= 5) {
        w.int32(0);
        w.int32(0);
        w.int32(0);
    }
    if (version >= 6) {
        w.text(L"");
    }
    if (version >= 7) {
        w.int32(0);
    }
    if (version >= 8) {
        w.block({});
        w.block({});
    }
    if (version >= 9) {
        w.bool32(false);
        w.int32(0);
    }
    if (version >= 10) {
        w.int32(0);
        w.int32(0);
    }
}

} // namespace lyr::test
