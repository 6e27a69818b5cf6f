/*
 * Checks the transcript format and how it is written to disk. transcriptLine turns a number, an
 * event name and wide-string arguments into one tab-separated UTF-8 line, escaping tabs, newlines,
 * carriage returns and backslashes. Transcript::write appends such lines after whatever the file
 * already holds.
 */
#include "flashhost/standin/Transcript.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace lyr::flash {
namespace {

TEST(TranscriptTest, OneEscapedUtf8LinePerEvent) {
    // With no arguments, no tab follows the name; an empty last argument, as below, still leaves
    // its separating tab.
    EXPECT_EQ(transcriptLine(1, "close", {}), "1\tclose\n");
    EXPECT_EQ(transcriptLine(12, "setvariable", {L"a\tb", L"line\nnext\r\\"}),
              "12\tsetvariable\ta\\tb\tline\\nnext\\r\\\\\n");
    EXPECT_EQ(transcriptLine(2, "answer", {L"\u00e9\u20ac", L""}),
              "2\tanswer\t\xc3\xa9\xe2\x82\xac\t\n");
}

TEST(TranscriptTest, AppendsToTheFile) {
    std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("lyr-transcript-test-" +
         std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".txt");
    std::filesystem::remove(file);
    {
        std::ofstream existing(file);
        existing << "earlier\n";
    }
    Transcript transcript(file);
    transcript.write(1, "create", {L"10x20", L"opaque"});
    transcript.write(2, "destroy", {});
    // The file is read in binary so the comparison sees the exact bytes, with a single newline
    // ending each line.
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), "earlier\n1\tcreate\t10x20\topaque\n2\tdestroy\n");
    std::filesystem::remove(file);
}

} // namespace
} // namespace lyr::flash
