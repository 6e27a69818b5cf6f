// lyr.Application.Kiosk: locks the machine down through the kiosk locking
// library. Exists in kiosk projects only; its commands take no arguments
// and answer the empty text.
#pragma once

#include "modules/ModuleConventions.h"

#include <functional>
#include <string>

namespace kiosklock {
class Binding;
}

namespace lyr::modules {

class KioskModule final : public BuiltInModule {
  public:
    // `prepareLibrary` readies the library (written out and bound by the
    // application) and answers its entry points, null when it cannot;
    // `libraryFolder` is where the library file lies.
    KioskModule(std::function<const kiosklock::Binding*()> prepareLibrary,
                std::wstring libraryFolder);

    // False, stopping start-up, when the library cannot be prepared.
    bool init() override;

  private:
    void installLoginScreen() const;

    std::function<const kiosklock::Binding*()> prepareLibrary_;
    std::wstring libraryFolder_;
    const kiosklock::Binding* lock_ = nullptr;
};

} // namespace lyr::modules
