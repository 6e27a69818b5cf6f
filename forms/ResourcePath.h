// The local file behind a URL that a movie requests. Only URLs of the
// working-folder pseudo-host name local files:
//
//   http://workdir/data/level1.xml  ->  <working folder>\data\level1.xml
//
// The URL arrives as the URL layer writes it: a space as "%20", a letter
// outside ASCII as its UTF-8 bytes in "%XX" form or as it is, perhaps with a
// query or a fragment. The query and fragment are cut, the rest is
// percent-decoded as UTF-8, and only then checked, so an encoded "." or "\"
// is judged like a plain one. Such a request never leaves the working
// folder: the decoded path must be relative with segments that are plain
// names, so "..", ".", empty segments, a leading slash, a drive letter or any
// colon, the reserved device names (CON, NUL, COM1, ...) and the characters
// < > " | ? * and controls are refused. Every other URL names no local file:
// it is the network's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lyr::forms {

inline constexpr std::wstring_view kWorkingFolderUrlPrefix = L"http://workdir/";

// True for a URL of the working-folder pseudo-host: "http://workdir" followed
// by "/", "?", "#" or nothing, the scheme and host in any case (the URL layer
// writes them in lower case).
bool isWorkingFolderUrl(std::wstring_view url);

// The relative path (backslash-separated) a decoded path names, or nothing
// when it is not a safe relative path.
std::optional<std::wstring> safeRelativePath(std::wstring_view decodedPath);

// The path part of a URL's rest as text: cut at "?" or "#", "%XX" escapes and
// any other characters taken as UTF-8 bytes; nothing for a broken escape or
// bytes that are not UTF-8.
std::optional<std::wstring> decodeUrlPath(std::wstring_view rest);

// The file a working-folder URL names under the working folder; nothing for
// a refused request and for every other URL.
std::optional<std::wstring> localPathForUrl(std::wstring_view url, std::wstring_view workingFolder);

} // namespace lyr::forms
