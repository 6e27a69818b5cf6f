/*
 * Checks the text RuntimeRegistry::apiDescription builds for the movie side: the whole text
 * against a fixture file, where extension modules are placed, its fixed opening, and single
 * property values. The fixture registers three TestModules and a FixedProcessInfo whose public
 * fields each test changes. valueOf asks the registry for a new description on every call and cuts
 * one entry's value out of it. So a test can change a field and read again, which shows whether
 * the value is taken at request time.
 */
#include "BridgeFakes.h"

#include "bridge/RuntimeRegistry.h"
#include "common/text/Utf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#ifndef LYR_BRIDGE_FIXTURES
#error "LYR_BRIDGE_FIXTURES names the folder of the expected texts"
#endif

namespace lyr::test {
namespace {

// The expected description was written by hand from the class tables, one
// class per line for review; the line breaks are not part of the text.
std::vector<std::wstring> expectedLines() {
    // Opened in binary mode, so a CRLF fixture keeps its '\r' for the loop to strip; if the file
    // is missing the vector comes back empty and the callers' size checks stop the test.
    std::ifstream in(LYR_BRIDGE_FIXTURES "/api_description.txt", std::ios::binary);
    EXPECT_TRUE(in.good()) << "fixture missing";
    std::vector<std::wstring> lines;
    std::string line;
    while (std::getline(in, line)) {
        // Drops a trailing carriage return, so a fixture saved with Windows line endings compares
        // the same as one saved with plain newlines.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(text::utf8ToWide(line));
    }
    return lines;
}

// Concatenates with no separator, so the fixture's one-class-per-line layout adds nothing to the
// compared text.
std::wstring joined(const std::vector<std::wstring>& lines) {
    std::wstring out;
    for (const auto& line : lines)
        out += line;
    return out;
}

class ApiDescription : public ::testing::Test {
  protected:
    // The registry takes ownership of the process facts; the raw pointer is kept so tests can
    // change the answers later, and it stays valid as long as the registry lives.
    ApiDescription() {
        auto owned = std::make_unique<FixedProcessInfo>();
        process = owned.get();
        registry.setProcessInfo(std::move(owned));
        for (auto* module : {&application, &timer, &library})
            registry.addModule(module->name(), module);
    }

    // The value of a property entry of the description, between its access
    // word's field end and the entry end.
    std::wstring valueOf(const std::wstring& entryStart) {
        // If the end marker is missing, find returns npos and substr takes the rest of the text.
        // Example: for "path<{p}>string<{p}>ppsv<{p}>" followed by "C:\Projects\Demo\<{!p!}>", the
        // result is "C:\Projects\Demo\".
        const std::wstring text = registry.apiDescription();
        const size_t at = text.find(entryStart);
        if (at == std::wstring::npos)
            return L"<entry missing>";
        const size_t from = at + entryStart.size();
        return text.substr(from, text.find(L"<{!p!}>", from) - from);
    }

