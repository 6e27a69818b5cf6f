/*
 * Checks the payload's block types and the file helpers around them. Test data is deflated with
 * zlib's compress, scrambled with a variant and stored in a block, so PackedBlock::content must
 * unscramble with the same variant, inflate, and size the result by the declared plain count.
 * StoredBlock and FormDefinition keep their bytes scrambled and undo that on every read. The
 * library, extension-module and whole-file helpers must write and read exact bytes, and must
 * report failure on missing names, folders or files without leaving output behind.
 */
#include "payload/EmbeddedFile.h"
#include "payload/ProjectSettings.h"

#include "tests/support/ByteHelpers.h"

#include <gtest/gtest.h>
#include <zlib.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace lyr::payload {
namespace {

using test::Bytes;

// compressBound gives the worst-case size, so compress cannot run out of room; out is then cut to
// the size compress reports. EXPECT rather than ASSERT, because gtest's ASSERT macros only work in
// functions returning void.
Bytes deflated(const Bytes& plain) {
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, plain.data(), static_cast<uLong>(plain.size())), Z_OK);
    out.resize(size);
    return out;
}

// Scrambles the zlib stream with the given variant before storing it, so content() has to undo
// exactly that variant before inflation can succeed.
PackedBlock packedFrom(Bytes zlibData, std::int32_t plainSize, ScrambleVariant variant) {
    scramble(zlibData, variant);
    PackedBlock block;
    block.setStored(StoredBytes(zlibData.begin(), zlibData.end()), plainSize);
    return block;
}

