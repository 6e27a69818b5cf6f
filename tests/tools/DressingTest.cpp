// The projector's own resources, portable parts: icon files, the version
// resource, the manifest's DPI declaration, the certificate table, the plan
// of resource changes, and lyrpack's answers to bad author input.
#include "tools/packer/Cli.h"
#include "tools/packer/ProjectJson.h"
#include "tools/packer/executable/Dressing.h"
#include "tools/packer/executable/PeSignature.h"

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
using bytes::ByteSpan;
using image::IconImage;
using image::readIconFile;
using image::readIconGroup;
using image::writeIconGroup;

using Json = nlohmann::ordered_json;

// Writes v little-endian into a copy of the buffer: 0x00004550 at 0x80 becomes the bytes 50 45 00
// 00, the "PE\0\0" signature. The caller keeps at + 4 within the buffer.
Bytes withLe32(Bytes bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    return bytes;
}

TEST(IconFileTest, ReadsImagesAndWritesTheirGroup) {
    const Bytes file = test::iconFile({{16, 0xFF112233}, {256, 0x80445566}});
    FieldError error;
    const auto images = readIconFile(file, "icon", error);
    ASSERT_TRUE(images) << error;
    ASSERT_EQ(images->size(), 2u);
    EXPECT_EQ((*images)[0].width, 16);
    // An icon directory stores a width of 256 as 0, and the reader keeps the stored 0.
    EXPECT_EQ((*images)[1].width, 0);
    EXPECT_EQ((*images)[1].bitCount, 32);
    EXPECT_EQ((*images)[1].data, test::iconImage({256, 0x80445566}));

    // The ids given to writeIconGroup go to the images in order, and each group entry records the
    // size of its image's data.
    const auto group = readIconGroup(writeIconGroup(*images, {7, 9}));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->size(), 2u);
    EXPECT_EQ((*group)[0].id, 7);
    EXPECT_EQ((*group)[1].id, 9);
    EXPECT_EQ((*group)[1].bytes, (*images)[1].data.size());
    // These six bytes are an icon-group header that announces two entries with none following, so
    // the read must fail rather than return a short list.
    EXPECT_FALSE(readIconGroup(Bytes{0, 0, 1, 0, 2, 0}));
}

TEST(IconFileTest, ProblemsNameTheFieldAndTheOffset) {
    // An icon file has a 6-byte header (type at 2, count at 4), then 16-byte entries with the
    // image size at +8 and its offset at +12. For one image the size sits at 14, the offset at 18
    // and the image at 22. Each copy below damages one of these.
    const Bytes good = test::iconFile({{16, 0xFF112233}});
    Bytes cursor = good;
    cursor[2] = 2;
    Bytes noImage = good;
    noImage[4] = 0;
    Bytes twoAnnounced = good;
    twoAnnounced[4] = 2;
    // Two images are announced, but only 10 of the second entry's 16 bytes are present.
    twoAnnounced.resize(6 + 16 + 10);
    const Bytes notAnImage = withLe32(good, 22, 0x58585858); // "XXXX"
    const struct {
        const char* name;
        Bytes file;
        std::uint64_t offset;
        const char* reason;
    } cases[] = {
        {"text", test::bytesOf("hello, not an icon"), 0, "is not an icon file (no icon header)"},
        {"empty", {}, 0, "is not an icon file (no icon header)"},
        {"cursor", cursor, 2, "is a cursor file, not an icon"},
        {"no image", noImage, 4, "holds no image"},
        {"short list", twoAnnounced, 6, "ends inside its list of 2 images"},
        {"image beyond the end", withLe32(good, 14, 100000), 14, "image 1 lies outside the file"},
        {"offset beyond the end", withLe32(good, 18, 0xFFFFFFF0), 14,
         "image 1 lies outside the file"},
        {"empty image", withLe32(good, 14, 0), 14, "image 1 lies outside the file"},
        {"neither PNG nor bitmap", notAnImage, 22, "image 1 is neither a PNG nor a bitmap"},
    };
    // Each failure must name the field passed in and a byte offset. The three out-of-file cases
    // all report 14, the entry's size field, even when the damaged value is the offset at 18. An
    // offset of 0xFFFFFFF0 must be refused even though adding the size to it would pass 32 bits.
    for (const auto& c : cases) {
        FieldError error;
        EXPECT_FALSE(readIconFile(c.file, "icon", error)) << c.name;
        EXPECT_EQ(error.field, "icon") << c.name;
        EXPECT_EQ(error.offset, c.offset) << c.name;
        EXPECT_EQ(error.reason, c.reason) << c.name;
    }
    // A PNG is accepted from its 8-byte signature and a chunk length alone. The file is cut back
    // to header and one entry (22 bytes), these 12 bytes are appended and the entry's size is set
    // to 12.
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
    Bytes withPng = good;
    withPng.resize(22);
    withPng.insert(withPng.end(), png.begin(), png.end());
    withPng = withLe32(withPng, 14, static_cast<std::uint32_t>(png.size()));
    FieldError error;
    EXPECT_TRUE(readIconFile(withPng, "icon", error)) << error;
}

