// lyr.Extensions.Sample: a small extension module that shows what an
// extension can do. The movie calls it like any built-in module:
//
//   lyr.Extensions.Sample.echo(a, b, ...)   answers its arguments joined by ","
//   lyr.Extensions.Sample.add(x, y)         answers the sum of two whole
//                                           numbers; the empty text when one
//                                           is not a whole number or the sum
//                                           does not fit
//   lyr.Extensions.Sample.greet(name)       sets the movie variable
//                                           "sampleGreeting" and calls the
//                                           movie's onSampleGreeting(name)
//   lyr.Extensions.Sample.ticks()           answers how many ticks it has had
//
// and hands a movie some operations of its form, which the runtime offers
// extensions rather than movies (each answers nothing):
//
//   lyr.Extensions.Sample.addTrayItem(text)     an item of the tray icon's menu
//   lyr.Extensions.Sample.addContextItem(text)  an item of the right-click menu
//   lyr.Extensions.Sample.balloon(title, text)  a balloon at the tray icon; a
//                                               click on it calls the movie's
//                                               onSampleBalloonClick()
//   lyr.Extensions.Sample.setOpacity(0..255)    the form's opacity (layered forms)
//
// Every operation the runtime calls runs inside lyr::catchAll
// (sdk/Boundary.h): `add` lets the standard library's conversion throw, and
// the boundary turns that into the empty answer.
#include "sdk/Boundary.h"
#include "sdk/ExtensionExports.h"
#include "sdk/FormInterface.h"
#include "sdk/ModuleMethod.h"
#include "sdk/RuntimeModule.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// A whole number from the whole of the movie's text; throws for anything else.
long long toNumber(const std::wstring& text) {
    std::size_t used = 0;
    const long long value = std::stoll(text, &used, 10);
    if (used != text.size())
        throw std::invalid_argument("not a whole number");
    return value;
}

class Echo final : public lyr::ModuleMethod {
  public:
    const wchar_t* invoke(lyr::FormInterface*, const lyr::ArgumentList& arguments) override {
        return lyr::catchAll(L"", [&] {
            std::wstring joined;
            for (const std::wstring& argument : arguments)
                joined += (joined.empty() ? L"" : L",") + argument;
            return answer(joined);
        });
    }
    std::wstring name() const override { return L"echo"; }
};

class Add final : public lyr::ModuleMethod {
  public:
    const wchar_t* invoke(lyr::FormInterface*, const lyr::ArgumentList& arguments) override {
        return lyr::catchAll(L"", [&] {
            if (arguments.size() != 2)
                return answer(L"");
            long long sum = 0;
            if (__builtin_add_overflow(toNumber(arguments[0]), toNumber(arguments[1]), &sum))
                throw std::out_of_range("sum");
            return answer(std::to_wstring(sum));
        });
    }
    std::wstring name() const override { return L"add"; }
};

class Greet final : public lyr::ModuleMethod {
  public:
    const wchar_t* invoke(lyr::FormInterface* form, const lyr::ArgumentList& arguments) override {
        return lyr::catchAll(L"", [&] {
            const std::wstring who = arguments.empty() ? L"" : arguments[0];
            form->setVariable(L"sampleGreeting", L"Hello, " + who);
            return answer(
                form->callMovieFunction(std::wstring(L"onSampleGreeting"), who, std::wstring(L","))
                    ? L"true"
                    : L"false");
        });
    }
    std::wstring name() const override { return L"greet"; }
};

class Ticks final : public lyr::ModuleMethod {
  public:
    explicit Ticks(const std::atomic<long long>& count) : count_(count) {}
    const wchar_t* invoke(lyr::FormInterface*, const lyr::ArgumentList&) override {
        return lyr::catchAll(L"", [&] { return answer(std::to_wstring(count_.load())); });
    }
    std::wstring name() const override { return L"ticks"; }

  private:
    const std::atomic<long long>& count_;
};

// One operation of the calling form, given the command's first arguments.
class FormOperation final : public lyr::ModuleMethod {
  public:
    using Operation = std::function<void(lyr::FormInterface&, const lyr::ArgumentList&)>;
    FormOperation(std::wstring name, std::size_t needed, Operation operation)
        : name_(std::move(name)), needed_(needed), operation_(std::move(operation)) {}
    const wchar_t* invoke(lyr::FormInterface* form, const lyr::ArgumentList& arguments) override {
        return lyr::catchAll(L"", [&] {
            if (form != nullptr && arguments.size() >= needed_)
                operation_(*form, arguments);
            return answer(L"");
        });
    }
    std::wstring name() const override { return name_; }

  private:
    std::wstring name_;
    std::size_t needed_;
    Operation operation_;
};

class SampleModule final : public lyr::RuntimeModule {
  public:
    SampleModule() : RuntimeModule(L"lyr", L"1.0.0", L"lyr.Extensions.Sample") {}
    bool init() override {
        return lyr::catchAll(false, [&] {
            addMethod(std::make_unique<Echo>());
            addMethod(std::make_unique<Add>());
            addMethod(std::make_unique<Greet>());
            addMethod(std::make_unique<Ticks>(ticks_));
            using Args = const lyr::ArgumentList&;
            addMethod(std::make_unique<FormOperation>(
                L"addTrayItem", 1, [](lyr::FormInterface& f, Args a) { f.addTrayItem(a[0]); }));
            addMethod(std::make_unique<FormOperation>(
                L"addContextItem", 1,
                [](lyr::FormInterface& f, Args a) { f.addContextItem(a[0]); }));
            addMethod(
                std::make_unique<FormOperation>(L"balloon", 2, [](lyr::FormInterface& f, Args a) {
                    f.showBalloon(a[0], a[1], L"info", 5000, L"onSampleBalloonClick");
                }));
            addMethod(std::make_unique<FormOperation>(
                L"setOpacity", 1, [](lyr::FormInterface& f, Args a) { f.setOpacity(a[0]); }));
            return true;
        });
    }
    // From the runtime's poll thread, while commands run on its UI thread:
    // the count is atomic.
    void tick() override {
        lyr::catchAll([&] { ++ticks_; });
    }
    // A module that holds more than its methods releases it here, inside
    // the boundary as well.
    void releaseMethods() override {
        lyr::catchAll([&] { RuntimeModule::releaseMethods(); });
    }

  private:
    std::atomic<long long> ticks_{0};
};

SampleModule g_sample;

} // namespace

LYR_EXTENSION_EXPORT std::int32_t GetNumPlugins() {
    return 1;
}

LYR_EXTENSION_EXPORT lyr::RuntimeModule* GetPluginInstance(std::int32_t index) {
    return index == 0 ? &g_sample : nullptr;
}
