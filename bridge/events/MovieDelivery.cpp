/*
 * Delivers a function call to a form's movie. The argument text is re-joined with kArgumentJoiner,
 * and sendToMovie then picks the route. Callback-mode forms get an XML invoke request, except for
 * the dispatcher function. All other cases set the call variable through sendByVariable.
 * callMovieFunction skips the choice and always takes the variable route.
 */
#include "bridge/events/MovieDelivery.h"

#include "common/text/TextUtil.h"
#include "common/text/Xml.h"
#include "sdk/FormInterface.h"

#include <vector>

namespace lyr::events {

std::wstring joinArguments(std::wstring_view arguments, std::wstring_view separator) {
    std::vector<std::wstring> pieces;
    TextUtil::split(arguments, separator, pieces);
    return TextUtil::join(pieces, kArgumentJoiner);
}

std::wstring callbackRequest(std::wstring_view function, std::wstring_view joinedArguments) {
    std::wstring request;
    // The reserve is only a starting estimate. XML escaping can make the text longer, and the
    // string then grows.
    request.reserve(96 + function.size() + joinedArguments.size());
    request.append(L"<invoke name=\"")
        .append(kEventCallbackFunction)
        .append(L"\"><arguments><string>")
        .append(text::xmlEscape(function))
        .append(kArgumentJoiner)
        .append(text::xmlEscape(joinedArguments))
        .append(L"</string></arguments></invoke>");
    return request;
}

bool sendToMovie(FormInterface& form, std::wstring_view function, std::wstring_view arguments,
                 std::wstring_view separator) {
    const std::wstring joined = joinArguments(arguments, separator);
    // Dispatch records never take the callback route, even on callback-mode forms.
    if (form.callbackMode && function != kDispatchEventFunction) {
        form.sendXmlToMovie(callbackRequest(function, joined));
        // True is returned without looking at the player's reply.
        return true;
    }
    // The result is whatever sendByVariable reports.
    return form.sendByVariable(std::wstring(function), joined);
}

bool callMovieFunction(FormInterface& form, std::wstring_view function, std::wstring_view arguments,
                       std::wstring_view separator) {
    return form.sendByVariable(std::wstring(function), joinArguments(arguments, separator));
}

} // namespace lyr::events
