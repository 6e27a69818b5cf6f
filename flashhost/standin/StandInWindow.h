// The stand-in player window: a PlayerCore behind the player messages.
#pragma once

#include "flashhost/standin/PlayerCode.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lyr::flash {

// What a player window needs from its kit.
class StandInServices {
  public:
    virtual ~StandInServices() = default;
    virtual PlayerVersion playerVersion() const = 0;
    virtual void playerCreated(HWND player) = 0;
    virtual void playerDestroyed(HWND player) = 0;
    // The kit's resource handlers in turn, then local files.
    virtual std::optional<std::vector<std::uint8_t>> fetch(const std::wstring& url) = 0;
};

// The creation parameter of a player window.
struct StandInCreation {
    StandInServices* services;
};

bool registerStandInClass(HINSTANCE instance);
// A stand-in player window of this process.
bool isStandInPlayer(HWND window);

} // namespace lyr::flash
