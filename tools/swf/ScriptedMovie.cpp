/*
 * Checks the spec and script, then writes a movie whose first frame carries the background colour
 * and the encoded script, followed by `frames` ShowFrame tags.
 */
#include "tools/swf/ScriptedMovie.h"

namespace lyr::swf {

std::optional<FieldError> scriptedMovieProblem(const ScriptedMovieSpec& params,
                                               const MovieScript& script) {
    if (auto problem = headerProblem(params.header))
        return problem;
    if (params.frames == 0)
        return FieldError{"frames", std::nullopt, "a movie has one frame at least"};
    if (auto problem = movieScriptProblem(script))
        return FieldError{"script", std::nullopt, *problem};
    return std::nullopt;
}

std::string writeScriptedMovie(const ScriptedMovieSpec& params, const MovieScript& script) {
    // The writer only checks the header and its own misuse, so a bad script or zero frames must be
    // refused here, before anything is encoded.
    if (scriptedMovieProblem(params, script))
        return {};
    SwfWriter writer(params.header);
    writer.setBackgroundColor(params.background);
    // Added before the first ShowFrame, so the script belongs to frame one.
    writer.addTag(kTagCodeMovieScript, encodeMovieScript(script), TagLength::Long);
    for (std::uint16_t i = 0; i < params.frames; ++i)
        writer.showFrame();
    return writer.finish();
}

} // namespace lyr::swf
