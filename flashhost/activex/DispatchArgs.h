// Arguments and results of IDispatch::Invoke as this runtime's texts and
// numbers. Arguments sit in DISPPARAMS from right to left; index 0 here is
// the leftmost. Made arguments own their BSTR until VariantClear.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

namespace lyr::flash {

inline VARIANTARG makeText(const std::wstring& text) {
    VARIANTARG v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
    return v;
}

inline VARIANTARG makeLong(long value) {
    VARIANTARG v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

inline const VARIANTARG* argAt(const DISPPARAMS& params, UINT index) {
    if (!params.rgvarg || index >= params.cArgs)
        return nullptr;
    return &params.rgvarg[params.cArgs - 1 - index];
}

// A BSTR argument as it is; any other kind converted.
inline HRESULT textArg(const DISPPARAMS& params, UINT index, std::wstring& out) {
    const VARIANTARG* arg = argAt(params, index);
    if (!arg)
        return DISP_E_BADPARAMCOUNT;
    if (arg->vt == VT_BSTR) {
        out.assign(arg->bstrVal ? arg->bstrVal : L"",
                   arg->bstrVal ? SysStringLen(arg->bstrVal) : 0);
        return S_OK;
    }
    VARIANT converted;
    VariantInit(&converted);
    if (FAILED(VariantChangeType(&converted, const_cast<VARIANTARG*>(arg), 0, VT_BSTR)))
        return DISP_E_TYPEMISMATCH;
    out.assign(converted.bstrVal ? converted.bstrVal : L"",
               converted.bstrVal ? SysStringLen(converted.bstrVal) : 0);
    VariantClear(&converted);
    return S_OK;
}

inline HRESULT longArg(const DISPPARAMS& params, UINT index, long& out) {
    const VARIANTARG* arg = argAt(params, index);
    if (!arg)
        return DISP_E_BADPARAMCOUNT;
    VARIANT converted;
    VariantInit(&converted);
    if (FAILED(VariantChangeType(&converted, const_cast<VARIANTARG*>(arg), 0, VT_I4)))
        return DISP_E_TYPEMISMATCH;
    out = converted.lVal;
    return S_OK;
}

inline HRESULT putText(VARIANT* result, const std::wstring& text) {
    if (!result)
        return S_OK;
    *result = makeText(text);
    return result->bstrVal || text.empty() ? S_OK : E_OUTOFMEMORY;
}

inline HRESULT putLong(VARIANT* result, long value) {
    if (result)
        *result = makeLong(value);
    return S_OK;
}

} // namespace lyr::flash
