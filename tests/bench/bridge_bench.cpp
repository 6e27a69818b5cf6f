// Cost of one command through the bridge against copying its request once.
//
// The command carries ten arguments of 100 characters each, written as the
// movie side and the player write them (escapes included). It is cut, parsed,
// decoded, dispatched to a method that answers its first argument, and the
// answer escaped. The closing line prints the ratio of the two timings. The
// long-request runs print the fitted complexity: it must stay linear.
#include "sdk/RuntimeModule.h"
#include "bridge/RuntimeRegistry.h"
#include "tests/support/FakeForm.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

class FirstArgument final : public lyr::ModuleMethod {
  public:
    const wchar_t* invoke(lyr::FormInterface*, const lyr::ArgumentList& arguments) override {
        return answer(arguments.empty() ? std::wstring() : arguments.front());
    }
    std::wstring name() const override { return L"first"; }
};

class BenchModule final : public lyr::RuntimeModule {
  public:
    BenchModule() : RuntimeModule(L"bench", L"1.0.0", L"lyr.Bench") {}
    bool init() override { return addMethod(std::make_unique<FirstArgument>()); }
};

struct Setup {
    BenchModule module;
    lyr::test::FakeForm form{0, L"main"};
    lyr::RuntimeRegistry registry;
    Setup() {
        module.init();
        registry.addModule(module.name(), &module);
        registry.addForm(0, &form);
    }
};

// One argument value of exactly 100 characters as it arrives: a comma, a
// double quote, an ampersand and an angle bracket escaped, the rest text.
std::wstring argumentOnWire() {
    std::wstring value = L"@co@@dq@@amp@&lt;";
    while (value.size() < 100)
        value += L'a' + static_cast<wchar_t>(value.size() % 26);
    return value;
}

std::wstring requestWith(size_t argumentCount, const std::wstring& argument) {
    std::wstring arguments = L"&lt;{pell}&gt;";
    for (size_t i = 0; i < argumentCount; ++i) {
        if (i > 0)
            arguments += L",";
        arguments += L"&quot;" + argument + L"&quot;";
    }
    return L"<invoke name=\"lyr.Bench.first\" returntype=\"xml\"><arguments>"
           L"<string>000000</string><string>" +
           arguments + L"</string></arguments></invoke>";
}

void BM_CopyRequest(benchmark::State& state) {
    const std::wstring request = requestWith(10, argumentOnWire());
    for (auto _ : state) {
        std::wstring copy = request;
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * request.size() * sizeof(wchar_t));
}
BENCHMARK(BM_CopyRequest);

void BM_HandleExternalCall(benchmark::State& state) {
    Setup setup;
    const std::wstring request = requestWith(10, argumentOnWire());
    if (setup.registry.handleExternalCall(request).empty())
        state.SkipWithError("the method was not reached");
    for (auto _ : state) {
        std::wstring result = setup.registry.handleExternalCall(request);
        benchmark::DoNotOptimize(result.data());
    }
    state.SetBytesProcessed(state.iterations() * request.size() * sizeof(wchar_t));
}
BENCHMARK(BM_HandleExternalCall);

// Requests of 1 to 8 MB characters.
void BM_LongRequest(benchmark::State& state) {
    Setup setup;
    const std::wstring argument = argumentOnWire();
    const size_t perArgument = argument.size() + 13;
    const std::wstring request =
        requestWith(static_cast<size_t>(state.range(0)) / perArgument, argument);
    for (auto _ : state) {
        std::wstring result = setup.registry.handleExternalCall(request);
        benchmark::DoNotOptimize(result.data());
    }
    state.SetComplexityN(static_cast<int64_t>(request.size()));
}
BENCHMARK(BM_LongRequest)
    ->RangeMultiplier(2)
    ->Range(1 << 20, 8 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Prints the usual table and then the ratio of the command to the copy.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration)
                timesNs_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto copy = timesNs_.find("BM_CopyRequest");
        const auto command = timesNs_.find("BM_HandleExternalCall");
        if (copy != timesNs_.end() && command != timesNs_.end() && copy->second > 0)
            std::printf("ratio command / copy: %.1f\n", command->second / copy->second);
    }

  private:
    std::map<std::string, double> timesNs_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
