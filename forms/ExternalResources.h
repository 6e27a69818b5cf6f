// Serving the files a movie requests (see ResourcePath.h for which URL names
// which file): the player kit asks every form's handler in turn.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <string>

namespace lyr::forms {

// A stream over the whole file behind a working-folder URL, positioned at its
// start; INET_E_RESOURCE_NOT_FOUND when the request is refused, the file does
// not open or is larger than the kit hands over; and for any other URL
// INET_E_USE_DEFAULT_PROTOCOLHANDLER: it is not ours to answer.
HRESULT openExternalResource(const std::wstring& url, const std::wstring& workingFolder,
                             IStream** stream);

// The kit's handler; `context` is the form, whose application gives the
// working folder at the moment of the request.
HRESULT externalResourceHandler(void* context, const wchar_t* url, IStream** stream);

} // namespace lyr::forms