TEST(PackedBlock, PlainCountDecidesTheContent) {
    const Bytes plain = test::patternBytes(1000, 5);
    const Bytes zlibData = deflated(plain);
    Bytes withTrailer = zlibData;
    // Fifty filler bytes after the end of the zlib stream; the "stored data longer" case expects
    // content to succeed with them present.
    withTrailer.insert(withTrailer.end(), 50, 0xAB);
    Bytes damaged = zlibData;
    // Flipping every bit of one byte in the middle damages the compressed stream, and the "damaged
    // stream" case expects inflation to fail.
    damaged[damaged.size() / 2] ^= 0xFF;

    struct Case {
        const char* name;
        Bytes stored;
        std::int32_t plainSize;
        bool ok;
    };
    // Rule under test: content succeeds only when the inflated data fits in the plain count. A
    // count of 1500 over 1000 inflated bytes gives 1500 bytes, the last 500 zero. A count of 999
    // fails, as do a negative count, a count of 0x7FFFFFFF and an empty store.
    const Case cases[] = {
        {"exact", zlibData, 1000, true},
        {"plain count larger than the data", zlibData, 1500, true},
        {"stored data longer than the stream", withTrailer, 1000, true},
        {"plain count smaller than the data", zlibData, 999, false},
        {"damaged stream", damaged, 1000, false},
        {"negative plain count", zlibData, -1, false},
        {"plain count beyond any inflation of the data", zlibData, 0x7FFFFFFF, false},
        {"nothing stored", {}, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PackedBlock block = packedFrom(c.stored, c.plainSize, ScrambleVariant::Splash);
        const auto content = block.content(ScrambleVariant::Splash);
        ASSERT_EQ(content.has_value(), c.ok);
        if (c.ok) {
            // The result has the declared count's length, not the inflated length.
            ASSERT_EQ(content->size(), static_cast<std::size_t>(c.plainSize));
            EXPECT_TRUE(std::equal(plain.begin(), plain.end(), content->begin()));
            // Past the inflated data: zeros, never stale memory.
            EXPECT_TRUE(std::all_of(content->begin() + 1000, content->end(),
                                    [](std::uint8_t b) { return b == 0; }));
        }
    }
}

// Content written with one variant and read with another must fail rather than return wrongly
// unscrambled bytes.
TEST(PackedBlock, VariantMustMatch) {
    PackedBlock block;
    ASSERT_TRUE(block.setContent(test::patternBytes(300), ScrambleVariant::Tray));
    EXPECT_EQ(block.content(ScrambleVariant::Tray), test::patternBytes(300));
    EXPECT_FALSE(block.content(ScrambleVariant::Splash));
}

// stored() differing from plain shows the block holds the scrambled form. Reading content twice
// shows that unscrambling works on a copy and leaves stored() untouched.
TEST(StoredBlock, ContentIsUnscrambledAndStoredStaysScrambled) {
    const Bytes plain = test::patternBytes(777);
    StoredBlock block;
    block.setContent(plain, ScrambleVariant::File);
    EXPECT_NE(block.stored(), plain);
    EXPECT_EQ(block.content(ScrambleVariant::File), plain);
    EXPECT_EQ(block.content(ScrambleVariant::File), plain); // taking it changes nothing

    StoredBlock empty;
    // An empty block yields empty bytes, not a failure.
    EXPECT_EQ(empty.content(ScrambleVariant::Movie), Bytes());
}

// The version is the byte at index 3, after the three-letter signature: 0x0a reads as 10.
// setMovieVersion rewrites only that byte, which is why patching movie[3] by hand gives the same
// content.
TEST(FormDefinition, MovieVersionByteWithoutUnscrambling) {
    Bytes movie = test::bytesOf("FWS\x0a\x22\0\0\0 more of the movie");
    FormDefinition form;
    form.movie.setContent(movie, ScrambleVariant::Movie);
    EXPECT_EQ(form.movieVersion(), 10);
    ASSERT_TRUE(form.setMovieVersion(8));
    EXPECT_EQ(form.movieVersion(), 8);
    movie[3] = 8;
    EXPECT_EQ(form.movieContent(), movie);

    // With 0 or 3 bytes there is no index 3, so the version cannot be read and setting it fails
    // without changing the content.
    for (const std::size_t size : {0u, 3u}) {
        FormDefinition tiny;
        tiny.movie.setContent(Bytes(size, 'F'), ScrambleVariant::Movie);
        EXPECT_FALSE(tiny.movieVersion());
        EXPECT_FALSE(tiny.setMovieVersion(9));
        EXPECT_EQ(tiny.movieContent(), Bytes(size, 'F'));
    }
}

TEST(FormDefinition, MovieFilesInAndOut) {
    test::TempDir dir;
    const Bytes movie = test::patternBytes(4096, 3);
    test::writeFile(dir / "in.swf", movie);

    FormDefinition form;
    // Loading reads the file and keeps it scrambled; writing puts back the unscrambled bytes.
    ASSERT_TRUE(form.loadMovieFile(dir / "in.swf"));
    EXPECT_NE(form.movie.stored(), movie); // held scrambled
    EXPECT_EQ(form.movieContent(), movie);
    ASSERT_TRUE(form.writeMovieToFile(dir / "out.swf"));
    EXPECT_EQ(readWholeFile(dir / "out.swf"), movie);

    // A failed load empties the movie that the earlier successful load had filled.
    EXPECT_FALSE(form.loadMovieFile(dir / "absent.swf"));
    EXPECT_TRUE(form.movie.empty());
    EXPECT_FALSE(form.writeMovieToFile(dir / "no-such-folder" / "out.swf"));
}

#ifdef _WIN32
TEST(FormDefinition, WritingAMovieOverAFileLockedElsewhereFails) {
    test::TempDir dir;
    const auto path = dir / "locked.swf";
    test::writeFile(path, test::bytesOf("old"));
    // Share mode 0 keeps any other open of the file from succeeding while this handle lives.
    HANDLE locked = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    FormDefinition form;
    form.movie.setContent(test::bytesOf("new movie"), ScrambleVariant::Movie);
    // The write must fail and leave the old bytes in place; the file is read again only after the
    // handle is closed.
    EXPECT_FALSE(form.writeMovieToFile(path));
    CloseHandle(locked);
    EXPECT_EQ(readWholeFile(path), test::bytesOf("old"));
}
#endif

// Fills each named library entry through setContent with its default variant.
ProjectSettings withLibrary(std::initializer_list<std::pair<std::wstring, Bytes>> files) {
    ProjectSettings settings;
    for (const auto& [name, content] : files) {
        settings.library[name].setContent(content);
    }
    return settings;
}

TEST(Library, FileAsTextStopsAtTheFirstZeroAndMapsBytesToCodes) {
    const ProjectSettings s = withLibrary({
        {L"zero", test::bytesOf(std::string("A\0B", 3))},
        {L"latin", {0x47, 0xE9, 0xFF}},
        {L"empty", {}},
    });
    // Text ends at the first zero byte, and each byte becomes the code of equal value: 0xE9 gives
    // U+00E9.
    EXPECT_EQ(s.libraryFileAsText(L"zero"), L"A");
    EXPECT_EQ(s.libraryFileAsText(L"latin"), std::wstring(L"G\u00e9\u00ff"));
    EXPECT_EQ(s.libraryFileAsText(L"empty"), L"");
    // Names are matched case-sensitively; an unknown name gives the same empty text as an empty
    // file.
    EXPECT_EQ(s.libraryFileAsText(L"Zero"), L"");
}

TEST(Library, ExtractWritesTheStoredBytesExactly) {
    test::TempDir dir;
    const Bytes content = test::patternBytes(10000, 9);
    const ProjectSettings s = withLibrary({{L"data.bin", content}});
    ASSERT_NE(s.libraryFile(L"data.bin"), nullptr);
    EXPECT_EQ(s.libraryFile(L"other"), nullptr);

    EXPECT_TRUE(s.extractLibraryFile(L"data.bin", dir / "out.bin"));
    EXPECT_EQ(readWholeFile(dir / "out.bin"), content);

    // An empty name, an empty target path and an unknown name all fail, and none of them creates a
    // file.
    EXPECT_FALSE(s.extractLibraryFile(L"", dir / "a.bin"));
    EXPECT_FALSE(s.extractLibraryFile(L"data.bin", ""));
    EXPECT_FALSE(s.extractLibraryFile(L"other", dir / "b.bin"));
    EXPECT_FALSE(std::filesystem::exists(dir / "a.bin"));
    EXPECT_FALSE(std::filesystem::exists(dir / "b.bin"));
}

TEST(ExtensionModules, WrittenInOrderAsNumberedFiles) {
    test::TempDir dir;
    ProjectSettings none;
    std::vector<std::wstring> written;
    // With no modules the call succeeds, reports nothing and writes nothing.
    EXPECT_TRUE(none.writeExtensionModules(dir.path(), written));
    EXPECT_TRUE(written.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    ProjectSettings three;
    for (unsigned i = 0; i < 3; ++i) {
        three.extensionModules.emplace_back().setContent(test::patternBytes(100 + i, i));
    }
    ASSERT_TRUE(three.writeExtensionModules(dir.path(), written));
    // Files are named by their index plus ".lyd" in list order, and written gets those names in
    // the same order.
    EXPECT_EQ(written, (std::vector<std::wstring>{L"0.lyd", L"1.lyd", L"2.lyd"}));
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(readWholeFile(dir / (std::to_string(i) + ".lyd")),
                  test::patternBytes(100 + i, i));
    }

    std::vector<std::wstring> none2;
    // A missing target folder fails, and the name list stays empty.
    EXPECT_FALSE(three.writeExtensionModules(dir / "missing-folder", none2));
    EXPECT_TRUE(none2.empty());
}

TEST(WholeFile, ReadsAndWritesEveryByte) {
    test::TempDir dir;
    // Sizes 0, 1 and 100000 cover an empty file, a single byte and a large buffer.
    for (const std::size_t size : {0u, 1u, 100000u}) {
        const Bytes content = test::patternBytes(size);
        ASSERT_TRUE(writeWholeFile(dir / "f", content));
        EXPECT_EQ(readWholeFile(dir / "f"), content);
    }
    EXPECT_FALSE(readWholeFile(dir / "absent"));
    // Both a missing path and a folder read back as an empty optional.
    EXPECT_FALSE(readWholeFile(dir.path())); // a folder is not a file
}

TEST(WholeFile, WorksWithNonAsciiPaths) {
    test::TempDir dir;
    // A u8 literal gives the path UTF-8 text with non-ASCII characters, so the helpers must not
    // narrow the name to a code page.
    const std::filesystem::path path = dir.path() / std::filesystem::path(u8"f\u00fcr-\u2713.bin");
    ASSERT_TRUE(writeWholeFile(path, test::bytesOf("x")));
    EXPECT_EQ(readWholeFile(path), test::bytesOf("x"));
}

} // namespace
} // namespace lyr::payload
