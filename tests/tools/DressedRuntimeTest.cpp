// Real runtimes dressed by lyrpack and read back through the same backend
// (LIEF natively, the system's resource calls under Wine): the icon, the
// version resource and the manifest are the project's; every other resource
// and every section other than the resources' are the runtime's, byte for byte.
#include "tools/packer/Cli.h"
#include "tools/packer/ProjectJson.h"
#include "tools/packer/executable/Dressing.h"
#include "tools/packer/executable/ResourceSection.h"
#include "tools/swf/SwfWriter.h"

#include "payload/PayloadLocator.h"
#include "payload/WholeFile.h"

#include "tests/support/ByteHelpers.h"
#include "tests/support/IconFixture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <sstream>

namespace lyr::pack::exe {
namespace {

using bytes::Bytes;
using bytes::le16;
using bytes::le32;
using image::GroupEntry;
using image::readIconFile;

using Json = nlohmann::ordered_json;

// The runtimes of this build (Windows) or of the sibling Windows builds
// (native): PE32+ and PE32.
std::vector<std::filesystem::path> runtimes() {
    // Splits LYR_DRESS_RUNTIMES at each '|' and keeps only the paths that exist, so a build with
    // no sibling runtimes yields an empty list and both tests skip.
    std::vector<std::filesystem::path> found;
    std::string list = LYR_DRESS_RUNTIMES;
    // The bound is "<=" so the text after the last '|' is still read. For "a|b" the passes take
    // "a" (end 1), then "b" (end 3, the size), then at becomes 4 and the loop stops. An empty list
    // gives one empty part.
    for (std::size_t at = 0; at <= list.size();) {
        const std::size_t end = std::min(list.find('|', at), list.size());
        std::string unixPath = list.substr(at, end - at);
#ifdef _WIN32
        unixPath = "Z:" + unixPath; // Wine shows the Unix root as drive Z:
#endif
        if (!unixPath.empty() && std::filesystem::exists(pathFromUtf8(unixPath))) {
            found.push_back(pathFromUtf8(unixPath));
        }
        at = end + 1;
    }
    return found;
}

// Section name -> raw content, from the section table.
std::map<std::string, Bytes> sections(const Bytes& file) {
    std::map<std::string, Bytes> out;
    // Offset 0x3C holds the offset of the PE signature. NumberOfSections lies 6 bytes past it and
    // SizeOfOptionalHeader 20 bytes past it. The section table follows the 24 bytes of signature
    // and file header plus the optional header.
    const std::uint32_t pe = *le32(file, 0x3C);
    const std::uint16_t count = *le16(file, pe + 6);
    const std::uint64_t table = pe + 24 + *le16(file, pe + 20);
    for (std::uint16_t i = 0; i < count; ++i) {
        // Each section header is 40 bytes: an 8-byte name padded with zeros, VirtualSize at 8,
        // SizeOfRawData at 16 and PointerToRawData at 20.
        const std::uint64_t at = table + 40 * i;
        std::string name(file.begin() + at, file.begin() + at + 8);
        // A name that fills all 8 bytes has no terminating zero and is kept whole.
        name.resize(name.find('\0') == std::string::npos ? 8 : name.find('\0'));
        // Taking the smaller of the virtual and raw sizes drops the file-alignment padding. A
        // section with VirtualSize 0x1234 and SizeOfRawData 0x1400 yields 0x1234 bytes, so padding
        // that differs between the two files is not compared.
        const std::uint32_t size = std::min(*le32(file, at + 8), *le32(file, at + 16));
        const std::uint32_t offset = *le32(file, at + 20);
        // A repeated section name keeps only the last section of that name.
        out[name] = Bytes(file.begin() + offset, file.begin() + offset + size);
    }
    return out;
}

// Where each resource's data lies: "type/name/language" (a name written as
// "@" and its offset) -> RVA, walked from the resource directory.
std::map<std::string, std::uint32_t> resourceDataRvas(const Bytes& file) {
    std::map<std::string, std::uint32_t> out;
    const std::uint32_t pe = *le32(file, 0x3C);
    const std::uint16_t count = *le16(file, pe + 6);
    const std::uint16_t optionalSize = *le16(file, pe + 20);
    const std::uint64_t optional = pe + 24;
    // The optional header's magic 0x20B marks PE32+, whose data directories start at 112 rather
    // than 96. Entry 2 of those 8-byte entries is the resource table.
    const bool pe32Plus = *le16(file, optional) == 0x20B;
    const std::uint32_t rootRva = *le32(file, optional + (pe32Plus ? 112 : 96) + 2 * 8);
    std::uint64_t root = 0;
    // The resource table's RVA becomes a file offset by finding the section whose virtual range
    // holds it and adding that section's PointerToRawData. If no section holds it, root stays 0.
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint64_t at = optional + optionalSize + 40 * i;
        const std::uint32_t va = *le32(file, at + 12), size = *le32(file, at + 8);
        if (rootRva >= va && rootRva < va + size)
            root = rootRva - va + *le32(file, at + 20);
    }
    // Each directory has a 16-byte header whose counts of named and numbered entries sit at 12 and
    // 14, followed by 8-byte entries. A high bit in an entry's first dword marks a name (written
    // "@" and the string's offset), otherwise a number ("#"). A high bit in the second dword marks
    // a subdirectory, otherwise it points to a data entry whose first dword is the data's RVA. A
    // typical key is "#3/#1/#1033".
    const auto walk = [&](auto& self, std::uint32_t dir, const std::string& key) -> void {
        const unsigned entries = *le16(file, root + dir + 12) + *le16(file, root + dir + 14);
        for (unsigned e = 0; e < entries; ++e) {
            const std::uint32_t id = *le32(file, root + dir + 16 + 8 * e);
            const std::uint32_t to = *le32(file, root + dir + 20 + 8 * e);
            std::string part = key.empty() ? key : key + "/";
            part += (id & 0x80000000u) ? '@' : '#';
            part += std::to_string(id & 0x7FFFFFFFu);
            if (to & 0x80000000u)
                self(self, to & 0x7FFFFFFFu, part);
            else
                out[part] = *le32(file, root + to);
        }
    };
    // Starting from an empty key leaves the type part without a leading slash.
    walk(walk, 0, "");
    return out;
}

// Matches keys beginning with the numeric types the dressing writes: 3 icon, 10 RCDATA (the
// options resource), 14 group icon, 16 version and 24 manifest. The trailing '/' keeps "#3/" from
// matching a type such as "#30/". rfind at position 0 is a prefix test.
bool isDressedType(const std::string& key) {
    for (const char* type : {"#3/", "#10/", "#14/", "#16/", "#24/"}) {
        if (key.rfind(type, 0) == 0) {
            return true;
        }
    }
    return false;
}

// Every dressed projector is written into one temporary folder, beside the icon file, the movie
// and the project JSON built just below, and each runtime found is packed and checked in turn.
TEST(DressedRuntimeTest, ResourcesReadBackAndTheRestIsUntouched) {
    const auto all = runtimes();
    if (all.empty()) {
        GTEST_SKIP() << "no Windows runtime built beside this build: " << LYR_DRESS_RUNTIMES;
    }
    test::TempDir dir;
    const Bytes ico = test::iconFile({{16, 0xFF20C040}, {32, 0xFF3060A0}, {48, 0x80FF0000}});
    test::writeFile(dir.path() / "app.ico", ico);
    const std::string movie = swf::simpleMovie({.version = 8}, {1, 2, 3}, 1);
    test::writeFile(dir.path() / "movie.swf", test::bytesOf(movie));
    const Json project = {{"title", "dressed"},
                          {"forms", {{{"name", "main"}, {"movie", "movie.swf"}}}},
                          {"icon", "app.ico"},
                          {"versionInfo",
                           {{"fileVersion", "2.5.65535.7"},
                            {"productVersion", "2.5"},
                            {"companyName", "Acme Caf\u00e9"},
                            {"productName", "Dressed"},
                            {"fileDescription", "A dressed projector"},
                            {"legalCopyright", "(c) 2026 Acme"},
                            {"originalFilename", "dressed.exe"}}},
                          {"dpiAware", "perMonitor"},
                          {"playerControl", "registeredOnly"},
                          {"extensionsBeside", {"reports.lyd", "r\u00e9sum\u00e9.lyd"}}};
    test::writeFile(dir.path() / "project.json", test::bytesOf(project.dump()));
    FieldError error;
    // The same icon bytes are parsed here, so the dressed images can be compared with what the
    // reader makes of the file itself.
    const auto icon = readIconFile(ico, "icon", error);
    ASSERT_TRUE(icon);

    for (std::size_t r = 0; r < all.size(); ++r) {
        const auto& runtime = all[r];
        SCOPED_TRACE(pathToUtf8(runtime));
        // One name each: on Windows the file stays loaded while it is read.
        const auto out = dir.path() / ("dressed" + std::to_string(r) + ".exe");
        std::ostringstream outText, errText;
        ASSERT_EQ(runLyrpack({"pack", pathToUtf8(dir.path() / "project.json"), "--runtime",
                              pathToUtf8(runtime), "-o", pathToUtf8(out)},
                             outText, errText),
                  0)
            << errText.str();

        // Both files are opened through the same backend, so any difference found comes from the
        // dressing, not from two readers.
        const auto before = openResources(runtime);
        const auto after = openResources(out);
        ASSERT_TRUE(before && after);
        const DressingView view = viewDressing(*after);

        ASSERT_TRUE(view.icon);
        ASSERT_EQ(view.icon->size(), icon->size());
        for (std::size_t i = 0; i < icon->size(); ++i) {
            const GroupEntry& entry = (*view.icon)[i];
            EXPECT_EQ(entry.width, (*icon)[i].width);
            EXPECT_EQ(entry.bytes, (*icon)[i].data.size());
            // The icon images are looked up under the language of the first icon group the dressed
            // file lists.
            const auto language = after->list(kTypeGroupIcon).front().language;
            EXPECT_EQ(after->read({kTypeIcon, entry.id, language}), (*icon)[i].data) << i;
        }

        ASSERT_TRUE(view.versionInfo);
        EXPECT_EQ(view.versionInfo->fileVersion, (VersionNumber{2, 5, 65535, 7}));
        // "2.5" is read as four parts with the missing two set to 0, while the ProductVersion
        // string below keeps the text as written.
        EXPECT_EQ(view.versionInfo->productVersion, (VersionNumber{2, 5, 0, 0}));
        const std::pair<const char*, std::u16string> strings[] = {
            {"CompanyName", u"Acme Caf\u00e9"},
            {"ProductName", u"Dressed"},
            {"FileVersion", u"2.5.65535.7"},
            {"ProductVersion", u"2.5"},
            {"OriginalFilename", u"dressed.exe"}};
        for (const auto& [key, value] : strings) {
            ASSERT_NE(view.versionInfo->string(key), nullptr) << key;
            EXPECT_EQ(*view.versionInfo->string(key), value) << key;
        }
        EXPECT_EQ(view.dpiAware, DpiAwareness::PerMonitor);
        EXPECT_EQ(view.options,
                  (payload::ExecutableOptions{payload::PlayerSource::RegisteredOnly,
                                              {L"reports.lyd", L"r\u00e9sum\u00e9.lyd"}}));

        // The manifest is the runtime's with the declaration added.
        const auto manifestId = before->list(kTypeManifest).front();
        // The runtime's own manifest, passed through the same function lyrpack uses, gives the
        // exact bytes expected back.
        const auto manifest = before->read(manifestId);
        const auto expected = withDpiAwareness(std::string(manifest->begin(), manifest->end()),
                                               DpiAwareness::PerMonitor);
        EXPECT_EQ(after->read(manifestId), Bytes(expected->begin(), expected->end()));

        // Every other resource, numeric or named, as it was.
        std::map<std::string, Bytes> kept;
        // everything() returns a temporary list, so its bytes can be moved out. Filtering both
        // sides with isDressedType leaves only the resources the dressing must not touch.
        for (auto& [key, bytes] : before->everything()) {
            if (!isDressedType(key)) {
                kept[key] = std::move(bytes);
            }
        }
        std::map<std::string, Bytes> now;
        for (auto& [key, bytes] : after->everything()) {
            if (!isDressedType(key)) {
                now[key] = std::move(bytes);
            }
        }
        EXPECT_GE(kept.size(), 3u); // the dialog and the BIN resources
        // Map equality checks both the set of keys and each resource's bytes, so a lost, added or
        // altered resource fails.
        EXPECT_EQ(now, kept);

        // Every resource's data aligned: the system reads dialog templates,
        // icons and version blocks in place, and a dialog template that is
        // not at least DWORD-aligned makes the password prompt fail. Our own
        // section writer keeps 8 bytes, as the resource compiler does; the
        // system's updater (Wine's, here) keeps 4.
#ifdef _WIN32
        constexpr std::uint32_t kAlignment = 4;
#else
        constexpr std::uint32_t kAlignment = kResourceDataAlignment;
#endif
        // The RVAs come from the dressed file's own bytes, walked by resourceDataRvas rather than
        // through the backend.
        const auto rvas = resourceDataRvas(*payload::readWholeFile(out));
        // The lower bound makes sure the walk found resources at all, so an empty walk cannot pass
        // the alignment loop without checking anything.
        EXPECT_GE(rvas.size(), 8u);
        for (const auto& [key, rva] : rvas)
            EXPECT_EQ(rva % kAlignment, 0u) << key << " at " << rva;

        // No section but the resources' changed.
        const auto runtimeBytes = payload::readWholeFile(runtime);
        const auto dressedBytes = payload::readWholeFile(out);
        const auto oldSections = sections(*runtimeBytes);
        const auto newSections = sections(*dressedBytes);
        // Only the runtime's sections are checked. Each must still exist under its name with the
        // same content. .rsrc is the one the dressing rewrites.
        for (const auto& [name, content] : oldSections) {
            if (name != ".rsrc") {
                ASSERT_EQ(newSections.count(name), 1u) << name;
                EXPECT_TRUE(newSections.at(name) == content) << name;
            }
        }

        // The payload follows, and inspect shows the executable's side.
        payload::ProjectSettings settings;
        // The payload appended after the dressed image must still be found and read back with the
        // project's title.
        EXPECT_TRUE(payload::loadPayload(out, settings));
        EXPECT_EQ(settings.title, L"dressed");
        std::ostringstream inspected, inspectErr;
        ASSERT_EQ(runLyrpack({"inspect", pathToUtf8(out)}, inspected, inspectErr), 0)
            << inspectErr.str();
        const Json report = Json::parse(inspected.str());
        const Json& exe = report["executable"];
        EXPECT_EQ(exe["dpiAware"], "perMonitor");
        EXPECT_EQ(exe["playerControl"], "registeredOnly");
        EXPECT_EQ(exe["extensionsBeside"], Json({"reports.lyd", "r\u00e9sum\u00e9.lyd"}));
        EXPECT_EQ(exe["versionInfo"]["fileVersion"], "2.5.65535.7");
        EXPECT_EQ(exe["versionInfo"]["companyName"], "Acme Caf\u00e9");
        EXPECT_EQ(exe["icon"]["images"].size(), 3u);
        EXPECT_EQ(exe["icon"]["images"][2]["width"], 48);
        // The runtime used here is unsigned, so inspect must report the projector as unsigned.
        EXPECT_EQ(exe["signature"], Json({{"signed", false}}));
    }
}

// Packing the same project twice gives the same file.
TEST(DressedRuntimeTest, DressingIsReproducible) {
    // Only the first runtime found is used.
    const auto all = runtimes();
    if (all.empty()) {
        GTEST_SKIP() << "no Windows runtime built beside this build";
    }
    test::TempDir dir;
    test::writeFile(dir.path() / "app.ico", test::iconFile({{32, 0xFF102030}}));
    const Json project = {
        {"icon", "app.ico"}, {"dpiAware", "system"}, {"versionInfo", {{"fileVersion", "1.0"}}}};
    test::writeFile(dir.path() / "project.json", test::bytesOf(project.dump()));
    std::vector<Bytes> results;
    // The two outputs differ only in name. Equal bytes show that the dressing depends on neither
    // the output name nor anything that changes between runs.
    for (const char* name : {"a.exe", "b.exe"}) {
        std::ostringstream out, err;
        ASSERT_EQ(runLyrpack({"pack", pathToUtf8(dir.path() / "project.json"), "--runtime",
                              pathToUtf8(all.front()), "-o", pathToUtf8(dir.path() / name)},
                             out, err),
                  0)
            << err.str();
        results.push_back(*payload::readWholeFile(dir.path() / name));
    }
    EXPECT_TRUE(results[0] == results[1]);
}

} // namespace
} // namespace lyr::pack::exe
