/*
 * Finds the player control and gets its class factory, either by loading a control file and
 * calling its exported DllGetClassObject or by asking COM for the registered class. In both cases
 * the factory's module is pinned. On failure a short reason is written to why, which is left
 * untouched on success.
 */
#include "flashhost/activex/PlayerControl.h"

#include "flashhost/activex/ControlIds.h"

#include "common/win/CodeFile.h"

#include <cwchar>

namespace lyr::flash {
namespace {

// A control may still run threads of its own after its last object is
// released, so its code stays loaded until the process ends: the module
// that holds the class object's code is pinned.
void keepLoaded(IClassFactory& factory) {
    HMODULE module = nullptr;
    // The first pointer in a COM object is its virtual table pointer, an address inside the module
    // that implements the factory; FROM_ADDRESS finds that module and PIN keeps it loaded until
    // the process ends.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       *reinterpret_cast<LPCWSTR*>(&factory), &module);
}

} // namespace

std::wstring hresultText(HRESULT hr) {
    wchar_t text[16];
    // 0x plus eight hex digits and the terminator take 11 of the 16 characters; E_FAIL gives
    // 0x80004005.
    swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

std::optional<PlayerControl> loadControlFile(const std::wstring& path, std::wstring& why) {
    // Checked first so a missing file gets its own message rather than a load error.
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        why = L"not found";
        return std::nullopt;
    }
    PlayerControl control;
    // module is declared before factory, so the factory is released before the module is freed.
    control.module.reset(win::loadCodeFile(path));
    if (!control.module) {
        why = L"cannot be loaded (error " + std::to_wstring(GetLastError()) + L")";
        return std::nullopt;
    }
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto entry = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void (*)()>(GetProcAddress(control.module.get(), "DllGetClassObject")));
    if (!entry) {
        why = L"is not a control (no DllGetClassObject)";
        return std::nullopt;
    }
    const HRESULT hr = entry(ids::kControlClass, IID_IClassFactory, control.factory.putVoid());
    if (FAILED(hr) || !control.factory) {
        why = L"does not offer the player class (" + hresultText(hr) + L")";
        return std::nullopt;
    }
    keepLoaded(*control.factory.get());
    control.source = path;
    return control;
}

std::optional<PlayerControl> registeredControl(std::wstring& why) {
    PlayerControl control;
    // Needs COM initialised on the calling thread.
    const HRESULT hr = CoGetClassObject(ids::kControlClass, CLSCTX_INPROC_SERVER, nullptr,
                                        IID_IClassFactory, control.factory.putVoid());
    if (FAILED(hr) || !control.factory) {
        why = hr == REGDB_E_CLASSNOTREG ? L"not registered"
                                        : L"unavailable (" + hresultText(hr) + L")";
        return std::nullopt;
    }
    keepLoaded(*control.factory.get());
    control.source = L"the registered player control";
    return control;
}

} // namespace lyr::flash
