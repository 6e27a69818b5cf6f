#include "flashhost/activex/ResourceTable.h"

#include "common/win/UniqueHandle.h"

namespace lyr::flash {
namespace {

constexpr std::size_t kMaxResource = 256u << 20;

std::optional<std::vector<std::uint8_t>> readStream(IStream* stream) {
    std::vector<std::uint8_t> out;
    std::uint8_t chunk[65536];
    for (;;) {
        ULONG got = 0;
        HRESULT hr = stream->Read(chunk, sizeof chunk, &got);
        if (FAILED(hr))
            return std::nullopt;
        out.insert(out.end(), chunk, chunk + got);
        if (out.size() > kMaxResource)
            return std::nullopt;
        if (hr != S_OK || got == 0)
            return out;
    }
}

} // namespace

ResourceHandlerId ResourceTable::addHandler(ResourceHandler handler, void* context) {
    if (!handler)
        return 0;
    handlers_.push_back({++lastHandler_, handler, context});
    return lastHandler_;
}

void ResourceTable::removeHandler(ResourceHandlerId id) {
    std::erase_if(handlers_, [id](const Handler& h) { return h.id == id; });
}

std::optional<std::vector<std::uint8_t>> ResourceTable::serve(const std::wstring& url) {
    // A handler may add or remove handlers while it runs.
    const std::vector<Handler> handlers = handlers_;
    for (const Handler& h : handlers) {
        win::UniqueCom<IStream> stream;
        const HRESULT hr = h.handler(h.context, url.c_str(), stream.put());
        if (hr == S_OK && stream) {
            const LARGE_INTEGER start{};
            stream->Seek(start, STREAM_SEEK_SET, nullptr);
            return readStream(stream.get());
        }
    }
    return std::nullopt;
}

} // namespace lyr::flash
