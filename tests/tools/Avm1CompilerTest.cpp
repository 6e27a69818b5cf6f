// The ActionScript compiler: small programs against encodings worked out by
// hand from the action format, the writer's pool and branches, and the
// problems it reports with their lines.
#include "tools/avm1/ActionWriter.h"
#include "tools/avm1/Compiler.h"

#include <gtest/gtest.h>

#include <string>

namespace lyr::avm1 {
namespace {

using swf::Op;

// Renders each byte as two uppercase hex digits, separated by single spaces, so expectations read
// like a byte dump; for example, the bytes 0x96 0x02 become "96 02", and empty input gives an
// empty string. Each byte is read as unsigned char so that values above 127 index `digits`
// correctly.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        // The space goes before every byte except the first, so the text never ends with a space.
        if (!out.empty()) {
            out += ' ';
        }
        // High nibble first, then low: 0xFE gives 'F' and then 'E'.
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Folds both outcomes of compileActions into one string so that a single EXPECT_EQ covers both. A
// diagnostic becomes "line N: message", which can never equal a hex dump, so an unexpected compile
// failure shows its reason in the test output instead of a bare byte mismatch.
std::string compiledHex(const std::string& source) {
    auto result = compileActions(source);
    if (auto* problem = std::get_if<Diagnostic>(&result)) {
        return "line " + std::to_string(problem->line) + ": " + problem->message;
    }
    return hex(std::get<CompiledActions>(result).bytes);
}

// `what` is streamed as the failure note, and `bytes` is the exact hex text that compiledHex must
// return for `source`.
struct EncodingCase {
    const char* what;
    const char* source;
    const char* bytes;
};

TEST(Avm1CompilerTest, SmallProgramsEncodeAsWorkedOutByHand) {
    const EncodingCase cases[] = {
        {"assignment of an integer: pool, Push constant, Push integer, SetVariable, End", "x = 1;",
         "88 04 00 01 00 78 00 96 02 00 08 00 96 05 00 07 01 00 00 00 1D 00"},
        {"a double goes high word first", "x = -1.5;",
         "88 04 00 01 00 78 00 96 02 00 08 00 96 09 00 06 00 00 F8 BF 00 00 00 00 1D 00"},
        {"if: the forward branch skips the 14 bytes of the assignment", "if (a) b = 2;",
         "88 06 00 02 00 61 00 62 00 96 02 00 08 00 1C 12 9D 02 00 0E 00 "
         "96 02 00 08 01 96 05 00 07 02 00 00 00 1D 00"},
        {"while: If forward over the Jump, the Jump back 17 bytes to the test", "while (a) {}",
         "88 04 00 01 00 61 00 96 02 00 08 00 1C 12 9D 02 00 05 00 99 02 00 EF FF 00"},
        {"function: DefineFunction2 with this and arguments preloaded, super suppressed",
         "function f(a) { return a; }",
         "88 06 00 02 00 66 00 61 00 96 02 00 08 00 "
         "8E 0B 00 00 01 00 03 25 00 00 61 00 07 00 96 02 00 08 01 1C 3E 1D 00"},
        {"method call: arguments last to first, count, object, name, CallMethod, Pop",
         "o.m(1, \"s\");",
         "88 08 00 03 00 73 00 6F 00 6D 00 96 02 00 08 00 96 05 00 07 01 00 00 00 "
         "96 05 00 07 02 00 00 00 96 02 00 08 01 1C 96 02 00 08 02 52 17 00"},
        {"literals without the pool: true, null, undefined", "f(true, null, undefined);",
         "88 04 00 01 00 66 00 96 01 00 03 96 01 00 02 96 02 00 05 01 "
         "96 05 00 07 03 00 00 00 96 02 00 08 00 3D 17 00"},
        {"this and arguments come from registers 1 and 2 inside functions",
         "f = function () { return this[arguments]; };",
         "88 04 00 01 00 66 00 96 02 00 08 00 8E 08 00 00 00 00 03 25 00 0C 00 "
         "96 02 00 04 01 96 02 00 04 02 4E 3E 1D 00"},
        {"&& keeps the deciding value: duplicate, Not, If over Pop and the right side",
         "x = a && b;",
         "88 08 00 03 00 78 00 61 00 62 00 96 02 00 08 00 96 02 00 08 01 1C 4C 12 "
         "9D 02 00 07 00 17 96 02 00 08 02 1C 1D 00"},
        {"object and array literals", "x = {k: [1]};",
         "88 06 00 02 00 78 00 6B 00 96 02 00 08 00 96 02 00 08 01 96 05 00 07 01 00 00 00 "
         "96 05 00 07 01 00 00 00 42 96 05 00 07 01 00 00 00 43 1D 00"},
        {"compound assignment to an index: object and index evaluated once, the pair copied "
         "with PushDuplicate, StoreRegister 0, StackSwap, PushRegister 0",
         "a[f()] += 1;",
         "88 06 00 02 00 61 00 66 00 96 02 00 08 00 1C 4C 96 05 00 07 00 00 00 00 "
         "96 02 00 08 01 3D 87 01 00 00 4D 96 02 00 04 00 4E 96 05 00 07 01 00 00 00 47 4F 00"},
        {"decrement of an index: the same copy, then ToNumber, Decrement, SetMember", "a[f()]--;",
         "88 06 00 02 00 61 00 66 00 96 02 00 08 00 1C 4C 96 05 00 07 00 00 00 00 "
         "96 02 00 08 01 3D 87 01 00 00 4D 96 02 00 04 00 4E 4A 51 4F 00"},
        {"fscommand is GetURL2 to FSCommand:", "fscommand(\"c\", \"a\");",
         "88 11 00 03 00 46 53 43 6F 6D 6D 61 6E 64 3A 00 63 00 61 00 "
         "96 02 00 08 00 96 02 00 08 01 47 96 02 00 08 02 9A 01 00 00 96 01 00 03 17 00"},
        {"set is SetVariable with a path", "set(\"a\", 1);",
         "88 04 00 01 00 61 00 96 02 00 08 00 96 05 00 07 01 00 00 00 1D 96 01 00 03 17 00"},
        {"loadMovieNum is GetURL2 to _level + the level", "loadMovieNum(\"m.swf\", 0);",
         "88 0F 00 02 00 6D 2E 73 77 66 00 5F 6C 65 76 65 6C 00 96 02 00 08 00 96 02 00 08 01 "
         "96 05 00 07 00 00 00 00 47 9A 01 00 00 96 01 00 03 17 00"},
    };
    // EXPECT rather than ASSERT, so every mismatching program is reported in one run, each tagged
    // with its description.
    for (const EncodingCase& c : cases) {
        EXPECT_EQ(compiledHex(c.source), c.bytes) << c.what;
    }
}

TEST(Avm1CompilerTest, ForInDropsTheRemainingNamesWhenLeftEarly) {
    // for (k in o) break;  Enumerate2, the loop test, the assignment, the break
    // to the drop loop, which pops names until the null.
    EXPECT_EQ(compiledHex("for (k in o) break;"),
              "88 06 00 02 00 6F 00 6B 00 96 02 00 08 00 1C 55 87 01 00 00 96 01 00 02 49 "
              "9D 02 00 20 00 96 02 00 08 01 96 02 00 04 00 1D 99 02 00 05 00 99 02 00 DD FF "
              "96 01 00 02 49 12 9D 02 00 F5 FF 00");
}

TEST(Avm1CompilerTest, StringsPastIndex255UseTwoByteConstants) {
    // Fills the pool with the 256 names s0 to s255 in order, so s255 lands at index 255, the last
    // index that fits in one byte, and the next new string gets index 256.
    ConstantPool pool;
    for (int i = 0; i < 256; ++i) {
        std::string name = std::to_string(i);
        // Prepends 's' to the number, giving "s0" through "s255".
        name.insert(0, 1, 's');
        // indexOf adds a string it has not seen and returns its index; only the adding matters
        // here.
        pool.indexOf(name);
    }
    ActionWriter w(pool);
    // s255 is already in the pool at 255 and takes the short constant form. "late" is new, becomes
    // entry 256, and so needs the two-byte form.
    w.pushString("s255");
    w.pushString("late");
    auto bytes = w.finish();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(hex(*bytes), "96 02 00 08 FF 96 03 00 09 00 01");
    // 256 prefilled names plus "late" makes 257: the writer adds new strings to the pool it was
    // given.
    EXPECT_EQ(pool.entries().size(), 257u);
    // Looking up s3 again returns its first index and adds no duplicate.
    EXPECT_EQ(pool.indexOf("s3"), 3u) << "a string already in the pool keeps its index";
}

// Each block uses a fresh writer over the same pool. A refused program makes finish() return an
// empty result, and problem() then holds the reason.
TEST(Avm1CompilerTest, WriterRefusesWhatCannotBeEncoded) {
    ConstantPool pool;
    {
        ActionWriter w(pool);
        // The label is created but never bound, so the branch has no target.
        w.branch(Op::Jump, w.newLabel());
        EXPECT_FALSE(w.finish());
        EXPECT_NE(w.problem()->find("never placed"), std::string::npos);
    }
    {
        ActionWriter w(pool);
        const Label far = w.newLabel();
        w.branch(Op::Jump, far);
        // 32768 one-byte Pops place the label 32768 bytes after the branch, one more than the
        // 32767 that the neighbouring block accepts as the farthest forward offset.
        for (int i = 0; i < 32768; ++i) {
            w.op(Op::Pop);
        }
        w.bind(far);
        EXPECT_FALSE(w.finish());
        EXPECT_NE(w.problem()->find("32 KB"), std::string::npos);
    }
    {
        ActionWriter w(pool);
        const Label near = w.newLabel();
        w.branch(Op::Jump, near);
        for (int i = 0; i < 32767; ++i) {
            w.op(Op::Pop);
        }
        w.bind(near);
        auto bytes = w.finish();
        ASSERT_TRUE(bytes) << "32767 bytes is the farthest forward branch";
        // The first five bytes are the Jump record; its offset 32767 is 0x7FFF, written low byte
        // first as FF 7F.
        EXPECT_EQ(hex(bytes->substr(0, 5)), "99 02 00 FF 7F");
    }
    {
        ActionWriter w(pool);
        // The explicit length 3 keeps the embedded NUL, which a plain literal would stop at; the
        // writer must refuse such a string.
        w.pushString(std::string("a\0b", 3));
        EXPECT_FALSE(w.finish());
    }
}

// `message` is a substring that the diagnostic must contain, not its full text.
struct ProblemCase {
    const char* source;
    int line;
    const char* message;
};

TEST(Avm1CompilerTest, ProblemsAreReportedWithTheirLine) {
    const ProblemCase cases[] = {
        {"x = ;", 1, "unexpected ';'"},
        {"a = 1;\n\nreturn 1;", 3, "return outside a function"},
        {"while (a) {}\nbreak;", 2, "break outside a loop"},
        {"x = \"open;\n", 1, "string without its closing quote"},
        {"/* never closed\n x = 1;", 1, "comment without its closing */"},
        {"x = 1 +\n\n  #;", 3, "unexpected character '#'"},
        {"f() = 2;", 1, "cannot assign"},
        {"var 1 = 2;", 1, "expected a name"},
        {"x = \"\\u0000\";", 1, "NUL"},
        {"fscommand(\"a\");", 1, "takes two arguments"},
        {"if (a) {\n x = 1;\n", 3, "closing '}'"},
        {"x = a, b;", 1, "comma operator"},
    };
    for (const ProblemCase& c : cases) {
        auto result = compileActions(c.source);
        auto* problem = std::get_if<Diagnostic>(&result);
        // ASSERT ends the test at the first source that compiles when it should not, since
        // `problem` is then null and would be dereferenced below.
        ASSERT_NE(problem, nullptr) << c.source;
        EXPECT_EQ(problem->line, c.line) << c.source;
        // A substring search lets the diagnostic carry extra context, such as the offending token,
        // without breaking the test.
        EXPECT_NE(problem->message.find(c.message), std::string::npos)
            << c.source << " gave: " << problem->message;
    }
}

TEST(Avm1CompilerTest, ABranchOverTooMuchCodeIsAProblemOfItsStatement) {
    // The first case shows a small assignment taking 14 bytes inside a body, so 2400 copies make
    // about 33600 bytes of loop body. That is past the 32767 a branch can span, so the loop's
    // branches cannot be encoded.
    std::string source = "x = 1;\nwhile (a) {\n";
    for (int i = 0; i < 2400; ++i) {
        source += "x = 1;\n";
    }
    source += "}\n";
    auto result = compileActions(source);
    auto* problem = std::get_if<Diagnostic>(&result);
    ASSERT_NE(problem, nullptr);
    // The failure must come back as a diagnostic that names the 32 KB limit, not as a crash or
    // silently wrong bytes.
    EXPECT_NE(problem->message.find("32 KB"), std::string::npos) << problem->message;
}

} // namespace
} // namespace lyr::avm1
