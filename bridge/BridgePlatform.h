// What the bridge needs from the platform, as small interfaces. The Windows
// application supplies the real ones (MessageBoxW through the system helper,
// OutputDebugStringW, the shell's folders); the registry falls back to the
// null versions below, so it also runs headless in tests and tools.
#pragma once

#include <string>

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
};

// The shell folders the API description reports. The values are the shell's
// CSIDL numbers, so a Windows host can hand them to the shell unchanged.
enum class ShellFolder : int {
    Programs = 0x0002,
    ProgramFiles = 0x0026,
    Windows = 0x0024,
    System = 0x0025,
    Desktop = 0x0000,
    Personal = 0x0005,
    Favorites = 0x0006,
    Startup = 0x0007,
    Recent = 0x0008,
    Fonts = 0x0014,
    History = 0x0022,
    Cookies = 0x0021,
    NetHood = 0x0013,
    StartMenu = 0x000b,
    AppData = 0x001a,
    CommonAdminTools = 0x002f,
    CommonAppData = 0x0023,
    CommonPrograms = 0x0017,
    CommonStartMenu = 0x0016,
    CommonStartup = 0x0018,
};

// Facts about the running application, read at the moment of a request.
class HostInfo {
  public:
    virtual ~HostInfo() = default;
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

class NullMessageBoxSink final : public MessageBoxSink {
  public:
    int showMessageBox(const std::wstring&, const std::wstring&, unsigned) override { return 16; }
};

class NullDebugTraceSink final : public DebugTraceSink {
  public:
    void trace(const std::wstring&) override {}
};

class NullHostInfo final : public HostInfo {
  public:
    std::wstring currentDirectory() const override { return {}; }
    std::wstring executablePath() const override { return {}; }
    int screenWidth() const override { return 0; }
    int screenHeight() const override { return 0; }
    std::wstring tempPath() const override { return {}; }
    std::wstring specialFolder(ShellFolder) const override { return {}; }
};

} // namespace lyr
