// lyrpack inspect: the payload's settings and stored files, and for a
// projector executable what it carries beside them (icon, version resource,
// DPI declaration) and whether it is signed.
#include "tools/packer/Commands.h"

#include "tools/packer/DressingJson.h"
#include "tools/packer/ProgressLine.h"
#include "tools/packer/ProjectJson.h"
#include "tools/packer/executable/PeSignature.h"

#include "payload/PayloadLocator.h"
#include "payload/PayloadStream.h"
#include "payload/WholeFile.h"

#include <algorithm>
#include <sstream>

namespace lyr::pack {
namespace {

using namespace lyr::payload;
using Json = nlohmann::ordered_json;

// Signing tools append the certificate table at the end, after padding the
// file to a multiple of 8 bytes; more than that padding between the payload
// and the table means something else was added after packing.
Json describeSignature(const std::filesystem::path& path, const exe::CertificateTable& table,
                       std::uint64_t payloadEnd) {
    // A table of size zero means there is no signature, and nothing more is reported.
    if (table.size == 0) {
        return {{"signed", false}};
    }
    Json out = {{"signed", true},
                {"offset", table.offset},
                {"size", table.size},
                {"payloadEnd", payloadEnd}};
    // A table that begins before the payload ends overlaps it, so no gap is measured.
    if (table.offset < payloadEnd) {
        out["problem"] = "the signature starts inside the payload";
        return out;
    }
    // Example: a payload that ends at 1000 with a table at 1004 gives between 4, and those four
    // bytes are read and must all be zero. A table at 1016 gives 16, which is reported as more
    // than padding without reading anything.
    const std::uint64_t between = table.offset - payloadEnd;
    // With between 0 nothing is read and zeros stays true; if the file cannot be opened or read,
    // the gap does not count as padding.
    bool zeros = between < 8;
    if (zeros && between > 0) {
        const auto store = FileStore::open(path);
        std::uint8_t padding[8] = {};
        const std::span gap(padding, static_cast<std::size_t>(between));
        zeros = store && store->read(payloadEnd, gap) &&
                std::all_of(gap.begin(), gap.end(), [](std::uint8_t b) { return b == 0; });
    }
    out["bytesBetweenPayloadAndSignature"] = between;
    out["onlyAlignmentPadding"] = zeros && between < 8;
    return out;
}

// Only the executable in front of the payload is read.
std::optional<Json> describeExecutable(const std::filesystem::path& path,
                                       const PayloadExtent& payload) {
    // The executable part ends where the magic in front of the record begins, so its size is
    // recordOffset less the length of the magic.
    const std::uint64_t imageSize = payload.recordOffset - payloadMagic().size();
    const auto image = readFilePrefix(path, imageSize);
    // Each step runs only if the one before it succeeded; any failure leaves the report without an
    // executable field.
    const auto table = image ? exe::readCertificateTable(*image) : std::nullopt;
    const auto resources = table ? exe::openResources(path, imageSize) : nullptr;
    if (!resources) {
        return std::nullopt;
    }
    Json out = dressingToJson(exe::viewDressing(*resources));
    // The signature is measured against recordEnd, where the payload ends, not against the image
    // size.
    out["signature"] = describeSignature(path, *table, payload.recordEnd);
    return out;
}

int inspectPayload(const std::string& file, const std::string& extractDir, std::ostream& out,
                   std::ostream& err) {
    const std::filesystem::path path = pathFromUtf8(file);
    ProjectSettings settings;
    LoadError loadError;
    BlockOffsets blockOffsets;
    PayloadExtent extent;
    // loadPayload also fills in the block offsets, used below to place each damaged file, and the
    // extent, used to find the executable.
    if (!loadPayload(path, settings, loadError, &blockOffsets, &extent)) {
        err << "lyrpack inspect: " << file << ": damaged or missing payload: " << loadError << "\n";
        return 1;
    }
    ProjectDump dump;
    FieldError error;
    std::filesystem::path dir;
    if (!extractDir.empty()) {
        dir = pathFromUtf8(extractDir);
        std::error_code ec;
        // A failure to create the folder is not reported here; it shows up when project.json or a
        // stored file cannot be written.
        std::filesystem::create_directories(dir, ec);
    }
    // When a folder is given, the stored files are written into it as well; without one they are
    // only described.
    if (!projectToJson(settings, FileStyle::Paths, extractDir.empty() ? nullptr : &dir, dump,
                       error)) {
        return fail(err, "inspect", error);
    }
    if (!extractDir.empty()) {
        // Indented by two, as the report is, and ending with a newline.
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
    report["recordOffset"] = extent.recordOffset;
    report["settings"] = std::move(dump.settings);
    report["files"] = Json::array();
    // A stored file with a problem is still listed, with that problem, and makes the exit code 1
    // once the full report has been printed.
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
    if (auto executable = describeExecutable(path, extent)) {
        report["executable"] = std::move(*executable);
    }
    out << report.dump(2) << "\n";
    for (const StoredFileInfo& f : dump.files) {
        if (!f.problem.empty()) {
            FieldError problem{f.field, std::nullopt, f.problem};
            // The error carries an offset only when loadPayload recorded one for that field's
            // block.
            if (const auto at = blockOffsets.find(f.field); at != blockOffsets.end()) {
                problem.offset = at->second;
            }
            err << "lyrpack inspect: " << file << ": damaged payload: " << problem << "\n";
        }
    }
    return damaged ? 1 : 0;
}

} // namespace

int inspectCommand(const std::string& file, const std::string& extractDir, std::ostream& out,
                   std::ostream& err) {
    // What inspect says waits until the progress line is gone.
    std::ostringstream said, problems;
    ProgressLine progress("lyrpack inspect", err);
    // inspectPayload writes only into the two buffers, never to the real streams.
    const int code = inspectPayload(file, extractDir, said, problems);
    progress.stop();
    out << said.str();
    err << problems.str();
    return code;
}

} // namespace lyr::pack
