// The entry points of the stand-in control's DLL. It answers only for the
// player's class id and registers nothing: hosts load it by path, or a test
// registers it for its own prefix.
#include "common/win/ComObject.h"
#include "flashhost/activex/ControlIds.h"
#include "flashhost/standin/control/StandInControl.h"

#include <ole2.h>

namespace lyr::flash {

std::atomic<long> standInObjects{0};

namespace {

// Static: a reference to it is a lock on the module.
class Factory final
    : public win::ComInterfaces<win::Answer<IClassFactory, IID_IUnknown, IID_IClassFactory>> {
  public:
    STDMETHODIMP_(ULONG) AddRef() override {
        ++standInObjects;
        return 2;
    }
    STDMETHODIMP_(ULONG) Release() override {
        --standInObjects;
        return 1;
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return createStandInControl(iid, out);
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        lock ? ++standInObjects : --standInObjects;
        return S_OK;
    }
};

Factory factory;

} // namespace
} // namespace lyr::flash

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (clsid != lyr::flash::ids::kControlClass)
        return CLASS_E_CLASSNOTAVAILABLE;
    return lyr::flash::factory.QueryInterface(iid, out);
}

STDAPI DllCanUnloadNow() {
    return lyr::flash::standInObjects.load() == 0 ? S_OK : S_FALSE;
}
