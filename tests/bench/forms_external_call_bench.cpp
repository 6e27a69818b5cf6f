// The cost of one external call of a movie: the stand-in player sends the
// FlashCall notification to the form window, the form procedure hands the
// request to the registry, which cuts it, dispatches it and escapes the
// result, and the answer goes back through SetReturnValue. The floor is a bare
// SendMessage round trip to the same form window.
//
// A Windows program, run by hand (it prints figures; it is not a test):
//   build-forms/win64/wine-run.sh build-forms/win64/tests/forms/forms_external_call_bench.exe
#include "tests/support/TestFormsApp.h"

#include "sdk/RuntimeModule.h"

#include <cstdio>
#include <memory>

namespace lyr::forms::test {
namespace {

constexpr int kCallsPerMovie = 20000;
constexpr int kRounds = 5;

class EchoMethod final : public ModuleMethod {
  public:
    const wchar_t* invoke(FormInterface*, const ArgumentList& arguments) override {
        return answer(arguments.empty() ? std::wstring() : arguments.front());
    }
    std::wstring name() const override { return L"echo"; }
};

class EchoModule final : public RuntimeModule {
  public:
    EchoModule() : RuntimeModule(L"bench", L"1", L"bench.Echo") {}
    bool init() override { return addMethod(std::make_unique<EchoMethod>()); }
};

double seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

// Calls per second of a movie whose first frame makes kCallsPerMovie calls.
double externalCalls(TestFormsApp& app, const char* command, const std::string& arguments) {
    std::vector<swf::ScriptAction> actions;
    actions.reserve(kCallsPerMovie);
    for (int i = 0; i < kCallsPerMovie; ++i)
        actions.push_back(swf::ScriptAction::call(1, command, {"000001", arguments}));
    const auto movie = scriptedMovie(10, std::move(actions));

    double best = 0;
    for (int round = 0; round < kRounds; ++round) {
        Form form(app, 1, nullptr, app.moduleInstance(), nullptr);
        app.registry().addForm(1, &form);
        if (!form.create(app.moduleInstance(), formDefinition(movie), app.workspace_)) {
            std::printf("form creation failed\n");
            return 0;
        }
        flash::standInAutoPlay(form.playerWindow(), false);
        pump();
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        flash::standInStep(form.playerWindow());
        QueryPerformanceCounter(&end);
        const auto* state = flash::standInState(form.playerWindow());
        if (!state || state->answers.size() != static_cast<size_t>(kCallsPerMovie)) {
            std::printf("expected %d answers, got %zu\n", kCallsPerMovie,
                        state ? state->answers.size() : size_t(0));
            return 0;
        }
        app.registry().removeForm(1);
        const double rate = kCallsPerMovie / seconds(start, end);
        best = rate > best ? rate : best;
    }
    return best;
}

double bareSendMessage(TestFormsApp& app) {
    Form form(app, 1, nullptr, app.moduleInstance(), nullptr);
    if (!form.create(app.moduleInstance(), formDefinition(scriptedMovie(10, {})), app.workspace_))
        return 0;
    constexpr int kMessages = 200000;
    double best = 0;
    for (int round = 0; round < kRounds; ++round) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        for (int i = 0; i < kMessages; ++i)
            SendMessageW(form.window(), WM_NULL, 0, 0);
        QueryPerformanceCounter(&end);
        const double rate = kMessages / seconds(start, end);
        best = rate > best ? rate : best;
    }
    return best;
}

int run() {
    registerFormClass();
    TestFormsApp app;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    app.currentDirectory_ = temp;
    app.workspace_ = temp;
    EchoModule echo;
    echo.init();
    app.registry().addModule(echo.name(), &echo);

    const double floor = bareSendMessage(app);
    const double probe = externalCalls(app, "lyr.hasEI", "");
    const double method = externalCalls(app, "bench.Echo.echo", "<{pell}>\"hello, world\"");
    std::printf("best of %d rounds\n", kRounds);
    std::printf("  bare SendMessage to the form window  %12.0f calls/s\n", floor);
    std::printf("  external call lyr.hasEI (handshake)   %12.0f calls/s  (%.1f us, %.1fx floor)\n",
                probe, 1e6 / probe, floor / probe);
    std::printf("  external call to a module method      %12.0f calls/s  (%.1f us, %.1fx floor)\n",
                method, 1e6 / method, floor / method);
    app.registry().shutdown();
    return probe > 0 && method > 0 ? 0 : 1;
}

} // namespace
} // namespace lyr::forms::test

int wmain() {
    return lyr::forms::test::run();
}
