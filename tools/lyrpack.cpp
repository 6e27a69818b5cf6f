// lyrpack: the author-side packer (see tools/README.md).
#include "tools/packer/Cli.h"

#include "common/text/Utf.h"

#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
// Windows passes the arguments as UTF-16, so each one from argv[1] on is converted to UTF-8 and
// runLyrpack sees the same strings on every platform.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(lyr::text::wideToUtf8(argv[i]));
    }
    return lyr::pack::runLyrpack(args, std::cout, std::cerr);
}
#else
// Elsewhere the arguments are passed on unchanged, from argv[1] on.
int main(int argc, char** argv) {
    return lyr::pack::runLyrpack(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                 std::cerr);
}
#endif
