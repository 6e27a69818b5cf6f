#include "flashhost/standin/StandInKit.h"

#include "common/win/UniqueHandle.h"
#include "flashhost/MessageFlashHost.h"
#include "flashhost/standin/PlayerCode.h"
#include "flashhost/standin/StandInWindow.h"

#include <algorithm>
#include <vector>

namespace lyr::flash {
namespace {

// Cap on any resource read: 256 << 20 = 268,435,456 bytes (256 MiB).
constexpr std::size_t kMaxResource = 256u << 20;

// Reads in 64 KiB chunks until Read returns something other than S_OK, or no bytes. It fails on a
// read error or once the total passes the cap.
std::optional<std::vector<std::uint8_t>> readStream(IStream* stream) {
    std::vector<std::uint8_t> out;
    std::uint8_t chunk[65536];
    for (;;) {
        ULONG got = 0;
        HRESULT hr = stream->Read(chunk, sizeof chunk, &got);
        if (FAILED(hr))
            return std::nullopt;
        out.insert(out.end(), chunk, chunk + got);
        // Checked after appending, so the buffer can reach the cap plus one chunk before the
        // stream is rejected.
        if (out.size() > kMaxResource)
            return std::nullopt;
        if (hr != S_OK || got == 0)
            return out;
    }
}

// Sizes the buffer from the file size up front. A read that returns no bytes before the buffer is
// full makes the whole read fail rather than return a short result.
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

// "file:///C:/dir/a.swf" names a local file; other URLs with a scheme do not.
std::optional<std::wstring> localPath(const std::wstring& url) {
    static const std::wstring fileScheme = L"file:///";
    if (url.compare(0, fileScheme.size(), fileScheme) == 0) {
        std::wstring path = url.substr(fileScheme.size());
        std::replace(path.begin(), path.end(), L'/', L'\\');
        return path;
    }
    if (url.find(L"://") != std::wstring::npos)
        return std::nullopt;
    return url;
}

// Is both the FlashKit the host uses and the StandInServices its player windows call back into.
// Resource handlers and the list of live players are both kept here.
class StandInKit final : public FlashKit, public StandInServices {
  public:
    explicit StandInKit(HINSTANCE instance) : instance_(instance) {}
    ~StandInKit() override {
        // Players must not outlive the kit they ask for resources.
        std::vector<HWND> players = players_;
        for (HWND player : players)
            DestroyWindow(player);
    }

    // Player code is accepted once. Later calls succeed without checking what they are given.
    bool loadPlayerCode(std::span<const std::uint8_t> code) override {
        if (version_)
            return true;
        version_ = checkPlayerCode(code);
        return version_.has_value();
    }
    bool playerCodeLoaded() const override { return version_.has_value(); }

    ResourceHandlerId addResourceHandler(ResourceHandler handler, void* context) override {
        if (!handler)
            return 0;
        // Ids count up from 1, so 0 can mean a rejected null handler.
        handlers_.push_back({++lastId_, handler, context});
        return lastId_;
    }
    void removeResourceHandler(ResourceHandlerId id) override {
        std::erase_if(handlers_, [id](const Handler& h) { return h.id == id; });
    }

    // Needs a screen deeper than 15 bits per pixel and a user32 that exports UpdateLayeredWindow.
    bool transparencyAvailable() const override {
        win::WindowDc screen(nullptr);
        if (!screen || GetDeviceCaps(screen.get(), BITSPIXEL) <= 15)
            return false;
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        return user32 && GetProcAddress(user32, "UpdateLayeredWindow");
    }

    // No player until player code has been accepted. The window class is registered on demand in
    // the chosen instance.
    std::unique_ptr<FlashHost> createPlayer(const PlayerWindowSpec& params) override {
        if (!version_)
            return nullptr;
        HINSTANCE instance = params.instance ? params.instance : instance_;
        if (!registerStandInClass(instance))
            return nullptr;
        DWORD exStyle = 0;
        DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | 1;
        if (params.transparent) {
            exStyle = WS_EX_LAYERED;
            style = WS_POPUP | 1;
        }
        // Passed as lpCreateParams. At WM_NCCREATE the window object reads its services from it
        // and registers the new window with the kit.
        StandInCreation creation{this};
        HWND window =
            CreateWindowExW(exStyle, kStandInClassName, L"", style, params.rect.left, params.rect.top,
                            params.rect.right - params.rect.left, params.rect.bottom - params.rect.top,
                            params.parent, nullptr, instance, &creation);
        if (!window)
            return nullptr;
        return std::make_unique<MessageFlashHost>(window);
    }

    // StandInServices
    PlayerVersion playerVersion() const override { return version_.value_or(PlayerVersion{}); }
    void playerCreated(HWND player) override { players_.push_back(player); }
    void playerDestroyed(HWND player) override { std::erase(players_, player); }

    // The first handler that answers S_OK with a stream supplies the content. A failing or empty
    // answer moves on to the next handler. When no handler answers, only a file URL or a
    // scheme-less path is read from disk; any other URL gives nothing.
    std::optional<std::vector<std::uint8_t>> fetch(const std::wstring& url) override {
        // A handler may add or remove handlers while it runs.
        std::vector<Handler> handlers = handlers_;
        for (const Handler& h : handlers) {
            win::UniqueCom<IStream> stream;
            HRESULT hr = h.handler(h.context, url.c_str(), stream.put());
            if (hr == S_OK && stream) {
                LARGE_INTEGER start{};
                // Rewinds first, as a handler may hand back a stream positioned at its end.
                stream->Seek(start, STREAM_SEEK_SET, nullptr);
                return readStream(stream.get());
            }
        }
        if (auto path = localPath(url))
            return readFile(*path);
        return std::nullopt;
    }

  private:
    struct Handler {
        ResourceHandlerId id;
        ResourceHandler handler;
        void* context;
    };

    HINSTANCE instance_;
    std::optional<PlayerVersion> version_;
    std::vector<Handler> handlers_;
    ResourceHandlerId lastId_ = 0;
    std::vector<HWND> players_;
};

} // namespace

// A null instance falls back to the module of the executable.
std::unique_ptr<FlashKit> createStandInKit(HINSTANCE instance) {
    return std::make_unique<StandInKit>(instance ? instance : GetModuleHandleW(nullptr));
}

// Looks for the record as resource type "BIN". A missing, unloadable or empty resource gives false
// before the kit is asked.
bool loadPlayerCodeFromResource(FlashKit& kit, HMODULE module, int id) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), L"BIN");
    if (!found)
        return false;
    HGLOBAL loaded = LoadResource(module, found);
    DWORD size = SizeofResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data || size == 0)
        return false;
    return kit.loadPlayerCode({static_cast<const std::uint8_t*>(data), size});
}

const PlayerState* standInState(HWND player) {
    if (!isStandInPlayer(player))
        return nullptr;
    // Answered by the window itself with the address of its core's state, which lives in the same
    // process.
    return reinterpret_cast<const PlayerState*>(SendMessageW(player, kMsgStandInState, 0, 0));
}

bool standInStep(HWND player) {
    return isStandInPlayer(player) && SendMessageW(player, kMsgStandInStep, 0, 0) != 0;
}

void standInAutoPlay(HWND player, bool on) {
    if (isStandInPlayer(player))
        SendMessageW(player, kMsgStandInAutoPlay, on ? 1 : 0, 0);
}

} // namespace lyr::flash
