// The Library module's commands against the fake application: which library
// files each asks to have written where, and what extractToVar answers. The
// files on disk in a real projector are checked end to end in
// LibraryModuleTest.cpp.
#include "tests/modules/ModuleCommandsFixture.h"

#include <gtest/gtest.h>

namespace lyr::test {
namespace {

class LibraryCommands : public ModuleCommands {
  protected:
    void SetUp() override {
        app.libraryFiles = {{L"a.txt", L"alpha"}, {L"..\\up.txt", L"up"}, {L"b.dat", L"beta"}};
        app.currentFolder = L"C:\\work";
        start();
    }
};

// Names that would leave the folder are skipped; an empty argument does nothing.
TEST_F(LibraryCommands, ExtractionsNameTheirTargets) {
    struct Case {
        const wchar_t* command;
        ArgumentList arguments;
        Calls calls;
    };
    const Case cases[] = {
        {L"extractAllToDir",
         {L"D:\\out"},
         {L"extract a.txt -> D:\\out\\a.txt", L"extract b.dat -> D:\\out\\b.dat"}},
        {L"extractAllToDir", {L""}, {}},
        {L"extractAllToExecPath",
         {},
         {L"extract a.txt -> C:\\work\\a.txt", L"extract b.dat -> C:\\work\\b.dat"}},
        {L"extractToExecPath", {L"a.txt", L"copy.txt"}, {L"extract a.txt -> C:\\work\\copy.txt"}},
        {L"extractToExecPath", {L"a.txt", L"..\\copy.txt"}, {}},
        {L"extractToExecPath", {L"", L"copy.txt"}, {}},
        {L"extractToFile", {L"b.dat", L"E:\\b.bin"}, {L"extract b.dat -> E:\\b.bin"}},
        {L"extractToFile", {L"b.dat", L""}, {}},
        {L"extractToFile", {L"b.dat"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.command, c.command + wcslen(c.command)));
        clearCalls();
        EXPECT_EQ(call(L"lyr.Application.Library." + std::wstring(c.command), c.arguments), L"");
        EXPECT_EQ(app.calls, c.calls);
    }
}

TEST_F(LibraryCommands, ExtractToVarAnswersTheFileAsQuotedText) {
    EXPECT_EQ(call(L"lyr.Application.Library.extractToVar", {L"a.txt"}), L"\"alpha\"");
    EXPECT_EQ(call(L"lyr.Application.Library.extractToVar", {L"missing.txt"}), L"\"\"");
    EXPECT_EQ(call(L"lyr.Application.Library.extractToVar", {L""}), L"\"\"");
    EXPECT_EQ(call(L"lyr.Application.Library.extractToVar"), L"");
}

} // namespace
} // namespace lyr::test
