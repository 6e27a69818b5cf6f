/*
 * Tests readSettingsRecord, which parses a settings record into ProjectSettings. Each record is
 * built by hand with PayloadWriter in stored order, and the tests then check where every value
 * lands. The record's format version gates which fields follow, each form carries its own format
 * version, and blocks are stored scrambled with the variant of their content, packed, or encrypted
 * as ProtectedValue ciphertext, so the helpers produce exactly what the reader undoes. The cases
 * cover the newest layout in full, old versions lacking later fields, versions outside the known
 * range, form counts of zero or below, and names stored twice.
 */
#include "payload/PayloadLocator.h"
#include "payload/Scramble.h"

#include "tests/support/RecordBuilder.h"
#include "tests/support/ByteHelpers.h"

#include <gtest/gtest.h>

namespace lyr::payload {
namespace {

using test::Bytes;
using test::PayloadWriter;

// Takes the bytes by value, so the caller's copy stays plain, and returns the scrambled form the
// writer stores.
Bytes scrambled(Bytes plain, ScrambleVariant variant) {
    scramble(plain, variant);
    return plain;
}

// The writer needs both the packed stored bytes and the plain size. A failed ASSERT here returns
// only from this helper, so the test goes on.
void writePacked(PayloadWriter& w, const Bytes& plain, ScrambleVariant variant) {
    PackedBlock packed;
    ASSERT_TRUE(packed.setContent(plain, variant));
    w.packedBlock(*packed.stored(), packed.plainSize());
}

// The ciphertext a ProtectedValue holds for the text, as the reader expects secure values to be
// stored.
Bytes cipherOf(const std::wstring& plain) {
    ProtectedValue value;
    value.setPlainText(plain);
    return value.ciphertext();
}

// A failed parse fails the test with the loader's message, but whatever settings were filled are
// still returned.
ProjectSettings read(const Bytes& record) {
    ProjectSettings settings;
    LoadError error;
    EXPECT_TRUE(readSettingsRecord(record, settings, error)) << error.message();
    return settings;
}

// Every field of the newest formats, laid out by hand in stored order with a
// distinct value, must land in its own place.
TEST(SettingsRecord, NewestFormatReadsEveryFieldInPlace) {
    const Bytes movie = test::bytesOf("FWS\x0a movie bytes");
    const Bytes preview = test::bytesOf("FWS\x09 preview");
    const Bytes reservedBlock = test::bytesOf("reserved block");
    const Bytes mask = test::patternBytes(300, 1);
    const Bytes splash = test::patternBytes(400, 2);
    const Bytes tray = test::patternBytes(500, 3);

    PayloadWriter w;
    w.int32(11);
    // With 2 stored here, the settings must report isKiosk.
    w.int32(2);
    w.text(L"Title \u2713");
    w.text(L"r1");
    w.bool32(true);
    w.int32(5); // not 1: false
    w.bool32(true);
    w.text(L"r2");
    w.int32(320);
    w.int32(240);
    w.int32(1500);
    w.int32(1); // forms
    {
        // Form format 10, the newest per-form layout, so every form field below is present.
        w.int32(10);
        w.text(L"main");
        w.bool32(true);
        w.int32(-10);
        w.int32(20);
        w.int32(1);
        w.int32(80);
        w.int32(90);
        w.int32(3);
        w.int32(5);
        w.bool32(true);
        w.bool32(false);
        w.bool32(true);
        w.int32(2);
        w.bool32(true);
        w.bool32(false);
        w.bool32(true);
        w.bool32(true);
        w.int32(7);
        w.int32(8);
        w.int32(200);
        w.int32(15);
        w.int32(1);
        w.int32(2);
        w.text(L"rt");
        w.bool32(true);
        w.bool32(true);
        // Each block is scrambled with the variant the reader undoes for that field: Movie for
        // form content, File for modules and library, and Splash or Tray for their packed
        // pictures.
        w.block(scrambled(movie, ScrambleVariant::Movie));
        writePacked(w, mask, ScrambleVariant::Movie);
        w.int32(0x00332211);
        w.bool32(false);
        w.int32(1);
        w.int32(2);
        w.int32(3);
        w.text(L"Window");
        w.int32(1);
        w.block(scrambled(preview, ScrambleVariant::Movie));
        w.block(scrambled(reservedBlock, ScrambleVariant::Movie));
        w.bool32(true);
        w.int32(0x00654321);
        w.int32(640);
        w.int32(480);
    }
    w.int32(2); // extension modules
    w.int32(9);
    w.block(scrambled(test::bytesOf("ext0"), ScrambleVariant::File));
    w.int32(0);
    w.block(scrambled(test::bytesOf("ext1"), ScrambleVariant::File));
    w.int32(1); // secure values
    w.text(L"s");
    // Kind 1 marks a value stored as a ciphertext block.
    w.int32(1);
    w.block(cipherOf(L"secret"));
    w.int32(1); // library
    w.text(L"lib.txt");
    w.int32(0);
    // The content has a zero byte in the middle; as text it reads only up to that byte, giving
    // "A".
    w.block(scrambled(test::bytesOf(std::string("A\0B", 3)), ScrambleVariant::File));
    w.int32(1); // reserved values: one stored as plain text (kind 0)
    w.int32(0);
    // A reserved value of kind 0 is plain text. The checks below show the reader encrypts it, so
    // its ciphertext equals cipherOf of the text.
    w.text(L"plain reserved");
    for (int i = 1; i <= 4; ++i) {
        w.int32(i);
    }
    w.bool32(true);
    w.text(L"r3");
    w.bool32(true); // ask password
    w.int32(5);
    writePacked(w, splash, ScrambleVariant::Splash);
    w.text(L"pw");
    writePacked(w, tray, ScrambleVariant::Tray);
    w.int32(1); // global variables
    w.text(L"g");
    w.int32(7); // any kind but 1: plain text
    w.text(L"gv");
    for (int i = 0; i < 7; ++i) {
        w.text(L"t" + std::to_wstring(i));
    }
    w.bool32(true);
    w.raw(test::patternBytes(100)); // whatever follows the record is ignored

    // The trailing bytes are not read, so parsing still succeeds.
    const ProjectSettings s = read(w.bytes());
    EXPECT_EQ(s.formatVersion, 11);
    EXPECT_TRUE(s.isKiosk());
    EXPECT_EQ(s.title, L"Title \u2713");
    EXPECT_EQ(s.reservedText1, L"r1");
    EXPECT_TRUE(s.trayIconAtStart);
    EXPECT_FALSE(s.showInTaskbar);
    EXPECT_TRUE(s.splashEnabled);
    EXPECT_EQ(s.reservedText2, L"r2");
    EXPECT_EQ(s.splashWidth, 320);
    EXPECT_EQ(s.splashHeight, 240);
    EXPECT_EQ(s.splashDuration, 1500);

    ASSERT_EQ(s.forms.size(), 1u);
    const FormDefinition& f = s.forms[0];
    EXPECT_EQ(f.formatVersion, 10);
    EXPECT_EQ(f.name, L"main");
    EXPECT_TRUE(f.centred);
    EXPECT_EQ(f.x, -10);
    EXPECT_EQ(f.y, 20);
    EXPECT_EQ(f.sizeUnit, 1);
    EXPECT_EQ(f.width, 80);
    EXPECT_EQ(f.height, 90);
    EXPECT_EQ(f.shapeKind, 3);
    EXPECT_EQ(f.borderStyle, 5);
    EXPECT_TRUE(f.maximizeBox);
    EXPECT_FALSE(f.minimizeBox);
    EXPECT_TRUE(f.systemMenu);
    EXPECT_EQ(f.windowState, 2);
    EXPECT_TRUE(f.scaleMovie);
    EXPECT_FALSE(f.keepAspect);
    EXPECT_TRUE(f.visible);
    EXPECT_TRUE(f.topmost);
    EXPECT_EQ(f.reservedNumbers, (std::array<std::int32_t, 2>{7, 8}));
    EXPECT_EQ(f.finalOpacity, 200);
    EXPECT_EQ(f.fadeStepTime, 15);
    EXPECT_EQ(f.fadeIn, 1);
    EXPECT_EQ(f.fadeOut, 2);
    EXPECT_EQ(f.reservedText, L"rt");
    EXPECT_TRUE(f.closeOnEscape);
    EXPECT_TRUE(f.allowClose);
    EXPECT_EQ(f.movieContent(), movie);
    EXPECT_EQ(f.maskPictureContent(), mask);
    EXPECT_EQ(f.backgroundColor, 0x00332211);
    EXPECT_FALSE(f.popupStyle);
    EXPECT_EQ(f.leftMouseButton, 1);
    EXPECT_EQ(f.middleMouseButton, 2);
    EXPECT_EQ(f.rightMouseButton, 3);
    EXPECT_EQ(f.windowTitle, L"Window");
    EXPECT_EQ(f.positionUnit, 1);
    EXPECT_EQ(f.previewMovieContent(), preview);
    EXPECT_EQ(f.reservedBlock.content(ScrambleVariant::Movie), reservedBlock);
    EXPECT_TRUE(f.fixedMovieArea);
    EXPECT_EQ(f.surroundColor, 0x00654321);
    EXPECT_EQ(f.movieAreaWidth, 640);
    EXPECT_EQ(f.movieAreaHeight, 480);

    ASSERT_EQ(s.extensionModules.size(), 2u);
    EXPECT_EQ(s.extensionModules[0].reserved, 9);
    EXPECT_EQ(s.extensionModules[0].content(), test::bytesOf("ext0"));
    EXPECT_EQ(s.extensionModules[1].content(), test::bytesOf("ext1"));
    EXPECT_EQ(s.secureValue(L"s"), L"secret");
    EXPECT_EQ(s.libraryFileAsText(L"lib.txt"), L"A");
    ASSERT_EQ(s.reservedValues.size(), 1u);
    EXPECT_EQ(s.reservedValues[0].plainText(), L"plain reserved");
    EXPECT_EQ(s.reservedValues[0].ciphertext(), cipherOf(L"plain reserved"));
    EXPECT_EQ(s.reservedNumbers, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
    EXPECT_TRUE(s.reservedFlag1);
    EXPECT_EQ(s.reservedText3, L"r3");
    EXPECT_TRUE(s.askPassword);
    EXPECT_EQ(s.reservedNumber5, 5);
    EXPECT_EQ(s.splashPictureContent(), splash);
    EXPECT_EQ(s.password, L"pw");
    EXPECT_EQ(s.trayIconContent(), tray);
    EXPECT_EQ(s.globalVariable(L"g"), L"gv");
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(s.reservedTexts[static_cast<std::size_t>(i)], L"t" + std::to_wstring(i));
    }
    EXPECT_TRUE(s.reservedFlag2);
}

TEST(SettingsRecord, VersionOneWithoutFormsLoads) {
    // A version 1 record ends before forms, extension modules and library, which all stay empty.
    const ProjectSettings s = read(test::minimalRecord(1, L"v1"));
    EXPECT_EQ(s.formatVersion, 1);
    EXPECT_EQ(s.title, L"v1");
    EXPECT_TRUE(s.forms.empty());
    EXPECT_TRUE(s.extensionModules.empty());
    EXPECT_TRUE(s.library.empty());
}

TEST(SettingsRecord, VersionSixHasNoLaterFieldsButHonoursAskPassword) {
    PayloadWriter w;
    test::writeSettingsHead(w, 6, L"v6");
    // At version 6 the password, tray icon and global variables are not stored, so they keep their
    // initial empty values even though askPassword is set.
    test::writeSettingsTail(w, 6, true);
    const ProjectSettings s = read(w.bytes());
    EXPECT_TRUE(s.askPassword);
    EXPECT_EQ(s.password, L"");
    EXPECT_TRUE(s.trayIcon.empty());
    // With no tray icon stored, trayIconContent yields a value that tests false.
    EXPECT_FALSE(s.trayIconContent());
    EXPECT_TRUE(s.globalVariables.empty());
    EXPECT_EQ(s.globalVariable(L"x"), kNotFound);
}

// Versions outside 1..11 read like the nearest one they pass the gates of.
TEST(SettingsRecord, VersionsBeyondTheKnownOnes) {
    // Stored 12 and 1000 read as 11, while 0 and -4 read as 1. The format version keeps the stored
    // number either way.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{12, 11}, {1000, 11}, {0, 1}, {-4, 1}};
    for (const auto& [stored, readAs] : cases) {
        PayloadWriter w;
        test::writeSettingsHead(w, stored, L"x");
        // The tail is written for the version it reads as, so the field count matches what the
        // reader consumes.
        test::writeSettingsTail(w, readAs);
        w.raw(test::patternBytes(40)); // fields of a newer format stay unread
        const ProjectSettings s = read(w.bytes());
        EXPECT_EQ(s.formatVersion, stored);
        EXPECT_EQ(s.title, L"x");
        // Cut short by one byte the record fails: every gated field was read.
        PayloadWriter cut;
        test::writeSettingsHead(cut, stored, L"x");
        test::writeSettingsTail(cut, readAs);
        // take moves the bytes out so the last one can be dropped.
        Bytes shortRecord = cut.take();
        shortRecord.pop_back();
        ProjectSettings ignored;
        LoadError error;
        EXPECT_FALSE(readSettingsRecord(shortRecord, ignored, error));
    }
}

TEST(SettingsRecord, FormCountOfZeroOrBelowMeansNoForms) {
    // Zero and negative counts, down to INT32_MIN, all give no forms, and the rest of the record
    // still parses.
    for (const std::int32_t count : {0, -1, INT32_MIN}) {
        PayloadWriter w;
        test::writeSettingsHead(w, 2, L"x", count);
        test::writeSettingsTail(w, 2);
        EXPECT_TRUE(read(w.bytes()).forms.empty()) << count;
    }
}

TEST(SettingsRecord, FormFormatThreeKeepsTheInitialValuesOfLaterFields) {
    PayloadWriter w;
    // A version 1 record with one form, so the record ends right after that form.
    test::writeSettingsHead(w, 1, L"x", 1);
    w.int32(3);
    w.text(L"old");
    // These 22 values fill centred through fadeOut of the newest layout, in stored order.
    for (int i = 0; i < 22; ++i) {
        w.int32(1);
    }
    w.text(L"");
    w.bool32(true);
    w.bool32(true);
    w.block({});
    w.packedBlock({}, 0);
    // The last field of format 3; every form field after it keeps its initial value, as the checks
    // below show.
    w.int32(0x00FF8800);
    const ProjectSettings s = read(w.bytes());
    ASSERT_EQ(s.forms.size(), 1u);
    const FormDefinition& f = s.forms[0];
    EXPECT_EQ(f.backgroundColor, 0x00FF8800);
    EXPECT_EQ(f.windowTitle, L"form");
    EXPECT_TRUE(f.popupStyle);
    EXPECT_EQ(f.leftMouseButton, 0);
    EXPECT_EQ(f.middleMouseButton, 0);
    EXPECT_EQ(f.rightMouseButton, 0);
    EXPECT_EQ(f.positionUnit, 0);
    EXPECT_FALSE(f.fixedMovieArea);
}

TEST(SettingsRecord, EveryFormFormatReadsToItsEnd) {
    // Two forms per format: reading the second form's name intact shows the first consumed exactly
    // its own bytes.
    for (std::int32_t version = 1; version <= 10; ++version) {
        PayloadWriter w;
        test::writeSettingsHead(w, 1, L"x", 2);
        test::writeForm(w, version, L"a");
        test::writeForm(w, version, L"b");
        const ProjectSettings s = read(w.bytes());
        ASSERT_EQ(s.forms.size(), 2u) << version;
        EXPECT_EQ(s.forms[1].name, L"b") << version;
    }
}

// The later of two entries with one name wins, in all three maps.
TEST(SettingsRecord, NameStoredTwiceKeepsTheLaterEntry) {
    PayloadWriter w;
    test::writeSettingsHead(w, 9, L"x");
    w.int32(0); // extension modules
    w.int32(3); // secure values
    // Name "a" is stored twice with different values, leaving two distinct secure names.
    for (const auto& [name, value] : {std::pair{L"a", L"one"}, {L"b", L"b"}, {L"a", L"two"}}) {
        w.text(name);
        w.int32(1);
        w.block(cipherOf(value));
    }
    w.int32(2); // library
    for (const char* content : {"first", "second"}) {
        w.text(L"f");
        w.int32(0);
        w.block(scrambled(test::bytesOf(content), ScrambleVariant::File));
    }
    // No reserved values, then the four reserved numbers and the remaining fields, all empty or
    // false. At version 9 the reader asks for nothing past the global variables.
    w.int32(0);
    for (int i = 0; i < 4; ++i) {
        w.int32(0);
    }
    w.bool32(false);
    w.text(L"");
    w.bool32(false);
    w.int32(0);
    w.packedBlock({}, 0);
    w.text(L"");
    w.packedBlock({}, 0);
    w.int32(2); // global variables
    for (const wchar_t* value : {L"old", L"new"}) {
        w.text(L"g");
        // Kind 0: the global value follows as plain text.
        w.int32(0);
        w.text(value);
    }
    const ProjectSettings s = read(w.bytes());
    EXPECT_EQ(s.secureValues.size(), 2u);
    EXPECT_EQ(s.secureValue(L"a"), L"two");
    EXPECT_EQ(s.secureValue(L"b"), L"b");
    EXPECT_EQ(s.library.size(), 1u);
    EXPECT_EQ(s.libraryFileAsText(L"f"), L"second");
    EXPECT_EQ(s.globalVariable(L"g"), L"new");
}

} // namespace
} // namespace lyr::payload
