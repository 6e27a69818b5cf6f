/*
 * Builds the calling movie's script and checks the answers it gets. For each phase, script emits
 * one call action per step, and between phases a wait on the file gate<p> in gates_. run waits
 * until the transcript holds each phase's answers and compares them with the expected answer
 * texts. It then runs the phase's check and writes that gate file, which lets the movie go on to
 * the next phase.
 */
#include "tests/support/CommandSession.h"

#include "common/text/Utf.h"

#include <fstream>

using namespace std::chrono_literals;

namespace lyr::test {
namespace {

void replaceAll(std::string& text, const std::string& find, const std::string& with) {
    // The search resumes after the inserted text, so replacement text that happens to contain
    // `find` is not replaced again.
    for (size_t at = text.find(find); at != std::string::npos;
         at = text.find(find, at + with.size()))
        text.replace(at, find.size(), with);
}

} // namespace

std::string argumentsText(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return {};
    std::string text = "<{pell}>";
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string piece = arguments[i];
        replaceAll(piece, "&", "@amp@");
        replaceAll(piece, ",", "@co@");
        replaceAll(piece, "\"", "@dq@");
        // Only the first piece has no leading comma. For example, {"a,b", "x"} gives
        // <{pell}>"a@co@b","x".
        text += (i ? ",\"" : "\"") + piece + "\"";
    }
    return text;
}

std::string answerText(const std::string& result) {
    std::string escaped = result;
    // For example, a<b becomes <string>a&lt;b</string>.
    replaceAll(escaped, "<", "&lt;");
    replaceAll(escaped, ">", "&gt;");
    replaceAll(escaped, "\"", "&quot;");
    return "<string>" + escaped + "</string>";
}

void CommandSession::phase(std::vector<CommandStep> steps, std::function<void()> check) {
    phases_.push_back({std::move(steps), std::move(check)});
}

std::vector<swf::ScriptAction> CommandSession::script() const {
    std::vector<swf::ScriptAction> actions;
    for (size_t p = 0; p < phases_.size(); ++p) {
        for (const CommandStep& step : phases_[p].steps)
            actions.push_back(swf::ScriptAction::call(1, "lyr." + step.command,
                                                      {"{formid}", argumentsText(step.arguments)}));
        // The last phase gets no gate, because nothing follows it.
        if (p + 1 < phases_.size())
            actions.push_back(swf::ScriptAction::waitFor(
                1, text::wideToUtf8((gates_ / (L"gate" + std::to_wstring(p))).wstring())));
    }
    return actions;
}

void CommandSession::run(const fs::path& transcript, int player) {
    size_t answered = 0;
    for (size_t p = 0; p < phases_.size(); ++p) {
        const Phase& phase = phases_[p];
        // The transcript keeps every answer, so answered counts cumulatively and this phase's
        // answers are the last steps.size() of the first `answered`.
        answered += phase.steps.size();
        // On a timeout, ASSERT_TRUE leaves run, so this gate and every later gate stay closed.
        ASSERT_TRUE(waitFor([&] { return answersOf(transcript, player).size() >= answered; }, 60s))
            << "phase " << p << " was not answered";
        const auto answers = answersOf(transcript, player);
        for (size_t i = 0; i < phase.steps.size(); ++i) {
            const CommandStep& step = phase.steps[i];
            if (!step.anyResult) {
                // After a 2-step phase, a 3-step phase has answered = 5 and compares indices 2, 3
                // and 4.
                EXPECT_EQ(answers[answered - phase.steps.size() + i], answerText(step.result))
                    << step.command << " " << testing::PrintToString(step.arguments);
            }
        }
        if (phase.check) {
            SCOPED_TRACE("after phase " + std::to_string(p));
            phase.check();
        }
        // The gate is written only after the comparisons and the check, so the movie stays paused
        // while they look at its state.
        std::ofstream(gates_ / (L"gate" + std::to_wstring(p))).put('\n');
    }
}

std::vector<std::string> answersOf(const fs::path& transcript, int player) {
    std::vector<std::string> out;
    for (const std::wstring& answer :
         transcriptEvents(readTranscript(transcript), L"answer", player))
        out.push_back(text::wideToUtf8(answer));
    return out;
}

std::vector<std::wstring> variablesSet(const fs::path& transcript, int player) {
    return transcriptEvents(readTranscript(transcript), L"setvariable", player);
}

// Counts the values that contain the text at least once, not the number of occurrences.
size_t countContaining(const std::vector<std::wstring>& values, const std::wstring& text) {
    size_t count = 0;
    for (const std::wstring& value : values)
        count += value.find(text) != std::wstring::npos ? 1 : 0;
    return count;
}

} // namespace lyr::test
