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

    // The content for a URL, or nothing when no handler has it.
    std::optional<std::vector<std::uint8_t>> serve(const std::wstring& url);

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
