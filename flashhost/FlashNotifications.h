// The notifications a player window sends to its parent (the owner of a
// transparent player) for the control's events.
#pragma once

#include <windows.h>

namespace lyr::flash {

// Notification codes (NMHDR::code of WM_NOTIFY to the player's parent).
enum PlayerNotification : UINT {
    kNotifyFsCommandLegacy = 0x12FD, // FsCommandNotify (as 0x12FE; older players)
    kNotifyFsCommand = 0x12FE,       // FsCommandNotify
    kNotifyFlashCall = 0x13FA,       // FlashCallNotify
    kNotifyReadyState = 0x13FB,      // NMHDR only: a movie finished loading
};

// An external call of the movie. The parent answers, before returning from
// WM_NOTIFY, with FlashHost::setReturnValue on the player of
// header.hwndFrom; the player hands that text back to the movie.
struct FlashCallNotify {
    NMHDR header;
    const wchar_t* request; // <invoke name="..." returntype="xml"><arguments>...
};

struct FsCommandNotify {
    NMHDR header;
    const wchar_t* command;
    const wchar_t* args;
};

} // namespace lyr::flash
