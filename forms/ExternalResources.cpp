/*
 * Answers a movie's request for a working-folder file by reading the whole file into an in-memory
 * stream, and leaves any other URL to the default handler. The handler takes the form from its
 * context and asks it for the current working folder on every request.
 */
#include "forms/ExternalResources.h"

#include "common/win/UniqueHandle.h"
#include "flashhost/FlashHost.h"
#include "forms/Form.h"
#include "forms/ResourcePath.h"

#include <urlmon.h>

#include <vector>

namespace lyr::forms {
namespace {

// Files are read in chunks of 1 MiB.
constexpr DWORD kReadChunk = 1048576;

} // namespace

HRESULT openExternalResource(const std::wstring& url, const std::wstring& workingFolder,
                             IStream** stream) {
    // The out pointer is cleared first, so every failure leaves it null.
    if (!stream)
        return E_POINTER;
    *stream = nullptr;
    if (!isWorkingFolderUrl(url))
        return INET_E_USE_DEFAULT_PROTOCOLHANDLER;
    const auto path = localPathForUrl(url, workingFolder);
    if (!path)
        return INET_E_RESOURCE_NOT_FOUND;
    win::UniqueFile file(CreateFileW(path->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return INET_E_RESOURCE_NOT_FOUND;
    // The size is judged before any memory is taken for the content.
    LARGE_INTEGER size{};
    // A negative size or one above the cap is refused before any memory is reserved.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
        static_cast<std::uint64_t>(size.QuadPart) > flash::kMaxResourceSize)
        return INET_E_RESOURCE_NOT_FOUND;

    win::UniqueCom<IStream> memory;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, memory.put())))
        return E_OUTOFMEMORY;
    ULARGE_INTEGER reserved{};
    reserved.QuadPart = static_cast<std::uint64_t>(size.QuadPart);
    // The stream is sized to the whole file up front; it is cut to what was actually read after
    // the loop.
    if (FAILED(memory->SetSize(reserved)))
        return E_OUTOFMEMORY;
    std::vector<unsigned char> chunk(kReadChunk);
    std::uint64_t total = 0;
    for (;;) {
        DWORD read = 0;
        // A read of zero bytes is the end of the file; a read error also ends the loop and keeps
        // what was read.
        if (!ReadFile(file.get(), chunk.data(), kReadChunk, &read, nullptr) || read == 0)
            break;
        // A file that grows while it is read stops at the cap all the same.
        total += read;
        if (total > flash::kMaxResourceSize)
            return INET_E_RESOURCE_NOT_FOUND;
        ULONG written = 0;
        if (FAILED(memory->Write(chunk.data(), read, &written)) || written != read)
            return E_OUTOFMEMORY;
    }
    file.reset();
    ULARGE_INTEGER actual{};
    actual.QuadPart = total;
    // A file that shrank while being read, say from 3 MB to 2 MB, yields a 2 MB stream.
    memory->SetSize(actual);
    const LARGE_INTEGER start{};
    // The writes left the position at the end; the caller must read from the start.
    memory->Seek(start, STREAM_SEEK_SET, nullptr);
    *stream = memory.release();
    return S_OK;
}

HRESULT externalResourceHandler(void* context, const wchar_t* url, IStream** stream) {
    // Without a form or a URL, the request is left to the default handler.
    if (!context || !url)
        return INET_E_USE_DEFAULT_PROTOCOLHANDLER;
    // Building the strings can throw; any exception becomes E_OUTOFMEMORY, so none leaves through
    // the kit's callback.
    try {
        const Form& form = *static_cast<const Form*>(context);
        return openExternalResource(url, form.app().currentDirectory(), stream);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

} // namespace lyr::forms
