/*
 * Produces the text the movie side reads to learn the runtime's API. A fixed table of classes,
 * each with properties given as name, type, access and an optional default, is flattened into one
 * string using the separators kClassNameEnd, kFieldEnd, kEntryEnd and kClassEnd. Most defaults are
 * literal text; the rest are filled in at build time from a ProcessInfo: the working folder, the
 * executable's name, the screen size, the temporary path and shell folders. buildApiDescription
 * puts an Extensions class and one class per extension module before the table's classes, and
 * buildFormsList writes the forms with the same separators, marking the asking form.
 */
#include "bridge/ApiDescription.h"

#include "common/text/TextUtil.h"

#include <span>

namespace lyr {

namespace {

// Where a property's default comes from.
enum class Source {
    None,           // the entry has no default field
    Literal,        // the text in the table
    WorkingFolder,  // current directory, with a trailing backslash
    ExecutableName, // file name of the running executable
    ScreenWidth,
    ScreenHeight,
    Folder,     // a shell folder with one backslash appended, even after a root's
    TempFolder, // the temporary path as the system gives it
};

// One row of a class's table. literal is read only for Source::Literal and folder only for
// Source::Folder; otherwise both keep their defaults.
struct Property {
    std::wstring_view name;
    std::wstring_view type;
    std::wstring_view access;
    Source source = Source::None;
    std::wstring_view literal = {};
    ShellFolder folder = ShellFolder::Programs;
};

// lit rows always carry a default field, even when the text is empty, so they are written with
// four fields.
constexpr Property lit(std::wstring_view name, std::wstring_view type, std::wstring_view access,
                       std::wstring_view value) {
    return {name, type, access, Source::Literal, value};
}

// bare rows have Source::None and are written with three fields, with no separator for a default.
constexpr Property bare(std::wstring_view name, std::wstring_view type, std::wstring_view access) {
    return {name, type, access, Source::None};
}

// filled rows are string properties with access ppsv, whose default defaultOf computes from the
// process.
constexpr Property filled(std::wstring_view name, Source source) {
    return {name, L"string", L"ppsv", source};
}

// folder rows look up the shell folder `which`; see the Folder case in defaultOf for the appended
// backslash.
constexpr Property folder(std::wstring_view name, ShellFolder which) {
    return {name, L"string", L"ppsv", Source::Folder, {}, which};
}

// A default of one space, used where a row has a default field but no value of its own; it is not
// an empty field.
constexpr std::wstring_view kSpace = L" ";

// The single row has an empty name and an empty default, so it is written as an empty name,
// string, ppsv and an empty default field.
constexpr Property kGlobalVariables[] = {lit(L"", L"string", L"ppsv", L"")};

constexpr Property kBrowser[] = {
    lit(L"id", L"integer", L"set", L"-1"),           lit(L"width", L"integer", L"getset", L"300"),
    lit(L"height", L"integer", L"getset", L"200"),   lit(L"x", L"integer", L"getset", L"0"),
    lit(L"y", L"integer", L"getset", L"0"),          lit(L"url", L"string", L"getset", L"0"),
    lit(L"visible", L"boolean", L"getset", L"true"), lit(L"source", L"string", L"getset", L"0"),
    lit(L"title", L"string", L"get", L"0"),          lit(L"isBusy", L"boolean", L"get", L"false"),
    lit(L"favorites", L"array", L"get", L"[]"),      lit(L"userAgent", L"string", L"set", L"0"),
};

constexpr Property kActiveX[] = {
    lit(L"id", L"integer", L"set", L"-1"),         lit(L"width", L"integer", L"getset", L"300"),
    lit(L"height", L"integer", L"getset", L"200"), lit(L"x", L"integer", L"getset", L"0"),
    lit(L"y", L"integer", L"getset", L"0"),        lit(L"visible", L"boolean", L"getset", L"true"),
};

constexpr Property kMediaPlayer6[] = {
    lit(L"id", L"integer", L"set", L"-1"),
    lit(L"width", L"integer", L"getset", L"300"),
    lit(L"height", L"integer", L"getset", L"200"),
    lit(L"x", L"integer", L"getset", L"0"),
    lit(L"y", L"integer", L"getset", L"0"),
    lit(L"visible", L"boolean", L"getset", L"true"),
    lit(L"duration", L"string", L"getset", L"0"),
    lit(L"position", L"string", L"getset", L"0"),
    lit(L"balance", L"string", L"getset", L"0"),
    lit(L"volume", L"string", L"getset", L"0"),
    lit(L"isInstalled", L"boolean", L"getset", L"true"),
    lit(L"canSeek", L"boolean", L"getset", L"false"),
    lit(L"canScan", L"boolean", L"getset", L"false"),
};

constexpr Property kMediaPlayer[] = {
    lit(L"id", L"integer", L"set", L"-1"),
    lit(L"width", L"integer", L"getset", L"300"),
    lit(L"height", L"integer", L"getset", L"200"),
    lit(L"x", L"integer", L"getset", L"0"),
    lit(L"y", L"integer", L"getset", L"0"),
    lit(L"visible", L"boolean", L"getset", L"0"),
    lit(L"duration", L"string", L"getset", L"0"),
    lit(L"position", L"string", L"getset", L"0"),
    lit(L"currentMarker", L"string", L"getset", L"0"),
    lit(L"volume", L"string", L"getset", L"0"),
    lit(L"balance", L"string", L"getset", L"0"),
    lit(L"markerCount", L"string", L"getset", L"0"),
    lit(L"source", L"string", L"getset", L"0"),
    lit(L"mediaName", L"string", L"getset", L"0"),
    lit(L"mediaWidth", L"string", L"getset", L"0"),
    lit(L"mediaHeight", L"string", L"getset", L"0"),
    lit(L"isInstalled", L"boolean", L"getset", L"0"),
    lit(L"canSeek", L"boolean", L"getset", L"false"),
    lit(L"canScan", L"boolean", L"getset", L"false"),
};

// @QuickTime and @RealMedia.
constexpr Property kTimedMedia[] = {
    lit(L"id", L"integer", L"set", L"-1"),
    lit(L"width", L"integer", L"getset", L"300"),
    lit(L"height", L"integer", L"getset", L"200"),
    lit(L"x", L"integer", L"getset", L"0"),
    lit(L"y", L"integer", L"getset", L"0"),
    lit(L"visible", L"boolean", L"getset", L"0"),
    lit(L"duration", L"string", L"getset", L"0"),
    lit(L"position", L"string", L"getset", L"0"),
    lit(L"isInstalled", L"boolean", L"getset", L"0"),
};

constexpr Property kShockwave[] = {
    lit(L"id", L"integer", L"set", L"-1"),         lit(L"width", L"integer", L"getset", L"300"),
    lit(L"height", L"integer", L"getset", L"200"), lit(L"x", L"integer", L"getset", L"0"),
    lit(L"y", L"integer", L"getset", L"0"),        lit(L"visible", L"boolean", L"getset", L"0"),
    lit(L"bgcolor", L"string", L"getset", L"0"),   lit(L"currentFrame", L"string", L"getset", L"0"),
};

// @PDF7 and @PDF.
constexpr Property kPdf[] = {
    lit(L"id", L"integer", L"set", L"-1"),          lit(L"width", L"integer", L"getset", L"300"),
    lit(L"height", L"integer", L"getset", L"200"),  lit(L"x", L"integer", L"getset", L"0"),
    lit(L"y", L"integer", L"getset", L"0"),         lit(L"visible", L"boolean", L"getset", L"0"),
    lit(L"scrollbars", L"string", L"getset", L"0"), lit(L"toolbar", L"string", L"getset", L"0"),
};

// path and pathUnicode get the same working-folder default, and filename and filenameUnicode the
// same executable name.
constexpr Property kApplication[] = {
    lit(L"title", L"string", L"getset", kSpace), lit(L"isMinimized", L"boolean", L"get", kSpace),
    filled(L"path", Source::WorkingFolder),      filled(L"pathUnicode", Source::WorkingFolder),
    filled(L"filename", Source::ExecutableName), filled(L"filenameUnicode", Source::ExecutableName),
};

constexpr Property kSystem[] = {
    lit(L"localTime", L"string", L"getset", kSpace),
    lit(L"CPUSpeed", L"string", L"getset", kSpace),
    lit(L"RAMSize", L"string", L"getset", kSpace),
    lit(L"computerOwner", L"string", L"get", kSpace),
    lit(L"computerCompany", L"string", L"get", kSpace),
    lit(L"computerName", L"string", L"get", kSpace),
    lit(L"isAdmin", L"boolean", L"get", kSpace),
    lit(L"servicePack", L"string", L"get", kSpace),
    lit(L"language", L"string", L"get", kSpace),
    lit(L"winVerString", L"string", L"get", kSpace),
    lit(L"winVerStringDetail", L"string", L"get", kSpace),
    lit(L"CDDrive", L"string", L"get", kSpace),
    filled(L"screenWidth", Source::ScreenWidth),
    filled(L"screenHeight", Source::ScreenHeight),
    lit(L"isUsingEI", L"string", L"ppsv", L"true"),
};

// Some names share one folder: allUsersAppData and commonAppData both read CommonAppData, so their
// defaults are identical, and the same holds for the Programs, StartMenu and Startup pairs. temp
// is the only row here that takes its path unchanged, without an added backslash.
constexpr Property kSystemPaths[] = {
    folder(L"programs", ShellFolder::Programs),
    folder(L"programFiles", ShellFolder::ProgramFiles),
    folder(L"windows", ShellFolder::Windows),
    folder(L"system", ShellFolder::System),
    filled(L"temp", Source::TempFolder),
    folder(L"desktop", ShellFolder::Desktop),
    folder(L"personal", ShellFolder::Personal),
    folder(L"favorites", ShellFolder::Favorites),
    folder(L"startup", ShellFolder::Startup),
    folder(L"recent", ShellFolder::Recent),
    folder(L"fonts", ShellFolder::Fonts),
    folder(L"history", ShellFolder::History),
    folder(L"cookies", ShellFolder::Cookies),
    folder(L"network", ShellFolder::NetHood),
    folder(L"startMenu", ShellFolder::StartMenu),
    folder(L"appData", ShellFolder::AppData),
    folder(L"commonAdminTools", ShellFolder::CommonAdminTools),
    folder(L"commonAppData", ShellFolder::CommonAppData),
    folder(L"commonPrograms", ShellFolder::CommonPrograms),
    folder(L"commonStartMenu", ShellFolder::CommonStartMenu),
    folder(L"commonStartup", ShellFolder::CommonStartup),
    folder(L"allUsersAppData", ShellFolder::CommonAppData),
    folder(L"allUsersPrograms", ShellFolder::CommonPrograms),
    folder(L"allUsersStartMenu", ShellFolder::CommonStartMenu),
    folder(L"allUsersStartup", ShellFolder::CommonStartup),
};

constexpr Property kBrowseFile[] = {
    lit(L"defaultDirectory", L"string", L"getset", kSpace),
    lit(L"title", L"string", L"getset", kSpace),
    lit(L"filterList", L"string", L"getset", kSpace),
    lit(L"defaultExtension", L"string", L"getset", kSpace),
    lit(L"buttonText", L"string", L"getset", kSpace),
    lit(L"filterText", L"string", L"getset", kSpace),
    lit(L"defaultFilename", L"string", L"getset", kSpace),
    lit(L"allowMultiple", L"boolean", L"getset", kSpace),
};

constexpr Property kBrowseFileUnicode[] = {
    lit(L"defaultDirectory", L"string", L"getset", kSpace),
    lit(L"title", L"string", L"getset", kSpace),
    lit(L"filterList", L"string", L"getset", kSpace),
    lit(L"defaultExtension", L"string", L"getset", kSpace),
    lit(L"defaultFilename", L"string", L"getset", kSpace),
    lit(L"allowMultiple", L"boolean", L"getset", kSpace),
};

constexpr Property kMenuTray[] = {
    lit(L"iconHint", L"string", L"set", kSpace),
    lit(L"menuType", L"string", L"set", kSpace),
};

// Menu.Main and Menu.Context.
constexpr Property kMenuType[] = {lit(L"menuType", L"string", L"set", kSpace)};

constexpr Property kNetwork[] = {
    lit(L"IPAddress", L"string", L"getset", kSpace),
    lit(L"isPresent", L"string", L"ppsv", L"true"),
};

constexpr Property kProcess[] = {
    lit(L"lastId", L"integer", L"get", L"-1"),
    lit(L"isOpen", L"boolean", L"get", L"false"),
};

constexpr Property kFtp[] = {
    lit(L"id", L"integer", L"set", L"-1"),
    lit(L"initialDir", L"string", L"getset", kSpace),
    lit(L"currentDir", L"string", L"getset", kSpace),
    lit(L"isConnected", L"boolean", L"getset", kSpace),
    lit(L"account", L"string", L"getset", kSpace),
    lit(L"async", L"boolean", L"getset", kSpace),
    lit(L"error", L"string", L"getset", kSpace),
    lit(L"success", L"boolean", L"getset", kSpace),
    lit(L"loggerData", L"string", L"getset", kSpace),
    lit(L"logger", L"string", L"set", kSpace),
    lit(L"isBusy", L"boolean", L"getset", kSpace),
    lit(L"lastReply", L"string", L"getset", kSpace),
    lit(L"noop", L"string", L"getset", kSpace),
    lit(L"passive", L"string", L"getset", kSpace),
    lit(L"serverType", L"string", L"getset", kSpace),
    lit(L"supportsResume", L"boolean", L"getset", kSpace),
    lit(L"timeout", L"string", L"getset", kSpace),
    lit(L"transferMode", L"string", L"getset", kSpace),
    lit(L"transferTime", L"string", L"getset", kSpace),
    lit(L"bytesTransferred", L"string", L"getset", kSpace),
};

// Many form rows are bare and so carry no default field at all.
constexpr Property kForms[] = {
    lit(L"id", L"string", L"@set", L"0"),       lit(L"type", L"string", L"@set", L"standard"),
    bare(L"title", L"string", L"@getset"),      bare(L"titleUnicode", L"string", L"@set"),
    bare(L"alpha", L"number", L"getset"),       bare(L"baseURL", L"string", L"getset"),
    bare(L"bgColor", L"string", L"getset"),     bare(L"isCreated", L"boolean", L"get"),
    bare(L"windowState", L"string", L"getset"), bare(L"x", L"string", L"getset"),
    bare(L"y", L"string", L"getset"),           bare(L"width", L"string", L"getset"),
    bare(L"height", L"string", L"getset"),      bare(L"visible", L"boolean", L"getset"),
    bare(L"name", L"string", L"get"),           lit(L"style", L"string", L"set", L"standard"),
    bare(L"showMaxBtn", L"boolean", L"set"),    bare(L"showMinBtn", L"boolean", L"set"),
    bare(L"showSysBtn", L"boolean", L"set"),    bare(L"leftMouseBtn", L"boolean", L"set"),
};

constexpr Property kComPort[] = {
    lit(L"initialDTR", L"string", L"getset", L"-1"),
    lit(L"initialRTS", L"string", L"getset", kSpace),
    lit(L"txBuffer", L"integer", L"set", kSpace),
    lit(L"rxBuffer", L"integer", L"set", kSpace),
    lit(L"ports", L"string", L"getset", kSpace),
};

constexpr Property kBrowseFolder[] = {
    lit(L"defaultDirectory", L"string", L"getset", kSpace),
    lit(L"title", L"string", L"getset", kSpace),
};

constexpr Property kHttp[] = {lit(L"id", L"integer", L"set", L"-1")};

// A class in the description. A nameOnly class is written as its name directly followed by
// kClassEnd. A props class with no rows still gets kClassNameEnd before kClassEnd, so the two
// forms differ in the text.
struct ApiClass {
    std::wstring_view name;
    std::span<const Property> properties;
    bool nameOnly = false;
};

// Without a table the span is empty, and the class is written with its name end and no rows.
constexpr ApiClass props(std::wstring_view name, std::span<const Property> properties = {}) {
    return {name, properties, false};
}

constexpr ApiClass nameOnly(std::wstring_view name) {
    return {name, {}, true};
}

// The description order; the movie-side tree is built in this order.
constexpr ApiClass kClasses[] = {
    props(L"GlobalVariables", kGlobalVariables),
    props(L"@Browser", kBrowser),
    props(L"@ActiveX", kActiveX),
    props(L"@MediaPlayer6", kMediaPlayer6),
    props(L"@MediaPlayer", kMediaPlayer),
    props(L"@QuickTime", kTimedMedia),
    props(L"@RealMedia", kTimedMedia),
    props(L"@Shockwave", kShockwave),
    props(L"@PDF7", kPdf),
    props(L"@PDF", kPdf),
    props(L"Application", kApplication),
    props(L"Application.Screensaver"),
    props(L"Application.Kiosk"),
    props(L"System", kSystem),
    props(L"System.Paths", kSystemPaths),
    props(L"Dialogs.BrowseFile", kBrowseFile),
    nameOnly(L"Dialogs"),
    props(L"Dialogs.BrowseFileUnicode", kBrowseFileUnicode),
    props(L"Menu"),
    props(L"Menu.Tray", kMenuTray),
    props(L"Menu.Main", kMenuType),
    props(L"Menu.Context", kMenuType),
    props(L"Database.MySQL"),
    props(L"Database"),
    props(L"Database.MSAccess"),
    props(L"Database.ADO"),
    props(L"Database.SQLite"),
    props(L"FileExplorer"),
    props(L"FileExplorer.ComboBox"),
    props(L"FileExplorer.ListView"),
    props(L"FileExplorer.TreeView"),
    props(L"Input.Mouse"),
    props(L"Input.Joystick"),
    props(L"Input.Tablet"),
    props(L"String"),
    props(L"@DLL"),
    props(L"Network", kNetwork),
    props(L"Process", kProcess),
    props(L"@FTP", kFtp),
    props(L"@Forms", kForms),
    props(L"COMPort", kComPort),
    nameOnly(L"Flash"),
    nameOnly(L"FileSystem"),
    nameOnly(L"Network.UDP.Socket"),
    nameOnly(L"System.DirectX"),
    nameOnly(L"Network.Mail"),
    props(L"Dialogs.BrowseFolder", kBrowseFolder),
    nameOnly(L"System.JScript"),
    nameOnly(L"System.VBScript"),
    nameOnly(L"Encryption"),
    nameOnly(L"Image"),
    nameOnly(L"Image.ScreenCapture"),
    nameOnly(L"Exception"),
    nameOnly(L"Exception.DebugWindow"),
    nameOnly(L"Network.UDP.TFTP"),
    nameOnly(L"Network.HTTPD"),
    nameOnly(L"System.Registry"),
    nameOnly(L"Network.TCP.ProxyHTTP"),
    nameOnly(L"Clipboard"),
    nameOnly(L"Input.Twain"),
    nameOnly(L"Application.Library"),
    nameOnly(L"Network.TCP.FileServer"),
    nameOnly(L"Application.Timer"),
    nameOnly(L"FileSystem.BinaryFile"),
    props(L"@HTTP", kHttp),
    props(L"Audio"),
};

// Guards the table's size: adding or removing a class must update this count as well.
static_assert(std::size(kClasses) == 66);

// The prefix a module's name must start with to become an extension class; see extensionClassName.
constexpr std::wstring_view kExtensionsModule = L"lyr.Extensions";

// Keeps what follows the last backslash: C:\app\run.exe gives run.exe, and a path with no
// backslash is returned whole. Forward slashes are not treated as separators.
std::wstring fileNameOf(std::wstring_view path) {
    const size_t slash = path.rfind(L'\\');
    return std::wstring(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
}

// Computed each time a description is built, so screen sizes and folders reflect the moment of
// building.
std::wstring defaultOf(const Property& p, const ProcessInfo& process) {
    switch (p.source) {
    // Not reached from appendClass, which writes no default field for these rows.
    case Source::None:
        return {};
    case Source::Literal:
        return std::wstring(p.literal);
    case Source::WorkingFolder:
        return folderWithSeparator(process.currentDirectory());
    case Source::ExecutableName:
        return fileNameOf(process.executablePath());
    case Source::ScreenWidth:
        return TextUtil::intToText(process.screenWidth());
    case Source::ScreenHeight:
        return TextUtil::intToText(process.screenHeight());
    case Source::Folder:
        // Unlike the working folder, a shell folder is not tidied: one at a
        // drive root already ends in a backslash and is reported with two, as
        // movies written for this runtime have always seen it.
        return process.specialFolder(p.folder) + L'\\';
    case Source::TempFolder:
        return process.tempPath();
    }
    // Reached only if source holds a value outside the enum; the default is then empty.
    return {};
}

// Writes one class: the name and kClassNameEnd, then for each row its name, type and access joined
// by kFieldEnd, plus a further kFieldEnd and the default when the row has a source, then
// kEntryEnd; kClassEnd closes the class. For example, the @Browser id row becomes id, kFieldEnd,
// integer, kFieldEnd, set, kFieldEnd, -1, kEntryEnd.
void appendClass(std::wstring& out, const ApiClass& c, const ProcessInfo& process) {
    out += c.name;
    // A nameOnly class skips kClassNameEnd and every row.
    if (!c.nameOnly) {
        out += kClassNameEnd;
        for (const Property& p : c.properties) {
            out += p.name;
            out += kFieldEnd;
            out += p.type;
            out += kFieldEnd;
            out += p.access;
            // Every row but a Source::None one gets the default field, even when the default is
            // empty.
            if (p.source != Source::None) {
                out += kFieldEnd;
                out += defaultOf(p, process);
            }
            out += kEntryEnd;
        }
    }
    out += kClassEnd;
}

} // namespace

std::wstring folderWithSeparator(std::wstring_view folder) {
    std::wstring out(folder);
    if (out.empty() || out.back() != L'\\')
        out += L'\\';
    return out;
}

// Maps an extension module's name to its class: lyr.Extensions.Audio gives Extensions.Audio, and
// lyr.Extensions alone gives Extensions. with a trailing dot. Any other module gives an empty
// string, which buildApiDescription takes as not an extension.
std::wstring extensionClassName(std::wstring_view moduleName) {
    if (!moduleName.starts_with(kExtensionsModule))
        return {};
    const std::wstring_view rest = moduleName.substr(kExtensionsModule.size());
    // The prefix must end at the end of the name or at a dot, so lyr.ExtensionsKit gives an empty
    // string.
    if (!rest.empty() && rest.front() != L'.')
        return {};
    std::wstring name = L"Extensions.";
    // Everything after the dot is kept as it is: lyr.Extensions. also gives Extensions., and
    // lyr.Extensions.A.B gives Extensions.A.B.
    if (!rest.empty())
        name += rest.substr(1);
    return name;
}

// Writes the Extensions root, then the extension classes in moduleNames order, then all 66 table
// classes in table order. Module names are not deduplicated, so the same name twice yields its
// class twice.
std::wstring buildApiDescription(const std::vector<std::wstring>& moduleNames,
                                 const ProcessInfo& process) {
    std::wstring out;
    // Only a capacity hint; the text may grow past it.
    out.reserve(16384);
    out += L"Extensions";
    out += kClassNameEnd;
    out += kClassEnd;
    for (const auto& module : moduleNames) {
        const std::wstring name = extensionClassName(module);
        // Modules that are not extensions are skipped. Extension classes have no properties, only
        // their name and the two class separators.
        if (name.empty())
            continue;
        out += name;
        out += kClassNameEnd;
        out += kClassEnd;
    }
    for (const ApiClass& c : kClasses)
        appendClass(out, c, process);
    return out;
}

// Writes one record per form in the order given: the name, kEntryEnd, transparent or standard, and
// kClassEnd. The form whose id equals requestingFormId also gets a further kEntryEnd and thisForm
// before kClassEnd. An empty list gives an empty string, an id that matches no form marks none,
// and every form with a matching id is marked.
std::wstring buildFormsList(const std::vector<FormsListEntry>& formsInIdOrder,
                            int requestingFormId) {
    std::wstring out;
    for (const auto& form : formsInIdOrder) {
        out += form.name;
        out += kEntryEnd;
        out += form.transparent ? L"transparent" : L"standard";
        if (form.id == requestingFormId) {
            out += kEntryEnd;
            out += L"thisForm";
        }
        out += kClassEnd;
    }
    return out;
}

} // namespace lyr
