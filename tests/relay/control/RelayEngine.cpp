/*
 * Acts as a PlayerEngine that plays nothing locally and relays the movie and operations through a
 * RelayLink to the browser side. Properties are kept in fields. Setting Movie or loading bytes
 * marks a movie as waiting and posts kStartMovie, which connects on first use and sends one load
 * frame. The poll timer set at activation drains incoming frames, and ask also serves frames while
 * it waits, so movie calls, URL fetches, FSCommands and pictures are all handled on the control's
 * thread. Paint shows the last picture received, or else a plain background colour.
 */
#include "tests/relay/control/RelayEngine.h"

#include "common/text/Utf.h"
#include "common/win/PictureBitmap.h"
#include "common/win/UniqueHandle.h"
#include "flashhost/standin/control/UrlFetch.h"
#include "tests/relay/control/MovieAddress.h"
#include "tests/relay/control/RelayLink.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace lyr::relay {
namespace {

using namespace std::chrono_literals;
using flash::ids::Member;
using text::utf8ToWide;
using text::wideToUtf8;

// How often the control looks for what the browser side sent.
constexpr UINT_PTR kPollTimer = 0x5245;
constexpr UINT kPollMs = 10;
// The movie starts once the runtime has told the control everything that
// goes with it (Scale and BackgroundColor follow Movie).
constexpr WPARAM kStartMovie = 0x5246;
// A page that does not answer an operation within this time is taken as gone.
constexpr auto kAnswerWait = 60s;
// Fired once the load frame has been sent.
constexpr long kReadyStateComplete = 4;

class RelayEngine final : public flash::PlayerEngine {
  public:
    void attach(flash::EngineHost& host) override { host_ = &host; }

    // Movie may have been set before there was a clock window to post to, so a waiting movie is
    // posted from here.
    void activated(const flash::Activation& activation) override {
        size_ = activation.size;
        SetTimer(host_->clockWindow(), kPollTimer, kPollMs, nullptr);
        if (movieWaiting_)
            host_->post(kStartMovie);
    }

    // detached_ keeps a later kStartMovie from connecting again. Resetting the link closes the
    // connection and joins its reader thread.
    void detached() override {
        if (HWND clock = host_->clockWindow())
            KillTimer(clock, kPollTimer);
        link_.reset();
        detached_ = true;
    }

