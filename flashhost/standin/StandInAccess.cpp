#include "flashhost/activex/ActiveXKit.h"
#include "flashhost/standin/StandInPlayer.h"

namespace lyr::flash {
namespace {

win::UniqueCom<IStandInPlayer> standIn(HWND player) {
    win::UniqueCom<IStandInPlayer> standIn;
    if (auto control = hostedControl(player))
        control->QueryInterface(kStandInPlayerIid, standIn.putVoid());
    return standIn;
}

} // namespace

const PlayerState* standInState(HWND player) {
    auto p = standIn(player);
    return p ? p->state() : nullptr;
}

bool standInStep(HWND player) {
    auto p = standIn(player);
    return p && p->step();
}

void standInAutoPlay(HWND player, bool on) {
    if (auto p = standIn(player))
        p->autoPlay(on ? TRUE : FALSE);
}

bool standInActAsVersion(HWND player, PlayerVersion version) {
    auto p = standIn(player);
    if (p)
        p->actAsVersion(version.major, version.minor);
    // True once the interface was found; actAsVersion itself reports nothing back.
    return p.valid();
}

} // namespace lyr::flash
