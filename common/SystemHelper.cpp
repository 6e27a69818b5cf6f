/*
 * Windows helpers behind one process-wide SystemHelper: the current, temp and special-folder
 * paths, a guarded tree delete, file listing, and byte-to-wide conversion. Failures come back as
 * an empty string, nullopt or false, never as an exception thrown here. deleteTree first runs the
 * path through deletableFullPath. That check refuses wildcards, relative paths and bare drive or
 * share roots before the shell is asked to delete.
 */
#include "common/SystemHelper.h"

#include "common/text/Utf.h"
#include "common/win/UniqueHandle.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <string_view>

namespace lyr {

// A mismatch here stops the build, so specialFolder can pass int(folder) straight to the shell.
static_assert(int(ShellFolder::Programs) == CSIDL_PROGRAMS);
static_assert(int(ShellFolder::ProgramFiles) == CSIDL_PROGRAM_FILES);
static_assert(int(ShellFolder::Windows) == CSIDL_WINDOWS);
static_assert(int(ShellFolder::System) == CSIDL_SYSTEM);
static_assert(int(ShellFolder::Desktop) == CSIDL_DESKTOP);
static_assert(int(ShellFolder::Personal) == CSIDL_PERSONAL);
static_assert(int(ShellFolder::Favorites) == CSIDL_FAVORITES);
static_assert(int(ShellFolder::Startup) == CSIDL_STARTUP);
static_assert(int(ShellFolder::Recent) == CSIDL_RECENT);
static_assert(int(ShellFolder::Fonts) == CSIDL_FONTS);
static_assert(int(ShellFolder::History) == CSIDL_HISTORY);
static_assert(int(ShellFolder::Cookies) == CSIDL_COOKIES);
static_assert(int(ShellFolder::NetHood) == CSIDL_NETHOOD);
static_assert(int(ShellFolder::StartMenu) == CSIDL_STARTMENU);
static_assert(int(ShellFolder::AppData) == CSIDL_APPDATA);
static_assert(int(ShellFolder::CommonAdminTools) == CSIDL_COMMON_ADMINTOOLS);
static_assert(int(ShellFolder::CommonAppData) == CSIDL_COMMON_APPDATA);
static_assert(int(ShellFolder::CommonPrograms) == CSIDL_COMMON_PROGRAMS);
static_assert(int(ShellFolder::CommonStartMenu) == CSIDL_COMMON_STARTMENU);
static_assert(int(ShellFolder::CommonStartup) == CSIDL_COMMON_STARTUP);

SystemHelper& SystemHelper::instance() {
    // This is a function-local static, created on the first call.
    static SystemHelper helper;
    return helper;
}

std::wstring SystemHelper::currentDirectory() const {
    // The directory can change between the two calls; retry with the new size.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD needed = GetCurrentDirectoryW(0, nullptr);
        if (needed == 0)
            return {};
        std::wstring dir(needed, L'\0');
        DWORD got = GetCurrentDirectoryW(needed, dir.data());
        if (got == 0)
            return {};
        // On success, got excludes the terminator, so it is below needed. For example, for C:\x,
        // needed is 5 and got is 4. A got of needed or more is the size for a path that grew in
        // between, so the loop tries again.
        if (got < needed) {
            dir.resize(got);
            return dir;
        }
    }
    return {};
}

std::wstring SystemHelper::tempPath() const {
    wchar_t buffer[2048];
    DWORD got = GetTempPathW(DWORD(std::size(buffer)), buffer);
    // A result at or above the buffer size means the buffer was too small, which gives empty text.
    if (got == 0 || got >= std::size(buffer))
        return {};
    std::wstring path(buffer, got);
    // The trailing backslash is guaranteed, so callers can append a file name directly.
    if (path.back() != L'\\')
        path += L'\\';
    return path;
}

std::wstring SystemHelper::specialFolder(ShellFolder folder) const {
    return specialFolder(int(folder));
}

std::wstring SystemHelper::specialFolder(int csidl) const {
    win::UniqueCoTaskMem<ITEMIDLIST> items;
    // A failed call or a null item list gives empty text. items owns the returned list.
    if (FAILED(SHGetSpecialFolderLocation(GetDesktopWindow(), csidl, items.put())) || !items)
        return {};
    wchar_t path[MAX_PATH] = {};
    // Paths longer than MAX_PATH cannot fit here and give empty text.
    if (!SHGetPathFromIDListW(items.get(), path))
        return {};
    return path;
}

