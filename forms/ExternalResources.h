// Serving the files a movie requests (see ResourcePath.h for which URL names
// which file): the player kit asks every form's handler in turn.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <string>

namespace lyr::forms {

// A stream over the whole file behind `url`, positioned at its start; E_FAIL
// when the URL is refused or the file does not open.
HRESULT openExternalResource(const std::wstring& url, const std::wstring& workingFolder,
                             IStream** stream);

// The kit's handler; `context` is the form, whose application gives the
// working folder at the moment of the request.
HRESULT externalResourceHandler(void* context, const wchar_t* url, IStream** stream);

} // namespace lyr::forms
