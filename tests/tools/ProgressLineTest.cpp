// The progress line of long packing: its text, its silence off a terminal,
// and the counts it is made of.
#include "tools/packer/ProgressLine.h"

#include "tests/support/ByteHelpers.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lyr::pack {
namespace {

TEST(ProgressLine, TextCountsSinceTheStart) {
    const IoCounts start{100, 200};
    const IoCounts now{100 + (5u << 20) + (1u << 19), 200 + (3u << 20)};
    EXPECT_EQ(progressText(start, now, std::chrono::seconds(7)),
              "5.5 MiB read, 3.0 MiB written (7 s)");
}

TEST(ProgressLine, NothingWhenNotATerminal) {
    std::ostringstream out;
    {
        ProgressLine progress("lyrpack pack", out, false);
        progress.stop();
    }
    EXPECT_EQ(out.str(), "");
}

#ifndef _WIN32
TEST(ProgressLine, CountsGrowWithWhatTheProcessReads) {
    test::TempDir dir;
    const payload::Bytes megabyte = test::patternBytes(1 << 20);
    test::writeFile(dir.path() / "a.bin", megabyte);
    const IoCounts before = processIoCounts();
    ASSERT_EQ(payload::readWholeFile(dir.path() / "a.bin"), megabyte);
    const IoCounts after = processIoCounts();
    EXPECT_GE(after.read - before.read, megabyte.size());
}
#endif

} // namespace
} // namespace lyr::pack
