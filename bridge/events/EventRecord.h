// The text an event is handed to the movie-side dispatcher as:
//
//   type "{}" target "{}" instance "{}" fields
//
// where fields is zero or more `name "<{p}>" value` entries separated by
// "<{!p!}>" (none after the last), for example
//
//   FormChangeFocus{}Application{}{}status<{p}>true
//
// Nothing is escaped: a value holding one of the delimiters corrupts its
// record, which is how movies written for this runtime expect it.
#pragma once

#include <string>
#include <string_view>

namespace lyr::events {

inline constexpr std::wstring_view kRecordSeparator = L"{}";
inline constexpr std::wstring_view kFieldValueMark = L"<{p}>";
inline constexpr std::wstring_view kFieldSeparator = L"<{!p!}>";

// Targets below the movie-side root object.
inline constexpr std::wstring_view kTargetApplication = L"Application";
inline constexpr std::wstring_view kTargetTimer = L"Application.Timer";
inline constexpr std::wstring_view kTargetMainMenu = L"Menu.Main";
inline constexpr std::wstring_view kTargetContextMenu = L"Menu.Context";
inline constexpr std::wstring_view kTargetTrayMenu = L"Menu.Tray";

class EventRecord {
  public:
    // The instance id is empty for every event of this runtime.
    EventRecord(std::wstring_view type, std::wstring_view target);

    // Distinct names, not overloads: a string literal would otherwise pick a
    // bool overload.
    EventRecord& add(std::wstring_view name, std::wstring_view value);
    EventRecord& addNumber(std::wstring_view name, int value);
    EventRecord& addFlag(std::wstring_view name, bool value);

    const std::wstring& text() const { return text_; }

  private:
    std::wstring text_;
    bool hasFields_ = false;
};

// "true" or "false", as booleans cross the bridge.
inline std::wstring_view boolText(bool value) {
    return value ? std::wstring_view(L"true") : std::wstring_view(L"false");
}

} // namespace lyr::events
