/*
 * Checks how a payload is found and read: an 8-byte magic sequence followed by a settings record,
 * searched for in a file or in memory. The locator cases cover the first-match rule, partial
 * matches and the 1 MiB buffer refill. The PayloadStream tests cover text counts, strict booleans,
 * a failure that sticks at its first offset, huge counts that fail before any allocation, and
 * errors naming the field and its offset. Records are built with PayloadWriter or the packer's
 * buildPayload. A failed load must leave the settings unchanged, and blocks are read from the file
 * only when their content is asked for.
 */
#include "payload/PayloadLocator.h"
#include "payload/PayloadStream.h"

#include "tests/support/RecordBuilder.h"
#include "tools/packer/PayloadWriter.h"
#include "tests/support/ByteHelpers.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

namespace lyr::payload {
namespace {

using test::Bytes;

// Copies the magic into a Bytes buffer so it can be joined with other parts.
Bytes magicBytes() {
    const auto m = payloadMagic();
    return Bytes(m.begin(), m.end());
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// Pinning the magic to a fixed hex text makes any change to payloadMagic fail here.
TEST(PayloadMagic, IsTheDocumentedByteSequence) {
    EXPECT_EQ(test::hexOf(magicBytes()), "1409134949130914");
}

std::filesystem::path ownExecutable() {
#ifdef _WIN32
    // With a null module handle, GetModuleFileNameW gives the running executable; the buffer
    // starts zeroed.
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    return path;
#else
    return std::filesystem::read_symlink("/proc/self/exe");
#endif
}

// Every program that can read a payload carries the reader; the magic must
// not sit in it, or the locator would stop there instead of at the payload.
TEST(PayloadMagic, NotStoredInTheProgramThatLooksForIt) {
    // This test binary links the reader itself, so a match would mean the magic lies contiguously
    // in its own bytes.
    const auto self = ownExecutable();
    ASSERT_TRUE(std::filesystem::exists(self));
    EXPECT_FALSE(findPayload(self));
}

struct LocatorCase {
    const char* name;
    Bytes file;
    bool found;
    // Counted from the start of the file, so it is the magic's offset plus its 8 bytes.
    std::uint64_t recordOffset; // where the record starts when found
    std::wstring title;
};

std::vector<LocatorCase> locatorCases() {
    const Bytes m = magicBytes();
    const Bytes first = test::minimalRecord(1, L"first");
    const Bytes second = test::minimalRecord(1, L"second");
    const Bytes junk = test::patternBytes(5000, 7);
    // Worked offsets: 5000 bytes of junk plus the 8-byte magic give 5008. One leading byte gives
    // 9, a 5-byte broken prefix gives 13, and a 2-byte prefix gives 10. (1<<20)-3 zeros leave 3
    // magic bytes in the first fill and 5 in the next, giving (1<<20)+5.
    std::vector<LocatorCase> cases = {
        {"at the start", concat({m, first}), true, 8, L"first"},
        {"after other bytes", concat({junk, m, first}), true, 5008, L"first"},
        {"twice: the first wins", concat({junk, m, first, m, second}), true, 5008, L"first"},
        {"right after a 0x14 byte", concat({{0x14}, m, first}), true, 9, L"first"},
        {"after a broken partial match", concat({{0x14, 0x09, 0x13, 0x49, 0x49}, m, first}), true,
         13, L"first"},
        {"partial match overlapping the real one", concat({{0x14, 0x09}, m, first}), true, 10,
         L"first"},
        // The file buffer holds 1 MiB; the magic straddles two fills.
        {"across a buffer refill", concat({Bytes((1 << 20) - 3, 0), m, first}), true, (1 << 20) + 5,
         L"first"},
        {"no magic", junk, false, 0, L""},
        {"empty file", {}, false, 0, L""},
        {"magic cut short at the end", concat({junk, Bytes(m.begin(), m.begin() + 7)}), false, 0,
         L""},
        {"magic without a record", concat({junk, m}), false, 0, L""},
        {"record cut short", concat({m, Bytes(first.begin(), first.end() - 1)}), false, 0, L""},
    };
    return cases;
}

TEST(PayloadLocator, FindsTheFirstMagicInFilesAndMemory) {
    test::TempDir dir;
    // Each case is loaded twice, from a file and from memory. Both must agree on success and
    // title, and findPayload must report the record offset.
    for (const LocatorCase& c : locatorCases()) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "projector.exe";
        test::writeFile(path, c.file);

        ProjectSettings fromFile;
        EXPECT_EQ(loadPayload(path, fromFile), c.found);
        ProjectSettings fromMemory;
        LoadError error;
        EXPECT_EQ(loadPayloadFromMemory(c.file, fromMemory, error), c.found) << error.message();
        if (c.found) {
            EXPECT_EQ(fromFile.title, c.title);
            EXPECT_EQ(fromMemory.title, c.title);
            EXPECT_EQ(findPayload(path), c.recordOffset);
        }
    }
}

TEST(PayloadLocator, MissingFileFails) {
    test::TempDir dir;
    ProjectSettings settings;
    LoadError error;
    // A missing file fails with a non-empty reason, and findPayload finds nothing.
    EXPECT_FALSE(loadPayload(dir / "absent.exe", settings, error));
    EXPECT_FALSE(error.reason.empty());
    EXPECT_FALSE(findPayload(dir / "absent.exe"));
}

// Start-up tries the executable, then the side file: a failed first attempt
// must not leave half a record behind for the second.
TEST(PayloadLocator, FailedLoadLeavesTheRecordUnchanged) {
    const Bytes m = magicBytes();
    test::PayloadWriter w;
    w.raw(m);
    test::writeSettingsHead(w, 1, L"damaged", 1);
    // The head announces one form, but only one int32 of it follows, so reading the form runs out
    // of bytes.
    w.int32(10); // a form whose fields stop here
    ProjectSettings settings;
    settings.title = L"before";
    LoadError error;
    EXPECT_FALSE(loadPayloadFromMemory(w.bytes(), settings, error));
    // After the failure the old title remains and no form was added. A later good load into the
    // same object still replaces the title.
    EXPECT_EQ(settings.title, L"before");
    EXPECT_TRUE(settings.forms.empty());

    const Bytes good = concat({m, test::minimalRecord(1, L"good")});
    EXPECT_TRUE(loadPayloadFromMemory(good, settings, error));
    EXPECT_EQ(settings.title, L"good");
}

// Reading a text consumes its count and, for a positive count, all its bytes;
// the field after it must come out intact.
TEST(PayloadStream, TextCountsAndZeroBytes) {
    // Each case writes a title one way, and the fields after it must still read intact.
    struct Case {
        const char* name;
        void (*writeTitle)(test::PayloadWriter&);
        std::wstring title;
    };
    const Case cases[] = {
        {"count zero", [](test::PayloadWriter& w) { w.int32(0); }, L""},
        {"count negative", [](test::PayloadWriter& w) { w.int32(-5); }, L""},
        {"count most negative", [](test::PayloadWriter& w) { w.int32(INT32_MIN); }, L""},
        {"zero byte inside", [](test::PayloadWriter& w) { w.textBytes(std::string("ab\0cd", 5)); },
         L"ab"},
        {"zero byte first", [](test::PayloadWriter& w) { w.textBytes(std::string("\0cd", 3)); },
         L""},
        {"invalid UTF-8 becomes U+FFFD",
         [](test::PayloadWriter& w) {
             // The literal is split so that "b" is not taken into the \xff escape, since hex
             // escapes absorb every following hex digit.
             w.textBytes("a\xff"
                         "b");
         },
         L"a\uFFFDb"},
        {"non-ASCII", [](test::PayloadWriter& w) { w.text(L"Gr\u00fc\u00dfe \U0001D11E"); },
         L"Gr\u00fc\u00dfe \U0001D11E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PayloadWriter w;
        // A minimal raw record with no magic: version, start mode, title, reserved text, three
        // true booleans, an empty text and four zero fields. readSettingsRecord reads it from the
        // first byte.
        w.int32(1); // version
        w.int32(2); // start mode
        c.writeTitle(w);
        w.text(L"after");
        for (int i = 0; i < 3; ++i) {
            w.bool32(true);
        }
        w.text(L"");
        for (int i = 0; i < 4; ++i) {
            w.int32(0);
        }
        ProjectSettings settings;
        LoadError error;
        ASSERT_TRUE(readSettingsRecord(w.bytes(), settings, error)) << error.message();
        EXPECT_EQ(settings.title, c.title);
        EXPECT_EQ(settings.startMode, 2);
        // "after" reading correctly proves the title consumed exactly its count, including bytes
        // past a zero byte; negative counts consume only the count itself.
        EXPECT_EQ(settings.reservedText1, L"after");
        EXPECT_TRUE(settings.splashEnabled);
    }
}

TEST(PayloadStream, Bool32IsTrueOnlyForOne) {
    const std::pair<std::int32_t, bool> cases[] = {
        {1, true}, {0, false}, {2, false}, {-1, false}, {0x101, false}};
    for (const auto& [raw, expected] : cases) {
        test::PayloadWriter w;
        w.int32(raw);
        MemorySource source(w.bytes());
        PayloadStream stream(source);
        // The value starts opposite to the expected result, so a read that leaves it untouched is
        // caught.
        bool value = !expected;
        ASSERT_TRUE(stream.readBool32(value));
        EXPECT_EQ(value, expected) << raw;
    }
}

TEST(PayloadStream, FailureSticksAndKeepsTheFirstPlace) {
    // The first four bytes read as 1, showing little-endian order. Only two bytes remain for the
    // second read.
    const std::uint8_t bytes[] = {1, 0, 0, 0, 2, 0};
    MemorySource source(bytes);
    PayloadStream stream(source);
    std::int32_t v = 0;
    EXPECT_TRUE(stream.readInt32(v));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(stream.readInt32(v));
    // The failure is recorded at offset 4, where the failed field started, not where the bytes ran
    // out.
    EXPECT_EQ(stream.failedAt(), 4u);
    std::uint8_t b = 0;
    // Once failed, every later read fails and failedAt keeps the first place.
    EXPECT_FALSE(stream.readByte(b)); // two bytes are left, but the stream has failed
    EXPECT_EQ(stream.failedAt(), 4u);
}

// Windows reports the peak working set in bytes, hence the division; ru_maxrss is already in
// kilobytes. Both are peaks, so the difference grows only if a case raises the process's
// high-water mark.
std::uint64_t peakMemoryKiB() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize / 1024;
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss);
#endif
}

// Damaged counts in a truncated file: every one must fail at its own field,
// reported at the offset where that field starts, before anything of the
// announced size is allocated.
TEST(PayloadStream, HugeCountsFailFastWithLittleMemory) {
    struct Case {
        const char* field;
        void (*write)(test::PayloadWriter&); // ends with the damaged field
        // Bytes taken by the damaged count: 4 for a single count, 8 for the splash picture's
        // stored and plain counts.
        std::uint64_t fieldSize;
    };
    const Case cases[] = {
        {"title",
         [](test::PayloadWriter& w) {
             // Version 11, start mode 0, then a title count just under 2^31.
             w.int32(11);
             w.int32(0);
             w.int32(0x7FFFFFF0);
         },
         4},
        {"forms", [](test::PayloadWriter& w) { test::writeSettingsHead(w, 11, L"t", 0x7FFFFFFF); },
         4},
        {"forms[0].movie",
         [](test::PayloadWriter& w) {
             test::writeSettingsHead(w, 11, L"t", 1);
             w.int32(1);
             w.text(L"main");
             for (int i = 0; i < 22; ++i) {
                 w.int32(0);
             }
             w.text(L"");
             w.int32(0);
             w.int32(0);
             w.int32(2000000000); // movie
         },
         4},
        {"library",
         [](test::PayloadWriter& w) {
             test::writeSettingsHead(w, 11, L"t");
             w.int32(0);
             w.int32(0);
             w.int32(0x40000000);
         },
         4},
        {"extensionModules[0].content",
         [](test::PayloadWriter& w) {
             test::writeSettingsHead(w, 11, L"t");
             w.int32(1);
             w.int32(0);
             w.int32(0x7FFFFFFF);
         },
         4},
        {"splashPicture",
         [](test::PayloadWriter& w) {
             test::writeSettingsHead(w, 6, L"t");
             w.int32(0);
             w.int32(0);
             w.int32(0);
             w.int32(0);
             for (int i = 0; i < 4; ++i) {
                 w.int32(0);
             }
             w.bool32(false);
             w.text(L"");
             w.bool32(false);
             w.int32(0);
             w.int32(0x7FFFFFFF); // stored count
             w.int32(0x7FFFFFFF); // plain count
         },
         8},
    };
    test::TempDir dir;
    const std::uint64_t before = peakMemoryKiB();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        test::PayloadWriter w;
        w.raw(magicBytes());
        c.write(w);
        // Computed before the 64 trailing bytes are added, so it points at the first byte of the
        // damaged count.
        const std::uint64_t fieldAt = w.bytes().size() - c.fieldSize;
        w.raw(test::patternBytes(64)); // a little more data, far less than announced
        const auto path = dir / "truncated.exe";
        test::writeFile(path, w.bytes());
        ProjectSettings settings;
        LoadError error;
        // Each case must fail at its own field and offset, with a message mentioning "left", the
        // bytes remaining.
        EXPECT_FALSE(loadPayload(path, settings, error));
        EXPECT_EQ(error.field, c.field) << error.message();
        EXPECT_EQ(error.offset, fieldAt) << error.message();
        EXPECT_NE(error.message().find("left"), std::string::npos) << error.message();
    }
    // Any of these counts, once allocated and filled, would add gigabytes.
    EXPECT_LT(peakMemoryKiB() - before, 64u * 1024u);
}

