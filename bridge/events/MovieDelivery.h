// The one road from the runtime to a movie. Everything the host sends is a
// function name and text arguments joined with kArgumentJoiner; it reaches the
// movie in one of two ways:
//
// - set-variable route: the movie variable "lyr.__callFunction" is set to the
//   joined text (the movie-side library splits it and calls the function);
// - callback route, for forms whose movie announced "lyr.flash9ready": the
//   player's CallFunction with the request
//     <invoke name="LYRAS3EVENTCALLBACK"><arguments><string>JOINED</string></arguments></invoke>
//   with the text XML-escaped as in the player's own requests (the player
//   rejects a request that is not well-formed, and the event would be lost).
//
// Event records always take the set-variable route.
#pragma once

#include <string>
#include <string_view>

namespace lyr {
class FormInterface;
}

namespace lyr::events {

inline constexpr std::wstring_view kArgumentJoiner = L"!}}v{}!";
inline constexpr std::wstring_view kCallFunctionVariable = L"lyr.__callFunction";
inline constexpr std::wstring_view kDispatchEventFunction = L"lyr.__dispatchEvent";
inline constexpr std::wstring_view kEventCallbackFunction = L"LYRAS3EVENTCALLBACK";

// The argument text cut at every separator (empty pieces kept; an empty or
// absent separator keeps the text whole) and joined with kArgumentJoiner.
std::wstring joinArguments(std::wstring_view arguments, std::wstring_view separator);

// The callback-route request for a function and its joined arguments.
std::wstring callbackRequest(std::wstring_view function, std::wstring_view joinedArguments);

// Sends by the form's route. The callback route always answers true (the
// player's reply is not looked at); the set-variable route answers false when
// the player refused the variable.
bool sendToMovie(FormInterface& form, std::wstring_view function, std::wstring_view arguments,
                 std::wstring_view separator);

// Always the set-variable route, whatever the form's callback mode; offered to
// extension modules through the form interface.
bool callMovieFunction(FormInterface& form, std::wstring_view function, std::wstring_view arguments,
                       std::wstring_view separator);

} // namespace lyr::events
