/*
 * Tests the file side of SystemHelper against scratch folders made with TempDir: findFiles,
 * deleteTree and deletableFullPath, then the current, temporary and special folders and the
 * byte-to-wide conversion. findFiles answers with an optional list of bare file names. The list is
 * empty when only folders match, and there is no value when nothing matches or the folder is
 * missing. deleteTree takes only absolute paths without wildcards. The root refusals are checked
 * on deletableFullPath, which deletes nothing.
 */
#include "common/SystemHelper.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lyr {
namespace {

using test::TempDir;

// The tests do not rely on the order findFiles returns, so both lists are sorted before they are
// compared.
std::vector<std::wstring> sorted(std::vector<std::wstring> names) {
    std::sort(names.begin(), names.end());
    return names;
}

class FindFilesTest : public ::testing::Test {
  protected:
    // The folder sub.lyd matches *.lyd but must not be listed. The name with ü and € checks that
    // wide names come back intact. onlydirs holds nothing but a folder.
    void SetUp() override {
        tree.file(L"a.txt");
        tree.file(L"b.lyd");
        tree.file(L"\u00fc\u20ac.lyd");
        tree.dir(L"sub.lyd");
        tree.file(L"sub.lyd\\inner.lyd");
        tree.dir(L"onlydirs");
        tree.dir(L"onlydirs\\d1");
    }
    TempDir tree;
    SystemHelper& helper = SystemHelper::instance();
};

TEST_F(FindFilesTest, ListsFilesOnlyWithoutFolder) {
    struct Case {
        std::wstring pattern;
        std::vector<std::wstring> expected;
    };
    // * and *.* give the same three files. A pattern with a folder part lists only bare names from
    // that folder, as inner.lyd shows.
    const Case cases[] = {
        {L"*", {L"a.txt", L"b.lyd", L"\u00fc\u20ac.lyd"}},
        {L"*.*", {L"a.txt", L"b.lyd", L"\u00fc\u20ac.lyd"}},
        {L"*.lyd", {L"b.lyd", L"\u00fc\u20ac.lyd"}},
        {L"a.txt", {L"a.txt"}},
        {L"sub.lyd\\*.lyd", {L"inner.lyd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern.begin(), c.pattern.end()));
        auto found = helper.findFiles(tree.pathOf(c.pattern));
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(sorted(*found), sorted(c.expected));
    }
}

TEST_F(FindFilesTest, PatternMatchingOnlyDirectoriesIsTrueAndEmpty) {
    // A pattern that matches only folders still counts as a match and gives an empty list. This
    // holds for a wildcard and for the exact name sub.lyd.
    for (const wchar_t* pattern : {L"onlydirs\\*", L"sub.lyd"}) {
        auto found = helper.findFiles(tree.pathOf(pattern));
        ASSERT_TRUE(found.has_value()) << pattern;
        EXPECT_TRUE(found->empty()) << pattern;
    }
}

TEST_F(FindFilesTest, NoMatchOrMissingFolderIsFalse) {
    // No value, as opposed to the empty list above, means there was no match at all or the folder
    // does not exist.
    for (const wchar_t* pattern : {L"*.nothing", L"missing\\*.lyd", L"missing\\*"})
        EXPECT_FALSE(helper.findFiles(tree.pathOf(pattern)).has_value()) << pattern;
}

class DeleteTreeTest : public ::testing::Test {
  protected:
    TempDir tree;
    SystemHelper& helper = SystemHelper::instance();
};

TEST_F(DeleteTreeTest, RemovesNestedTreeAndLeavesNeighboursAlone) {
    tree.dir(L"work");
    tree.file(L"work\\one.dat", "1");
    tree.dir(L"work\\deep");
    tree.dir(L"work\\deep\\deeper");
    tree.file(L"work\\deep\\deeper\\two.dat", "2");
    tree.dir(L"work\\empty");
    tree.dir(L"workmate"); // shares the name's beginning
    tree.file(L"workmate\\keep.dat");
    tree.file(L"work.dat");

    // workmate and work.dat start with the same letters as work, so a deletion that matched on the
    // name's beginning would show up here.
    EXPECT_TRUE(helper.deleteTree(tree.pathOf(L"work")));
    EXPECT_FALSE(tree.exists(L"work"));
    EXPECT_TRUE(tree.exists(L"workmate\\keep.dat"));
    EXPECT_TRUE(tree.exists(L"work.dat"));
}

TEST_F(DeleteTreeTest, AcceptsTrailingBackslashDotsAndForwardSlashes) {
    // The paths are built before the folders exist. Once the trailing backslash, the step into x
    // and back out, and the trailing dot are resolved, they name t1 to t3.
    const std::wstring paths[] = {
        tree.pathOf(L"t1\\"),
        tree.pathOf(L"t2\\x\\.."),
        tree.pathOf(L"t3\\."),
        tree.pathOf(L"t4"),
    };
    for (const wchar_t* name : {L"t1", L"t2", L"t3", L"t4"}) {
        tree.dir(name);
        tree.file(std::wstring(name) + L"\\f.dat");
    }
    tree.dir(L"t2\\x");
    // The forward-slash form is made from t4's path by swapping every backslash.
    std::wstring forward = paths[3];
    std::replace(forward.begin(), forward.end(), L'\\', L'/');
    EXPECT_TRUE(helper.deleteTree(paths[0]));
    EXPECT_TRUE(helper.deleteTree(paths[1]));
    EXPECT_TRUE(helper.deleteTree(paths[2]));
    EXPECT_TRUE(helper.deleteTree(forward));
    for (const wchar_t* name : {L"t1", L"t2", L"t3", L"t4"})
        EXPECT_FALSE(tree.exists(name)) << name;
}

TEST_F(DeleteTreeTest, DeletesASingleFile) {
    tree.file(L"lone.dat");
    // deleteTree removes a lone file as well as folders.
    EXPECT_TRUE(helper.deleteTree(tree.pathOf(L"lone.dat")));
    EXPECT_FALSE(tree.exists(L"lone.dat"));
}

TEST_F(DeleteTreeTest, MissingFolderDoesNothing) {
    tree.file(L"stay.dat");
    // A missing target reports false and touches nothing else, even when its parent is missing
    // too.
    EXPECT_FALSE(helper.deleteTree(tree.pathOf(L"missing")));
    EXPECT_FALSE(helper.deleteTree(tree.pathOf(L"missing\\deeper")));
    EXPECT_TRUE(tree.exists(L"stay.dat"));
}

TEST_F(DeleteTreeTest, RefusesWildcardsAndRelativePaths) {
    tree.dir(L"rel");
    tree.file(L"rel\\a.dat");
    tree.file(L"b.dat");
    wchar_t saved[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, saved);
    // The current folder is set to the scratch tree, so rel and .\rel would name a real folder if
    // relative paths were resolved. That makes their refusal visible. The old folder is restored
    // before the survivors are checked.
    SetCurrentDirectoryW(tree.path().wstring().c_str());

    EXPECT_FALSE(helper.deleteTree(L"rel"));
    EXPECT_FALSE(helper.deleteTree(L".\\rel"));
    // \rel has a root but no drive, so it depends on the current drive and is refused.
    EXPECT_FALSE(helper.deleteTree(L"\\rel"));
    EXPECT_FALSE(helper.deleteTree(L""));
    EXPECT_FALSE(helper.deleteTree(tree.pathOf(L"*")));
    EXPECT_FALSE(helper.deleteTree(tree.pathOf(L"rel\\?.dat")));

    SetCurrentDirectoryW(saved);
    EXPECT_TRUE(tree.exists(L"rel\\a.dat"));
    EXPECT_TRUE(tree.exists(L"b.dat"));
}

// Roots are checked on the resolved path only; nothing here is deleted.
TEST(DeletableFullPathTest, RootsAndTheirDisguisesAreRefused) {
    const wchar_t* refused[] = {
        L"C:\\",
        L"C:",
        L"C:\\.",
        L"C:\\..",
        L"C:\\x\\..",
        L"C:\\x\\..\\..\\",
        L"C:/",
        L"C:x",
        L"\\\\server\\share",
        L"\\\\server\\share\\",
        L"\\\\server\\share\\a\\..",
        L"\\\\server",
        L"x",
        L"..",
        L"*",
    };
    // The failure message prints the path's length, not the path itself.
    for (const wchar_t* path : refused)
        EXPECT_FALSE(deletableFullPath(path).has_value()) << std::wstring(path).size();

    struct Accepted {
        const wchar_t* path;
        const wchar_t* full;
    };
    // Accepted paths come back resolved: slashes become backslashes, a trailing backslash is
    // dropped and .. is applied, so C:\a\b\.. becomes C:\a.
    const Accepted accepted[] = {
        {L"C:\\a", L"C:\\a"},
        {L"C:\\a\\", L"C:\\a"},
        {L"C:\\a\\b\\..", L"C:\\a"},
        {L"C:/a/b", L"C:\\a\\b"},
        {L"\\\\server\\share\\dir", L"\\\\server\\share\\dir"},
    };
    for (const Accepted& a : accepted) {
        auto full = deletableFullPath(a.path);
        ASSERT_TRUE(full.has_value());
        EXPECT_EQ(*full, a.full);
    }
}

TEST(SystemHelperFoldersTest, CurrentDirectoryFollowsTheProcess) {
    TempDir tree;
    SystemHelper& helper = SystemHelper::instance();
    // The saved folder is restored at the end so later tests start where they expect.
    std::wstring saved = helper.currentDirectory();
    ASSERT_FALSE(saved.empty());

    ASSERT_TRUE(SetCurrentDirectoryW(tree.path().wstring().c_str()));
    EXPECT_EQ(helper.currentDirectory(), tree.path().wstring());
    // A drive root keeps its backslash.
    ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\"));
    EXPECT_EQ(helper.currentDirectory(), L"C:\\");
    SetCurrentDirectoryW(saved.c_str());
}

TEST(SystemHelperFoldersTest, TempPathEndsInBackslashAndExists) {
    // tempPath keeps its trailing backslash, unlike the special folders below.
    std::wstring temp = SystemHelper::instance().tempPath();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), L'\\');
    DWORD attributes = GetFileAttributesW(temp.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(SystemHelperFoldersTest, SpecialFoldersAreAbsoluteAndUnknownIsEmpty) {
    SystemHelper& helper = SystemHelper::instance();
    // Folders every Windows installation (and Wine prefix) names.
    for (ShellFolder folder : {ShellFolder::Windows, ShellFolder::System, ShellFolder::ProgramFiles,
                               ShellFolder::AppData, ShellFolder::Fonts}) {
        std::wstring path = helper.specialFolder(folder);
        ASSERT_GE(path.size(), 3u) << int(folder);
        EXPECT_EQ(path.substr(1, 2), L":\\") << int(folder);
        EXPECT_NE(path.back(), L'\\') << int(folder);
    }
    EXPECT_NE(helper.specialFolder(ShellFolder::System),
              helper.specialFolder(ShellFolder::Windows));
    // An id outside the ShellFolder values gives an empty string.
    EXPECT_EQ(helper.specialFolder(0x7abc), L"");
}

TEST(SystemHelperTextTest, BytesBecomeCharactersOfTheSameCode) {
    SystemHelper& helper = SystemHelper::instance();
    // Each byte becomes the wide character with the same code, so 0xE9 becomes U+00E9. Without a
    // length, conversion stops at the first NUL.
    const char bytes[] = "A\xe9\xff\x80z\0tail";
    auto wide = helper.bytesToWide(bytes);
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(*wide, std::wstring({L'A', wchar_t(0xe9), wchar_t(0xff), wchar_t(0x80), L'z'}));

    // With a length, only that many bytes are taken. sizeof bytes covers the embedded NUL and the
    // tail, yet the result equals the unsized one, so a NUL ends the text even inside the given
    // length.
    auto sized = helper.bytesToWide(bytes, 3);
    ASSERT_TRUE(sized.has_value());
    EXPECT_EQ(*sized, std::wstring({L'A', wchar_t(0xe9), wchar_t(0xff)}));
    EXPECT_EQ(helper.bytesToWide(bytes, sizeof bytes), wide);

    EXPECT_EQ(helper.bytesToWide(""), std::wstring());
    // A null pointer gives no value, with or without a length, while an empty string gives an
    // empty text.
    EXPECT_FALSE(helper.bytesToWide(nullptr).has_value());
    EXPECT_FALSE(helper.bytesToWide(nullptr, 4).has_value());
}

} // namespace
} // namespace lyr