TEST(PayloadStream, ErrorNamesTheFieldAndItsOffset) {
    test::PayloadWriter w;
    w.raw(magicBytes());
    // Version 3 with no forms, then no extension modules and two secure values. The first is
    // complete; the second has name "b", kind 1 and a value count of 16 followed by only 3 bytes.
    test::writeSettingsHead(w, 3, L"t", 0);
    w.int32(0); // extension modules
    w.int32(2); // secure values
    w.text(L"a");
    w.int32(1);
    w.block(test::patternBytes(8));
    w.text(L"b");
    const std::uint64_t kindAt = w.bytes().size();
    w.int32(1);
    const std::uint64_t valueAt = w.bytes().size();
    w.int32(16); // ciphertext announced, only 3 bytes follow
    w.raw(test::patternBytes(3));
    ProjectSettings settings;
    LoadError error;
    ASSERT_FALSE(loadPayloadFromMemory(w.bytes(), settings, error));
    // The error points at the value's count, after the kind field, and the message carries both
    // the field name and the decimal offset.
    EXPECT_EQ(error.field, "secureValues[1].value");
    EXPECT_EQ(error.offset, valueAt);
    EXPECT_GT(valueAt, kindAt);
    EXPECT_NE(error.message().find("secureValues[1].value"), std::string::npos);
    EXPECT_NE(error.message().find(std::to_string(valueAt)), std::string::npos);
}

