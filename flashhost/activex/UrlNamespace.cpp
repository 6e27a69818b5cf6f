/*
 * Registers a process-local handler for the http scheme with the URL moniker session and answers
 * each request from a shared ResourceTable. The session asks ProtocolFactory for one Protocol per
 * request. Start asks the table, then reports held content from memory, fails as not found, or
 * creates the system's http protocol and forwards every later call to it. UrlNamespace keeps the
 * factory so that its destructor can unregister it.
 */
#include "flashhost/activex/UrlNamespace.h"

#include "common/win/ComObject.h"

#include <urlmon.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace lyr::flash {
namespace {

constexpr wchar_t kScheme[] = L"http";

// {2B7F4C1E-9A3D-4E8B-B6F0-1C5D7A9E3F24}: the handler's own class, never registered.
constexpr CLSID kHandlerClass = {
    0x2B7F4C1E, 0x9A3D, 0x4E8B, {0xB6, 0xF0, 0x1C, 0x5D, 0x7A, 0x9E, 0x3F, 0x24}};

// One request: served from the table, answered as not found, or passed
// through to the system's protocol.
class Protocol final
    : public win::ComObject<Protocol,
                            win::Answer<IInternetProtocol, IID_IUnknown, IID_IInternetProtocolRoot,
                                        IID_IInternetProtocol>> {
  public:
    explicit Protocol(std::shared_ptr<ResourceTable> table) : table_(std::move(table)) {}

    STDMETHODIMP Start(LPCWSTR url, IInternetProtocolSink* sink, IInternetBindInfo* bindInfo,
                       DWORD flags, HANDLE_PTR reserved) override {
        // The URL selects the answer and the sink receives the data or the result, so both are
        // required.
        if (!url || !sink)
            return E_INVALIDARG;
        ResourceTable::Answer answer;
        // An exception from a handler becomes not found instead of crossing the COM boundary.
        try {
            answer = table_->serve(url);
        } catch (...) {
            answer.kind = ResourceTable::Answer::Kind::NotFound;
        }
        if (answer.kind == ResourceTable::Answer::Kind::NotFound)
            return INET_E_RESOURCE_NOT_FOUND;
        if (answer.kind == ResourceTable::Answer::Kind::Network) {
            // Handed on untouched: the system's protocol may fetch it, the
            // disk never serves it.
            if (FAILED(CoCreateInstance(CLSID_HttpProtocol, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IInternetProtocol, inner_.putVoid())))
                return INET_E_RESOURCE_NOT_FOUND;
            // From here on inner_ is set, and each other method forwards to it.
            return inner_->Start(url, sink, bindInfo, flags, reserved);
        }
        // Held content goes out in one notification carrying the first, last and fully-available
        // flags, with the total size as both progress and maximum. Success is reported next, and
        // the binding then pulls the bytes through Read.
        data_ = std::move(answer.content);
        const ULONG size = ULONG(data_.size());
        sink->ReportData(BSCF_FIRSTDATANOTIFICATION | BSCF_LASTDATANOTIFICATION |
                             BSCF_DATAFULLYAVAILABLE,
                         size, size);
        sink->ReportResult(S_OK, 0, nullptr);
        return S_OK;
    }
    STDMETHODIMP Continue(PROTOCOLDATA* data) override {
        return inner_ ? inner_->Continue(data) : S_OK;
    }
    STDMETHODIMP Abort(HRESULT reason, DWORD options) override {
        return inner_ ? inner_->Abort(reason, options) : S_OK;
    }
    STDMETHODIMP Terminate(DWORD options) override {
        return inner_ ? inner_->Terminate(options) : S_OK;
    }
    STDMETHODIMP Suspend() override { return inner_ ? inner_->Suspend() : E_NOTIMPL; }
    STDMETHODIMP Resume() override { return inner_ ? inner_->Resume() : E_NOTIMPL; }
    STDMETHODIMP Read(void* buffer, ULONG size, ULONG* read) override {
        if (inner_)
            return inner_->Read(buffer, size, read);
        if (!buffer || !read)
            return E_POINTER;
        // For 10 bytes and a 4-byte buffer, three calls return 4, 4 and 2 bytes with S_OK, S_OK
        // and S_FALSE. Empty content gives 0 bytes and S_FALSE on the first call.
        const std::size_t left = data_.size() - position_;
        const ULONG count = ULONG(std::min<std::size_t>(left, size));
        if (count)
            std::memcpy(buffer, data_.data() + position_, count);
        position_ += count;
        *read = count;
        return position_ < data_.size() ? S_OK : S_FALSE;
    }
    STDMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
        return inner_ ? inner_->Seek(move, origin, position) : E_NOTIMPL;
    }
    STDMETHODIMP LockRequest(DWORD options) override {
        return inner_ ? inner_->LockRequest(options) : S_OK;
    }
    STDMETHODIMP UnlockRequest() override { return inner_ ? inner_->UnlockRequest() : S_OK; }

  private:
    std::shared_ptr<ResourceTable> table_;
    // Non-empty only for passed-through requests; its presence selects forwarding in every method.
    win::UniqueCom<IInternetProtocol> inner_;
    std::vector<std::uint8_t> data_;
    std::size_t position_ = 0;
};

class ProtocolFactory final
    : public win::ComObject<ProtocolFactory,
                            win::Answer<IClassFactory, IID_IUnknown, IID_IClassFactory>> {
  public:
    explicit ProtocolFactory(std::shared_ptr<ResourceTable> table) : table_(std::move(table)) {}

    // Aggregation is refused; the moniker then asks again without it.
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // A failed allocation becomes E_OUTOFMEMORY rather than an exception.
        auto* protocol = new (std::nothrow) Protocol(table_);
        if (!protocol)
            return E_OUTOFMEMORY;
        const HRESULT hr = protocol->QueryInterface(iid, out);
        // Drops the local reference, leaving the one QueryInterface gave the caller; after a
        // failed query none remains.
        protocol->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

  private:
    std::shared_ptr<ResourceTable> table_;
};

// Empty when CoInternetGetSession fails; both callers test it before use.
win::UniqueCom<IInternetSession> urlSession() {
    win::UniqueCom<IInternetSession> session;
    CoInternetGetSession(0, session.put(), 0);
    return session;
}

} // namespace

// factory_ is set only after registration succeeds, so a false return leaves nothing registered
// for the destructor to undo.
bool UrlNamespace::registerFor(std::shared_ptr<ResourceTable> table) {
    auto session = urlSession();
    if (!session)
        return false;
    win::UniqueCom<IClassFactory> factory{new (std::nothrow) ProtocolFactory(std::move(table))};
    if (!factory)
        return false;
    if (FAILED(session->RegisterNameSpace(factory.get(), kHandlerClass, kScheme, 0, nullptr, 0)))
        return false;
    factory_ = std::move(factory);
    return true;
}

UrlNamespace::~UrlNamespace() {
    if (!factory_)
        return;
    // If the session cannot be obtained here, the registration stays in place.
    if (auto session = urlSession())
        session->UnregisterNameSpace(factory_.get(), kScheme);
}

} // namespace lyr::flash
