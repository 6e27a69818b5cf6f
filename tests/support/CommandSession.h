// One packed projector serving many commands of a scripted movie, in phases:
// the movie makes the calls of a phase, then waits for a gate file; the test
// checks what the commands did from outside, then opens the gate.
#pragma once

#include "tests/support/ProcessHarness.h"
#include "tests/support/ScriptedProject.h"
#include "tests/support/TranscriptReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace lyr::test {

// The arguments text a movie-side library sends: marker, then each argument
// quoted with its commas, quotes and ampersands escaped, joined with ",".
std::string argumentsText(const std::vector<std::string>& arguments);
// The return value the player is given for a result text.
std::string answerText(const std::string& result);

struct CommandStep {
    std::string command; // without "lyr."
    std::vector<std::string> arguments;
    std::string result;
    bool anyResult = false; // the result is not checked
};

class CommandSession {
  public:
    explicit CommandSession(const fs::path& gateFolder) : gates_(gateFolder) {}

    // The calls of one phase; `check` runs once they are answered, before
    // the next phase starts.
    void phase(std::vector<CommandStep> steps, std::function<void()> check = {});
    // The script of the calling movie.
    std::vector<swf::ScriptAction> script() const;
    // Runs the phases against the transcript of the calling player.
    void run(const fs::path& transcript, int player);

  private:
    struct Phase {
        std::vector<CommandStep> steps;
        std::function<void()> check;
    };
    fs::path gates_;
    std::vector<Phase> phases_;
};

// The answers given to one player, in order.
std::vector<std::string> answersOf(const fs::path& transcript, int player);
// The values set by the host in one player, in order.
std::vector<std::wstring> variablesSet(const fs::path& transcript, int player);
// How many of them contain the text.
size_t countContaining(const std::vector<std::wstring>& values, const std::wstring& text);

} // namespace lyr::test
