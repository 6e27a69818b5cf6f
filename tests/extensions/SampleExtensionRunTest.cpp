// The sample extension in packed projectors under Wine: carried in the
// payload, kept beside the executable, or planted in the folder the
// projector is started from (where no code is ever loaded from).
#include "tests/support/ProcessHarness.h"

#include "common/text/Utf.h"
#include "tests/support/TranscriptReader.h"
#include "tools/swf/ScriptedMovie.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace lyr::test {
namespace {

using swf::ScriptAction;

fs::path sampleExtension() {
    const std::string path = LYR_SAMPLE_EXTENSION;
    return fs::path(L"Z:" + std::wstring(path.begin(), path.end())).make_preferred();
}

// A call of the sample's command from the main form's movie.
ScriptAction sample(std::uint32_t frame, const std::string& command,
                    const std::string& arguments = "") {
    return ScriptAction::call(frame, "lyr.Extensions.Sample." + command,
                              {"{formid}", "<{pell}>" + arguments});
}

// The movie asks for the API description, then (when it expects the sample
// to be there: a command of a missing module would stop it at an error box)
// uses the sample's commands, and quits.
payload::ProjectSettings project(bool carryTheSample, bool useTheSample) {
    swf::MovieScript script;
    script.formId = "000000";
    script.actions = {ScriptAction::call(1, "lyr.initialise", {"{formid}", ""})};
    if (useTheSample) {
        script.actions.push_back(sample(2, "echo", "\"a\",\"b\""));
        script.actions.push_back(sample(2, "add", "\"2\",\"40\""));
        script.actions.push_back(sample(2, "greet", "\"Ann\""));
        // At 24 frames a second, a second and a half of 40 ms polls.
        script.actions.push_back(sample(36, "ticks"));
    }
    script.actions.push_back(ScriptAction::quit(37, 0));
    swf::ScriptedMovieSpec layout;
    layout.header.version = 10;
    layout.header.width = 200;
    layout.header.height = 150;
    layout.header.frameRate = 24;
    const std::string movie = swf::writeScriptedMovie(layout, script);

    payload::ProjectSettings settings;
    payload::FormDefinition main;
    main.name = L"main";
    main.windowTitle = L"sample";
    main.width = 200;
    main.height = 150;
    main.visible = true;
    main.movie.setContent(payload::Bytes(movie.begin(), movie.end()),
                          payload::ScrambleVariant::Movie);
    settings.forms.push_back(std::move(main));
    if (carryTheSample) {
        payload::EmbeddedFile file;
        file.setContent(readFile(sampleExtension()));
        settings.extensionModules.push_back(std::move(file));
    }
    return settings;
}

struct ProjectorRun {
    std::optional<DWORD> exitCode;
    std::vector<std::string> answers;
    std::vector<std::string> variables;
};

ProjectorRun runProjector(const payload::ProjectSettings& settings, bool sampleBesideIt,
                          bool sampleInWorkingFolder) {
    TempDir dir, work, temp;
    writeProjector(dir / L"run.exe", settings);
    if (sampleBesideIt)
        fs::copy_file(sampleExtension(), dir / L"sample.lyd");
    if (sampleInWorkingFolder)
        fs::copy_file(sampleExtension(), work / L"planted.lyd");
    const fs::path transcript = temp / L"transcript.txt";
    ProjectorRun run;
    {
        ChildProcess child(dir / L"run.exe", work.path(), temp.path(),
                           {{L"LYR_PLAYER_TRANSCRIPT", transcript.wstring()}});
        EXPECT_TRUE(child.started());
        run.exitCode = child.waitForExit(60s);
    }
    const auto lines = readTranscript(transcript);
    for (const std::wstring& text : transcriptEvents(lines, L"answer", kMainFormPlayer))
        run.answers.push_back(text::wideToUtf8(text));
    for (const std::wstring& text : transcriptEvents(lines, L"setvariable", kMainFormPlayer))
        run.variables.push_back(text::wideToUtf8(text));
    return run;
}

bool describesTheSample(const ProjectorRun& run) {
    return !run.answers.empty() && run.answers[0].find("Extensions.Sample") != std::string::npos;
}

TEST(SampleExtension, PackedItAnswersAppearsInTheApiAndTicks) {
    const ProjectorRun run = runProjector(project(true, true), false, false);
    EXPECT_EQ(run.exitCode, 0u);
    ASSERT_EQ(run.answers.size(), 5u);
    EXPECT_TRUE(describesTheSample(run)) << run.answers[0];
    EXPECT_EQ(run.answers[1], "<string>a,b</string>");
    EXPECT_EQ(run.answers[2], "<string>42</string>");
    EXPECT_EQ(run.answers[3], "<string>true</string>");
    const std::string ticks = run.answers[4];
    ASSERT_EQ(ticks.rfind("<string>", 0), 0u) << ticks;
    EXPECT_GT(std::atoi(ticks.c_str() + 8), 5) << ticks;
    EXPECT_NE(std::find(run.variables.begin(), run.variables.end(), "sampleGreeting | Hello, Ann"),
              run.variables.end());
}

TEST(SampleExtension, BesideTheExecutableItStillLoads) {
    const ProjectorRun run = runProjector(project(false, true), true, false);
    EXPECT_EQ(run.exitCode, 0u);
    ASSERT_EQ(run.answers.size(), 5u);
    EXPECT_TRUE(describesTheSample(run));
    EXPECT_EQ(run.answers[2], "<string>42</string>");
}

TEST(SampleExtension, PlantedInTheWorkingFolderItIsNotLoaded) {
    const ProjectorRun run = runProjector(project(false, false), false, true);
    EXPECT_EQ(run.exitCode, 0u);
    ASSERT_EQ(run.answers.size(), 1u);
    EXPECT_FALSE(describesTheSample(run)) << run.answers[0];
}

} // namespace
} // namespace lyr::test
