// The player control as its public documentation describes it: the class id
// of the control, the ids of its automation and event interfaces, and the
// dispatch ids of the members and events this runtime uses. Nothing else of
// the control is known here; both the kit and the stand-in control take
// every id from this one table.
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace lyr::flash::ids {

// {D27CDB6E-AE6D-11CF-96B8-444553540000} ShockwaveFlash
inline constexpr CLSID kControlClass = {
    0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// {D27CDB6C-AE6D-11CF-96B8-444553540000} IShockwaveFlash
inline constexpr IID kAutomation = {
    0xD27CDB6C, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// {D27CDB6B-AE6D-11CF-96B8-444553540000} the control's type library
inline constexpr GUID kTypeLibrary = {
    0xD27CDB6B, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// {D27CDB6D-AE6D-11CF-96B8-444553540000} _IShockwaveFlashEvents
inline constexpr IID kEvents = {
    0xD27CDB6D, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// Members of the automation interface.
enum Member : LONG {
    kScaleMode = 0x78,         // property, long
    kAlignMode = 0x79,         // property, long
    kBackgroundColor = 0x7B,   // property, long 0xRRGGBB, -1 for the movie's own
    kMovie = 0x66,             // property, BSTR
    kGotoFrame = 0x7F,         // method (long frame)
    kWMode = 0x85,             // property, BSTR
    kBase = 0x88,              // property, BSTR
    kScale = 0x89,             // property, BSTR
    kBGColor = 0x8C,           // property, BSTR
    kLoadMovie = 0x8E,         // method (long layer, BSTR url)
    kTGotoLabel = 0x90,        // method (BSTR target, BSTR label)
    kSetVariable = 0x97,       // method (BSTR name, BSTR value)
    kGetVariable = 0x98,       // method (BSTR name) -> BSTR
    kFlashVars = 0xAA,         // property, BSTR
    kAllowScriptAccess = 0xAB, // property, BSTR: "always", "sameDomain" or "never"
    kAllowNetworking = 0xC9,   // property, BSTR: "all", "internal" or "none"
    kCallFunction = 0xC6,      // method (BSTR request) -> BSTR
    kSetReturnValue = 0xC7,    // method (BSTR value)
};

// Events of the event interface.
enum Event : LONG {
    kOnReadyStateChange = -609, // (long state)
    kOnProgress = 0x7A6,        // (long percent)
    kFSCommand = 0x96,          // (BSTR command, BSTR args)
    kFlashCall = 0xC5,          // (BSTR request)
};

} // namespace lyr::flash::ids
