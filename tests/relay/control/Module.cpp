// The entry points of the relay control's DLL: the control shell around the
// relay engine, answering for the player's class id. Nothing is registered;
// projectors load it by path as flash.ocx.
#include "common/win/ComObject.h"
#include "flashhost/activex/ControlIds.h"
#include "flashhost/standin/control/ControlShell.h"
#include "tests/relay/control/RelayEngine.h"

#include <ole2.h>

#include <atomic>

namespace {

std::atomic<long> relayObjects{0};

// Static: a reference to it is a lock on the module.
class Factory final : public lyr::win::ComInterfaces<
                          lyr::win::Answer<IClassFactory, IID_IUnknown, IID_IClassFactory>> {
  public:
    STDMETHODIMP_(ULONG) AddRef() override {
        ++relayObjects;
        return 2;
    }
    STDMETHODIMP_(ULONG) Release() override {
        --relayObjects;
        return 1;
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return lyr::flash::createControlShell(lyr::relay::makeRelayEngine(), relayObjects, iid,
                                              out);
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        lock ? ++relayObjects : --relayObjects;
        return S_OK;
    }
};

Factory factory;

} // namespace

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (clsid != lyr::flash::ids::kControlClass)
        return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(iid, out);
}

STDAPI DllCanUnloadNow() {
    return relayObjects.load() == 0 ? S_OK : S_FALSE;
}
