/*
 * Builds the lyrpack command line with CLI11, which offers three subcommands and requires exactly
 * one of them. Each subcommand binds its options to local variables. runLyrpack parses the
 * arguments and hands pack and inspect to the commands of Commands.h. The swf subcommand is
 * handled here by writeSwf: it turns the background text into an Rgb through parseColour, has
 * headerProblem check the header, builds the movie with simpleMovie and writes it in one piece. A
 * bad colour or header counts as bad usage and gives exit code 2, like a parse error.
 */
#include "tools/packer/Cli.h"

#include "tools/packer/Commands.h"
#include "tools/packer/ProjectJson.h"
#include "tools/swf/SwfWriter.h"

#include "payload/WholeFile.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>

namespace lyr::pack {
namespace {

using namespace lyr::payload;
using Json = nlohmann::ordered_json;

// Either the project file's colour form, "0x00BBGGRR" (red in the low
// byte), or six digits RRGGBB as an SWF file and HTML write them (an optional
// "#" first). Only the first starts with "0x", so the two cannot be confused.
bool parseColour(const std::string& text, swf::Rgb& colour) {
    // Example: "0x00336699" is the project form and gives red 0x99, green 0x66, blue 0x33, while
    // "#336699" or "336699" gives red 0x33, green 0x66, blue 0x99. The size test keeps a bare "0x"
    // out of this branch, and it then fails as digits.
    const bool colourref = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    std::string_view digits = text;
    if (colourref) {
        digits.remove_prefix(2);
    } else if (!digits.empty() && digits[0] == '#') {
        digits.remove_prefix(1);
    }
    // from_chars must read the whole remaining text as one hexadecimal number; empty text, a
    // leftover character or a value over 32 bits fails.
    std::uint32_t v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
    // The project form allows at most eight digits and a zero top byte, so "0x01336699" fails; the
    // other form needs exactly six digits, so "#fff" fails.
    if (ec != std::errc() || end != digits.data() + digits.size() ||
        (colourref ? digits.size() > 8 || (v >> 24) != 0 : digits.size() != 6)) {
        return false;
    }
    if (colourref) {
        colour = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                  static_cast<std::uint8_t>(v >> 16)};
    } else {
        colour = {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                  static_cast<std::uint8_t>(v)};
    }
    return true;
}

// Defaults of the swf subcommand; CLI11 overwrites only the options that are given.
struct SwfOptions {
    int version = 10;
    int width = 550;
    int height = 400;
    double fps = 24.0;
    int frames = 1;
    std::string background = "ffffff";
    bool compressed = false;
    std::string output;
};

// Returns 2 for a bad colour or header, like other usage problems, and 1 through fail when
// compressing or writing fails.
int writeSwf(const SwfOptions& o, std::ostream& out, std::ostream& err) {
    swf::Rgb colour;
    if (!parseColour(o.background, colour)) {
        fail(err, "swf",
             {"--background", std::nullopt,
              "takes a colour 0x00BBGGRR, as the project file writes colours, or six "
              "hexadecimal digits RRGGBB"});
        return 2;
    }
    swf::MovieHeader header;
    // This narrowing cast, and the one for frames below, keep their values because the command
    // line limits version to 1..255 and frames to 1..65535.
    header.version = static_cast<std::uint8_t>(o.version);
    header.width = o.width;
    header.height = o.height;
    header.frameRate = o.fps;
    header.compressed = o.compressed;
    // The command line does not range-check width, height or frame rate, so any limits on them
    // come from headerProblem.
    if (const auto problem = swf::headerProblem(header)) {
        fail(err, "swf", *problem);
        return 2;
    }
    const std::string movie =
        swf::simpleMovie(header, colour, static_cast<std::uint16_t>(o.frames));
    // An empty result is reported as a compression failure, charged to --compressed.
    if (movie.empty()) {
        return fail(err, "swf",
                    {"--compressed", std::nullopt, "zlib could not compress the movie"});
    }
    // The path is decoded from UTF-8, and the movie string is written as raw bytes.
    if (!writeWholeFile(
            pathFromUtf8(o.output),
            std::span(reinterpret_cast<const std::uint8_t*>(movie.data()), movie.size()))) {
        return fail(err, "swf", {"--output", std::nullopt, "cannot write " + o.output});
    }
    out << "wrote " << o.output << " (" << movie.size() << " bytes)\n";
    return 0;
}

} // namespace

int runLyrpack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App app{"lyrpack: packs projects into projectors and inspects them", "lyrpack"};
    // Exactly one subcommand must be given, so after a successful parse exactly one subcommand has
    // parsed.
    app.require_subcommand(1);
    // Absolute paths start with '/' natively; they are never options.
    app.allow_windows_style_options(false);

    // These locals are read only if their own subcommand is the one that parsed.
    std::string project, runtime, output;
    bool sideFile = false;
    CLI::App* packCmd =
        app.add_subcommand("pack", "pack a project (JSON) into a projector or side file");
    packCmd->add_option("project", project, "project description (JSON)")->required();
    packCmd->add_option("--runtime", runtime, "runtime executable to append the payload to");
    packCmd->add_flag("--side-file", sideFile, "write the payload alone (the side file)");
    packCmd->add_option("-o,--output", output, "file to write")->required();

    std::string file, extractDir;
    CLI::App* inspectCmd =
        app.add_subcommand("inspect", "print a projector's or side file's settings as JSON");
    inspectCmd->add_option("file", file, "projector or side file")->required();
    inspectCmd->add_option("--extract", extractDir,
                           "write project.json and every stored file into this folder");

    SwfOptions swfOptions;
    CLI::App* swfCmd = app.add_subcommand("swf", "write a simple SWF movie");
    swfCmd->add_option("--version", swfOptions.version, "SWF file version")
        ->check(CLI::Range(1, 255));
    swfCmd->add_option("--width", swfOptions.width, "stage width in pixels");
    swfCmd->add_option("--height", swfOptions.height, "stage height in pixels");
    swfCmd->add_option("--fps", swfOptions.fps, "frame rate");
    swfCmd->add_option("--frames", swfOptions.frames, "frame count")->check(CLI::Range(1, 65535));
    swfCmd->add_option("--background", swfOptions.background,
                       "background colour: 0x00BBGGRR as in the project file, or RRGGBB");
    swfCmd->add_flag("--compressed", swfOptions.compressed, "zlib-compressed (CWS)");
    swfCmd->add_option("-o,--output", swfOptions.output, "file to write")->required();

    // The vector overload of CLI11's parse takes its arguments from the back, so they are handed
    // over in reverse order.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help or the error; a help request returns 0, and any other parse
        // error becomes exit code 2.
        return app.exit(e, out, err) == 0 ? 0 : 2;
    }
    if (packCmd->parsed()) {
        return packCommand(project, runtime, sideFile, output, out, err);
    }
    if (inspectCmd->parsed()) {
        return inspectCommand(file, extractDir, out, err);
    }
    // One subcommand is required, and neither pack nor inspect parsed, so swf is the one given.
    return writeSwf(swfOptions, out, err);
}

} // namespace lyr::pack
