/*
 * Drives RuntimeRegistry::handleExternalCall end to end through a fixture holding one test module,
 * two fake forms, and message-box and debug-trace sinks that record into vectors. Requests are
 * built in the shape the player sends. The tests check the answer text and which command a request
 * was handled as. They also check the form and decoded arguments a method received, the error
 * boxes for unknown names, and the trace lines. Throwing and null-result methods, nested calls,
 * duplicate registration and shutdown are covered too. Names with no module, such as lyr.hasEI and
 * lyr.initforms, are answered by the registry itself.
 */
#include "BridgeFakes.h"
#include "tests/support/FakeForm.h"

#include "bridge/RuntimeRegistry.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace lyr::test {
namespace {

// The form id text goes into the first <string> and the arguments text into the second. Nothing is
// escaped here, so callers pass arguments already in wire form.
std::wstring request(const std::wstring& name, const std::wstring& formId,
                     const std::wstring& arguments) {
    return L"<invoke name=\"" + name + L"\" returntype=\"xml\"><arguments><string>" + formId +
           L"</string><string>" + arguments + L"</string></arguments></invoke>";
}

// Lets the tests check that an exception from a method gives an empty answer and a trace line
// instead of leaving dispatch.
class ThrowingMethod final : public ModuleMethod {
  public:
    const wchar_t* invoke(FormInterface*, const ArgumentList&) override {
        throw std::runtime_error("broken");
    }
    std::wstring name() const override { return L"throws"; }
};

class NullResultMethod final : public ModuleMethod {
  public:
    // Returns a null result, which must also give an empty answer.
    const wchar_t* invoke(FormInterface*, const ArgumentList&) override { return nullptr; }
    std::wstring name() const override { return L"nothing"; }
};

// Sends a command of its own through the registry while it runs, then
// answers its arguments as it still sees them.
class NestingMethod final : public ModuleMethod {
  public:
    // Holds the registry by reference; the fixture owns the registry, and the method lives in the
    // fixture's module, so the reference stays valid.
    NestingMethod(RuntimeRegistry& registry, std::wstring innerRequest)
        : registry_(registry), innerRequest_(std::move(innerRequest)) {}
    const wchar_t* invoke(FormInterface*, const ArgumentList& arguments) override {
        // The inner call runs before the outer arguments are read. If the registry reused one
        // argument list for both calls, the outer method would now see the inner call's three
        // arguments.
        innerResult = registry_.handleExternalCall(innerRequest_);
        std::wstring all;
        // Joins every argument with a trailing '|', so a leftover or missing argument shows in the
        // answer.
        for (const auto& argument : arguments)
            all += argument + L"|";
        return answer(all);
    }
    std::wstring name() const override { return L"nests"; }
    // Public so the test can read what the nested call answered.
    std::wstring innerResult;

  private:
    RuntimeRegistry& registry_;
    std::wstring innerRequest_;
};

// A registry with the module "lyr.Application" (methods echo, html, throws,
// nothing) and the forms 0 "main" and 1 "second".
class Dispatch : public ::testing::Test {
  protected:
    Dispatch() : application(L"lyr.Application") {
        // The sinks record into the fixture's vectors. Those are declared before registry and so
        // outlive it, which keeps the references valid while the registry is destroyed.
        registry.setMessageBoxSink(std::make_unique<RecordingMessageBox>(boxes));
        registry.setDebugTraceSink(std::make_unique<RecordingTrace>(traces));
        // echo records its calls in echoCalls. html records nothing and answers a fixed text with
        // angle brackets, quotes and an ampersand, for the escaping tests.
        application.addMethod(std::make_unique<EchoMethod>(L"echo", &echoCalls));
        application.addMethod(
            std::make_unique<EchoMethod>(L"html", nullptr, L"<a href=\"x\">y</a> & z"));
        application.addMethod(std::make_unique<ThrowingMethod>());
        application.addMethod(std::make_unique<NullResultMethod>());
        // Registered under its own name, so requests address it as lyr.Application.<method>.
        registry.addModule(application.name(), &application);
        registry.addForm(0, &mainForm);
        registry.addForm(1, &secondForm);
    }

    // The default form id text "000000" selects form 0, and an empty arguments text gives no
    // arguments.
    std::wstring call(const std::wstring& name, const std::wstring& formId = L"000000",
                      const std::wstring& arguments = L"") {
        return registry.handleExternalCall(request(name, formId, arguments));
    }

