// The text rules of the modules: values for the movie and library paths.
#include "modules/application/MovieText.h"
#include "modules/library/LibraryPath.h"

#include <gtest/gtest.h>

namespace lyr::modules {
namespace {

// The value is always wrapped in quotes; only a value that both starts and ends with a quote has
// those two quotes turned into @q@, and a quote in the middle stays as it is.
TEST(MovieText, ProtectedValues) {
    struct Case {
        const wchar_t* value;
        const wchar_t* result;
    };
    const Case cases[] = {
        {L"lyr_notfound", L"\"lyr_notfound\""}, {L"secret", L"\"secret\""}, {L"", L"\"\""},
        {L"\"quoted\"", L"\"@q@quoted@q@\""},   {L"a\"b", L"\"a\"b\""}, // not quoted as a whole:
                                                                        // left as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(protectedValueForMovie(c.value), c.result) << c.value;
}

// Each backslash is doubled and the result is quoted, so C:\Temp comes back as "C:\\Temp"; an
// empty value gives empty text, not a pair of quotes.
TEST(MovieText, EnvironmentValuesDoubleBackslashes) {
    EXPECT_EQ(environmentTextForMovie(L"C:\\Temp"), L"\"C:\\\\Temp\"");
    EXPECT_EQ(environmentTextForMovie(L"\\\\srv\\x\\"), L"\"\\\\\\\\srv\\\\x\\\\\"");
    EXPECT_EQ(environmentTextForMovie(L"plain"), L"\"plain\"");
    EXPECT_EQ(environmentTextForMovie(L""), L"");
}

// The name is what follows the last backslash, so a path ending in a backslash has an empty name.
TEST(MovieText, FileNameOfPath) {
    EXPECT_EQ(fileNameOfPath(L"C:\\Apps\\show.exe"), L"show.exe");
    EXPECT_EQ(fileNameOfPath(L"show.exe"), L"show.exe");
    EXPECT_EQ(fileNameOfPath(L"C:\\Apps\\"), L"");
}

// A dot run is refused only when it is a whole path part: "a..b", "..a" and "x\..y\z" stay. Both
// kinds of slash separate parts.
TEST(LibraryPath, NamesThatStayInTheFolder) {
    for (const wchar_t* name :
         {L"a.txt", L"sub\\a.txt", L"sub/a.txt", L"a..b", L"..a", L"a.", L"x\\..y\\z", L".hidden"})
        EXPECT_TRUE(staysInFolder(name)) << name;
}

// Refused: an empty name, any "." or ".." part (also with trailing dots or spaces, as in "..." or
// ".. "), a rooted or UNC path, and any colon, whether it forms a drive or a stream.
TEST(LibraryPath, NamesThatWouldLeaveTheFolderAreRefused) {
    for (const wchar_t* name :
         {L"", L"..", L"..\\x", L"../x", L"a\\..\\..\\x", L"a\\..", L"\\x", L"/x", L"\\\\srv\\s\\x",
          L"C:\\x", L"C:x", L"a:b", L"file.txt:stream", L"...", L"a\\. .\\b", L".", L"a\\.\\b",
          L".. ", L"x\\.. \\y"})
        EXPECT_FALSE(staysInFolder(name)) << name;
}

// A device name is refused in any path part, in any case, with trailing spaces or any extension,
// including COM0, LPT0 and superscript digits; names that only contain a device name or extend it
// stay.
TEST(LibraryPath, DeviceNamesAreRefusedWithAnyExtensionAndCase) {
    for (const wchar_t* name :
         {L"CON",         L"con",       L"NUL",          L"nul.txt",    L"aux.txt", L"PRN.dat",
          L"COM1",        L"com9.log",  L"LPT1",         L"Lpt3.x.y",   L"COM0",    L"LPT0",
          L"CON .txt",    L"NUL ",      L"sub\\nul.txt", L"con\\a.txt", L"sub/AUX", L"CONIN$",
          L"conout$.txt", L"COM\u00b9", L"lpt\u00b3.txt"})
        EXPECT_FALSE(staysInFolder(name)) << testing::PrintToString(std::wstring(name));
    for (const wchar_t* name : {L"CONSOLE", L"con1.txt", L"COM10", L"LPT", L"nul_", L"xaux.txt",
                                L"sub\\conx", L"a.con", L"COMA"})
        EXPECT_TRUE(staysInFolder(name)) << testing::PrintToString(std::wstring(name));
}

// One backslash is added unless the folder already ends with one, so an empty folder gives a lone
// backslash.
TEST(LibraryPath, FolderPrefix) {
    EXPECT_EQ(folderPrefix(L"C:\\Out"), L"C:\\Out\\");
    EXPECT_EQ(folderPrefix(L"C:\\Out\\"), L"C:\\Out\\");
    EXPECT_EQ(folderPrefix(L"C:\\"), L"C:\\");
    EXPECT_EQ(folderPrefix(L""), L"\\");
}

} // namespace
} // namespace lyr::modules
