// lyrasc: compiles the movie-side bridge library into its movie.
//   lyrasc <library.as> -o <bridge.swf>
//   lyrasc --plain <test.as> -o <test.swf>   (a movie of the same frame, for tests)
// Exit codes: 0 written, 1 a problem in the source or the output, 2 bad usage.
#include "tools/avm1/LibraryMovie.h"

#include "common/text/Utf.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::filesystem::path pathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

int run(std::vector<std::string> args) {
    const bool plain = !args.empty() && args[0] == "--plain";
    if (plain) {
        args.erase(args.begin());
    }
    if (args.size() != 3 || args[1] != "-o") {
        std::cerr << "usage: lyrasc [--plain] <source.as> -o <movie.swf>\n";
        return 2;
    }
    const std::string& input = args[0];
    const std::string& output = args[2];
    std::ifstream in(pathOf(input), std::ios::binary);
    if (!in) {
        std::cerr << input << ": cannot be read\n";
        return 1;
    }
    std::stringstream source;
    source << in.rdbuf();
    auto movie = plain ? lyr::avm1::buildPlainMovie(source.str())
                       : lyr::avm1::buildLibraryMovie(source.str());
    if (auto* problem = std::get_if<lyr::avm1::Diagnostic>(&movie)) {
        std::cerr << input << ":" << problem->line << ": " << problem->message << "\n";
        return 1;
    }
    const std::string& bytes = std::get<std::string>(movie);
    std::ofstream out(pathOf(output), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        std::cerr << output << ": cannot be written\n";
        return 1;
    }
    return 0;
}

} // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(lyr::text::wideToUtf8(argv[i]));
    }
    return run(args);
}
#else
int main(int argc, char** argv) {
    return run(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
