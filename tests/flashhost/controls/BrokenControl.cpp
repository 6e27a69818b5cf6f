// Control files that cannot serve as the player, for the start-up tests:
// built once without the player's class (LYR_BROKEN_NO_CLASS) and once with
// a player object that offers its events and automation but refuses to be
// activated in place.
#include "common/win/ComObject.h"
#include "flashhost/activex/ControlIds.h"

#include <ocidl.h>
#include <olectl.h>

namespace {

// Lives as long as the module: every reference count is a formality. Its
// automation is IDispatch alone: the player's automation id names the dual
// interface, whose table this control does not have.
class Refusing final
    : public lyr::win::ComInterfaces<
          lyr::win::Answer<IOleObject, IID_IUnknown, IID_IOleObject>,
          lyr::win::Answer<IDispatch, IID_IDispatch>,
          lyr::win::Answer<IConnectionPointContainer, IID_IConnectionPointContainer>,
          lyr::win::Answer<IConnectionPoint, IID_IConnectionPoint>> {
  public:
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    // IOleObject: everything but in-place activation.
    STDMETHODIMP SetClientSite(IOleClientSite*) override { return S_OK; }
    STDMETHODIMP GetClientSite(IOleClientSite**) override { return E_NOTIMPL; }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD) override { return S_OK; }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    // Every verb is refused, in-place activation included, so the host cannot show this object as
    // the player.
    STDMETHODIMP DoVerb(LONG, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override {
        return E_FAIL;
    }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID*) override { return E_NOTIMPL; }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unadvise(DWORD) override { return S_OK; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                        UINT*) override {
        // Every dispatch id is reported as not found, so all automation calls through IDispatch
        // fail.
        return DISP_E_MEMBERNOTFOUND;
    }

    // IConnectionPointContainer, IConnectionPoint: events are accepted.
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    // The same object serves as the connection point for whatever event interface is asked for.
    STDMETHODIMP FindConnectionPoint(REFIID, IConnectionPoint** out) override {
        *out = this;
        return S_OK;
    }
    STDMETHODIMP GetConnectionInterface(IID*) override { return E_NOTIMPL; }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer**) override {
        return E_NOTIMPL;
    }
    // The sink is not kept and the cookie is always 1, so the host's advise succeeds but no event
    // is ever sent.
    STDMETHODIMP Advise(IUnknown*, DWORD* cookie) override {
        *cookie = 1;
        return S_OK;
    }
    STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }
};

// Hands out its one embedded Refusing for every instance and ignores any outer unknown. A request
// for an interface the control lacks fails through QueryInterface.
class Factory final : public lyr::win::ComInterfaces<
                          lyr::win::Answer<IClassFactory, IID_IUnknown, IID_IClassFactory>> {
  public:
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** out) override {
        return refusing.QueryInterface(iid, out);
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

  private:
    Refusing refusing;
};

// A static object, so the factory and its Refusing live as long as the module and are never freed
// through Release.
Factory factory;

} // namespace

// The output is cleared first so that every failure leaves it null. In the no-class build every
// class id fails.
STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
    *out = nullptr;
#ifdef LYR_BROKEN_NO_CLASS
    (void)clsid;
    (void)iid;
    return CLASS_E_CLASSNOTAVAILABLE;
#else
    // Only the player's class id is served; any other class is refused.
    if (clsid != lyr::flash::ids::kControlClass)
        return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(iid, out);
#endif
}

// Always answers S_FALSE, so the module stays loaded while its static objects may still be in use.
STDAPI DllCanUnloadNow() {
    return S_FALSE;
}
