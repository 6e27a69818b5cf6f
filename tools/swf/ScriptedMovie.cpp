#include "tools/swf/ScriptedMovie.h"

#include <stdexcept>

namespace lyr::swf {

std::optional<std::string> scriptedMovieProblem(const ScriptedMovieSpec& spec,
                                                const MovieScript& script) {
    if (auto problem = headerProblem(spec.header))
        return problem;
    if (spec.frames == 0)
        return "a movie has one frame at least";
    return movieScriptProblem(script);
}

std::string writeScriptedMovie(const ScriptedMovieSpec& spec, const MovieScript& script) {
    if (auto problem = scriptedMovieProblem(spec, script))
        throw std::invalid_argument(*problem);
    SwfWriter writer(spec.header);
    writer.setBackgroundColor(spec.background);
    writer.addTag(kTagCodeMovieScript, encodeMovieScript(script), TagLength::Long);
    for (std::uint16_t i = 0; i < spec.frames; ++i)
        writer.showFrame();
    return writer.finish();
}

} // namespace lyr::swf
