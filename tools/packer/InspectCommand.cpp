// lyrpack inspect: the payload's settings and stored files, and for a
// projector executable what it carries beside them (icon, version resource,
// DPI declaration) and whether it is signed.
#include "tools/packer/Commands.h"

#include "tools/packer/DressingJson.h"
#include "tools/packer/PayloadWriter.h"
#include "tools/packer/ProjectJson.h"
#include "tools/packer/executable/PeSignature.h"

#include "payload/PayloadLocator.h"
#include "payload/WholeFile.h"

namespace lyr::pack {
namespace {

using namespace lyr::payload;
using Json = nlohmann::ordered_json;

// Signing tools append the certificate table at the end, after padding the
// file to a multiple of 8 bytes; more than that padding between the payload
// and the table means something else was added after packing.
Json describeSignature(const Bytes& file, const exe::CertificateTable& table,
                       std::uint64_t payloadEnd) {
    if (table.size == 0) {
        return {{"signed", false}};
    }
    Json out = {{"signed", true},
                {"offset", table.offset},
                {"size", table.size},
                {"payloadEnd", payloadEnd}};
    if (table.offset < payloadEnd) {
        out["problem"] = "the signature starts inside the payload";
        return out;
    }
    const std::uint64_t between = table.offset - payloadEnd;
    bool zeros = table.offset <= file.size();
    for (std::uint64_t i = payloadEnd; zeros && i < table.offset; ++i) {
        zeros = file[i] == 0;
    }
    out["bytesBetweenPayloadAndSignature"] = between;
    out["onlyAlignmentPadding"] = zeros && between < 8;
    return out;
}

std::optional<Json> describeExecutable(const std::filesystem::path& path,
                                       const ProjectSettings& settings,
                                       std::uint64_t recordOffset) {
    const auto file = readWholeFile(path);
    const auto table = file ? exe::readCertificateTable(*file) : std::nullopt;
    const auto resources = table ? exe::openResources(path) : nullptr;
    if (!resources) {
        return std::nullopt;
    }
    Json out = dressingToJson(exe::viewDressing(*resources));
    FieldError ignored;
    const auto record = writeSettingsRecord(settings, ignored);
    out["signature"] =
        describeSignature(*file, *table, recordOffset + (record ? record->size() : 0));
    return out;
}

} // namespace

int inspectCommand(const std::string& file, const std::string& extractDir, std::ostream& out,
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
    const std::uint64_t recordOffset = findPayload(path).value_or(0);
    report["recordOffset"] = recordOffset;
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
    if (auto executable = describeExecutable(path, settings, recordOffset)) {
        report["executable"] = std::move(*executable);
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

} // namespace lyr::pack
