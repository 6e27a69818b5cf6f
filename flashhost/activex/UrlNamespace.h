// A process-local namespace handler for "http" registered with the URL
// moniker session: a control that loads its URLs through URL monikers gets
// the kit's held movies and the runtime's resources from it. This Wine hands
// the handler every URL of the scheme, whatever pattern is given, so URLs the
// table does not know go on to the system's own http protocol.
#pragma once

#include "common/win/UniqueHandle.h"
#include "flashhost/activex/ResourceTable.h"

#include <memory>

namespace lyr::flash {

class UrlNamespace {
  public:
    UrlNamespace() = default;
    UrlNamespace(const UrlNamespace&) = delete;
    UrlNamespace& operator=(const UrlNamespace&) = delete;
    ~UrlNamespace();

    bool registerFor(std::shared_ptr<ResourceTable> table);

  private:
    win::UniqueCom<IClassFactory> factory_;
};

} // namespace lyr::flash