// Blocks stay in the file: loading reads the record's small fields, and a
// block's bytes are read (and streamed, piece by piece) when asked for.
TEST(PayloadLocator, BlocksAreReadFromTheFileWhenAsked) {
    test::TempDir dir;
    // One byte per piece beyond kBlockPieceSize, so reading big must stream more than one piece.
    const Bytes big = test::patternBytes(kBlockPieceSize + 5, 3);
    ProjectSettings written;
    written.library[L"big"].setContent(big);
    written.library[L"small"].setContent(test::bytesOf("small"));
    FieldError writeError;
    auto payload = pack::buildPayload(written, writeError);
    ASSERT_TRUE(payload);
    const auto path = dir / "projector.exe";
    // The 100 leading bytes make the block offsets absolute in the file rather than relative to
    // the record.
    test::writeFile(path, concat({test::patternBytes(100), *payload}));

    ProjectSettings settings;
    LoadError error;
    BlockOffsets offsets;
    // offsets receives each block field's file offset by name; loading does not read block bytes.
    ASSERT_TRUE(loadPayload(path, settings, error, &offsets)) << error.message();
    EXPECT_EQ(settings.library.at(L"big").content(), big);
    ASSERT_TRUE(settings.extractLibraryFile(L"big", dir / "big.bin"));
    EXPECT_EQ(readWholeFile(dir / "big.bin"), big);

    // The first stored byte changed in the file shows up in the next content.
    const std::uint64_t bigAt = offsets.at("library[0].content") + 4;
    {
        // The enclosing braces end the FilePtr's scope before content is read again.
        FilePtr file = openFile(path, "r+b");
        ASSERT_TRUE(file && seekFile(file.get(), bigAt));
        std::uint8_t first = 0;
        ASSERT_EQ(std::fread(&first, 1, 1, file.get()), 1u);
        first ^= 0xFF;
        ASSERT_TRUE(seekFile(file.get(), bigAt));
        ASSERT_EQ(std::fwrite(&first, 1, 1, file.get()), 1u);
    }
    Bytes changed = big;
    changed[0] ^= 0xFF;
    // Content reflects the changed byte, so it re-reads the file rather than a copy made during
    // loading.
    EXPECT_EQ(settings.library.at(L"big").content(), changed);
    EXPECT_EQ(settings.libraryFileAsText(L"small"), L"small");

    // Cut short after loading, the file no longer holds the block: the
    // content fails instead of reading past the end, and a failed
    // extraction leaves no file behind.
    std::filesystem::resize_file(path, bigAt + 10);
    EXPECT_FALSE(settings.library.at(L"big").content());
    EXPECT_FALSE(settings.extractLibraryFile(L"big", dir / "cut.bin"));
    EXPECT_FALSE(std::filesystem::exists(dir / "cut.bin"));
}

} // namespace
} // namespace lyr::payload