namespace {

// Length of the root of an absolute path ("C:\" or "\\server\share\"), or 0
// when the path is not absolute.
std::size_t absoluteRootLength(std::wstring_view path) {
    // For example, C:\foo gives 3, while the drive-relative C:foo gives 0.
    if (path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\')
        return 3;
    // For example, \\srv\share\dir gives 12. An empty server or share name gives 0. \\srv\share,
    // with no further backslash, is all root.
    if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\') {
        std::size_t server = path.find(L'\\', 2);
        if (server == std::wstring_view::npos || server == 2)
            return 0;
        std::size_t share = path.find(L'\\', server + 1);
        if (share == server + 1)
            return 0;
        return share == std::wstring_view::npos ? path.size() : share + 1;
    }
    return 0;
}

} // namespace

std::optional<std::wstring> deletableFullPath(const std::wstring& given) {
    std::wstring path = given;
    // Slashes are normalised first, so C:/dir passes the root check.
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    // An embedded zero would cut the name short at c_str, so such paths are refused along with
    // wildcards and relative paths.
    if (path.empty() || path.find_first_of(L"*?") != std::wstring::npos ||
        path.find(L'\0') != std::wstring::npos || absoluteRootLength(path) == 0)
        return std::nullopt;
    // Resolve "." and ".." first, so that "C:\dir\.." cannot reach the root.
    DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return std::nullopt;
    std::wstring full(needed, L'\0');
    DWORD got = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    // A result of needed or more means the buffer is now too small, so the path is refused.
    if (got == 0 || got >= needed)
        return std::nullopt;
    full.resize(got);
    while (!full.empty() && full.back() == L'\\')
        full.pop_back();
    // One backslash is added back only to measure the root. C: gives root 3 against a size of 3
    // and is refused. C:\dir gives 7, more than 3, and is kept. \\srv\share gives root 11 against
    // a size of 11 and is refused.
    std::size_t root = absoluteRootLength(full + L'\\');
    if (root == 0 || full.size() + 1 <= root)
        return std::nullopt;
    return full;
}

bool SystemHelper::deleteTree(const std::wstring& path) const {
    std::optional<std::wstring> full = deletableFullPath(path);
    // A path that does not exist gives false without calling the shell.
    if (!full || GetFileAttributesW(full->c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;

    std::wstring from = *full;
    // The name list must end in an empty name, which these extra zeros provide.
    from.append(2, L'\0'); // the shell wants a list of names ending in an empty one
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // The operation shows no confirmation, progress or error dialogs.
    op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    // Success needs both a zero result and no aborted operation.
    return SHFileOperationW(&op) == 0 && !op.fAnyOperationsAborted;
}

std::optional<std::vector<std::wstring>>
SystemHelper::findFiles(const std::wstring& pattern) const {
    WIN32_FIND_DATAW data{};
    win::UniqueFind find{FindFirstFileW(pattern.c_str(), &data)};
    // An invalid pattern or no match at all gives nullopt. A match of directories only gives an
    // empty list.
    if (!find)
        return std::nullopt;
    std::vector<std::wstring> names;
    do {
        // Directories, including . and .., are skipped.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.emplace_back(data.cFileName);
    } while (FindNextFileW(find.get(), &data));
    return names;
}

std::optional<std::wstring> SystemHelper::bytesToWide(const char* bytes) const {
    if (!bytes)
        return std::nullopt;
    // Conversion stops at the first zero byte.
    return text::bytesToWide(std::string_view(bytes, std::strlen(bytes)));
}

std::optional<std::wstring> SystemHelper::bytesToWide(const void* bytes, std::size_t size) const {
    if (!bytes)
        return std::nullopt;
    const char* chars = static_cast<const char*>(bytes);
    const void* zero = std::memchr(chars, 0, size);
    // At most size bytes are read, cut at the first zero. For example, size 8 with a zero at index
    // 5 converts 5 bytes.
    std::size_t length = zero ? std::size_t(static_cast<const char*>(zero) - chars) : size;
    return text::bytesToWide(std::string_view(chars, length));
}

} // namespace lyr
