#include "forms/ExternalResources.h"

#include "common/win/UniqueHandle.h"
#include "forms/Form.h"
#include "forms/ResourcePath.h"

#include <vector>

namespace lyr::forms {
namespace {

constexpr DWORD kReadChunk = 1048576;

} // namespace

HRESULT openExternalResource(const std::wstring& url, const std::wstring& workingFolder,
                             IStream** stream) {
    if (!stream)
        return E_POINTER;
    *stream = nullptr;
    const auto path = localPathForUrl(url, workingFolder);
    if (!path)
        return E_FAIL;
    win::UniqueFile file(CreateFileW(path->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return E_FAIL;

    win::UniqueCom<IStream> memory;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, memory.put())))
        return E_FAIL;
    std::vector<unsigned char> chunk(kReadChunk);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.get(), chunk.data(), kReadChunk, &read, nullptr) || read == 0)
            break;
        ULONG written = 0;
        if (FAILED(memory->Write(chunk.data(), read, &written)) || written != read)
            return E_FAIL;
    }
    file.reset();
    const LARGE_INTEGER start{};
    memory->Seek(start, STREAM_SEEK_SET, nullptr);
    *stream = memory.release();
    return S_OK;
}

HRESULT externalResourceHandler(void* context, const wchar_t* url, IStream** stream) {
    if (!context || !url)
        return E_FAIL;
    try {
        const Form& form = *static_cast<const Form*>(context);
        return openExternalResource(url, form.app().currentDirectory(), stream);
    } catch (...) {
        return E_FAIL;
    }
}

} // namespace lyr::forms
