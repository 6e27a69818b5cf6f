// printVar on the default printer, without a dialog: a packed projector
// prints three lines and ends. run.sh makes a real print queue the default
// printer before this runs and reads the printed page back afterwards.
#include "tests/support/ProcessHarness.h"
#include "tests/support/ScriptedProject.h"
#include "tests/support/CommandSession.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace lyr::test {
namespace {

using swf::ScriptAction;

TEST(PrintVar, PrintsOnTheDefaultPrinterWithoutADialog) {
    TempDir dir, temp;
    const fs::path transcript = dir / L"transcript.txt";
    payload::ProjectSettings settings;
    settings.title = L"lyr print";
    settings.forms.push_back(scriptedForm(
        L"main",
        scriptedMovie(10,
                      {ScriptAction::call(1, "lyr.Application.settitle",
                                          {"{formid}", argumentsText({"lyr-printvar"})}),
                       ScriptAction::call(1, "lyr.Application.printVar",
                                          {"{formid}", argumentsText({"First line\rSecond, "
                                                                      "line\r\rFourth after a gap",
                                                                      "false"})}),
                       ScriptAction::call(2, "lyr.Application.exit", {"{formid}", ""})}),
        40));
    writeProjector(dir / L"print.exe", settings);
    ChildProcess child(dir / L"print.exe", dir.path(), temp.path(),
                       {{L"LYR_PLAYER_TRANSCRIPT", transcript.wstring()}});
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.waitForExit(120s), 0u);
    const auto answers = answersOf(transcript, kMainFormPlayer);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[1], answerText("")) << "printVar answers nothing";
}

} // namespace
} // namespace lyr::test
