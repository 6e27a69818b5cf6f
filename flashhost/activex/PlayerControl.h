// Where the player control comes from: a control file shipped beside the
// executable, loaded by its path and asked for its class object directly
// (nothing registered, nothing written to the registry), or the control
// registered on the machine under its public class id. Nothing is fetched
// from anywhere else.
#pragma once

#include "common/win/UniqueHandle.h"

#include <optional>
#include <string>

namespace lyr::flash {

inline constexpr wchar_t kControlFileName[] = L"flash.ocx";

struct PlayerControl {
    win::UniqueHmodule module; // null for the registered control; freed after the factory
    win::UniqueCom<IClassFactory> factory;
    std::wstring source; // where it came from, for messages
};

// "0x80004005" and the like, for messages.
std::wstring hresultText(HRESULT hr);

// The control in that file; on failure `why` says what went wrong.
std::optional<PlayerControl> loadControlFile(const std::wstring& path, std::wstring& why);
// The control registered for the current user or the machine.
std::optional<PlayerControl> registeredControl(std::wstring& why);

} // namespace lyr::flash
