// Writing then reading a record at every settings and form format version:
// fields a version stores come back as written, the others keep their
// initial values. Which version stores which field is listed here again, on
// purpose, independently of the shared record description.
#include "payload/PayloadLocator.h"
#include "tools/packer/PayloadWriter.h"
#include "tools/packer/ProjectJson.h"

#include "tests/support/ByteHelpers.h"
#include "tests/tools/FieldVersions.h"

#include <gtest/gtest.h>

namespace lyr::pack {
namespace {

using namespace lyr::payload;
using Json = nlohmann::ordered_json;

// Every field set, none to its initial value.
FormDefinition fullForm(int version, int seed) {
    // Builds a form of the given format version. The seed varies the name, x and the movie bytes,
    // so the two forms of one record differ and a swap or a copy of one over the other shows.
    FormDefinition f;
    f.formatVersion = version;
    f.name = L"form\u00e9" + std::to_wstring(seed);
    f.centred = true;
    f.x = -3 - seed;
    f.y = 4;
    f.sizeUnit = 1;
    f.width = 640;
    f.height = 480;
    f.shapeKind = 2;
    f.borderStyle = 4;
    f.maximizeBox = f.minimizeBox = f.systemMenu = true;
    f.windowState = 2;
    f.scaleMovie = f.keepAspect = f.visible = f.topmost = true;
    f.reservedNumbers = {11, -12};
    f.finalOpacity = 180;
    f.fadeStepTime = 20;
    f.fadeIn = 1;
    f.fadeOut = 1;
    f.reservedText = L"reserved \u2713";
    f.closeOnEscape = f.allowClose = true;
    f.movie.setContent(test::patternBytes(300, static_cast<unsigned>(seed)),
                       ScrambleVariant::Movie);
    f.maskPicture.setContent(test::patternBytes(200, 2), ScrambleVariant::Movie);
    f.backgroundColor = 0x00112233;
    f.popupStyle = false;
    f.leftMouseButton = 1;
    f.middleMouseButton = 2;
    f.rightMouseButton = 3;
    f.windowTitle = L"Title";
    f.positionUnit = 1;
    f.previewMovie.setContent(test::patternBytes(100, 4), ScrambleVariant::Movie);
    f.reservedBlock.setContent(test::patternBytes(10, 5), ScrambleVariant::Movie);
    f.fixedMovieArea = true;
    f.surroundColor = 0x00445566;
    f.movieAreaWidth = 320;
    f.movieAreaHeight = 240;
    return f;
}

// Builds settings at the given version holding two full forms at formVersion, with files, secure
// values, library entries and reserved values filled. This gives each version gate a field whose
// written value differs from the initial one.
ProjectSettings fullSettings(int version, int formVersion) {
    ProjectSettings s;
    s.formatVersion = version;
    s.startMode = 1;
    s.title = L"Project \U0001D11E";
    s.reservedText1 = L"r1";
    s.trayIconAtStart = s.showInTaskbar = s.splashEnabled = true;
    s.reservedText2 = L"r2";
    s.splashWidth = 300;
    s.splashHeight = 200;
    s.splashDuration = 2500;
    s.forms = {fullForm(formVersion, 1), fullForm(formVersion, 2)};
    s.extensionModules.resize(2);
    s.extensionModules[0].setContent(test::patternBytes(64, 6));
    s.extensionModules[1].reserved = 77;
    s.extensionModules[1].setContent(test::patternBytes(65, 7));
    s.secureValues[L"alpha"].setPlainText(L"secret one");
    s.secureValues[L"Beta"].setPlainText(L"secret \u00fc");
    s.library[L"a.txt"].setContent(test::bytesOf("library a"));
    s.library[L"dir/b.bin"].setContent(test::patternBytes(1000, 8));
    // One reserved value is plain text and the other raw ciphertext, so both kinds cross the
    // payload.
    s.reservedValues.resize(2);
    s.reservedValues[0].setPlainText(L"rv");
    s.reservedValues[1].setCiphertext(test::patternBytes(12, 9)); // not a whole block
    s.reservedNumbers = {1, 2, 3, 4};
    s.reservedFlag1 = true;
    s.reservedText3 = L"r3";
    s.askPassword = true;
    s.reservedNumber5 = 5;
    s.splashPicture.setContent(test::patternBytes(500, 10), ScrambleVariant::Splash);
    s.password = L"pass word";
    s.trayIcon.setContent(test::patternBytes(700, 11), ScrambleVariant::Tray);
    s.globalVariables[L"g"].setPlainText(L"global");
    s.reservedTexts = {L"t0", L"t1", L"t2", L"t3", L"t4", L"t5", L"t6"};
    s.reservedFlag2 = true;
    return s;
}

// Every field, whatever the versions say: the versions are raised first.
Json dumpAllFields(ProjectSettings s) {
    // The argument is a copy, so raising its versions leaves the caller's record as it is. At the
    // newest versions projectToJson emits every field, including those the record's own version
    // would not store.
    s.formatVersion = kNewestSettingsFormat;
    for (FormDefinition& f : s.forms) {
        f.formatVersion = kNewestFormFormat;
    }
    ProjectDump dump;
    lyr::FieldError error;
    // FileStyle::Inline writes no files, hence no folder is passed.
    EXPECT_TRUE(projectToJson(s, FileStyle::Inline, nullptr, dump, error)) << error;
    return dump.settings;
}

// Compares one JSON object field by field. A field whose since-version is at most version must
// equal the written value; any other must equal the initial one. For example, at version 6
// password (since 7) must match the initial dump and askPassword (since 5) the written one.
void expectFields(const Json& actual, const Json& written, const Json& initial,
                  const std::map<std::string, int>& versions, int version,
                  const std::string& where) {
    // The dump and the table must have the same number of keys, so a field the dump gains without
    // a table entry fails here.
    ASSERT_EQ(actual.size(), versions.size()) << where << ": the field tables are incomplete";
    for (const auto& [key, since] : versions) {
        // formatVersion is raised to the newest on both sides and tells nothing. The forms are
        // compared one by one by the caller, against the form table.
        if (key == "formatVersion" || key == "forms") {
            continue;
        }
        ASSERT_TRUE(actual.contains(key)) << where << key;
        EXPECT_EQ(actual[key], version >= since ? written[key] : initial[key])
            << where << key << " at format version " << version;
    }
}

TEST(RoundTrip, EveryVersionGateOfSettingsAndForms) {
    // The initial values come from a default record with two default forms, so
    // initialSettings["forms"][i] exists for both indexes.
    const Json initialSettings = dumpAllFields([] {
        ProjectSettings s;
        s.forms.resize(2);
        return s;
    }());
    // Every settings version is combined with every form version.
    for (int version = 1; version <= kNewestSettingsFormat; ++version) {
        for (int formVersion = 1; formVersion <= kNewestFormFormat; ++formVersion) {
            const std::string where = "settings " + std::to_string(version) + ", forms " +
                                      std::to_string(formVersion) + ": ";
            const ProjectSettings written = fullSettings(version, formVersion);
            lyr::FieldError error;
            // buildPayload writes the binary record, and loadPayloadFromMemory reads it into a
            // fresh record. The version gates act in this binary step.
            const auto payload = buildPayload(written, error);
            ASSERT_TRUE(payload) << error;
            ProjectSettings read;
            LoadError loadError;
            ASSERT_TRUE(loadPayloadFromMemory(*payload, read, loadError))
                << where << loadError.message();
            EXPECT_EQ(read.formatVersion, version);
            ASSERT_EQ(read.forms.size(), 2u);
            EXPECT_EQ(read.forms[0].formatVersion, formVersion);

            // Both sides are dumped at the newest versions. A field the record did not store
            // therefore shows whatever value the reader left, which must be the initial one.
            const Json actual = dumpAllFields(read);
            const Json expected = dumpAllFields(written);
            expectFields(actual, expected, initialSettings, kSettingsFieldVersions, version, where);
            for (std::size_t i = 0; i < 2; ++i) {
                expectFields(actual["forms"][i], expected["forms"][i], initialSettings["forms"][i],
                             kFormFieldVersions, formVersion,
                             where + "forms[" + std::to_string(i) + "].");
            }
        }
    }
}

TEST(RoundTrip, WrittenRecordsReadBackToTheSameBytes) {
    for (int version = 1; version <= kNewestSettingsFormat; ++version) {
        lyr::FieldError error;
        // The form version runs against the settings version: settings 1 takes forms 9, settings 9
        // takes forms 1, and settings 10 takes 10 - 0 = 10.
        const auto first = buildPayload(fullSettings(version, 10 - version % 10), error);
        ASSERT_TRUE(first) << error;
        ProjectSettings read;
        LoadError loadError;
        ASSERT_TRUE(loadPayloadFromMemory(*first, read, loadError));
        // Rebuilding the record that was read must give identical bytes.
        EXPECT_EQ(buildPayload(read, error), first) << version;
    }
}

} // namespace
} // namespace lyr::pack
