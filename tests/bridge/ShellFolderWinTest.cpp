// The portable shell-folder names carry the shell's CSIDL numbers; the Windows
// headers are the authority for them.
#include "bridge/BridgePlatform.h"

#include <shlobj.h>

#include <gtest/gtest.h>

namespace lyr {
namespace {

// Compares the enum's underlying integer with the shell constant. Because this is constexpr, the
// checks below run while compiling.
constexpr bool same(ShellFolder folder, int csidl) {
    return static_cast<int>(folder) == csidl;
}

// A mismatch between a ShellFolder value and its CSIDL constant stops the Windows build, instead
// of failing later at run time.
static_assert(same(ShellFolder::Programs, CSIDL_PROGRAMS));
static_assert(same(ShellFolder::ProgramFiles, CSIDL_PROGRAM_FILES));
static_assert(same(ShellFolder::Windows, CSIDL_WINDOWS));
static_assert(same(ShellFolder::System, CSIDL_SYSTEM));
static_assert(same(ShellFolder::Desktop, CSIDL_DESKTOP));
static_assert(same(ShellFolder::Personal, CSIDL_PERSONAL));
static_assert(same(ShellFolder::Favorites, CSIDL_FAVORITES));
static_assert(same(ShellFolder::Startup, CSIDL_STARTUP));
static_assert(same(ShellFolder::Recent, CSIDL_RECENT));
static_assert(same(ShellFolder::Fonts, CSIDL_FONTS));
static_assert(same(ShellFolder::History, CSIDL_HISTORY));
static_assert(same(ShellFolder::Cookies, CSIDL_COOKIES));
static_assert(same(ShellFolder::NetHood, CSIDL_NETHOOD));
static_assert(same(ShellFolder::StartMenu, CSIDL_STARTMENU));
static_assert(same(ShellFolder::AppData, CSIDL_APPDATA));
static_assert(same(ShellFolder::CommonAdminTools, CSIDL_COMMON_ADMINTOOLS));
static_assert(same(ShellFolder::CommonAppData, CSIDL_COMMON_APPDATA));
static_assert(same(ShellFolder::CommonPrograms, CSIDL_COMMON_PROGRAMS));
static_assert(same(ShellFolder::CommonStartMenu, CSIDL_COMMON_STARTMENU));
static_assert(same(ShellFolder::CommonStartup, CSIDL_COMMON_STARTUP));

} // namespace
} // namespace lyr
