// What the kit serves to the players' URL requests: the movies handed over
// from memory, each under a URL of its own, and the resource handlers of
// the runtime, asked in the order they were added.
#pragma once

#include "flashhost/FlashHost.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lyr::flash {

class ResourceTable {
  public:
    ResourceHandlerId addHandler(ResourceHandler handler, void* context);
    void removeHandler(ResourceHandlerId id);

    // Keeps the movie under a new URL, dropping what `slot` held before.
    std::wstring holdMovie(unsigned& slot, std::span<const std::uint8_t> data);
    void dropMovie(unsigned& slot);

    // The content for a URL, or nothing when neither a held movie nor a
    // handler has it.
    std::optional<std::vector<std::uint8_t>> serve(const std::wstring& url);

  private:
    struct Handler {
        ResourceHandlerId id;
        ResourceHandler handler;
        void* context;
    };
    std::vector<Handler> handlers_;
    ResourceHandlerId lastHandler_ = 0;
    std::map<unsigned, std::vector<std::uint8_t>> movies_;
    unsigned lastMovie_ = 0;
};

// "http://lyrmemory/movie<n>.swf": the URL of a held movie.
inline constexpr wchar_t kMemoryMoviePrefix[] = L"http://lyrmemory/movie";

} // namespace lyr::flash
