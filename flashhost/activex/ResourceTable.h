// What the kit serves to the players' URL requests: the resource handlers of
// the runtime, asked in the order they were added.
#pragma once

#include "flashhost/FlashHost.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lyr::flash {

class ResourceTable {
  public:
    ResourceHandlerId addHandler(ResourceHandler handler, void* context);
    void removeHandler(ResourceHandlerId id);

    // What a request gets: content, "not found" (a URL a handler claims
    // that names nothing it holds), or the network's (no handler claims it;
    // the system's protocol answers).
    struct Answer {
        enum class Kind { Content, NotFound, Network } kind = Kind::Network;
        std::vector<std::uint8_t> content;
    };
    Answer serve(const std::wstring& url);

  private:
    struct Handler {
        ResourceHandlerId id;
        ResourceHandler handler;
        void* context;
    };
    std::vector<Handler> handlers_;
    ResourceHandlerId lastHandler_ = 0;
};

} // namespace lyr::flash