TEST(VersionResourceTest, VersionNumbers) {
    // Version text is one to four dot-separated decimal parts, each 0 to 65535, with missing parts
    // read as 0. Empty parts, signs, spaces, letters and a fifth part are refused.
    const std::pair<const char*, std::optional<VersionNumber>> cases[] = {
        {"1.2.3.4", VersionNumber{1, 2, 3, 4}},
        {"7", VersionNumber{7, 0, 0, 0}},
        {"65535.0.65535.1", VersionNumber{65535, 0, 65535, 1}},
        {"65536.0", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1..2", std::nullopt},
        {"1.2.", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"1.2a", std::nullopt},
        {" 1", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parseVersionNumber(text), expected) << text;
    }
    // Text is written with all four parts and no padding.
    EXPECT_EQ(versionNumberText({1, 20, 300, 4000}), "1.20.300.4000");
}

TEST(VersionResourceTest, WrittenResourceReadsBack) {
    // The strings cover a non-ASCII letter, a one-unit value, a surrogate pair and an empty value.
    // They must come back equal and in the same order.
    VersionInfo info;
    info.fileVersion = {1, 2, 3, 4};
    info.productVersion = {5, 6, 7, 8};
    info.strings = {{"CompanyName", u"Acme \u00e9"},
                    {"FileDescription", u"A"},      // value padded to 4 bytes
                    {"ProductName", u"\U0001F600"}, // a surrogate pair
                    {"Comments", u""}};
    FieldError error;
    const auto bytes = writeVersionResource(info, "versionInfo", error);
    ASSERT_TRUE(bytes) << error;
    // The first two bytes of a version resource are its little-endian total length, which must
    // equal the whole buffer.
    EXPECT_EQ((*bytes)[0] | (*bytes)[1] << 8, static_cast<int>(bytes->size()));
    const auto back = readVersionResource(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->fileVersion, info.fileVersion);
    EXPECT_EQ(back->productVersion, info.productVersion);
    EXPECT_EQ(back->strings, info.strings);
    // Cuts at 0, 5 and 40 bytes and at half may fail or read back fewer strings, but must never
    // yield all four from a partial buffer.
    for (const std::size_t cut : std::vector<std::size_t>{0, 5, 40, bytes->size() / 2}) {
        const auto damaged = readVersionResource(ByteSpan(*bytes).first(cut));
        EXPECT_TRUE(!damaged || damaged->strings.size() < info.strings.size()) << cut;
    }
}

TEST(VersionResourceTest, TooLongTextsAreNamed) {
    VersionInfo one;
    // The version block's lengths are 16-bit, so 40000 UTF-16 units (80000 bytes) cannot be
    // stored. The error names the lowerCamel JSON field, not the resource key.
    one.strings = {{"ProductName", u"x"}, {"CompanyName", std::u16string(40000, u'c')}};
    FieldError error;
    EXPECT_FALSE(writeVersionResource(one, "versionInfo", error));
    EXPECT_EQ(error.field, "versionInfo.companyName");
    EXPECT_NE(error.reason.find("is too long for the version resource (40000 UTF-16 units"),
              std::string::npos)
        << error;

    VersionInfo many;
    // Four texts of 10000 units each are short enough alone, but together they take 80000 bytes,
    // so the error names versionInfo as a whole.
    for (const char* key : {"CompanyName", "FileDescription", "ProductName", "Comments"}) {
        many.strings.emplace_back(key, std::u16string(10000, u'm'));
    }
    error = {};
    EXPECT_FALSE(writeVersionResource(many, "versionInfo", error));
    EXPECT_EQ(error.field, "versionInfo");
    EXPECT_NE(error.reason.find("together are too long"), std::string::npos) << error;

    // The longest single text that fits.
    VersionInfo longest;
    // 32000 units take 64000 bytes, which still leaves room under 65535 for the headers around
    // them.
    longest.strings = {{"Comments", std::u16string(32000, u'l')}};
    error = {};
    EXPECT_TRUE(writeVersionResource(longest, "versionInfo", error)) << error;
}

std::string runtimeManifest() {
    // Reads the manifest from the source tree. An unreadable file gives an empty string, which the
    // test checks before using it.
    const auto bytes = payload::readWholeFile(std::filesystem::path(LYR_SOURCE_DIR) /
                                              "resources/runtime.manifest");
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // Searching again from at + 1 counts overlapping matches: "aaa" holds "aa" twice.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

TEST(DpiManifestTest, DeclarationIsAddedAndEverythingElseKept) {
    const std::string original = runtimeManifest();
    ASSERT_FALSE(original.empty());
    // The shipped runtime manifest declares no awareness of its own.
    EXPECT_EQ(declaredDpiAwareness(original), DpiAwareness::Unaware);
    for (const DpiAwareness a :
         {DpiAwareness::Unaware, DpiAwareness::System, DpiAwareness::PerMonitor}) {
        SCOPED_TRACE(dpiAwarenessName(a));
        // Each awareness must survive the trip to its name and back.
        EXPECT_EQ(dpiAwarenessFromName(dpiAwarenessName(a)), a);
        const auto dressed = withDpiAwareness(original, a);
        ASSERT_TRUE(dressed);
        EXPECT_EQ(declaredDpiAwareness(*dressed), a);
        // Only an insertion before the closing tag.
        const std::size_t close = original.rfind("</assembly>");
        // The prefix before the original's last "</assembly>" and the suffix from it on must both
        // be unchanged, so the declaration can only be an insertion before the closing tag.
        EXPECT_EQ(dressed->substr(0, close), original.substr(0, close));
        EXPECT_EQ(dressed->substr(dressed->size() - (original.size() - close)),
                  original.substr(close));
        // Dressing again replaces the declaration instead of adding one.
        for (const DpiAwareness b :
             {DpiAwareness::Unaware, DpiAwareness::System, DpiAwareness::PerMonitor}) {
            const auto again = withDpiAwareness(*dressed, b);
            ASSERT_TRUE(again);
            EXPECT_EQ(declaredDpiAwareness(*again), b);
            // However often the manifest is dressed, it holds one dpiAware element and one
            // windowsSettings element.
            EXPECT_EQ(occurrences(*again, "<dpiAware "), 1u);
            EXPECT_EQ(occurrences(*again, "<windowsSettings>"), 1u);
        }
    }
    // Names are matched exactly, so the capitalised form is refused.
    EXPECT_FALSE(dpiAwarenessFromName("PerMonitor"));
    // A manifest without a closing tag has nowhere for the declaration and is refused.
    EXPECT_FALSE(withDpiAwareness("<assembly>", DpiAwareness::System));
    // A DPI element that is not closed leaves unclear what the file would
    // declare; found by the fuzzer as a declaration that did not read back.
    for (const char* broken : {"<assembly><dpiAware>true</assembly>",
                               "<assembly><dpiAwareness>x<dpiAware>true</dpiAware></assembly>",
                               "<assembly><dpiAware xmlns=\"x\"</assembly>"}) {
        EXPECT_FALSE(withDpiAwareness(broken, DpiAwareness::PerMonitor)) << broken;
    }
}

TEST(DpiManifestTest, DeclarationsWrittenByOthersAreRead) {
    // Values are read loosely: case is ignored, spaces are trimmed, and "true/PM" and "per
    // monitor" mean per monitor. A dpiAwareness element wins over dpiAware, and its first known
    // value in a comma list counts. An unknown value such as gdiScaling falls back to dpiAware. An
    // empty element, or one whose name only starts with dpiAware, declares nothing.
    const std::pair<const char*, DpiAwareness> cases[] = {
        {"<dpiAware>True</dpiAware>", DpiAwareness::System},
        {"<dpiAware> true/PM </dpiAware>", DpiAwareness::PerMonitor},
        {"<dpiAware>per monitor</dpiAware>", DpiAwareness::PerMonitor},
        {"<dpiAware>false</dpiAware>", DpiAwareness::Unaware},
        {"<dpiAwareness>PerMonitorV2,System</dpiAwareness><dpiAware>false</dpiAware>",
         DpiAwareness::PerMonitor},
        {"<dpiAwareness xmlns=\"x\">system</dpiAwareness>", DpiAwareness::System},
        {"<dpiAwareness>gdiScaling</dpiAwareness><dpiAware>true</dpiAware>", DpiAwareness::System},
        {"<dpiAware/>", DpiAwareness::Unaware},
        {"<dpiAwarex>true</dpiAwarex>", DpiAwareness::Unaware},
    };
    for (const auto& [xml, expected] : cases) {
        EXPECT_EQ(declaredDpiAwareness(xml), expected) << xml;
    }
}

// Certificate tables of PE32 and PE32+ headers made by hand.
Bytes peHeaders(bool plus, std::uint32_t directories, std::uint32_t certOffset,
                std::uint32_t certSize) {
    // Builds a 0x400-byte image of zeros holding "MZ", the PE header offset 0x80 at 0x3C, the
    // signature at 0x80 and an optional header whose magic is 0x10B (PE32) or 0x20B (PE32+).
    Bytes file(0x400, 0);
    file[0] = 'M';
    file[1] = 'Z';
    file = withLe32(file, 0x3C, 0x80);
    file = withLe32(file, 0x80, 0x00004550);
    const std::size_t optional = 0x80 + 24;
    // With 16 directories this is 224 or 240 bytes, so writing its low byte alone is enough.
    const std::uint32_t optionalSize = (plus ? 112 : 96) + 8 * directories;
    file[0x80 + 20] = static_cast<std::uint8_t>(optionalSize);
    file[optional] = plus ? 0x0B : 0x0B;
    file[optional + 1] = plus ? 0x02 : 0x01;
    // NumberOfRvaAndSizes sits at 92 in PE32 and 108 in PE32+. The 8-byte directories follow it,
    // and entry 4, the certificate table, has its offset 32 and its size 36 bytes past their
    // start.
    const std::size_t countAt = optional + (plus ? 108 : 92);
    file = withLe32(file, countAt, directories);
    // With four directories or fewer there is no certificate entry, which the reader must take as
    // size 0.
    if (directories > 4) {
        file = withLe32(file, countAt + 4 + 32, certOffset);
        file = withLe32(file, countAt + 4 + 36, certSize);
    }
    return file;
}

// A 32-bit PE file for the processor, a DLL or a program.
Bytes peImage(std::uint16_t machine, bool dll) {
    // Machine lies at 0x84, 4 bytes past the signature. 0x8664 and 0x014C are the x86-64 and i386
    // codes that lyrpack's messages name.
    Bytes file = peHeaders(false, 16, 0, 0);
    file[0x84] = static_cast<std::uint8_t>(machine);
    file[0x85] = static_cast<std::uint8_t>(machine >> 8);
    file[0x80 + 23] = dll ? 0x20 : 0x00; // characteristics 0x2000: a DLL
    return file;
}

TEST(PeSignatureTest, CertificateTableOfBothFormats) {
    for (const bool plus : {false, true}) {
        SCOPED_TRACE(plus ? "PE32+" : "PE32");
        auto table = readCertificateTable(peHeaders(plus, 16, 0x5000, 0x900));
        ASSERT_TRUE(table);
        EXPECT_EQ(table->offset, 0x5000u);
        EXPECT_EQ(table->size, 0x900u);
        table = readCertificateTable(peHeaders(plus, 16, 0, 0));
        ASSERT_TRUE(table);
        EXPECT_EQ(table->size, 0u);
        // The certificate values lie past what four directories announce, so they must be ignored.
        table = readCertificateTable(peHeaders(plus, 4, 0x5000, 0x900));
        ASSERT_TRUE(table);
        EXPECT_EQ(table->size, 0u);
    }
    // A file too short for the headers, or one that is not an executable, gives no table.
    EXPECT_FALSE(readCertificateTable(test::bytesOf("MZ")));
    EXPECT_FALSE(readCertificateTable(test::bytesOf("FWS\x08")));
    Bytes notPe = peHeaders(true, 16, 0x5000, 0x900);
    notPe[0x80] = 'X';
    EXPECT_FALSE(readCertificateTable(notPe));
    // Cutting to 0xA0 keeps only 8 bytes of the optional header, which starts at 0x98, so reading
    // the directories must fail.
    EXPECT_FALSE(readCertificateTable(ByteSpan(peHeaders(true, 16, 1, 1)).first(0xA0)));
}

// A resource view of a made-up executable.
class FakeSource final : public ResourceSource {
  public:
    // Resources are keyed by type, name and language, so list returns them in the map's order: by
    // name, then language.
    std::map<std::tuple<int, int, int>, Bytes> resources;

    std::vector<ResourceId> list(std::uint16_t type) const override {
        std::vector<ResourceId> ids;
        for (const auto& [key, bytes] : resources) {
            if (std::get<0>(key) == type) {
                ids.push_back({type, static_cast<std::uint16_t>(std::get<1>(key)),
                               static_cast<std::uint16_t>(std::get<2>(key))});
            }
        }
        return ids;
    }
    std::optional<Bytes> read(const ResourceId& id) const override {
        const auto it = resources.find({id.type, id.name, id.language});
        return it == resources.end() ? std::nullopt : std::optional(it->second);
    }
    // everything() is empty, so planDressing and viewDressing see only what list and read give
    // them.
    std::vector<std::pair<std::string, Bytes>> everything() const override { return {}; }
};

TEST(DressingPlanTest, IconImagesOfTheOldGroupAloneAreReplaced) {
    FakeSource source;
    std::vector<IconImage> three(3);
    // The app's group names icons 1, 2 and 3, group 200 also uses 3, and icon 5 belongs to no
    // group.
    source.resources[{kTypeGroupIcon, kAppIconGroup, 1033}] = writeIconGroup(three, {1, 2, 3});
    source.resources[{kTypeGroupIcon, 200, 1033}] = writeIconGroup({IconImage{}}, {3});
    for (int id : {1, 2, 3, 5}) {
        source.resources[{kTypeIcon, id, 1033}] = Bytes{static_cast<std::uint8_t>(id)};
    }
    FieldError error;
    const auto images = readIconFile(test::iconFile({{16, 1}, {32, 2}, {48, 3}}), "icon", error);
    ASSERT_TRUE(images);
    Dressing dressing;
    dressing.icon = *images;
    const auto edits = planDressing(source, dressing, error);
    ASSERT_TRUE(edits) << error;
    // Only 1 and 2 are removed, since 3 is still held by group 200 and 5 was never in the old
    // group.
    EXPECT_EQ(edits->remove, (std::vector<ResourceId>{{kTypeIcon, 1, 1033}, {kTypeIcon, 2, 1033}}));
    ASSERT_EQ(edits->put.size(), 4u);
    // Freed ids first, then the first ids nothing else holds.
    const std::vector<std::uint16_t> ids = {1, 2, 4};
    // Here 1 and 2 are reused, and 3 and 5 are taken, so the third image gets 4. The rewritten
    // group comes last in put.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(edits->put[i].first, (ResourceId{kTypeIcon, ids[i], 1033}));
        EXPECT_EQ(edits->put[i].second, (*images)[i].data);
    }
    EXPECT_EQ(edits->put[3].first, (ResourceId{kTypeGroupIcon, kAppIconGroup, 1033}));
    const auto group = readIconGroup(edits->put[3].second);
    ASSERT_TRUE(group);
    EXPECT_EQ((*group)[2].id, 4);
}

TEST(DressingPlanTest, ManifestAndVersionKeepTheirLanguage) {
    FakeSource source;
    // Two different languages, neither 0, show that each resource is rewritten under its own
    // language.
    source.resources[{kTypeManifest, kManifestName, 2057}] = test::bytesOf(runtimeManifest());
    source.resources[{kTypeVersion, kVersionName, 1031}] = Bytes{1};
    Dressing dressing;
    dressing.dpiAware = DpiAwareness::PerMonitor;
    dressing.versionInfo = VersionInfo{{1, 0, 0, 0}, {1, 0, 0, 0}, {}};
    FieldError error;
    const auto edits = planDressing(source, dressing, error);
    ASSERT_TRUE(edits) << error;
    ASSERT_EQ(edits->put.size(), 2u);
    // The version resource is put before the manifest.
    EXPECT_EQ(edits->put[0].first, (ResourceId{kTypeVersion, kVersionName, 1031}));
    EXPECT_EQ(edits->put[1].first, (ResourceId{kTypeManifest, kManifestName, 2057}));

    FakeSource bare;
    // A runtime without a manifest cannot take a DPI declaration, and the error names dpiAware.
    EXPECT_FALSE(planDressing(bare, dressing, error));
    EXPECT_EQ(error.message(), "field dpiAware: the runtime has no application manifest");
}

TEST(DressingPlanTest, OptionsReplaceTheRuntimesOwnAndReadBack) {
    FakeSource source;
    // The runtime's own options resource, at language 0, is what the dressing must replace.
    source.resources[{kTypeRcData, kOptionsName, 0}] = test::bytesOf("# lyr executable options\n");
    Dressing dressing;
    dressing.options = payload::ExecutableOptions{payload::PlayerSource::RegisteredOnly,
                                                  {L"a.lyd", L"r\u00e9sum\u00e9.lyd"}};
    FieldError error;
    const auto edits = planDressing(source, dressing, error);
    ASSERT_TRUE(edits) << error;
    ASSERT_EQ(edits->put.size(), 1u);
    EXPECT_EQ(edits->put[0].first, (ResourceId{kTypeRcData, kOptionsName, 0}));
    // Storing the planned bytes back lets viewDressing read them as it would from a dressed
    // runtime.
    source.resources[{kTypeRcData, kOptionsName, 0}] = edits->put[0].second;
    EXPECT_EQ(viewDressing(source).options, dressing.options);

    FakeSource bare;
    // Without an options resource the plan fails and names playerControl.
    EXPECT_FALSE(planDressing(bare, dressing, error));
    EXPECT_EQ(error.message(),
              "field playerControl: the runtime has no executable options resource");
}

// Bad author input is named by field and problem, and nothing is written.
TEST(LyrpackDressingTest, BadInputIsNamedAndNothingWritten) {
    test::TempDir dir;
    const auto path = [&](const char* name) { return pathToUtf8(dir.path() / name); };
    test::writeFile(dir.path() / "text.ico", test::bytesOf("not an icon"));
    test::writeFile(dir.path() / "good.ico", test::iconFile({{16, 0xFF0000FF}}));
    // movie.bin starts like an uncompressed SWF file but has no MZ and PE headers. It serves as a
    // movie, yet fails as a runtime.
    test::writeFile(dir.path() / "movie.bin", test::bytesOf("FWS\x08 not a Windows program"));
    // signed.exe announces a certificate table at 0x5000, which the signed-runtime case reports as
    // byte offset 20480.
    test::writeFile(dir.path() / "signed.exe", peHeaders(true, 16, 0x5000, 0x900));
    test::writeFile(dir.path() / "unsigned.exe", peHeaders(false, 16, 0, 0));
    // A 64-bit program as runtime, then a 32-bit DLL and a 64-bit program offered as extensions.
    test::writeFile(dir.path() / "runtime64.exe", peImage(0x8664, false));
    test::writeFile(dir.path() / "ext32.lyd", peImage(0x014C, true));
    test::writeFile(dir.path() / "program.lyd", peImage(0x8664, false));
    test::writeFile(dir.path() / "zip.swf", test::bytesOf("PK\x03\x04 an archive"));
    test::writeFile(dir.path() / "picture.bmp", test::bytesOf("BM a bitmap"));
    const Json version = {{"fileVersion", "1.0"}};
    const struct {
        const char* name;
        Json project;
        const char* runtime; // null: --side-file
        std::string message;
    } cases[] = {
        {"not an icon",
         {{"icon", "text.ico"}},
         "unsigned.exe",
         "field icon at byte offset 0: is not an icon file (no icon header)"},
        {"no icon file",
         {{"icon", "absent.ico"}},
         "unsigned.exe",
         "field icon: names a file that cannot be read"},
        {"icon not a path",
         {{"icon", 3}},
         "unsigned.exe",
         "field icon: must be the path of an .ico file"},
        {"part over 16 bits",
         {{"versionInfo", {{"fileVersion", "1.2.3.70000"}}}},
         "unsigned.exe",
         "field versionInfo.fileVersion: must be a version number of one to four parts, each 0 "
         "to 65535"},
        {"five parts",
         {{"versionInfo", {{"fileVersion", "1"}, {"productVersion", "1.2.3.4.5"}}}},
         "unsigned.exe",
         "field versionInfo.productVersion: must be a version number"},
        {"version not text",
         {{"versionInfo", {{"fileVersion", 1}}}},
         "unsigned.exe",
         "field versionInfo.fileVersion: must be a version number"},
        {"no file version",
         {{"versionInfo", {{"productName", "x"}}}},
         "unsigned.exe",
         "field versionInfo.fileVersion: is required"},
        {"string too long",
         {{"versionInfo", {{"fileVersion", "1"}, {"companyName", std::string(40000, 'c')}}}},
         "unsigned.exe",
         "field versionInfo.companyName: is too long for the version resource (40000 UTF-16 "
         "units, at most "},
        {"zero in a string",
         {{"versionInfo", {{"fileVersion", "1"}, {"productName", std::string("a\0b", 3)}}}},
         "unsigned.exe",
         "field versionInfo.productName: must not contain a zero character"},
        {"unknown version field",
         {{"versionInfo", {{"fileVersion", "1"}, {"author", "me"}}}},
         "unsigned.exe",
         "field versionInfo.author: is not a field"},
        {"versionInfo not an object",
         {{"versionInfo", "1.0"}},
         "unsigned.exe",
         "field versionInfo: must be an object"},
        {"unknown awareness",
         {{"dpiAware", "high"}},
         "unsigned.exe",
         "field dpiAware: must be \"unaware\", \"system\" or \"perMonitor\""},
        {"runtime not a program",
         {{"icon", "good.ico"}},
         "movie.bin",
         "field --runtime: is not a Windows executable (no MZ and PE headers)"},
        {"movie not an SWF file",
         {{"forms", {{{"name", "main"}, {"movie", "zip.swf"}}}}},
         "unsigned.exe",
         "field forms[0].movie: is not an SWF movie (it starts with neither FWS, CWS nor ZWS)"},
        {"preview movie not an SWF file",
         {{"forms", {{{"movie", "movie.bin"}}, {{"previewMovie", "zip.swf"}}}}},
         nullptr,
         "field forms[1].previewMovie: is not an SWF movie"},
        {"mask neither bitmap nor PNG",
         {{"forms", {{{"movie", "movie.bin"}, {"shapeKind", 2}, {"maskPicture", "good.ico"}}}}},
         nullptr,
         "field forms[0].maskPicture: is neither a bitmap (BM) nor a PNG file"},
        {"splash neither bitmap nor PNG",
         {{"splashPicture", "zip.swf"}, {"splashWidth", 10}, {"splashHeight", 10}},
         nullptr,
         "field splashPicture: is neither a bitmap (BM) nor a PNG file"},
        {"splash without its size",
         {{"splashEnabled", true}, {"splashPicture", "picture.bmp"}, {"splashWidth", 320}},
         nullptr,
         "field splashHeight: must be above 0 with a splash picture: the splash is shown at "
         "splashWidth by splashHeight pixels"},
        {"tray icon not an icon file",
         {{"trayIcon", "picture.bmp"}},
         nullptr,
         "field trayIcon at byte offset 0: is not an icon file (no icon header)"},
        {"extension not a DLL",
         {{"extensionModules", {"good.ico"}}},
         nullptr,
         "field extensionModules[0]: is not a Windows DLL (no MZ and PE headers)"},
        {"extension a program",
         {{"extensionModules", {"program.lyd"}}},
         "runtime64.exe",
         "field extensionModules[0]: is a Windows program, not a DLL"},
        {"extension for another processor",
         {{"extensionModules", {"ext32.lyd"}}},
         "runtime64.exe",
         "field extensionModules[0]: is a 32-bit (i386) DLL and the runtime is 64-bit (x86-64): "
         "a projector loads only extensions built for its own kind"},
        {"side file",
         {{"versionInfo", version}},
         nullptr,
         "field versionInfo: needs --runtime: a side file has no executable of its own"},
        {"signed runtime", Json::object(), "signed.exe",
         "field --runtime at byte offset 20480: is signed (its signature starts here); appending "
         "the payload would break the signature: pack the unsigned runtime, then sign the "
         "projector"},
        {"unknown player source",
         {{"playerControl", "anywhere"}},
         "unsigned.exe",
         "field playerControl: must be \"besideThenRegistered\" or \"registeredOnly\""},
        {"extensions not a list",
         {{"extensionsBeside", "a.lyd"}},
         "unsigned.exe",
         "field extensionsBeside: must be an array of file names"},
        {"an extension in another folder",
         {{"extensionsBeside", {"a.lyd", "..\\evil.lyd"}}},
         "unsigned.exe",
         "field extensionsBeside[1]: must be the name of a file beside the executable"},
        {"an extension named by dots",
         {{"extensionsBeside", {".."}}},
         "unsigned.exe",
         "field extensionsBeside[0]: must be the name of a file beside the executable"},
        {"options of a side file",
         {{"extensionsBeside", {"a.lyd"}}},
         nullptr,
         "field extensionsBeside: needs --runtime: a side file has no executable of its own"},
        {"a later field is still checked",
         {{"title", 5}, {"dpiAware", "system"}},
         "unsigned.exe",
         "field title: must be a text"},
    };
    // Each case rewrites project.json and packs to the same out.exe, either against a runtime or
    // as a side file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.project.dump();
        test::writeFile(dir.path() / "project.json", test::bytesOf(text));
        std::vector<std::string> args = {"pack", path("project.json"), "-o", path("out.exe")};
        if (c.runtime != nullptr) {
            args.insert(args.end(), {"--runtime", path(c.runtime)});
        } else {
            args.push_back("--side-file");
        }
        std::ostringstream out, err;
        EXPECT_EQ(runLyrpack(args, out, err), 1);
        // rfind at position 0 tests a prefix, so an expected message may stop early, as the
        // too-long case does at "at most ".
        EXPECT_EQ(err.str().rfind("lyrpack pack: " + c.message, 0), 0u) << err.str();
        // Because every case uses the same output path, a file left by any failing run would show
        // up here.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.exe"));
    }
}

} // namespace
} // namespace lyr::pack::exe
