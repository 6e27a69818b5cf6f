// The registry's trace lines, for a debugger attached to this process.
#pragma once

#include "bridge/BridgePlatform.h"

#include <windows.h>

namespace lyr::app {

// Every command the movie sends passes through here, thousands a second in a
// busy movie. Without a debugger to catch it, OutputDebugString raises an
// exception and then opens the system-wide monitor's mutex and buffer, which
// costs tens of microseconds per line, so the lines are written only while a
// debugger is attached to read them.
class DebuggerTrace final : public DebugTraceSink {
  public:
    void trace(const std::wstring& line) override {
        if (listening())
            OutputDebugStringW(line.c_str());
    }
    bool listening() const override { return IsDebuggerPresent() != FALSE; }
};

} // namespace lyr::app
