// The relay control's engine: plays nothing itself. Every movie and every
// operation goes to the relay's browser side (the Ruffle player in headless
// Chromium) over loopback TCP, on the port named by LYR_RELAY_PORT; the
// movie's external calls, URL requests and FSCommands come back and become
// the control's events and requests on the control's own thread.
#pragma once

#include "flashhost/standin/control/PlayerEngine.h"

#include <memory>

namespace lyr::relay {

std::unique_ptr<flash::PlayerEngine> makeRelayEngine();

} // namespace lyr::relay
