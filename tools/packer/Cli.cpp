#include "tools/packer/Cli.h"

#include "tools/packer/PayloadWriter.h"
#include "tools/packer/ProjectJson.h"
#include "tools/swf/SwfWriter.h"

#include "payload/PayloadLocator.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>

namespace lyr::pack {
namespace {

using namespace lyr::payload;
using Json = nlohmann::ordered_json;

int fail(std::ostream& err, const char* command, const FieldError& error) {
    err << "lyrpack " << command << ": " << error << "\n";
    return 1;
}

// Copies the runtime, then appends the payload.
bool writeProjector(const std::filesystem::path& runtime, const Bytes& payload,
                    const std::filesystem::path& output, FieldError& error) {
    const FilePtr in = openFile(runtime, "rb");
    if (!in) {
        error = {"--runtime", std::nullopt, "cannot open " + pathToUtf8(runtime)};
        return false;
    }
    FilePtr out = openFile(output, "wb");
    if (!out) {
        error = {"--output", std::nullopt, "cannot create " + pathToUtf8(output)};
        return false;
    }
    Bytes buffer(1 << 20);
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), in.get());
        if (n > 0 && std::fwrite(buffer.data(), 1, n, out.get()) != n) {
            error = {"--output", std::nullopt, "cannot write " + pathToUtf8(output)};
            return false;
        }
        if (n < buffer.size()) {
            break;
        }
    }
    if (std::ferror(in.get())) {
        error = {"--runtime", std::nullopt, "cannot read " + pathToUtf8(runtime)};
        return false;
    }
    const bool written =
        std::fwrite(payload.data(), 1, payload.size(), out.get()) == payload.size();
    if (std::fclose(out.release()) != 0 || !written) {
        error = {"--output", std::nullopt, "cannot write " + pathToUtf8(output)};
        return false;
    }
    return true;
}

int pack(const std::string& project, const std::string& runtime, bool sideFile,
         const std::string& output, std::ostream& out, std::ostream& err) {
    if (sideFile == !runtime.empty()) {
        fail(err, "pack",
             {"--runtime", std::nullopt, "give either --runtime <exe> or --side-file"});
        return 2;
    }
    ProjectSettings settings;
    FieldError error;
    if (!loadProjectFile(pathFromUtf8(project), settings, error)) {
        return fail(err, "pack", error);
    }
    const auto payload = buildPayload(settings, error);
    if (!payload) {
        return fail(err, "pack", error);
    }
    const std::filesystem::path outPath = pathFromUtf8(output);
    if (sideFile) {
        if (!writeWholeFile(outPath, *payload)) {
            return fail(err, "pack", {"--output", std::nullopt, "cannot write " + output});
        }
    } else {
        const std::filesystem::path runtimePath = pathFromUtf8(runtime);
        // The runtime reads from the first magic in its file; one inside the
        // runtime itself (an already packed projector) would hide the payload.
        if (const auto existing = findPayload(runtimePath)) {
            return fail(err, "pack",
                        {"--runtime", *existing,
                         "already holds the payload magic (ending here); is it a packed "
                         "projector?"});
        }
        std::error_code ec;
        if (std::filesystem::equivalent(runtimePath, outPath, ec)) {
            return fail(err, "pack", {"--output", std::nullopt, "must not be the runtime itself"});
        }
        if (!writeProjector(runtimePath, *payload, outPath, error)) {
            return fail(err, "pack", error);
        }
    }
    out << "wrote " << output << " (payload " << payload->size() << " bytes, format "
        << settings.formatVersion << ", " << settings.forms.size() << " form(s))\n";
    return 0;
}

