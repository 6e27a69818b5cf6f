// The sample extension in packed projectors under Wine: carried in the
// payload, or kept beside the executable and named by the executable's own
// options; and files that nobody named, planted beside the executable or in
// the folder the projector is started from, which are never loaded.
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

fs::path markerExtension() {
    const std::string path = LYR_MARKER_EXTENSION;
    return fs::path(L"Z:" + std::wstring(path.begin(), path.end())).make_preferred();
}

struct Placement {
    bool sampleBeside = false;          // as sample.lyd beside the executable
    bool sampleInWorkingFolder = false; // as planted.lyd in the folder it starts in
    bool markerBeside = false;          // as evil.lyd beside the executable
    std::optional<payload::ExecutableOptions> options{};
};

struct ProjectorRun {
    std::optional<DWORD> exitCode;
    std::vector<std::string> answers;
    std::vector<std::string> variables;
    bool markerWritten = false; // evil.lyd was loaded
};

ProjectorRun runProjector(const payload::ProjectSettings& settings, const Placement& placement) {
    TempDir dir, work, temp;
    if (placement.options)
        writeProjector(dir / L"run.exe", settings, *placement.options);
    else
        writeProjector(dir / L"run.exe", settings);
    if (placement.sampleBeside)
        fs::copy_file(sampleExtension(), dir / L"sample.lyd");
    if (placement.sampleInWorkingFolder)
        fs::copy_file(sampleExtension(), work / L"planted.lyd");
    if (placement.markerBeside)
        fs::copy_file(markerExtension(), dir / L"evil.lyd");
    const fs::path transcript = temp / L"transcript.txt";
    const fs::path marker = temp / L"evil-was-loaded.txt";
    ProjectorRun run;
    {
        ChildProcess child(dir / L"run.exe", work.path(), temp.path(),
                           {{L"LYR_PLAYER_TRANSCRIPT", transcript.wstring()},
                            {L"LYR_TEST_LOAD_MARKER", marker.wstring()}});
        EXPECT_TRUE(child.started());
        run.exitCode = child.waitForExit(60s);
    }
    const auto lines = readTranscript(transcript);
    for (const std::wstring& text : transcriptEvents(lines, L"answer", kMainFormPlayer))
        run.answers.push_back(text::wideToUtf8(text));
    for (const std::wstring& text : transcriptEvents(lines, L"setvariable", kMainFormPlayer))
        run.variables.push_back(text::wideToUtf8(text));
    run.markerWritten = fs::exists(marker);
    return run;
}

bool describesTheSample(const ProjectorRun& run) {
    return !run.answers.empty() && run.answers[0].find("Extensions.Sample") != std::string::npos;
}

TEST(SampleExtension, PackedItAnswersAppearsInTheApiAndTicks) {
    const ProjectorRun run = runProjector(project(true, true), {});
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

TEST(SampleExtension, BesideTheExecutableAndNamedByItItLoads) {
    payload::ExecutableOptions options;
    options.extensionsBeside = {L"sample.lyd"};
    const ProjectorRun run = runProjector(
        project(false, true), {.sampleBeside = true, .markerBeside = true, .options = options});
    EXPECT_EQ(run.exitCode, 0u);
    ASSERT_EQ(run.answers.size(), 5u);
    EXPECT_TRUE(describesTheSample(run));
    EXPECT_EQ(run.answers[2], "<string>42</string>");
    EXPECT_FALSE(run.markerWritten) << "a library beside it that it does not name was loaded";
}

// Nothing is loaded for its file extension: neither an unnamed file beside
// the executable nor one in the working folder, with or without extensions
// of the project's own.
TEST(SampleExtension, FilesNobodyNamedAreNotLoaded) {
    const struct {
        const char* name;
        bool carry;
        Placement placement;
    } cases[] = {
        {"unnamed beside the executable", false, {.sampleBeside = true}},
        {"in the working folder", false, {.sampleInWorkingFolder = true}},
        {"beside an executable whose options name none",
         false,
         {.markerBeside = true, .options = payload::ExecutableOptions{}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProjectorRun run = runProjector(project(c.carry, false), c.placement);
        EXPECT_EQ(run.exitCode, 0u);
        ASSERT_EQ(run.answers.size(), 1u);
        EXPECT_FALSE(describesTheSample(run)) << run.answers[0];
        EXPECT_FALSE(run.markerWritten);
    }
}

// A projector without extensions, started from a folder where someone put
// a library with the extension's file ending: its code never runs.
TEST(SampleExtension, APlantedLibraryBesideAProjectorWithoutExtensionsNeverRuns) {
    for (bool carry : {false, true}) {
        SCOPED_TRACE(carry ? "with a packed extension" : "without extensions");
        const ProjectorRun run = runProjector(project(carry, carry), {.markerBeside = true});
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_FALSE(run.markerWritten) << "the planted library was loaded";
    }
}

} // namespace
} // namespace lyr::test
