// The window messages of a player window and the notifications it sends to
// its parent. Each operation is one message whose LPARAM points to an
// argument record ending in an HRESULT the player fills; WPARAM is 0. A
// player window answers 1 to a message it handled.
#pragma once

#include <windows.h>

#include <string>

namespace lyr::flash {

enum PlayerMessage : UINT {
    kMsgLoadMovieFromMemory = 0x1402,    // MemoryArgs
    kMsgRightButtonPassThrough = 0x1405, // FlagArgs: 1 lets right clicks reach the player
    kMsgHostAlpha = 0x1408,              // NumberArgs: 0..255, transparent players
    kMsgCallFunction = 0x140C,           // CallFunctionArgs
    kMsgSetReturnValue = 0x140F,         // TextArgs
    kMsgGotoFrame = 0x1509,              // NumberArgs: 0-based frame
    kMsgLoadMovie = 0x1510,              // LoadMovieArgs
    kMsgTGotoLabel = 0x1514,             // TwoTextArgs: target, label
    kMsgSetVariable = 0x151E,            // TwoTextArgs: name, value
    kMsgGetVariable = 0x1520,            // GetVariableArgs
    kMsgPutScaleMode = 0x1535,           // NumberArgs: 0 ShowAll, 1 NoBorder, 2 ExactFit, 3 NoScale
    kMsgPutAlignMode = 0x1537,           // NumberArgs: AlignMode bits
    kMsgPutBackgroundColor = 0x1539,     // NumberArgs: 0xRRGGBB, -1 for the movie's own
    kMsgPutMovie = 0x153E,               // TextArgs: path or URL
    kMsgPutWMode = 0x1544,               // TextArgs
    kMsgPutBase = 0x154E,                // TextArgs
    kMsgPutScale = 0x1552,               // TextArgs: "ShowAll", "ExactFit", "NoScale", "NoBorder"
    kMsgPutBGColor = 0x155A,             // TextArgs: "#RRGGBB"
    kMsgPutFlashVars = 0x156A,           // TextArgs
};

struct MemoryArgs {
    const void* data;
    DWORD size;
    HRESULT result;
};

struct FlagArgs {
    WORD flag;
    HRESULT result;
};

struct NumberArgs {
    LONG value;
    HRESULT result;
};

struct TextArgs {
    const wchar_t* text;
    HRESULT result;
};

struct TwoTextArgs {
    const wchar_t* first;
    const wchar_t* second;
    HRESULT result;
};

struct LoadMovieArgs {
    int layer;
    const wchar_t* url;
    HRESULT result;
};

// Without a buffer the player sets `length` to the characters the value
// needs, terminating zero included; with one it copies at most `length`
// characters, zero included (E_NOT_SUFFICIENT_BUFFER when it does not fit).
struct GetVariableArgs {
    const wchar_t* name;
    wchar_t* buffer;
    DWORD length;
    HRESULT result;
};

// The player and its host live in one process: the response comes back in
// a string the caller owns.
struct CallFunctionArgs {
    const wchar_t* request;
    std::wstring* response;
    HRESULT result;
};

// Notification codes (NMHDR::code of WM_NOTIFY to the player's parent).
enum PlayerNotification : UINT {
    kNotifyFsCommandLegacy = 0x12FD, // FsCommandNotify (as 0x12FE; older players)
    kNotifyFsCommand = 0x12FE,       // FsCommandNotify
    kNotifyFlashCall = 0x13FA,       // FlashCallNotify
    kNotifyReadyState = 0x13FB,      // NMHDR only: a movie finished loading
};

// An external call of the movie. The parent answers, before returning from
// WM_NOTIFY, with kMsgSetReturnValue (FlashHost::setReturnValue) to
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
