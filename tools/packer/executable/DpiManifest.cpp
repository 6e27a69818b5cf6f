#include "tools/packer/executable/DpiManifest.h"

namespace lyr::pack::exe {
namespace {

constexpr std::string_view kSettingsNamespace =
    "http://schemas.microsoft.com/SMI/2005/WindowsSettings";
constexpr std::string_view kSettings2016Namespace =
    "http://schemas.microsoft.com/SMI/2016/WindowsSettings";

// The text of the first <name ...>text</name> element, and where the whole
// element starts and ends.
struct Element {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string_view text;
};

// Where "<name" first starts a tag of exactly that name.
std::size_t findOpen(std::string_view xml, std::string_view name) {
    std::string open = "<"; // appended, not added: GCC 12 warns falsely on "<" + string
    open += name;
    for (std::size_t at = xml.find(open); at != std::string_view::npos;
         at = xml.find(open, at + 1)) {
        const std::size_t after = at + open.size();
        if (after < xml.size() && (xml[after] == '>' || xml[after] == ' ' || xml[after] == '\t' ||
                                   xml[after] == '\r' || xml[after] == '\n' || xml[after] == '/')) {
            return at; // not a longer name: <dpiAwareness> when looking for <dpiAware>
        }
    }
    return std::string_view::npos;
}

// The first element of that name; nothing when there is none, or when it is
// not closed.
std::optional<Element> findElement(std::string_view xml, std::string_view name) {
    const std::size_t at = findOpen(xml, name);
    if (at != std::string_view::npos) {
        const std::size_t after = at + 1 + name.size();
        const std::size_t tagEnd = xml.find('>', after);
        if (tagEnd == std::string_view::npos) {
            return std::nullopt;
        }
        if (xml[tagEnd - 1] == '/') {
            return Element{at, tagEnd + 1, {}};
        }
        std::string close = "</";
        close.append(name).append(">");
        const std::size_t closeAt = xml.find(close, tagEnd);
        if (closeAt == std::string_view::npos) {
            return std::nullopt;
        }
        return Element{at, closeAt + close.size(), xml.substr(tagEnd + 1, closeAt - tagEnd - 1)};
    }
    return std::nullopt;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string settingsText(DpiAwareness awareness) {
    // dpiAware is read by every system since Vista; dpiAwareness (Windows 10
    // 1607 on) takes precedence where known and names the per-monitor mode
    // that also scales dialogs and non-client areas.
    std::string settings;
    switch (awareness) {
    case DpiAwareness::Unaware:
        settings = "<dpiAware xmlns=\"" + std::string(kSettingsNamespace) + "\">false</dpiAware>";
        break;
    case DpiAwareness::System:
        settings = "<dpiAware xmlns=\"" + std::string(kSettingsNamespace) + "\">true</dpiAware>";
        break;
    case DpiAwareness::PerMonitor:
        settings = "<dpiAware xmlns=\"" + std::string(kSettingsNamespace) +
                   "\">true/pm</dpiAware><dpiAwareness xmlns=\"" +
                   std::string(kSettings2016Namespace) +
                   "\">PerMonitorV2, PerMonitor</dpiAwareness>";
        break;
    }
    return settings;
}

} // namespace

std::optional<DpiAwareness> dpiAwarenessFromName(std::string_view name) {
    for (const DpiAwareness a :
         {DpiAwareness::Unaware, DpiAwareness::System, DpiAwareness::PerMonitor}) {
        if (name == dpiAwarenessName(a)) {
            return a;
        }
    }
    return std::nullopt;
}

const char* dpiAwarenessName(DpiAwareness awareness) {
    switch (awareness) {
    case DpiAwareness::Unaware:
        return "unaware";
    case DpiAwareness::System:
        return "system";
    case DpiAwareness::PerMonitor:
        return "perMonitor";
    }
    return "unaware";
}

std::optional<std::string> withDpiAwareness(std::string_view manifest, DpiAwareness awareness) {
    std::string text(manifest);
    for (const std::string_view name : {"dpiAwareness", "dpiAware"}) {
        while (const auto element = findElement(text, name)) {
            text.erase(element->begin, element->end - element->begin);
        }
        if (findOpen(text, name) != std::string::npos) {
            return std::nullopt; // one that is not closed: what it declares is unclear
        }
    }
    // Into the windowsSettings the manifest already has, so that it keeps
    // one; else in a new application element.
    if (const auto settings = findElement(text, "windowsSettings");
        settings && text[settings->end - 2] != '/') {
        text.insert(text.find('>', settings->begin) + 1, settingsText(awareness));
        return text;
    }
    const std::size_t close = text.rfind("</assembly>");
    if (close == std::string::npos) {
        return std::nullopt;
    }
    text.insert(close, "  <application xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n"
                       "    <windowsSettings>" +
                           settingsText(awareness) +
                           "</windowsSettings>\n"
                           "  </application>\n");
    return text;
}

DpiAwareness declaredDpiAwareness(std::string_view manifest) {
    if (const auto awareness = findElement(manifest, "dpiAwareness")) {
        // A list: the first mode the system knows wins; these are all ours.
        const std::string_view first = trimmed(
            awareness->text.substr(0, std::min(awareness->text.find(','), awareness->text.size())));
        if (equalsNoCase(first, "PerMonitorV2") || equalsNoCase(first, "PerMonitor")) {
            return DpiAwareness::PerMonitor;
        }
        if (equalsNoCase(first, "System")) {
            return DpiAwareness::System;
        }
        if (equalsNoCase(first, "Unaware")) {
            return DpiAwareness::Unaware;
        }
    }
    if (const auto aware = findElement(manifest, "dpiAware")) {
        const std::string_view value = trimmed(aware->text);
        if (equalsNoCase(value, "true/pm") || equalsNoCase(value, "per monitor")) {
            return DpiAwareness::PerMonitor;
        }
        if (equalsNoCase(value, "true")) {
            return DpiAwareness::System;
        }
    }
    return DpiAwareness::Unaware;
}

} // namespace lyr::pack::exe
