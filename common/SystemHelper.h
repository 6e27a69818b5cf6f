// Small operating-system chores shared by the whole runtime: folders, file
// search, tree deletion, byte text and the type-coded message box.
#pragma once

#include "common/ShellFolder.h"

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace lyr {

// Message-box type code: the low byte picks the icon, the high byte the buttons.
namespace MessageBoxType {
inline constexpr int IconQuestion = 1;
inline constexpr int IconError = 2;
inline constexpr int IconInformation = 4;
inline constexpr int IconWarning = 8;
inline constexpr int Ok = 256;
inline constexpr int OkCancel = 512;
inline constexpr int RetryCancel = 1024;
inline constexpr int YesNo = 2048;
inline constexpr int YesNoCancel = 4096;
// An OK/Cancel box whose buttons read "&Abort" and "&Ignore".
inline constexpr int AbortIgnore = 8192;
} // namespace MessageBoxType

// What the message box answers.
namespace MessageBoxAnswer {
inline constexpr int Abort = 1;
inline constexpr int Cancel = 2;
inline constexpr int Ignore = 4;
inline constexpr int No = 8;
inline constexpr int Ok = 16;
inline constexpr int Retry = 32;
inline constexpr int Yes = 64;
inline constexpr int Other = 128;
} // namespace MessageBoxAnswer

class SystemHelper {
  public:
    static SystemHelper& instance();

    // The process's current directory; no trailing backslash unless it is a
    // drive root. Empty when the query fails.
    std::wstring currentDirectory() const;

    // The temporary folder, ending in a backslash; empty when the query fails.
    std::wstring tempPath() const;

    // Empty when the shell cannot name the folder.
    std::wstring specialFolder(ShellFolder folder) const;
    std::wstring specialFolder(int csidl) const;

    // Deletes a file or a directory with everything in it, silently: no
    // confirmation, no progress and no error window. Only absolute paths
    // below a drive or share root are accepted; empty and relative paths,
    // wildcards and roots are refused (false). True when the shell reported
    // success.
    bool deleteTree(const std::wstring& path) const;

    // Names (without folder) of the files matching the pattern, directories
    // left out, in the order the system lists them. Nothing when the pattern
    // matches no entry at all or the folder does not exist.
    std::optional<std::vector<std::wstring>> findFiles(const std::wstring& pattern) const;

    // The bytes up to the first zero byte, each becoming the character of the
    // same code (0 to 255). Nothing for a null pointer. The sized form stops
    // at the size when no zero byte comes first.
    std::optional<std::wstring> bytesToWide(const char* bytes) const;
    std::optional<std::wstring> bytesToWide(const void* bytes, std::size_t size) const;

    // A modal message box styled by `typeCode` (see MessageBoxType), owned by
    // `owner` or by the desktop window. Returns a MessageBoxAnswer code.
    int messageBox(const std::wstring& text, const std::wstring& caption, int typeCode,
                   HWND owner = nullptr) const;

  private:
    SystemHelper() = default;
};

// The full path deleteTree would hand to the shell, after resolving "." and
// "..": nothing for empty or relative paths, wildcards and roots.
std::optional<std::wstring> deletableFullPath(const std::wstring& path);

// The MessageBoxW style for a type code.
UINT messageBoxStyle(int typeCode);
// The answer code for a MessageBoxW result of a box of that type code.
int messageBoxAnswer(int typeCode, int result);

} // namespace lyr