    std::vector<MessageBoxCall> boxes;
    std::vector<std::wstring> traces;
    MethodCalls echoCalls;
    TestModule application;
    FakeForm mainForm{0, L"main"};
    FakeForm secondForm{1, L"second"};
    // Declared last, so it is destroyed first, while the module and forms it points to still
    // exist.
    RuntimeRegistry registry;
};

// The answer is a counter padded to six digits, not the form id. The third call, sent as "000099",
// answers "000002", and an unregistered form id raises no box.
TEST_F(Dispatch, ProbeCountsUpWhicheverFormAsks) {
    EXPECT_EQ(call(L"lyr.hasEI", L"000000"), L"000000");
    EXPECT_EQ(call(L"lyr.hasEI", L"000001"), L"000001");
    EXPECT_EQ(call(L"lyr.hasEI", L"000099"), L"000002");
    EXPECT_TRUE(boxes.empty());
}

// The trace sink is removed so a million calls do not record a million lines. The padding is a
// minimum width: after 1,000,000 calls the answer is "1000000", seven digits, not truncated.
TEST_F(Dispatch, ProbeTextHasAtLeastSixDigits) {
    registry.setDebugTraceSink(nullptr);
    for (int i = 0; i < 1000000; ++i)
        registry.dispatchCommand(L"lyr.hasEI", L"", L"");
    EXPECT_EQ(call(L"lyr.hasEI"), L"1000000");
}

TEST_F(Dispatch, HandshakeAnswers) {
    EXPECT_EQ(call(L"lyr.initppsv"), L"invalid");
    // Forms are listed in id order, each with its name and "standard". The form named by the form
    // id text, here 1 ("second"), gets an extra "thisForm" field. The whole answer is escaped.
    EXPECT_EQ(call(L"lyr.initforms", L"000001"),
              L"main&lt;{!p!}&gt;standard&lt;{!p!!}&gt;"
              L"second&lt;{!p!}&gt;standard&lt;{!p!}&gt;thisForm&lt;{!p!!}&gt;");
    const std::wstring description = call(L"lyr.initialise");
    EXPECT_TRUE(description.starts_with(
        L"Extensions&lt;{!!p!!}&gt;&lt;{!p!!}&gt;GlobalVariables&lt;{!!p!!}&gt;&lt;{p}&gt;string"))
        << "escaped like every result";
    EXPECT_TRUE(boxes.empty());
}

// Every call reports the command it was handled as. Names that differ from a handshake name by
// case, a trailing space or a suffix fall through to module dispatch. A nameless request and a
// throwing method still report ModuleMethod.
TEST_F(Dispatch, EachCallNamesTheCommandItWasAnsweredAs) {
    struct Case {
        std::wstring request;
        BridgeCommand command;
    };
    const Case cases[] = {
        {request(L"lyr.hasEI", L"000000", L""), BridgeCommand::Probe},
        {request(L"lyr.initialise", L"000000", L""), BridgeCommand::Initialise},
        {request(L"lyr.initforms", L"000001", L""), BridgeCommand::FormsList},
        {request(L"lyr.initppsv", L"000000", L""), BridgeCommand::Presets},
        {request(L"lyr.flash9ready", L"000000", L""), BridgeCommand::Flash9Ready},
        {request(L"lyr.Application.echo", L"000000", L"&lt;{pell}&gt;&quot;a&quot;"),
         BridgeCommand::ModuleMethod},
        // Names are exact: no case folding, no trimming.
        {request(L"lyr.InitForms", L"000000", L""), BridgeCommand::ModuleMethod},
        {request(L"lyr.initforms ", L"000000", L""), BridgeCommand::ModuleMethod},
        {request(L"lyr.initforms.x", L"000000", L""), BridgeCommand::ModuleMethod},
        // Unanswered: a request without a name, and a method that throws.
        {L"<invoke><arguments></arguments></invoke>", BridgeCommand::ModuleMethod},
        {request(L"lyr.Application.throws", L"000000", L""), BridgeCommand::ModuleMethod},
    };
    // out starts with "<string>" and must keep it, showing that the answer is appended.
    for (const Case& c : cases) {
        std::wstring out = L"<string>";
        EXPECT_EQ(registry.handleExternalCall(c.request, out), c.command) << c.request;
        EXPECT_TRUE(out.starts_with(L"<string>")) << "appended to what was there";
    }
    // The flash9ready case in the table used form 0, so the main form's callback mode ends up set.
    EXPECT_TRUE(mainForm.callbackMode) << "each command was also answered";
}

// Only the form named by the id text gets callback mode. An unknown id answers empty and changes
// no form, and a repeat leaves the mode set.
TEST_F(Dispatch, Flash9ReadySetsCallbackModeOfThatFormOnly) {
    EXPECT_EQ(call(L"lyr.flash9ready", L"000001"), L"");
    EXPECT_TRUE(secondForm.callbackMode);
    EXPECT_FALSE(mainForm.callbackMode);
    EXPECT_EQ(call(L"lyr.flash9ready", L"000042"), L"");
    EXPECT_EQ(call(L"lyr.flash9ready", L"000001"), L"");
    EXPECT_TRUE(secondForm.callbackMode);
}

// A name to dispatch and the exact text of the error box it must raise.
struct ErrorCase {
    const wchar_t* name;
    const wchar_t* boxText; // null: no box
};

// Names are split at their last dot into a module and a method. "lyr.Application" therefore looks
// for module "lyr", and " lyr.Application.echo" keeps its leading space, which shows as two spaces
// in the box. A name with no dot, an empty name, and a module registered as null raise no box.
// Every case answers empty.
TEST_F(Dispatch, UnknownNamesShowTheRuntimeErrorBox) {
    // A null module pointer is accepted at registration; calls into it give an empty answer and no
    // box.
    registry.addModule(L"lyr.Empty", nullptr);
    const ErrorCase cases[] = {
        {L"lyr.Application", L"Error: couldn't locate runtime module: lyr"},
        {L"lyr.Application.nosuch",
         L"Error: couldn't locate method 'nosuch' in runtime module: lyr.Application"},
        {L"lyr.Application.",
         L"Error: couldn't locate method '' in runtime module: lyr.Application"},
        {L"LYR.hasEI", L"Error: couldn't locate runtime module: LYR"},
        {L"lyr.HasEI", L"Error: couldn't locate runtime module: lyr"},
        {L"lyr.application.echo", L"Error: couldn't locate runtime module: lyr.application"},
        {L"lyr.Application.Echo",
         L"Error: couldn't locate method 'Echo' in runtime module: lyr.Application"},
        {L" lyr.Application.echo", L"Error: couldn't locate runtime module:  lyr.Application"},
        {L".echo", L"Error: couldn't locate runtime module: "},
        {L"nodot", nullptr},
        {L"", nullptr},
        {L"lyr.Empty.anything", nullptr},
    };
    // Boxes are cleared per case so the size check counts only this case's box.
    for (const auto& c : cases) {
        boxes.clear();
        EXPECT_EQ(call(c.name), L"") << c.name;
        if (c.boxText == nullptr) {
            EXPECT_TRUE(boxes.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0].text, c.boxText);
        EXPECT_EQ(boxes[0].caption, L"RUNTIME ERROR");
        // Every box also carries the same caption and type code.
        EXPECT_EQ(boxes[0].typeCode, 0x108u);
    }
    // No case reached echo, including "Echo", since method names are matched by case.
    EXPECT_EQ(echoCalls.count, 0);
    // Form id "0" reads as form 0, and an error in one command does not affect the next.
    EXPECT_EQ(call(L"lyr.Application.echo", L"0", L"&lt;{pell}&gt;&quot;ok&quot;"), L"ok")
        << "the next command is handled normally";
}

struct ArgumentCase {
    const wchar_t* argumentsText;
    ArgumentList received;
    const wchar_t* result;
};

// The piece table runs before the unescape table. In "a\\@dq@b", @dq@ first gives a
// backslash-quote pair, which the unescape step then removes, leaving "ab". In these cases the
// answer is the first received argument, escaped except for ampersands, so "@amp@" comes back as a
// bare "&".
TEST_F(Dispatch, MethodsReceiveDecodedArgumentsAndAnswerEscaped) {
    const ArgumentCase cases[] = {
        {L"", {}, L""},
        {L"&lt;{pell}&gt;", {L""}, L""},
        {L"&lt;{pell}&gt;&quot;&quot;", {L""}, L""},
        {L"&lt;{pell}&gt;&quot;a@co@b&quot;,&quot;x@dq@y&quot;", {L"a,b", L"x\"y"}, L"a,b"},
        {L"&lt;{pell}&gt;&quot;x@dq@y&quot;", {L"x\"y"}, L"x&quot;y"},
        {L"&lt;{pell}&gt;&quot;@amp@&quot;", {L"&"}, L"&"},
        {L"&lt;{pell}&gt;&quot;&lt;b&gt;&quot;", {L"<b>"}, L"&lt;b&gt;"},
        {L"&lt;{pell}&gt;&quot;a\\@dq@b&quot;", {L"ab"}, L"ab"},
        {L"&lt;{pell}&gt;&quot;it&apos;s&quot;", {L"it's"}, L"it's"},
        {L"&lt;{pell}&gt;&quot;a&amp;b&quot;", {L"a&amp;b"}, L"a&amp;b"},
        {L"&lt;{pell}&gt;&quot;@q@c@q@&quot;", {L"\"c\""}, L"&quot;c&quot;"},
        {L"&lt;{pell}&gt;&quot;@c@q@c@&quot;", {L"\",\""}, L"&quot;,&quot;"},
        {L"&lt;{pell}&gt;&quot;1&quot;,&quot;2&quot;,&quot;3&quot;", {L"1", L"2", L"3"}, L"1"},
    };
    for (const auto& c : cases) {
        // Reset per case so count and arguments describe only this call.
        echoCalls = {};
        // Form id "000001" selects the second form, checked through the form pointer echo
        // recorded.
        EXPECT_EQ(call(L"lyr.Application.echo", L"000001", c.argumentsText), c.result)
            << c.argumentsText;
        EXPECT_EQ(echoCalls.count, 1) << c.argumentsText;
        EXPECT_EQ(echoCalls.arguments, c.received) << c.argumentsText;
        EXPECT_EQ(echoCalls.form, &secondForm) << c.argumentsText;
    }
}

TEST_F(Dispatch, ACommandSentWhileAMethodRunsLeavesItsArgumentsAlone) {
    auto nesting = std::make_unique<NestingMethod>(
        registry,
        request(L"lyr.Application.echo", L"000000",
                L"&lt;{pell}&gt;&quot;inner one&quot;,&quot;inner two&quot;,&quot;3&quot;"));
    // The raw pointer is kept before ownership moves to the module, so the test can read
    // innerResult.
    NestingMethod* method = nesting.get();
    application.addMethod(std::move(nesting));
    // Twice: the second run meets the lists the first one left behind.
    for (int run = 0; run < 2; ++run) {
        // "outer@co@one" decodes to "outer,one". The answer lists exactly the outer call's two
        // arguments even though the inner call had three.
        EXPECT_EQ(call(L"lyr.Application.nests", L"000000",
                       L"&lt;{pell}&gt;&quot;outer@co@one&quot;,&quot;outer two&quot;"),
                  L"outer,one|outer two|");
        // The inner echo answers its first argument.
        EXPECT_EQ(method->innerResult, L"inner one");
        EXPECT_EQ(echoCalls.arguments, (ArgumentList{L"inner one", L"inner two", L"3"}));
    }
    // A later command with fewer arguments sees only its own.
    EXPECT_EQ(call(L"lyr.Application.echo", L"000000", L"&lt;{pell}&gt;&quot;solo&quot;"), L"solo");
    EXPECT_EQ(echoCalls.arguments, ArgumentList{L"solo"});
}

TEST_F(Dispatch, ResultIsEscapedExceptForAmpersands) {
    // The html method's <, > and quotes are escaped while its ampersand stays bare.
    EXPECT_EQ(call(L"lyr.Application.html"), L"&lt;a href=&quot;x&quot;&gt;y&lt;/a&gt; & z");
}

struct FormIdCase {
    const wchar_t* formId;
    // Nonzero when the method should run with that form.
    FormInterface* expected; // null: the method is not called
};

// The number is read from the start of the id text: leading spaces and a plus sign are allowed,
// trailing text is ignored, and no digits at all gives 0. An id with no registered form, including
// a negative or very long one, answers empty without calling the method.
TEST_F(Dispatch, FormIdTextSelectsTheForm) {
    const FormIdCase cases[] = {
        {L"000000", &mainForm}, {L"000001", &secondForm}, {L" +1", &secondForm},
        {L"1xyz", &secondForm}, {L"abc", &mainForm},      {L"", &mainForm},
        {L"000002", nullptr},   {L"-1", nullptr},         {L"99999999999", nullptr},
    };
    for (const auto& c : cases) {
        echoCalls = {};
        const std::wstring result =
            call(L"lyr.Application.echo", c.formId, L"&lt;{pell}&gt;&quot;r&quot;");
        if (c.expected == nullptr) {
            EXPECT_EQ(result, L"") << c.formId;
            EXPECT_EQ(echoCalls.count, 0) << c.formId;
        } else {
            EXPECT_EQ(result, L"r") << c.formId;
            EXPECT_EQ(echoCalls.form, c.expected) << c.formId;
        }
    }
    // An unregistered form id never raises an error box.
    EXPECT_TRUE(boxes.empty());
}

// The debug output is readable by every process of the session, and the
// arguments may carry secret values: only the command's name is written.
TEST_F(Dispatch, EveryCommandIsTracedByNameWithoutItsArguments) {
    // Each command writes one line with its name and a newline, whether it is a handshake, a
    // module call, or a name that cannot be dispatched. The secret-looking argument must not
    // appear.
    call(L"lyr.hasEI", L"000000", L"");
    call(L"lyr.Application.echo", L"000000", L"&lt;{pell}&gt;&quot;s3cret-pin&quot;");
    call(L"nodot", L"000000", L"s3cret-pin");
    EXPECT_EQ(traces, (std::vector<std::wstring>{
                          L"lyr.hasEI\n",
                          L"lyr.Application.echo\n",
                          L"nodot\n",
                      }));
}

// A second module under an existing name is refused and the first stays registered. A second
// method under an existing name is refused too, so calls keep reaching the original.
TEST_F(Dispatch, FirstRegistrationWins) {
    MethodCalls otherCalls;
    TestModule other(L"lyr.Application");
    other.addMethod(std::make_unique<EchoMethod>(L"echo", &otherCalls));
    EXPECT_FALSE(registry.addModule(L"lyr.Application", &other));
    EXPECT_EQ(registry.findModule(L"lyr.Application"), &application);

    EXPECT_FALSE(application.addMethod(std::make_unique<EchoMethod>(L"echo", nullptr, L"late")));
    EXPECT_EQ(call(L"lyr.Application.echo", L"0", L"&lt;{pell}&gt;&quot;first&quot;"), L"first");
    EXPECT_EQ(echoCalls.count, 1);
    EXPECT_EQ(otherCalls.count, 0);
}

// A throwing method leaves a trace line naming the full command, and a null result gives an empty
// answer; neither raises a box.
TEST_F(Dispatch, FailingMethodsGiveEmptyResults) {
    EXPECT_EQ(call(L"lyr.Application.throws"), L"");
    EXPECT_EQ(traces.back(), L"exception in lyr.Application.throws\n");
    EXPECT_EQ(call(L"lyr.Application.nothing"), L"");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Dispatch, AnswersAreAppendedToTheCallersOwnText) {
    struct Case {
        const wchar_t* name;
        const wchar_t* arguments;
        const wchar_t* answer;
    };
    const Case cases[] = {
        {L"lyr.hasEI", L"", L"000000"},
        {L"lyr.Application.echo", L"&lt;{pell}&gt;&quot;a&quot;", L"a"},
        {L"lyr.Application.html", L"", L"&lt;a href=&quot;x&quot;&gt;y&lt;/a&gt; & z"},
        {L"lyr.Application.throws", L"", L""},
        {L"lyr.Application.nothing", L"", L""},
    };
    std::wstring out;
    for (const Case& c : cases) {
        // A text kept from an earlier call, as a form keeps its reply.
        out.assign(L"<string>");
        // The return value is not needed here; only the text appended after the kept prefix is
        // checked.
        registry.handleExternalCall(request(c.name, L"000000", c.arguments), out);
        EXPECT_EQ(out, std::wstring(L"<string>") + c.answer) << c.name;
    }
}

// After shutdown the module name no longer resolves and raises the same box as an unknown module,
// and the forms-list handshake answers empty.
TEST_F(Dispatch, AfterShutdownNoModuleIsFound) {
    registry.shutdown();
    EXPECT_EQ(call(L"lyr.Application.echo"), L"");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Error: couldn't locate runtime module: lyr.Application");
    EXPECT_EQ(call(L"lyr.initforms"), L"");
}

} // namespace
} // namespace lyr::test
