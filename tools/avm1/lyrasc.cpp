// lyrasc: compiles the movie-side bridge library into its movie.
//   lyrasc <library.as> -o <bridge.swf>
// Exit codes: 0 written, 1 a problem in the source or the output, 2 bad usage.
#include "tools/avm1/LibraryMovie.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4 || std::string(argv[2]) != "-o") {
        std::cerr << "usage: lyrasc <library.as> -o <bridge.swf>\n";
        return 2;
    }
    const std::string input = argv[1];
    const std::string output = argv[3];
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::cerr << input << ": cannot be read\n";
        return 1;
    }
    std::stringstream source;
    source << in.rdbuf();
    auto movie = lyr::avm1::buildLibraryMovie(source.str());
    if (auto* problem = std::get_if<lyr::avm1::Diagnostic>(&movie)) {
        std::cerr << input << ":" << problem->line << ": " << problem->message << "\n";
        return 1;
    }
    const std::string& bytes = std::get<std::string>(movie);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        std::cerr << output << ": cannot be written\n";
        return 1;
    }
    return 0;
}
