// lyrpack pack: the runtime is copied, the copy dressed (icon, version
// resource, DPI declaration) when the project asks for it, and the payload
// appended. Every check on the author's input comes before the output is
// created; a failure after that removes the output again.
#include "tools/packer/Commands.h"

#include "tools/packer/PayloadWriter.h"
#include "tools/packer/ProgressLine.h"
#include "tools/packer/ProjectChecks.h"
#include "tools/packer/ProjectJson.h"
#include "tools/packer/executable/Dressing.h"
#include "tools/packer/executable/PeImage.h"
#include "tools/packer/executable/PeSignature.h"

#include "payload/PayloadLocator.h"
#include "payload/WholeFile.h"

#include <sstream>

namespace lyr::pack {
namespace {

using namespace lyr::payload;

// Picks the field to blame when the dressing cannot be applied at all, in the order takeDressing
// reads them; options whose extensionsBeside list is empty are blamed on playerControl.
const char* firstDressingField(const exe::Dressing& dressing) {
    return dressing.icon                                                     ? "icon"
           : dressing.versionInfo                                            ? "versionInfo"
           : dressing.dpiAware                                               ? "dpiAware"
           : dressing.options && !dressing.options->extensionsBeside.empty() ? "extensionsBeside"
                                                                             : "playerControl";
}

// Streams the payload onto the end of `output`; the stored files are read
// a piece at a time, so packing needs little memory whatever their size.
std::optional<std::uint64_t> appendPayloadTo(const std::filesystem::path& output, const char* mode,
                                             const ProjectSettings& settings, FieldError& error) {
    // mode is "ab" to append to the copied runtime, or "wb" to create a side file from nothing.
    FilePtr out = openFile(output, mode);
    const auto written = out ? appendPayload(settings, out.get(), error) : std::nullopt;
    // The handle is released from FilePtr before fclose, so it is closed only once. The close is
    // checked because buffered bytes may fail to reach the file only at that point.
    const bool closed = out && std::fclose(out.release()) == 0;
    if (!written || !closed) {
        // A problem that appendPayload reported, such as one about a stored file, is kept. Only an
        // empty error, or one already about --output, is replaced by the plain write failure.
        if (error.empty() || error.field == "--output") {
            error = {"--output", std::nullopt, "cannot write " + pathToUtf8(output)};
        }
        return std::nullopt;
    }
    // The number of payload bytes written, which pack shows in its summary.
    return written;
}

// The headers of a Windows executable lie in its first pages.
constexpr std::size_t kHeaderBytes = 4096;

std::optional<std::uint16_t> runtimeMachine(const std::filesystem::path& runtime,
                                            FieldError& error) {
    // Only the first kHeaderBytes are read, not the whole runtime.
    const auto head = readFilePrefix(runtime, kHeaderBytes);
    if (!head) {
        error = {"--runtime", std::nullopt, "cannot read " + pathToUtf8(runtime)};
        return std::nullopt;
    }
    const auto image = exe::readPeImage(*head);
    if (!image) {
        error = {"--runtime", std::nullopt, "is not a Windows executable (no MZ and PE headers)"};
        return std::nullopt;
    }
    // The machine goes to checkStoredFiles; a side file has none.
    return image->machine;
}

// The checks that need the runtime; the edits that dress its copy.
std::optional<exe::ResourceEdits> checkRuntime(const std::filesystem::path& runtime,
                                               const exe::Dressing& dressing, FieldError& error) {
    // The runtime reads from the first magic in its file; one inside the
    // runtime itself (an already packed projector) would hide the payload.
    if (const auto existing = findPayload(runtime)) {
        // existing is the offset where the magic found in the runtime ends, and the error points
        // there.
        error = {"--runtime", *existing,
                 "already holds the payload magic (ending here); is it a packed projector?"};
        return std::nullopt;
    }
    // The whole runtime is read so that its certificate table can be found.
    const auto bytes = readWholeFile(runtime);
    if (!bytes) {
        error = {"--runtime", std::nullopt, "cannot read " + pathToUtf8(runtime)};
        return std::nullopt;
    }
    // A table of size zero means unsigned; only a real signature stops packing.
    if (const auto table = exe::readCertificateTable(*bytes); table && table->size != 0) {
        error = {"--runtime", table->offset,
                 "is signed (its signature starts here); appending the payload would break the "
                 "signature: pack the unsigned runtime, then sign the projector"};
        return std::nullopt;
    }
    // Without dressing, no resources are opened and an empty edit list is returned, which
    // writeProjector skips.
    if (dressing.empty()) {
        return exe::ResourceEdits{};
    }
    const auto resources = exe::openResources(runtime);
    if (!resources) {
        // The project asks for dressing but the runtime's resources cannot be opened, so the first
        // dressing field is blamed.
        error = {firstDressingField(dressing), std::nullopt,
                 "needs a Windows executable as the runtime, and " + pathToUtf8(runtime) +
                     " is not one"};
        return std::nullopt;
    }
    // planDressing works out the edits against the runtime as it is; they are applied to the copy
    // only.
    return exe::planDressing(*resources, dressing, error);
}

std::optional<std::uint64_t> writeProjector(const std::filesystem::path& runtime,
                                            const exe::ResourceEdits& edits,
                                            const ProjectSettings& settings,
                                            const std::filesystem::path& output,
                                            FieldError& error) {
    // The runtime is copied whole before any edit, so the runtime file itself is never changed.
    const auto bytes = readWholeFile(runtime);
    if (!bytes) {
        error = {"--runtime", std::nullopt, "cannot read " + pathToUtf8(runtime)};
        return std::nullopt;
    }
    if (!writeWholeFile(output, *bytes)) {
        error = {"--output", std::nullopt, "cannot write " + pathToUtf8(output)};
        return std::nullopt;
    }
    std::optional<std::uint64_t> written;
    // The edits are applied first and the payload is appended after the edited image; a failed
    // edit skips the append.
    if (edits.empty() || exe::applyResourceEdits(output, edits, error)) {
        written = appendPayloadTo(output, "ab", settings, error);
    }
    // The output exists from here on, so any later failure removes it and no half-written
    // projector is left behind.
    if (!written) {
        std::error_code ec;
        std::filesystem::remove(output, ec);
    }
    return written;
}

int packProject(const std::string& project, const std::string& runtime, bool sideFile,
                const std::string& output, std::ostream& out, std::ostream& err) {
    // Exactly one of --runtime and --side-file must be given: both (true == true) or neither
    // (false == false) is a usage error with exit code 2.
    if (sideFile == !runtime.empty()) {
        fail(err, "pack",
             {"--runtime", std::nullopt, "give either --runtime <exe> or --side-file"});
        return 2;
    }
    const std::filesystem::path projectPath = pathFromUtf8(project);
    const std::filesystem::path outPath = pathFromUtf8(output);
    // When the output does not exist yet, equivalent sets ec and returns false, so only an
    // existing file that is the project is refused.
    if (std::error_code ec; std::filesystem::equivalent(projectPath, outPath, ec)) {
        return fail(err, "pack", {"--output", std::nullopt, "is the project file"});
    }
    ProjectSettings settings;
    exe::Dressing dressing;
    FieldError error;
    std::vector<NamedFile> namedFiles;
    // loadProjectFile also takes the dressing out of the project and lists the files it names,
    // with their fields, for the checks below.
    if (!loadProjectFile(projectPath, settings, error, &dressing, &namedFiles)) {
        return fail(err, "pack", error);
    }
    // Stored files are read while the output is written: an output that is
    // one of them would be cut short before it is read, then removed.
    for (const NamedFile& named : namedFiles) {
        if (std::error_code ec; std::filesystem::equivalent(named.path, outPath, ec)) {
            return fail(err, "pack",
                        {"--output", std::nullopt, "is a file the project stores, " + named.field});
        }
    }
    std::optional<std::uint16_t> machine;
    // The assignment in the condition runs only for a projector; for a side file machine stays
    // empty.
    if (!sideFile && !(machine = runtimeMachine(pathFromUtf8(runtime), error))) {
        return fail(err, "pack", error);
    }
    // The stored files are checked against the runtime's machine before any output exists.
    if (!checkStoredFiles(settings, machine, error)) {
        return fail(err, "pack", error);
    }
    std::optional<std::uint64_t> payloadSize;
    if (sideFile) {
        // A side file with dressing is refused here, before the output is created.
        if (!dressing.empty()) {
            return fail(err, "pack",
                        {firstDressingField(dressing), std::nullopt,
                         "needs --runtime: a side file has no executable of its own"});
        }
        // "wb" creates or truncates the side file, and the file is removed again if appending
        // fails.
        payloadSize = appendPayloadTo(outPath, "wb", settings, error);
        if (!payloadSize) {
            std::error_code ec;
            std::filesystem::remove(outPath, ec);
            return fail(err, "pack", error);
        }
    } else {
        const std::filesystem::path runtimePath = pathFromUtf8(runtime);
        std::error_code ec;
        // Writing over the runtime would truncate the very file being copied.
        if (std::filesystem::equivalent(runtimePath, outPath, ec)) {
            return fail(err, "pack", {"--output", std::nullopt, "must not be the runtime itself"});
        }
        const auto edits = checkRuntime(runtimePath, dressing, error);
        payloadSize =
            edits ? writeProjector(runtimePath, *edits, settings, outPath, error) : std::nullopt;
        if (!payloadSize) {
            return fail(err, "pack", error);
        }
    }
    // Warnings appear only after a successful write and do not change the exit code.
    for (const FieldError& warning : projectWarnings(settings)) {
        err << "lyrpack pack: warning: " << warning << "\n";
    }
    out << "wrote " << output << ": " << packSummary(settings, *payloadSize) << "\n";
    return 0;
}

} // namespace

int packCommand(const std::string& project, const std::string& runtime, bool sideFile,
                const std::string& output, std::ostream& out, std::ostream& err) {
    // What pack says waits until the progress line is gone.
    std::ostringstream said, problems;
    ProgressLine progress("lyrpack pack", err);
    // packProject's exit code is returned unchanged once its buffered text has been passed on, out
    // first and then err.
    const int code = packProject(project, runtime, sideFile, output, said, problems);
    progress.stop();
    out << said.str();
    err << problems.str();
    return code;
}

} // namespace lyr::pack
