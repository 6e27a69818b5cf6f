#include "tools/swf/ScriptedMovie.h"

#include <stdexcept>

namespace lyr::swf {

std::optional<std::string> scriptedMovieProblem(const ScriptedMovieSpec& params,
                                                const MovieScript& script) {
    if (auto problem = headerProblem(params.header))
        return problem;
    if (params.frames == 0)
        return "a movie has one frame at least";
    return movieScriptProblem(script);
}

std::string writeScriptedMovie(const ScriptedMovieSpec& params, const MovieScript& script) {
    if (auto problem = scriptedMovieProblem(params, script))
        throw std::invalid_argument(*problem);
    SwfWriter writer(params.header);
    writer.setBackgroundColor(params.background);
    writer.addTag(kTagCodeMovieScript, encodeMovieScript(script), TagLength::Long);
    for (std::uint16_t i = 0; i < params.frames; ++i)
        writer.showFrame();
    return writer.finish();
}

} // namespace lyr::swf
