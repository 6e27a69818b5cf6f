// The two texts from which the movie-side library builds its `lyr` object tree.
//
// API description grammar: a sequence of classes, each written as
//   name "<{!!p!!}>" entry* "<{!p!!}>"      (class with a property part)
//   name "<{!p!!}>"                          (name-only class)
// where every property entry is
//   name "<{p}>" type "<{p}>" access ["<{p}>" default] "<{!p!}>".
// A leading "@" on a class name marks a class the movie instantiates with new.
//
// Forms list grammar: per form, name "<{!p!}>" ("standard" | "transparent")
// ["<{!p!}>thisForm"] "<{!p!!}>".
#pragma once

#include "bridge/BridgePlatform.h"

#include <string>
#include <string_view>
#include <vector>

namespace lyr {

inline constexpr std::wstring_view kFieldEnd = L"<{p}>";
inline constexpr std::wstring_view kEntryEnd = L"<{!p!}>";
inline constexpr std::wstring_view kClassNameEnd = L"<{!!p!!}>";
inline constexpr std::wstring_view kClassEnd = L"<{!p!!}>";

// The whole description for the given registered module names (in name
// order), with the process's values as they are now.
std::wstring buildApiDescription(const std::vector<std::wstring>& moduleNames,
                                 const ProcessInfo& process);

// The class name under which a module appears, or empty when it does not
// appear: "lyr.Extensions" itself and every module below "lyr.Extensions."
// are listed as "Extensions." plus the rest of the name.
std::wstring extensionClassName(std::wstring_view moduleName);

// `folder` with one backslash after it, unless it already ends with one.
std::wstring folderWithSeparator(std::wstring_view folder);

struct FormsListEntry {
    int id;
    std::wstring name;
    bool transparent;
};

std::wstring buildFormsList(const std::vector<FormsListEntry>& formsInIdOrder,
                            int requestingFormId);

} // namespace lyr
