// The stand-in player without a window: it keeps what it is told, reads the
// movies it is given, plays their scripts frame by frame and reports every
// event. The control around it (control/StandInControl) turns its members
// into calls of this class and implements PlayerSink; tests can drive it with
// a fake sink.
#pragma once

#include "flashhost/standin/PlayerVersion.h"
#include "flashhost/swf/MovieScript.h"
#include "flashhost/swf/SwfHeader.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lyr::flash {

// HRESULT values, spelled out so the core needs no Windows header.
using Result = std::int32_t;
inline constexpr Result kOk = 0;
inline constexpr Result kFail = std::int32_t(0x80004005u);
inline constexpr Result kInvalidArg = std::int32_t(0x80070057u);

enum class ScaleMode : int { ShowAll = 0, NoBorder = 1, ExactFit = 2, NoScale = 3 };

// AlignMode bits; no bit centres the stage on that axis.
inline constexpr int kAlignLeft = 1;
inline constexpr int kAlignRight = 2;
inline constexpr int kAlignTop = 4;
inline constexpr int kAlignBottom = 8;

struct StageRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const StageRect&) const = default;
};

// What the core needs from around it. Every call may re-enter the core
// (a parent answering a call may set variables, load a movie or destroy the
// player); the core checks for that after each one.
class PlayerSink {
  public:
    virtual ~PlayerSink() = default;
    // The FlashCall notification; the answer comes back through setReturnValue.
    virtual void sendFlashCall(const std::wstring& request) = 0;
    virtual void sendFsCommand(const std::wstring& command, const std::wstring& args) = 0;
    // Content of a resolved URL or path: the kit's resource handlers, then the file.
    virtual std::optional<std::vector<std::uint8_t>> fetch(const std::wstring& url) = 0;
    virtual void requestClose() = 0;
    virtual void requestQuit(int exitCode) = 0;
    // The frame clock: frames per second, 0 to stop it.
    virtual void setFrameRate(double framesPerSecond) = 0;
    virtual void repaint() = 0;
    // A movie was loaded into level 0.
    virtual void movieLoaded() = 0;
    // A transcript line; the fields live until the call returns.
    virtual void record(std::string_view event,
                        std::initializer_list<std::wstring_view> fields) = 0;
};

// Everything the player was told and what it is playing.
struct PlayerState {
    PlayerVersion version;
    bool movieLoaded = false;
    std::wstring movieSource; // "memory" or the URL the movie came from
    swf::SwfHeader header;
    std::optional<std::uint32_t> movieBackground;
    bool hasScript = false;
    std::string formId;            // of the script
    std::uint32_t frame = 0;       // current frame, 0-based
    std::uint32_t framesShown = 0; // since the movie was loaded
    std::size_t actionsPending = 0;
    std::wstring labelTarget, label; // of the last gotoLabel
    std::map<std::wstring, std::wstring> variables;
    std::map<std::wstring, std::wstring> callbacks; // exposed by the movie: name -> answer
    std::map<int, std::wstring> layers;             // other layers: layer -> URL
    ScaleMode scaleMode = ScaleMode::ShowAll;
    std::wstring scale; // the text last given to Scale
    int alignMode = 0;
    std::int32_t backgroundColor = -1; // 0xRRGGBB, or -1 for the movie's own
    std::wstring bgColor, wmode, base, flashVars;
    std::vector<std::wstring> answers; // given through SetReturnValue, in order
};

class PlayerCore {
  public:
    PlayerCore(PlayerSink& sink, PlayerVersion version);
    PlayerCore(const PlayerCore&) = delete;
    PlayerCore& operator=(const PlayerCore&) = delete;

    const PlayerState& state() const { return state_; }
    // Off: answers are not kept in the state, so that a long run (a soak of
    // a million calls) does not measure the stand-in's own record of them.
    void setKeepAnswers(bool keep) { keepAnswers_ = keep; }
    // 0xRRGGBB shown behind the stage.
    std::uint32_t effectiveBackground() const;
    // Where the stage goes in a client area of that size, after scale and align modes.
    StageRect stageRect(int clientWidth, int clientHeight) const;

    // The window mode the window was created in, before anyone sets one.
    void startInWindowMode(const std::wstring& mode) { state_.wmode = mode; }
    // Acts as another player version from now on (CallFunction needs 8).
    void setVersion(PlayerVersion version) { state_.version = version; }

    // The window is gone: no more calls out, except transcript lines.
    void detach() { detached_ = true; }

    // The player operations.
    Result loadMovieFromMemory(std::span<const std::uint8_t> data);
    Result callFunction(const std::wstring& request, std::wstring& response);
    Result setReturnValue(std::wstring value);
    Result gotoFrame(long frame);
    Result loadMovie(int layer, const std::wstring& url);
    Result gotoLabel(const std::wstring& target, const std::wstring& label);
    Result setVariable(const std::wstring& name, const std::wstring& value);
    // peekVariable answers without a transcript line (for length queries).
    Result getVariable(const std::wstring& name, std::wstring& value);
    Result peekVariable(const std::wstring& name, std::wstring& value) const;
    Result setScaleMode(int mode);
    Result setAlignMode(int mode);
    Result setBackgroundColor(std::int32_t rgb);
    Result setMovie(const std::wstring& url);
    Result setWMode(const std::wstring& mode);
    Result setBase(const std::wstring& base);
    Result setScale(const std::wstring& scale);
    Result setBGColor(const std::wstring& color);
    Result setFlashVars(const std::wstring& vars);

    // Shows the next frame and runs the script actions due. False when there
    // is nothing to play, or a call to the parent is still waiting.
    bool advanceFrame();

    // The URL a movie request names, made absolute against the base or the
    // folder of the playing movie when it is relative.
    std::wstring resolveUrl(const std::wstring& url) const;

  private:
    Result loadBytes(std::span<const std::uint8_t> data, const std::wstring& source);
    Result loadUrlIntoLevel0(const std::wstring& url, const std::wstring& source);
    // `announced`: the frame's transcript line is already written.
    void runDueActions(bool announced);
    void perform(const swf::ScriptAction& action, const std::vector<std::wstring>& texts);
    void makeCall(const std::wstring& request);
    void fetchResource(const std::wstring& url);
    void loadBridged();
    std::wstring scriptText(const std::string& text) const;
    void record(std::string_view event, std::initializer_list<std::wstring_view> fields = {});

    PlayerSink& sink_;
    PlayerState state_;
    bool keepAnswers_ = true;
    std::wstring moviePath_; // resolved location of the playing movie, if it came from one
    swf::MovieScript script_;
    // The texts of each action as the player reads them: wide, with the form
    // id put in. Made once per movie, as a player reads its constants once.
    std::vector<std::vector<std::wstring>> texts_;
    std::vector<bool> fired_;
    std::uint16_t frameCount_ = 1;
    std::optional<swf::SwfMovie> movie_;
    unsigned generation_ = 0; // grows with every level-0 load
    bool inCall_ = false;
    std::optional<std::wstring> answer_;
    bool detached_ = false;
};

} // namespace lyr::flash
