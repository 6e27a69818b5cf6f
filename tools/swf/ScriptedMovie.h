// Writes test movies for the stand-in player: a SWF whose first frame
// carries a movie script (flashhost/swf/MovieScript.h).
//
//   lyr::swf::MovieScript script;
//   script.formId = "000000";
//   script.actions.push_back(ScriptAction::call(1, "lyr.hasEI", {"{formid}", ""}));
//   script.actions.push_back(ScriptAction::close(2));
//   std::string swf = lyr::swf::writeScriptedMovie({.header = {.version = 10}}, script);
#pragma once

#include "flashhost/swf/MovieScript.h"
#include "tools/swf/SwfWriter.h"

#include <optional>
#include <string>

namespace lyr::swf {

struct ScriptedMovieSpec {
    MovieHeader header;
    Rgb background{0xFF, 0xFF, 0xFF};
    // Frames of the movie; the script counts frames shown, so actions may lie
    // beyond the last one (the movie loops).
    std::uint16_t frames = 1;
};

// Why the parameters and script cannot make a movie, or nothing when they can.
std::optional<FieldError> scriptedMovieProblem(const ScriptedMovieSpec& params,
                                               const MovieScript& script);
// Empty when `scriptedMovieProblem` has something to say.
std::string writeScriptedMovie(const ScriptedMovieSpec& params, const MovieScript& script);

} // namespace lyr::swf
