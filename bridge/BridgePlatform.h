// What the bridge needs from the platform, as small interfaces. The Windows
// application supplies the real ones (MessageBoxW through the system helper,
// OutputDebugStringW, the shell's folders); the registry falls back to the
// null versions below, so it also runs headless in tests and tools.
#pragma once

#include "common/ShellFolder.h"
#include "sdk/ExtensionExports.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lyr {

// The type-coded message box of the system helper; answers its answer code.
class MessageBoxSink {
  public:
    virtual ~MessageBoxSink() = default;
    virtual int showMessageBox(const std::wstring& text, const std::wstring& caption,
                               unsigned typeCode) = 0;
};

// The system debug output; each call is one complete line ending in "\n".
class DebugTraceSink {
  public:
    virtual ~DebugTraceSink() = default;
    virtual void trace(const std::wstring& line) = 0;
    // False while nobody reads the lines: a caller may then skip making them.
    virtual bool listening() const { return true; }
};

// Facts about the running application, read at the moment of a request.
class ProcessInfo {
  public:
    virtual ~ProcessInfo() = default;
    // No trailing backslash unless it is a drive root; empty when unknown.
    virtual std::wstring currentDirectory() const = 0;
    // Full path of the running executable.
    virtual std::wstring executablePath() const = 0;
    // Client area of a full-screen window on the primary display.
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    // The system temporary path, ending in a backslash.
    virtual std::wstring tempPath() const = 0;
    // Empty when the shell cannot name the folder.
    virtual std::wstring specialFolder(ShellFolder folder) const = 0;
};

// One loaded extension file; destroying it unloads the file.
class ExtensionFile {
  public:
    virtual ~ExtensionFile() = default;
    // The file's exports; null when missing.
    virtual GetNumPluginsFn numPlugins() = 0;
    virtual GetPluginInstanceFn pluginInstance() = 0;
};

// Where extension files come from.
class ExtensionFiles {
  public:
    virtual ~ExtensionFiles() = default;
    // Loads the file by its full path; null when it does not load.
    virtual std::unique_ptr<ExtensionFile> load(const std::wstring& path) = 0;
};

class NullMessageBoxSink final : public MessageBoxSink {
  public:
    int showMessageBox(const std::wstring&, const std::wstring&, unsigned) override { return 16; }
};

class NullDebugTraceSink final : public DebugTraceSink {
  public:
    void trace(const std::wstring&) override {}
    bool listening() const override { return false; }
};

class NullProcessInfo final : public ProcessInfo {
  public:
    std::wstring currentDirectory() const override { return {}; }
    std::wstring executablePath() const override { return {}; }
    int screenWidth() const override { return 0; }
    int screenHeight() const override { return 0; }
    std::wstring tempPath() const override { return {}; }
    std::wstring specialFolder(ShellFolder) const override { return {}; }
};

class NullExtensionFiles final : public ExtensionFiles {
  public:
    std::unique_ptr<ExtensionFile> load(const std::wstring&) override { return nullptr; }
};

} // namespace lyr
