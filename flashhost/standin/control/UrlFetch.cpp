/*
 * Reads the bytes a movie asks for, either from the disk or through a URL moniker, and refuses
 * anything larger than kMaxResource. fetchUrl chooses the path by the URL's shape. A file URL or a
 * plain path goes to readFile. Any other URL with a scheme goes to fetchThroughMoniker. That
 * function binds asynchronously with a stack-held Download as the status callback, then pumps
 * every message except WM_TIMER until the binding stops or 30 seconds pass. Every failure, timeout
 * or oversize resource ends as nullopt.
 */
#include "flashhost/standin/control/UrlFetch.h"

#include "common/win/ComObject.h"
#include "common/win/UniqueHandle.h"

#include <windows.h>
#include <urlmon.h>

#include <algorithm>
#include <new>

namespace lyr::flash {
namespace {

// 256 << 20 is 268,435,456 bytes. The same cap applies to disk reads and downloads, and it keeps
// the DWORD cast in readFile in range.
constexpr std::size_t kMaxResource = 256u << 20;
constexpr DWORD kBindTimeoutMs = 30000;

// Reads the whole file in one buffer sized from GetFileSizeEx. ReadFile may return fewer bytes
// than asked, so the loop continues from done. A zero-byte read before the buffer is full means
// the file ended early, and that is treated as failure rather than looping forever.
std::optional<std::vector<std::uint8_t>> readFile(const std::wstring& path) {
    win::UniqueFile file{CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (!file)
        return std::nullopt;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > LONGLONG(kMaxResource))
        return std::nullopt;
    std::vector<std::uint8_t> out(std::size_t(size.QuadPart));
    std::size_t done = 0;
    while (done < out.size()) {
        DWORD got = 0;
        if (!ReadFile(file.get(), out.data() + done, DWORD(out.size() - done), &got, nullptr) ||
            got == 0)
            return std::nullopt;
        done += got;
    }
    return out;
}

// Collects an asynchronous binding: the data as it arrives, the end result.
class Download final
    : public win::ComInterfaces<
          win::Answer<IBindStatusCallback, IID_IUnknown, IID_IBindStatusCallback>> {
  public:
    bool done() const { return done_; }
    // The stop result alone is not enough: a download cut off at the size cap is refused even if
    // the binding reports success.
    bool ok() const { return done_ && SUCCEEDED(result_) && !tooLarge_; }
    std::vector<std::uint8_t> take() { return std::move(data_); }

    // Lives on the stack of fetchUrl, which outlasts the binding.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    // Both counts are constants, so no Release ever tries to free this object.
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    STDMETHODIMP OnStartBinding(DWORD, IBinding*) override { return S_OK; }
    STDMETHODIMP GetPriority(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP OnLowResource(DWORD) override { return S_OK; }
    STDMETHODIMP OnProgress(ULONG, ULONG, ULONG, LPCWSTR) override { return S_OK; }
    // This is the only place done_ turns true, and the wait loop in fetchThroughMoniker watches
    // for it.
    STDMETHODIMP OnStopBinding(HRESULT result, LPCWSTR) override {
        result_ = result;
        done_ = true;
        return S_OK;
    }
    STDMETHODIMP GetBindInfo(DWORD* flags, BINDINFO* info) override {
        if (!flags || !info)
            return E_POINTER;
        *flags = BINDF_ASYNCHRONOUS | BINDF_ASYNCSTORAGE | BINDF_PULLDATA | BINDF_GETNEWESTVERSION |
                 BINDF_NOWRITECACHE;
        // The caller's cbSize is kept, so only as many bytes as the caller's BINDINFO has are
        // cleared.
        const ULONG size = info->cbSize;
        ZeroMemory(info, size);
        info->cbSize = size;
        info->dwBindVerb = BINDVERB_GET;
        return S_OK;
    }
    // In pull mode each notification drains the stream in 64 KiB reads until Read returns anything
    // but S_OK or gives zero bytes. Later data arrives in later notifications. The size is checked
    // after appending, so data_ may pass the cap by up to one chunk before tooLarge_ is set.
    STDMETHODIMP OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM* medium) override {
        if (!medium || medium->tymed != TYMED_ISTREAM || !medium->pstm)
            return S_OK;
        std::uint8_t chunk[65536];
        for (;;) {
            ULONG got = 0;
            const HRESULT hr = medium->pstm->Read(chunk, sizeof chunk, &got);
            data_.insert(data_.end(), chunk, chunk + got);
            if (data_.size() > kMaxResource) {
                tooLarge_ = true;
                return E_ABORT;
            }
            if (hr != S_OK || got == 0)
                return S_OK;
        }
    }
    STDMETHODIMP OnObjectAvailable(REFIID, IUnknown*) override { return S_OK; }

  private:
    std::vector<std::uint8_t> data_;
    HRESULT result_ = E_PENDING;
    bool done_ = false;
    bool tooLarge_ = false;
};

// Lets the binding's notifications through while it runs; the frame clock
// is held back, so no frame of the movie runs inside a request of its own.
void pumpBindingMessages() {
    MSG msg;
    // Two passes cover messages 0 to WM_TIMER-1 and WM_TIMER+1 to the top. Only WM_TIMER is
    // skipped, so timer messages stay queued until the fetch returns.
    for (UINT range : {0u, 1u}) {
        const UINT first = range == 0 ? 0 : WM_TIMER + 1;
        const UINT last = range == 0 ? WM_TIMER - 1 : 0xFFFFFFFF;
        while (PeekMessageW(&msg, nullptr, first, last, PM_REMOVE)) {
            // WM_QUIT is posted again so the thread's own message loop still sees it after the
            // fetch.
            if (msg.message == WM_QUIT) {
                PostQuitMessage(int(msg.wParam));
                return;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

std::optional<std::vector<std::uint8_t>> fetchThroughMoniker(const std::wstring& url) {
    win::UniqueCom<IMoniker> moniker;
    if (FAILED(CreateURLMonikerEx(nullptr, url.c_str(), moniker.put(), URL_MK_UNIFORM)))
        return std::nullopt;
    win::UniqueCom<IBindCtx> context;
    if (FAILED(CreateBindCtx(0, context.put())))
        return std::nullopt;
    Download download;
    if (FAILED(RegisterBindStatusCallback(context.get(), &download, nullptr, 0)))
        return std::nullopt;
    win::UniqueCom<IStream> stream;
    const HRESULT hr =
        moniker->BindToStorage(context.get(), nullptr, IID_IStream, stream.putVoid());
    // A failed bind is only fatal if OnStopBinding has not run yet. If it has run, the result it
    // stored decides through ok() below.
    if (FAILED(hr) && !download.done()) {
        RevokeBindStatusCallback(context.get(), &download);
        return std::nullopt;
    }
    const DWORD start = GetTickCount();
    // The unsigned subtraction stays correct when GetTickCount wraps around.
    while (!download.done() && GetTickCount() - start < kBindTimeoutMs) {
        pumpBindingMessages();
        if (!download.done())
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    // The callback is revoked before the function returns, whether the binding finished or timed
    // out; after a timeout done() is false, so ok() fails.
    RevokeBindStatusCallback(context.get(), &download);
    if (!download.ok())
        return std::nullopt;
    return download.take();
}

} // namespace

std::optional<std::vector<std::uint8_t>> fetchUrl(const std::wstring& url) {
    static const std::wstring fileScheme = L"file:///";
    if (url.compare(0, fileScheme.size(), fileScheme) == 0) {
        std::wstring path = url.substr(fileScheme.size());
        std::replace(path.begin(), path.end(), L'/', L'\\');
        return readFile(path);
    }
    if (url.find(L"://") != std::wstring::npos)
        return fetchThroughMoniker(url);
    return readFile(url);
}

} // namespace lyr::flash
