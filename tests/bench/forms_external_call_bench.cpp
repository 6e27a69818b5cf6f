// The cost of one external call of a movie: the stand-in player sends the
// FlashCall notification to the form window, the form procedure hands the
// request to the registry, which cuts it, dispatches it and escapes the
// result, and the answer goes back through SetReturnValue. The floor is a bare
// SendMessage round trip to the same form window. The player's own share is
// measured apart, with a parent window that answers every call at once. The
// registry traces each command the way the projector does.
//
// A Windows program, run by hand (it prints figures; it is not a test):
//   build/win64/wine-run.sh build/win64/tests/forms/forms_external_call_bench.exe
#include "tests/support/TestFormsApp.h"

#include "app/DebuggerTrace.h"
#include "common/win/WindowProc.h"
#include "flashhost/FlashNotifications.h"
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

// A movie whose first frame makes kCallsPerMovie calls.
std::vector<std::uint8_t> callingMovie(const char* command, const std::string& arguments) {
    std::vector<swf::ScriptAction> actions;
    actions.reserve(kCallsPerMovie);
    for (int i = 0; i < kCallsPerMovie; ++i)
        actions.push_back(swf::ScriptAction::call(1, command, {"000001", arguments}));
    return scriptedMovie(10, std::move(actions));
}

// Calls per second of that first frame in the player; 0 when not every call
// was answered.
double timedFirstFrame(HWND player) {
    flash::standInAutoPlay(player, false);
    pump();
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    flash::standInStep(player);
    QueryPerformanceCounter(&end);
    const auto* state = flash::standInState(player);
    if (!state || state->answers.size() != static_cast<size_t>(kCallsPerMovie)) {
        std::printf("expected %d answers, got %zu\n", kCallsPerMovie,
                    state ? state->answers.size() : size_t(0));
        return 0;
    }
    return kCallsPerMovie / seconds(start, end);
}

// Calls per second through a form, its procedure and the registry.
double externalCalls(TestFormsApp& app, const char* command, const std::string& arguments) {
    const auto movie = callingMovie(command, arguments);
    double best = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto definition = formDefinition(movie);
        Form form(app, 1, nullptr, app.moduleInstance(), nullptr, formSettingsOf(definition));
        app.registry().addForm(1, &form);
        if (!form.create(definition, app.workspace_)) {
            std::printf("form creation failed\n");
            return 0;
        }
        const double rate = timedFirstFrame(form.playerWindow());
        app.registry().removeForm(1);
        if (rate == 0)
            return 0;
        best = rate > best ? rate : best;
    }
    return best;
}

// The player's share: the module method's calls into a bare parent window
// that gives each one the form's answer at once, without the form procedure or
// the registry.
class AnsweringParent {
  public:
    AnsweringParent() {
        constexpr wchar_t kClass[] = L"LyrBenchAnsweringParent";
        HINSTANCE instance = GetModuleHandleW(nullptr);
        win::registerWindowClass(instance, kClass, &AnsweringParent::proc);
        hwnd = CreateWindowExW(0, kClass, L"", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr,
                               nullptr, instance, nullptr);
    }
    ~AnsweringParent() { DestroyWindow(hwnd); }

    HWND hwnd = nullptr;
    static inline flash::FlashHost* player = nullptr;

  private:
    static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NOTIFY && player &&
            reinterpret_cast<const NMHDR*>(lParam)->code == flash::kNotifyFlashCall) {
            static const std::wstring answer = L"<string>hello, world</string>";
            player->setReturnValue(answer);
            return 1;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
};

constexpr char kEchoCommand[] = "bench.Echo.echo";
constexpr char kEchoArguments[] = "<{pell}>\"hello, world\"";

double playerAlone(TestFormsApp& app) {
    const auto movie = callingMovie(kEchoCommand, kEchoArguments);
    AnsweringParent parent;
    double best = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto player = app.flashKit().createPlayer({parent.hwnd, {0, 0, 320, 240}});
        if (!player || FAILED(player->loadMovieFromMemory(movie))) {
            std::printf("player creation failed\n");
            return 0;
        }
        AnsweringParent::player = player.get();
        const double rate = timedFirstFrame(player->window());
        AnsweringParent::player = nullptr;
        if (rate == 0)
            return 0;
        best = rate > best ? rate : best;
    }
    return best;
}

double bareSendMessage(TestFormsApp& app) {
    const auto definition = formDefinition(scriptedMovie(10, {}));
    Form form(app, 1, nullptr, app.moduleInstance(), nullptr, formSettingsOf(definition));
    if (!form.create(definition, app.workspace_))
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
    app.registry().setDebugTraceSink(std::make_unique<app::DebuggerTrace>());

    const double floor = bareSendMessage(app);
    const double probe = externalCalls(app, "lyr.hasEI", "");
    const double method = externalCalls(app, kEchoCommand, kEchoArguments);
    const double alone = playerAlone(app);
    std::printf("best of %d rounds\n", kRounds);
    std::printf("  bare SendMessage to the form window  %12.0f calls/s\n", floor);
    std::printf("  external call lyr.hasEI (handshake)   %12.0f calls/s  (%.1f us, %.1fx floor)\n",
                probe, 1e6 / probe, floor / probe);
    std::printf("  external call to a module method      %12.0f calls/s  (%.1f us, %.1fx floor)\n",
                method, 1e6 / method, floor / method);
    std::printf(
        "  player alone, a parent answering at once %9.0f calls/s  (%.1f us, %.1fx floor)\n", alone,
        1e6 / alone, floor / alone);
    app.registry().shutdown();
    return probe > 0 && method > 0 && alone > 0 ? 0 : 1;
}

} // namespace
} // namespace lyr::forms::test

int wmain() {
    return lyr::forms::test::run();
}
