/*
 * Exercises RuntimeRegistry's form table, its shutdown and its poll thread, checking each through
 * the registry's public calls. Form tests cover lookup by id and by name, duplicate adds and
 * absent removes, the text built by formsList, and lookups from other threads while forms come and
 * go. The shutdown test hands the registry two FakeLibrary objects whose destructors, and
 * LoggingModule objects whose releases, append to one shared log, so the log records the order in
 * which the registry releases modules and frees libraries. The polling tests use TickLog to record
 * the order in which modules tick and whether a tick arrives after a stop.
 */
#include "BridgeFakes.h"
#include "tests/support/FakeForm.h"

#include "bridge/RuntimeRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace lyr::test {
namespace {

// Forms are added in the order 5, 3, 2, yet "twin" finds id 2. Matching is case-sensitive: "Twin"
// finds only id 3, and "TWIN" and an empty name find nothing.
TEST(RegistryForms, FindByNameTakesTheSmallestIdOfThatName) {
    RuntimeRegistry registry;
    FakeForm late(5, L"twin"), early(2, L"twin"), other(3, L"Twin");
    registry.addForm(5, &late);
    registry.addForm(3, &other);
    registry.addForm(2, &early);
    EXPECT_EQ(registry.findFormByName(L"twin"), &early);
    EXPECT_EQ(registry.findFormByName(L"Twin"), &other);
    EXPECT_EQ(registry.findFormByName(L"TWIN"), nullptr);
    EXPECT_EQ(registry.findFormByName(L""), nullptr);
}

TEST(RegistryForms, AddKeepsTheFirstAndRemoveReportsAbsence) {
    RuntimeRegistry registry;
    FakeForm first(1, L"first"), second(1, L"second");
    EXPECT_TRUE(registry.addForm(1, &first));
    EXPECT_FALSE(registry.addForm(1, &second));
    EXPECT_EQ(registry.findFormById(1), &first);

    EXPECT_FALSE(registry.removeForm(7));
    EXPECT_EQ(registry.findFormById(1), &first);
    EXPECT_TRUE(registry.removeForm(1));
    EXPECT_EQ(registry.findFormById(1), nullptr);
    EXPECT_FALSE(registry.removeForm(1));
}

// Each live form appears in id order as its name, then "standard" or "transparent" (the form built
// with true is listed as transparent), then "thisForm" for the requester only. Fields are joined
// by "<{!p!}>" and each record ends with "<{!p!!}>". The removed id 1 never appears, and asking as
// id 1 marks no record.
TEST(RegistryForms, FormsListInIdOrderMarksTheRequester) {
    RuntimeRegistry registry;
    EXPECT_EQ(registry.formsList(0), L"");

    FakeForm main(0, L"main"), deleted(1, L"gone"), third(2, L"third", true);
    registry.addForm(2, &third);
    registry.addForm(1, &deleted);
    registry.addForm(0, &main);
    registry.removeForm(1);

    EXPECT_EQ(registry.formsList(2), L"main<{!p!}>standard<{!p!!}>"
                                     L"third<{!p!}>transparent<{!p!}>thisForm<{!p!!}>");
    EXPECT_EQ(registry.formsList(0), L"main<{!p!}>standard<{!p!}>thisForm<{!p!!}>"
                                     L"third<{!p!}>transparent<{!p!!}>");
    EXPECT_EQ(registry.formsList(1), L"main<{!p!}>standard<{!p!!}>"
                                     L"third<{!p!}>transparent<{!p!!}>");
}

// Timer threads look forms up while the UI thread adds and removes others:
// a lookup finds the right form or none, never another or a torn entry.
TEST(RegistryForms, LookupsFromOtherThreadsSeeWholeChanges) {
    RuntimeRegistry registry;
    FakeForm main(0, L"main");
    registry.addForm(0, &main);
    std::vector<std::unique_ptr<FakeForm>> forms;
    for (int id = 1; id <= 64; ++id)
        forms.push_back(std::make_unique<FakeForm>(id, L"form"));

    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::atomic<long> lookups{0};
    // Each reader cycles through ids 0..64. Id 0 is never removed, so it must always give main.
    // Any other hit must carry the id that was asked for, and a name lookup must give either
    // nothing or a form named "form".
    auto reader = [&] {
        int id = 0;
        while (!done.load()) {
            id = (id + 1) % 65;
            FormInterface* form = registry.findFormById(id);
            if ((id == 0 && form != &main) || (form != nullptr && form->getId() != id))
                ++wrong;
            FormInterface* named = registry.findFormByName(L"form");
            if (named != nullptr && named->name != L"form")
                ++wrong;
            ++lookups;
        }
    };
    std::thread a(reader), b(reader);
    // Thirty rounds of adding all 64 forms and removing them all again, so the readers race
    // against both kinds of change.
    for (int round = 0; round < 30; ++round) {
        for (auto& form : forms)
            registry.addForm(form->getId(), form.get());
        for (auto& form : forms)
            registry.removeForm(form->getId());
    }
    // The writer can finish before the readers have done much, so the test waits for 1000 lookups
    // to make sure the readers really overlapped with the changes.
    while (lookups.load() < 1000)
        std::this_thread::yield();
    done = true;
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Records the order of releases and unloads across libraries.
class FakeLibrary final : public ExtensionLibrary {
  public:
    FakeLibrary(std::wstring name, std::vector<RuntimeModule*> modules,
                std::vector<std::wstring>& log)
        : name_(std::move(name)), modules_(std::move(modules)), log_(log) {}
    // Logging from the destructor records the moment the registry destroys the library, which is
    // when it is unloaded.
    ~FakeLibrary() override { log_.push_back(L"unload " + name_); }
    // Modules come back in construction order. The first library lists a2 before a1, so release
    // order can be seen to follow this list rather than module names.
    const std::vector<RuntimeModule*>& instances() const override { return modules_; }

  private:
    std::wstring name_;
    std::vector<RuntimeModule*> modules_;
    std::vector<std::wstring>& log_;
};

class LoggingModule final : public TestModule {
  public:
    LoggingModule(std::wstring name, std::vector<std::wstring>& log)
        : TestModule(std::move(name)), log_(log) {}
    // The release is logged before TestModule's own release runs.
    void releaseMethods() override {
        log_.push_back(L"release " + name());
        TestModule::releaseMethods();
    }

  private:
    std::vector<std::wstring>& log_;
};

TEST(RegistryShutdown, ReleasesAndUnloadsLibrariesInLoadOrder) {
    std::vector<std::wstring> log;
    LoggingModule a1(L"lyr.Extensions.A1", log), a2(L"lyr.Extensions.A2", log),
        b1(L"lyr.Extensions.B1", log);
    FakeForm main(0, L"main");
    {
        RuntimeRegistry registry;
        registry.addExtensionLibrary(
            std::make_unique<FakeLibrary>(L"0.lyd", std::vector<RuntimeModule*>{&a2, &a1}, log));
        registry.addExtensionLibrary(
            std::make_unique<FakeLibrary>(L"1.lyd", std::vector<RuntimeModule*>{&b1}, log));
        // Only a1 and b1 are registered as modules, yet a2 is released too, because its library
        // lists it.
        registry.addModule(a1.name(), &a1);
        registry.addModule(b1.name(), &b1);
        registry.addForm(0, &main);

        registry.shutdown();
        // The expected log: each library's modules are released in list order and then the library
        // is unloaded, and the libraries are taken in the order they were added.
        EXPECT_EQ(log, (std::vector<std::wstring>{
                           L"release lyr.Extensions.A2",
                           L"release lyr.Extensions.A1",
                           L"unload 0.lyd",
                           L"release lyr.Extensions.B1",
                           L"unload 1.lyd",
                       }));
        EXPECT_TRUE(registry.moduleNames().empty());
        EXPECT_EQ(registry.findFormById(0), nullptr);

        // A second shutdown, and then the destructor at the end of this scope, must add nothing to
        // the log.
        registry.shutdown();
    }
    EXPECT_EQ(log.size(), 5u) << "a second shutdown and the destructor release nothing again";
}

TEST(RegistryPolling, WithoutAThreadStopAndShutdownSucceed) {
    RuntimeRegistry registry;
    EXPECT_FALSE(registry.pollThreadRunning());
    EXPECT_TRUE(registry.stopPolling());
    registry.shutdown();
    EXPECT_TRUE(registry.stopPolling());
}

// Checks the condition up to 1000 times, 10 ms apart, which is about ten seconds in all, and then
// returns one final check.
bool waitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 1000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}

TEST(RegistryPolling, TicksInNameOrderOnlyOnceEnabled) {
    TickLog ticks;
    TestModule b(L"lyr.B", &ticks), a(L"lyr.A", &ticks), app(L"lyr.Application", &ticks);
    RuntimeRegistry registry;
    registry.addModule(b.name(), &b);
    // A null module registered under "lyr.Ab" sorts between "lyr.A" and "lyr.Application". The
    // expected tick order below allows it no tick, so the poll pass must skip it.
    registry.addModule(L"lyr.Ab", nullptr);
    registry.addModule(a.name(), &a);
    registry.addModule(app.name(), &app);

    ASSERT_TRUE(registry.startPolling());
    EXPECT_FALSE(registry.startPolling()) << "one poll thread at most";
    // The thread is running and passes are counted, but nothing ticks until polling is enabled.
    ASSERT_TRUE(waitFor([&] { return registry.pollPasses() >= 3; }));
    EXPECT_TRUE(ticks.names().empty()) << "passes before enabling tick nothing";

    registry.setPollingEnabled();
    // Six ticks make two full rounds over the three real modules.
    ASSERT_TRUE(ticks.waitForAtLeast(6, std::chrono::seconds(10)));
    ASSERT_TRUE(registry.stopPolling());
    EXPECT_FALSE(registry.pollThreadRunning());

    const std::vector<std::wstring> seen = ticks.names();
    const std::wstring order[] = {L"lyr.A", L"lyr.Application", L"lyr.B"};
    // i % 3 checks that every recorded tick, and not just the first round, follows the name order.
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], order[i % 3]) << "tick " << i;

    // After 120 ms with the thread stopped, the tick count must be unchanged.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(ticks.names().size(), seen.size()) << "no tick after the stop";
}

} // namespace
} // namespace lyr::test