int inspect(const std::string& file, const std::string& extractDir, std::ostream& out,
            std::ostream& err) {
    const std::filesystem::path path = pathFromUtf8(file);
    ProjectSettings settings;
    LoadError loadError;
    BlockOffsets blockOffsets;
    if (!loadPayload(path, settings, loadError, &blockOffsets)) {
        err << "lyrpack inspect: " << file << ": damaged or missing payload: " << loadError << "\n";
        return 1;
    }
    ProjectDump dump;
    FieldError error;
    std::filesystem::path dir;
    if (!extractDir.empty()) {
        dir = pathFromUtf8(extractDir);
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
    }
    if (!projectToJson(settings, FileStyle::Paths, extractDir.empty() ? nullptr : &dir, dump,
                       error)) {
        return fail(err, "inspect", error);
    }
    if (!extractDir.empty()) {
        const std::string text = dump.settings.dump(2) + "\n";
        if (!writeWholeFile(
                dir / "project.json",
                std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))) {
            return fail(
                err, "inspect",
                {"--extract", std::nullopt, "cannot write " + pathToUtf8(dir / "project.json")});
        }
    }
    Json report = Json::object();
    report["recordOffset"] = findPayload(path).value_or(0);
    report["settings"] = std::move(dump.settings);
    report["files"] = Json::array();
    bool damaged = false;
    for (const StoredFileInfo& f : dump.files) {
        Json entry = {{"field", f.field}, {"path", f.path}, {"size", f.size}};
        if (f.packed) {
            entry["storedSize"] = f.storedSize;
        }
        if (!f.problem.empty()) {
            entry["problem"] = f.problem;
            damaged = true;
        }
        report["files"].push_back(std::move(entry));
    }
    out << report.dump(2) << "\n";
    for (const StoredFileInfo& f : dump.files) {
        if (!f.problem.empty()) {
            FieldError problem{f.field, std::nullopt, f.problem};
            if (const auto at = blockOffsets.find(f.field); at != blockOffsets.end()) {
                problem.offset = at->second;
            }
            err << "lyrpack inspect: " << file << ": damaged payload: " << problem << "\n";
        }
    }
    return damaged ? 1 : 0;
}

bool parseColour(const std::string& hex, swf::Rgb& colour) {
    std::string digits = hex;
    if (!digits.empty() && digits[0] == '#') {
        digits.erase(0, 1);
    }
    std::uint32_t v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
    if (digits.size() != 6 || ec != std::errc() || end != digits.data() + digits.size()) {
        return false;
    }
    colour = {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
              static_cast<std::uint8_t>(v)};
    return true;
}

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

int writeSwf(const SwfOptions& o, std::ostream& out, std::ostream& err) {
    swf::Rgb colour;
    if (!parseColour(o.background, colour)) {
        fail(err, "swf", {"--background", std::nullopt, "takes six hexadecimal digits (RRGGBB)"});
        return 2;
    }
    swf::MovieHeader header;
    header.version = static_cast<std::uint8_t>(o.version);
    header.width = o.width;
    header.height = o.height;
    header.frameRate = o.fps;
    header.compressed = o.compressed;
    if (const auto problem = swf::headerProblem(header)) {
        fail(err, "swf", *problem);
        return 2;
    }
    const std::string movie =
        swf::simpleMovie(header, colour, static_cast<std::uint16_t>(o.frames));
    if (movie.empty()) {
        return fail(err, "swf",
                    {"--compressed", std::nullopt, "zlib could not compress the movie"});
    }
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
    app.require_subcommand(1);
    // Absolute paths start with '/' natively; they are never options.
    app.allow_windows_style_options(false);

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
    swfCmd->add_option("--background", swfOptions.background, "background colour RRGGBB");
    swfCmd->add_flag("--compressed", swfOptions.compressed, "zlib-compressed (CWS)");
    swfCmd->add_option("-o,--output", swfOptions.output, "file to write")->required();

    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        return app.exit(e, out, err) == 0 ? 0 : 2;
    }
    if (packCmd->parsed()) {
        return pack(project, runtime, sideFile, output, out, err);
    }
    if (inspectCmd->parsed()) {
        return inspect(file, extractDir, out, err);
    }
    return writeSwf(swfOptions, out, err);
}

} // namespace lyr::pack
