// Scripts of test movies for the stand-in player: what the movie does at
// which frame (external calls, resource requests, loading other movies,
// closing its form). The script travels in a private SWF tag that real
// players skip as unknown.
#pragma once

#include "flashhost/swf/SwfHeader.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lyr::swf {

// Tag codes are 10 bits; the defined ones end below 100.
inline constexpr std::uint16_t kTagCodeMovieScript = 1001;

// The texts each kind carries, in order.
enum class ScriptActionKind : std::uint8_t {
    Call = 1,        // name, then the string arguments: ExternalInterface.call
    RawCall = 2,     // the whole invocation request, sent as it is
    Expose = 3,      // name, answer XML: ExternalInterface.addCallback
    Fetch = 4,       // URL: the movie loads a resource
    LoadMovie = 5,   // layer (decimal), URL: loadMovieNum
    FsCommand = 6,   // command, arguments
    Close = 7,       // (none): asks the player's form to close
    Quit = 8,        // exit code (decimal): ends the message loop
    LoadBridged = 9, // (none): loads "~swd" + (form id + 1) + ".dat" beside this movie
    WaitFor = 10,    // path: this and every later action wait until the file exists
};

struct ScriptAction {
    ScriptActionKind kind = ScriptActionKind::Call;
    // Frames shown since the movie was loaded, the first being 1.
    std::uint32_t frame = 1;
    std::vector<std::string> texts; // UTF-8

    static ScriptAction call(std::uint32_t frame, std::string name, std::vector<std::string> args);
    static ScriptAction rawCall(std::uint32_t frame, std::string request);
    static ScriptAction expose(std::uint32_t frame, std::string name, std::string answerXml);
    static ScriptAction fetch(std::uint32_t frame, std::string url);
    static ScriptAction loadMovie(std::uint32_t frame, int layer, std::string url);
    static ScriptAction fsCommand(std::uint32_t frame, std::string command, std::string args);
    static ScriptAction close(std::uint32_t frame);
    static ScriptAction quit(std::uint32_t frame, int exitCode);
    static ScriptAction loadBridged(std::uint32_t frame);
    static ScriptAction waitFor(std::uint32_t frame, std::string path);

    bool operator==(const ScriptAction&) const = default;
};

struct MovieScript {
    // Every "{formid}" in an action's texts stands for this text; keeping the
    // id in one place lets a form patch it in the file. A form id written as
    // poolFormId(N) is read from entry N of the constant pool of the movie's
    // first frame action, where the movie's own code keeps it.
    std::string formId;
    std::vector<ScriptAction> actions;

    bool operator==(const MovieScript&) const = default;
};

// Why the script cannot be encoded, or nothing when it can.
std::optional<std::string> movieScriptProblem(const MovieScript& script);
// The tag body; the script must have no problem.
std::string encodeMovieScript(const MovieScript& script);
std::optional<MovieScript> decodeMovieScript(std::span<const std::uint8_t> body);
std::string poolFormId(std::size_t index);
// The script of the movie's first script tag, if it has one that decodes,
// with a form id given by reference already read.
std::optional<MovieScript> findMovieScript(const SwfMovie& movie);

// A layer or exit-code text: optional '-', then 1 to 10 digits within int32.
std::optional<int> parseScriptInteger(const std::string& text);

} // namespace lyr::swf
