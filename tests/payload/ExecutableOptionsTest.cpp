// The executable's own options as the packer writes them and the runtime
// reads them: one text format, refused whole when any line is wrong.
#include "payload/ExecutableOptions.h"

#include <gtest/gtest.h>

namespace lyr::payload {
namespace {

TEST(ExecutableOptionsTest, WrittenOptionsReadBack) {
    const ExecutableOptions cases[] = {
        {},
        {PlayerSource::RegisteredOnly, {}},
        {PlayerSource::BesideThenRegistered, {L"a.lyd", L"b c.lyd", L"r\u00e9sum\u00e9.lyd"}},
    };
    for (const ExecutableOptions& options : cases)
        EXPECT_EQ(readExecutableOptions(writeExecutableOptions(options)), options)
            << writeExecutableOptions(options);
    // The runtime as built carries only the comment line: the defaults.
    EXPECT_EQ(readExecutableOptions("# lyr executable options\n"), ExecutableOptions{});
    EXPECT_EQ(readExecutableOptions("player=registeredOnly\r\nextension=x.lyd"),
              (ExecutableOptions{PlayerSource::RegisteredOnly, {L"x.lyd"}}));
}

TEST(ExecutableOptionsTest, AnyWrongLineRefusesTheWhole) {
    for (const char* text : {
             "player=anywhere\n",
             "player\n",
             "colour=red\n",
             "extension=\n",
             "extension=..\n",
             "extension=. .\n",
             "extension=..\\evil.lyd\n",
             "extension=sub/evil.lyd\n",
             "extension=C:evil.lyd\n",
             "extension=\\\\server\\share\\evil.lyd\n",
             "extension=e*.lyd\n",
             "extension=\xC3.lyd\n",
         })
        EXPECT_FALSE(readExecutableOptions(text)) << text;
}

} // namespace
} // namespace lyr::payload