    // Declared before the registry, so they are destroyed after it and the registry never holds
    // pointers to modules that are already gone.
    TestModule application{L"lyr.Application"};
    TestModule timer{L"lyr.Application.Timer"};
    TestModule library{L"lyr.Application.Library"};
    FixedProcessInfo* process = nullptr;
    RuntimeRegistry registry;
};

TEST_F(ApiDescription, EqualsTheExpectedTextWithoutExtensions) {
    const std::vector<std::wstring> lines = expectedLines();
    // ASSERT stops the test here, so a fixture with the wrong length is not compared as one long
    // string.
    ASSERT_EQ(lines.size(), 67u) << "the extension root and 66 classes";
    EXPECT_EQ(registry.apiDescription(), joined(lines));
}

// Only "lyr.Extensions" and "lyr.Extensions.Zip" are expected, right after the root line and
// without the "lyr." prefix. The glued name and the one nested under another namespace must not
// appear.
TEST_F(ApiDescription, ListsExtensionModulesAfterTheRoot) {
    TestModule zip(L"lyr.Extensions.Zip"), root(L"lyr.Extensions"), glued(L"lyr.ExtensionsZip"),
        outside(L"lyr.Other.Extensions.Zip");
    for (auto* module : {&zip, &root, &glued, &outside})
        registry.addModule(module->name(), module);

    std::vector<std::wstring> lines = expectedLines();
    ASSERT_FALSE(lines.empty());
    lines.insert(lines.begin() + 1,
                 {L"Extensions.<{!!p!!}><{!p!!}>", L"Extensions.Zip<{!!p!!}><{!p!!}>"});
    EXPECT_EQ(registry.apiDescription(), joined(lines));
}

TEST_F(ApiDescription, StartsAsTheMovieSideExpects) {
    EXPECT_TRUE(registry.apiDescription().starts_with(
        L"Extensions<{!!p!!}><{!p!!}>"
        L"GlobalVariables<{!!p!!}><{p}>string<{p}>ppsv<{p}><{!p!}><{!p!!}>"));
}

struct FolderCase {
    const wchar_t* currentDirectory;
    const wchar_t* reported;
};

// Example: "C:\" stays "C:\" rather than getting a second backslash, and an empty current
// directory is reported as a lone backslash.
TEST_F(ApiDescription, WorkingFolderEndsInOneBackslash) {
    const FolderCase cases[] = {
        {L"C:\\Projects\\Demo", L"C:\\Projects\\Demo\\"},
        {L"C:\\", L"C:\\"},
        {L"\\\\server\\share", L"\\\\server\\share\\"},
        {L"\\\\server\\share\\dir", L"\\\\server\\share\\dir\\"},
        {L"", L"\\"},
    };
    for (const auto& c : cases) {
        process->currentDir = c.currentDirectory;
        EXPECT_EQ(valueOf(L"path<{p}>string<{p}>ppsv<{p}>"), c.reported) << c.currentDirectory;
        EXPECT_EQ(valueOf(L"pathUnicode<{p}>string<{p}>ppsv<{p}>"), c.reported);
    }
}

// Only the last path component is reported as the filename. Changing exePath after the first reads
// and seeing "bare.exe" shows the value is not kept from an earlier description.
TEST_F(ApiDescription, ValuesAreReadAtEachRequest) {
    process->exePath = L"D:\\Apps\\Kiosk Player\\player 2.exe";
    process->width = 800;
    process->height = 600;
    process->temp = L"D:\\Temp\\";
    EXPECT_EQ(valueOf(L"filename<{p}>string<{p}>ppsv<{p}>"), L"player 2.exe");
    EXPECT_EQ(valueOf(L"filenameUnicode<{p}>string<{p}>ppsv<{p}>"), L"player 2.exe");
    EXPECT_EQ(valueOf(L"screenWidth<{p}>string<{p}>ppsv<{p}>"), L"800");
    EXPECT_EQ(valueOf(L"screenHeight<{p}>string<{p}>ppsv<{p}>"), L"600");
    EXPECT_EQ(valueOf(L"temp<{p}>string<{p}>ppsv<{p}>"), L"D:\\Temp\\");

    process->exePath = L"bare.exe";
    EXPECT_EQ(valueOf(L"filename<{p}>string<{p}>ppsv<{p}>"), L"bare.exe");
}

struct ShellFolderCase {
    const wchar_t* shellAnswer; // null: the shell cannot name the folder
    const wchar_t* reported;
};

// A shell folder always gets one backslash appended; unlike the working folder
// it is not tidied, so a folder at a drive root ends in two.
TEST_F(ApiDescription, ShellFoldersGetOneBackslashAppended) {
    const ShellFolderCase cases[] = {
        {L"C:\\Windows\\Fonts", L"C:\\Windows\\Fonts\\"},
        {L"E:\\", L"E:\\\\"},
        {L"\\\\server\\share\\Docs", L"\\\\server\\share\\Docs\\"},
        {L"", L"\\"},
        {nullptr, L"\\"},
    };
    for (const auto& c : cases) {
        if (c.shellAnswer == nullptr)
            process->folders.erase(ShellFolder::Fonts);
        else
            process->folders[ShellFolder::Fonts] = c.shellAnswer;
        EXPECT_EQ(valueOf(L"fonts<{p}>string<{p}>ppsv<{p}>"), c.reported)
            << (c.shellAnswer ? c.shellAnswer : L"(none)");
    }
}

// A registry with no process info set still emits every class, with fallback values: a lone
// backslash for path and 0 for screenWidth, and Audio as the last class.
TEST_F(ApiDescription, HeadlessRegistryStillDescribesEveryClass) {
    RuntimeRegistry headless;
    const std::wstring text = headless.apiDescription();
    EXPECT_NE(text.find(L"path<{p}>string<{p}>ppsv<{p}>\\<{!p!}>"), std::wstring::npos);
    EXPECT_NE(text.find(L"screenWidth<{p}>string<{p}>ppsv<{p}>0<{!p!}>"), std::wstring::npos);
    EXPECT_TRUE(text.ends_with(L"Audio<{!!p!!}><{!p!!}>"));
}

} // namespace
} // namespace lyr::test
