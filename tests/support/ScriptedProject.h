// Pieces of packed test projects: scripted movies, form definitions, and
// waiting for what a running projector does.
#pragma once

#include "payload/FormDefinition.h"
#include "tools/swf/ScriptedMovie.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace lyr::test {

// How fast and how long a scripted movie plays.
struct MoviePace {
    std::uint16_t frameRate = 24;
    std::uint16_t frames = 2;
};
// Movies of packed projectors play by themselves at the default pace; the
// form tests step theirs by hand through a slower, longer movie.
inline constexpr MoviePace kSteppedPace{12, 4};

// A scripted movie of 320x240.
inline std::vector<std::uint8_t> scriptedMovie(std::uint8_t version,
                                               std::vector<swf::ScriptAction> actions,
                                               std::string formId = "000000", MoviePace pace = {}) {
    swf::MovieScript script;
    script.formId = std::move(formId);
    script.actions = std::move(actions);
    swf::ScriptedMovieSpec params;
    params.header.version = version;
    params.header.width = 320;
    params.header.height = 240;
    params.header.frameRate = pace.frameRate;
    params.frames = pace.frames;
    std::string bytes = swf::writeScriptedMovie(params, script);
    return {bytes.begin(), bytes.end()};
}

// A visible, sizeable form of 320x240 at (x, 100) titled name + " window".
inline payload::FormDefinition scriptedForm(std::wstring name, std::vector<std::uint8_t> movie,
                                            int x) {
    payload::FormDefinition d;
    d.name = name;
    d.windowTitle = name + L" window";
    d.x = x;
    d.y = 100;
    d.width = 320;
    d.height = 240;
    d.borderStyle = 1; // sizeable, so a resize is not corrected
    d.systemMenu = true;
    d.minimizeBox = true;
    d.maximizeBox = true;
    d.visible = true;
    d.allowClose = true;
    d.popupStyle = false;
    d.movie.setContent(std::move(movie), payload::ScrambleVariant::Movie);
    return d;
}

inline bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace lyr::test