    HRESULT getText(Member property, std::wstring& value) override {
        if (std::wstring* kept = textProperty(property)) {
            value = *kept;
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT putText(Member property, const std::wstring& value) override {
        std::wstring* kept = textProperty(property);
        if (!kept)
            return DISP_E_MEMBERNOTFOUND;
        *kept = value;
        // A new Movie path drops any bytes loaded earlier, so the path is what gets loaded.
        if (property == flash::ids::kMovie) {
            movieBytes_.reset();
            startMovieSoon();
        }
        return S_OK;
    }
    HRESULT getNumber(Member property, long& value) override {
        if (long* kept = numberProperty(property)) {
            value = *kept;
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT putNumber(Member property, long value) override {
        long* kept = numberProperty(property);
        if (!kept)
            return DISP_E_MEMBERNOTFOUND;
        *kept = value;
        return S_OK;
    }

    // The page API of the player has no way to these.
    HRESULT gotoFrame(long) override { return E_NOTIMPL; }
    HRESULT loadMovie(int, const std::wstring&) override { return E_NOTIMPL; }
    HRESULT tGotoLabel(const std::wstring&, const std::wstring&) override { return E_NOTIMPL; }
    HRESULT getVariable(const std::wstring&, std::wstring&) override { return E_NOTIMPL; }

    // Through the bridge library's own callback; the page cannot tell
    // whether the variable took, as the player's SetVariable does not.
    HRESULT setVariable(const std::wstring& name, const std::wstring& value) override {
        return operate({"setVariable", wideToUtf8(name), wideToUtf8(value)}) ? S_OK : E_FAIL;
    }

    HRESULT callFunction(const std::wstring& request, std::wstring& response) override {
        response.clear();
        // While the movie waits in a call of its own it cannot run another:
        // the call goes after it, and its answer is not known here.
        if (!returnValues_.empty())
            return operate({"callFunction", wideToUtf8(request)}) ? S_OK : E_FAIL;
        // Otherwise it waits up to kAnswerWait, and any status other than "ok" fails.
        auto answer = ask({"callFunction", wideToUtf8(request)});
        if (!answer || answer->status != "ok")
            return E_FAIL;
        response = utf8ToWide(answer->value);
        return S_OK;
    }

    // Sets the value of the innermost movie call being answered; outside any such call it fails.
    HRESULT setReturnValue(const std::wstring& value) override {
        if (returnValues_.empty())
            return E_FAIL;
        returnValues_.back() = value;
        return S_OK;
    }

    // The bytes are copied, and movieAddress then names them by the base instead of by the Movie
    // path.
    HRESULT loadMovieBytes(std::span<const std::uint8_t> movie) override {
        movieBytes_.emplace(movie.begin(), movie.end());
        startMovieSoon();
        return S_OK;
    }

    // The picture is drawn at its own size from the area's top-left corner, not scaled to the
    // area.
    void paint(HDC dc, const RECT& area, bool) override {
        if (picture_) {
            win::UniqueHdc source{CreateCompatibleDC(dc)};
            win::SelectedObject selected(source.get(), picture_.get());
            BitBlt(dc, area.left, area.top, pictureSize_.cx, pictureSize_.cy, source.get(), 0, 0,
                   SRCCOPY);
            return;
        }
        // With no colour set the area is filled white.
        const long rgb = backgroundColor_ >= 0 ? backgroundColor_ : 0xFFFFFF;
        win::UniqueHbrush brush{
            CreateSolidBrush(RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF))};
        FillRect(dc, &area, brush.get());
    }

    bool input(UINT, WPARAM, LPARAM) override { return false; }

    void timer(UINT_PTR id) override {
        if (id != kPollTimer || !link_)
            return;
        // take(0ms) returns at once when nothing is queued, so this drains only the frames already
        // received.
        while (link_) {
            auto frame = link_->take(0ms);
            if (!frame)
                break;
            handle(*frame);
        }
    }

    void posted(WPARAM code) override {
        if (code == kStartMovie)
            startMovie();
    }

    void* privateInterface(REFIID) override { return nullptr; }

  private:
    struct Answer {
        std::string status;
        std::string value;
    };

    std::wstring* textProperty(Member property) {
        switch (property) {
        case flash::ids::kMovie:
            return &movie_;
        case flash::ids::kWMode:
            return &wmode_;
        case flash::ids::kBase:
            return &base_;
        case flash::ids::kScale:
            return &scale_;
        case flash::ids::kBGColor:
            return &bgColor_;
        case flash::ids::kFlashVars:
            return &flashVars_;
        default:
            return nullptr;
        }
    }
    long* numberProperty(Member property) {
        switch (property) {
        case flash::ids::kScaleMode:
            return &scaleMode_;
        case flash::ids::kAlignMode:
            return &alignMode_;
        case flash::ids::kBackgroundColor:
            return &backgroundColor_;
        default:
            return nullptr;
        }
    }

    // Without a clock window nothing is posted yet; activated posts it later.
    void startMovieSoon() {
        movieWaiting_ = true;
        if (host_->clockWindow())
            host_->post(kStartMovie);
    }

    void startMovie() {
        if (!movieWaiting_ || detached_)
            return;
        // The flag is cleared before connecting, so a failed connection drops this start until
        // Movie or bytes are set again.
        movieWaiting_ = false;
        if (!link_ && !(link_ = RelayLink::connect(relayPort())))
            return;
        MovieAddress address = movieAddress(movie_, base_, movieBytes_.has_value());
        Frame load{"load", wideToUtf8(address.url),
                   wideToUtf8(movieConfig(
                       {size_.cx, size_.cy, scale_, backgroundColor_, address.base, flashVars_}))};
        if (movieBytes_)
            load.emplace_back(movieBytes_->begin(), movieBytes_->end());
        if (operate(load))
            host_->fireReadyStateChange(kReadyStateComplete);
    }

    static unsigned short relayPort() {
        wchar_t text[16] = {};
        // A missing variable gives port 0; text that is not a number also gives 0 through _wtoi.
        if (!GetEnvironmentVariableW(L"LYR_RELAY_PORT", text, 16))
            return 0;
        return static_cast<unsigned short>(_wtoi(text));
    }

    // Sends an operation whose outcome nobody waits for.
    bool operate(Frame operation) {
        if (!link_)
            return false;
        // Every fire-and-forget operation carries id "0"; ask numbers its ids from 1.
        operation.insert(operation.begin(), {"op", "0"});
        return link_->send(operation);
    }

    // Sends an operation and waits for its result, serving the movie's calls
    // and requests that come meanwhile.
    std::optional<Answer> ask(Frame operation) {
        if (!link_)
            return std::nullopt;
        // Each ask takes a new id, so a nested ask made while serving a frame gets a different id
        // from the outer one.
        const std::string id = std::to_string(++lastId_);
        operation.insert(operation.begin(), {"op", id});
        if (!link_->send(operation))
            return std::nullopt;
        const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
        // The wait checks every 100ms and stops early once the connection closes. A frame that is
        // not this id's result goes to handle, which has no branch for result frames.
        while (link_ && std::chrono::steady_clock::now() < deadline) {
            auto frame = link_->take(100ms);
            if (!frame) {
                if (!link_->open())
                    break;
                continue;
            }
            if ((*frame)[0] == "result" && frame->size() >= 4 && (*frame)[1] == id)
                return Answer{(*frame)[2], (*frame)[3]};
            handle(*frame);
        }
        return std::nullopt;
    }

    void handle(const Frame& frame) {
        const std::string& kind = frame[0];
        if (kind == "call" && frame.size() >= 3) {
            // A slot is pushed before the event fires, so a setReturnValue during the event lands
            // here. If nothing is set, the movie gets an empty string, returned with the call's
            // id.
            returnValues_.emplace_back();
            host_->fireFlashCall(utf8ToWide(frame[2]));
            const std::string value = wideToUtf8(returnValues_.back());
            returnValues_.pop_back();
            if (link_)
                link_->send({"return", frame[1], value});
        } else if (kind == "fetch" && frame.size() >= 3) {
            // The fetch runs on this thread before the answer goes back under the request's id.
            auto data = flash::fetchUrl(utf8ToWide(frame[2]));
            if (!link_)
                return;
            if (data)
                link_->send({"resource", frame[1], "ok", std::string(data->begin(), data->end())});
            else
                link_->send({"resource", frame[1], "missing"});
        } else if (kind == "fscommand" && frame.size() >= 3) {
            host_->fireFsCommand(utf8ToWide(frame[1]), utf8ToWide(frame[2]));
        } else if (kind == "picture" && frame.size() >= 2) {
            showPicture(frame[1]);
        }
    }

    void showPicture(const std::string& png) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(png.data());
        auto picture = win::decodePicture({bytes, png.size()});
        // Bytes that do not decode leave the previous picture showing.
        if (!picture)
            return;
        picture_ = win::bitmapFromPicture(*picture);
        pictureSize_ = {LONG(picture->width), LONG(picture->height)};
        host_->invalidate();
    }

    flash::EngineHost* host_ = nullptr;
    std::unique_ptr<RelayLink> link_;
    SIZE size_{};
    bool movieWaiting_ = false;
    bool detached_ = false;
    std::optional<std::vector<std::uint8_t>> movieBytes_;
    // One return value per movie call being answered, innermost last.
    std::vector<std::wstring> returnValues_;
    unsigned long lastId_ = 0;
    win::UniqueHbitmap picture_;
    SIZE pictureSize_{};

    // getText reports Window and ShowAll until these are set.
    std::wstring movie_, wmode_ = L"Window", base_, scale_ = L"ShowAll", bgColor_, flashVars_;
    // -1 means the movie's own colour: movieConfig leaves it out and paint uses white.
    long scaleMode_ = 0, alignMode_ = 0, backgroundColor_ = -1;
};

} // namespace

std::unique_ptr<flash::PlayerEngine> makeRelayEngine() {
    return std::make_unique<RelayEngine>();
}

} // namespace lyr::relay
