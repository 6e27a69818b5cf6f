// The shell folders the runtime names, each carrying the shell's CSIDL
// number, so the Windows side hands them to the shell unchanged. Portable: the
// bridge's API description lists them too.
#pragma once

namespace lyr {

enum class ShellFolder : int {
    Programs = 0x0002,         // CSIDL_PROGRAMS
    ProgramFiles = 0x0026,     // CSIDL_PROGRAM_FILES
    Windows = 0x0024,          // CSIDL_WINDOWS
    System = 0x0025,           // CSIDL_SYSTEM
    Desktop = 0x0000,          // CSIDL_DESKTOP
    Personal = 0x0005,         // CSIDL_PERSONAL
    Favorites = 0x0006,        // CSIDL_FAVORITES
    Startup = 0x0007,          // CSIDL_STARTUP
    Recent = 0x0008,           // CSIDL_RECENT
    Fonts = 0x0014,            // CSIDL_FONTS
    History = 0x0022,          // CSIDL_HISTORY
    Cookies = 0x0021,          // CSIDL_COOKIES
    NetHood = 0x0013,          // CSIDL_NETHOOD
    StartMenu = 0x000b,        // CSIDL_STARTMENU
    AppData = 0x001a,          // CSIDL_APPDATA
    CommonAdminTools = 0x002f, // CSIDL_COMMON_ADMINTOOLS
    CommonAppData = 0x0023,    // CSIDL_COMMON_APPDATA
    CommonPrograms = 0x0017,   // CSIDL_COMMON_PROGRAMS
    CommonStartMenu = 0x0016,  // CSIDL_COMMON_STARTMENU
    CommonStartup = 0x0018,    // CSIDL_COMMON_STARTUP
};

} // namespace lyr
