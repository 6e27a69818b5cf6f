// The local file behind a URL that a movie requests. URLs under the
// working-folder prefix name files of the process's working folder:
//
//   http://workdir/data/level1.xml  ->  <working folder>\data\level1.xml
//
// Such a request never leaves the working folder: the rest of the URL must be
// a relative path whose segments are plain names, so "..", ".", empty
// segments, a leading slash, a drive letter or any colon, the reserved device
// names (CON, NUL, COM1, ...) and the characters < > " | ? * and controls are
// refused. Any other URL is taken as a path as it is; the player could open
// those itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lyr::forms {

inline constexpr std::wstring_view kWorkingFolderUrlPrefix = L"http://workdir/";

// The relative path (backslash-separated) a working-folder request names, or
// nothing when the rest of the URL is not a safe relative path.
std::optional<std::wstring> safeRelativePath(std::wstring_view rest);

// The path to open for `url`: under the working folder for the prefix (nothing
// when refused), the URL itself otherwise.
std::optional<std::wstring> localPathForUrl(std::wstring_view url, std::wstring_view workingFolder);

} // namespace lyr::forms
