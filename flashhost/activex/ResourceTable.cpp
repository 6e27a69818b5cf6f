/*
 * Serves a URL from registered handler callbacks, tried in the order they were added. Each handler
 * may pass, answer with a stream or fail. An answered stream is read whole into memory, up to
 * kMaxResourceSize.
 */
#include "flashhost/activex/ResourceTable.h"

#include "common/win/UniqueHandle.h"

#include <urlmon.h>

namespace lyr::flash {
namespace {

std::optional<std::vector<std::uint8_t>> readStream(IStream* stream) {
    // A stream that knows its size is judged before anything is copied.
    STATSTG stat{};
    if (SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) && stat.cbSize.QuadPart > kMaxResourceSize)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    std::uint8_t chunk[65536];
    for (;;) {
        ULONG got = 0;
        HRESULT hr = stream->Read(chunk, sizeof chunk, &got);
        if (FAILED(hr))
            return std::nullopt;
        out.insert(out.end(), chunk, chunk + got);
        // Checked after each chunk, so a stream of unknown size is abandoned at most one 64 KiB
        // chunk past the cap.
        if (out.size() > kMaxResourceSize)
            return std::nullopt;
        if (hr != S_OK || got == 0)
            return out;
    }
}

} // namespace

ResourceHandlerId ResourceTable::addHandler(ResourceHandler handler, void* context) {
    // Ids start at 1, so 0 never names a handler and removing it does nothing.
    if (!handler)
        return 0;
    handlers_.push_back({++lastHandler_, handler, context});
    return lastHandler_;
}

void ResourceTable::removeHandler(ResourceHandlerId id) {
    std::erase_if(handlers_, [id](const Handler& h) { return h.id == id; });
}

ResourceTable::Answer ResourceTable::serve(const std::wstring& url) {
    using Kind = Answer::Kind;
    // A handler may add or remove handlers while it runs.
    const std::vector<Handler> handlers = handlers_;
    for (const Handler& h : handlers) {
        win::UniqueCom<IStream> stream;
        const HRESULT hr = h.handler(h.context, url.c_str(), stream.put());
        // Only this result passes the URL on; any other failure or a null stream ends the search
        // as NotFound.
        if (hr == INET_E_USE_DEFAULT_PROTOCOLHANDLER)
            continue;
        if (hr != S_OK || !stream)
            return {Kind::NotFound, {}};
        const LARGE_INTEGER start{};
        // A handler may return its stream positioned anywhere, so reading starts from the
        // beginning.
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
        auto content = readStream(stream.get());
        if (!content)
            return {Kind::NotFound, {}};
        return {Kind::Content, std::move(*content)};
    }
    // No handler claimed the URL, so it is left to the network.
    return {Kind::Network, {}};
}

} // namespace lyr::flash
