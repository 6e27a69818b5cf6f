// The runtime's command core for the player tests: the real registry, wire,
// API description, forms list and event builders, driven line by line as
// JSON over stdin/stdout by the page's host (tests/player/run.mjs).
//
//   {"call": "<invoke ...>"}          -> {"result": "...", "boxes": [...]}
//   {"event": "FormResize", ...}      -> {"variables": [["lyr.__callFunction", "..."], ...]}
//
// The built-in modules are Windows code; two small modules stand in for the
// Application and Browser classes so that commands, properties and
// instances have something to answer them.
#include "bridge/RuntimeRegistry.h"
#include "bridge/events/EventBuilders.h"
#include "common/text/Utf.h"
#include "sdk/ModuleMethod.h"
#include "sdk/RuntimeModule.h"
#include "tests/support/FakeForm.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace lyr::test {
namespace {

using Json = nlohmann::json;

// Wraps a std::function body as a ModuleMethod: invoke runs the body with the form and arguments,
// and hands the resulting text to answer, whose pointer goes back to the registry.
class Method final : public ModuleMethod {
  public:
    using Body = std::function<std::wstring(FormInterface*, const ArgumentList&)>;
    Method(std::wstring name, Body body) : name_(std::move(name)), body_(std::move(body)) {}
    const wchar_t* invoke(FormInterface* form, const ArgumentList& arguments) override {
        return answer(body_(form, arguments));
    }
    std::wstring name() const override { return name_; }

  private:
    std::wstring name_;
    Body body_;
};

// Every module here is created with the fixed strings "test" and "1" beside its name, and init
// always succeeds; add wraps each body in a Method and registers it through addMethod.
class Module final : public RuntimeModule {
  public:
    explicit Module(std::wstring name) : RuntimeModule(L"test", L"1", std::move(name)) {}
    bool init() override { return true; }
    void add(std::wstring name, Method::Body body) {
        addMethod(std::make_unique<Method>(std::move(name), std::move(body)));
    }
};

// A form whose movie variables are kept in the order they were set.
class RecordingForm final : public FakeForm {
  public:
    using FakeForm::FakeForm;
    // Records the call as one lyr.__callFunction variable whose value is the function name, the
    // separator "!}}v{}!" and the joined arguments. For example, "onResize" with "1,2" gives
    // "onResize!}}v{}!1,2". It always reports success.
    bool sendByVariable(const std::wstring& function, const std::wstring& joined) override {
        variables.emplace_back(L"lyr.__callFunction", function + L"!}}v{}!" + joined);
        return true;
    }
    // Kept in the order they were set, so the reply lists them in that order. The event branch
    // clears them before each event.
    std::vector<std::pair<std::wstring, std::wstring>> variables;
};

class RecordingBoxes final : public MessageBoxSink {
  public:
    // Keeps only the text and ignores the caption and flags. Every box answers 16 as its result.
    int showMessageBox(const std::wstring& text, const std::wstring&, unsigned) override {
        boxes.push_back(text);
        return 16;
    }
    std::vector<std::wstring> boxes;
};

std::string utf8(const std::wstring& text) {
    return text::wideToUtf8(text);
}

std::wstring wide(const std::string& text) {
    return text::utf8ToWide(text);
}

// The arguments as the movie will read them: an array text of the pieces.
// A string value for the movie: quoted, inner quotes as "@q@".
std::wstring movieString(const std::wstring& text) {
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        // Each double quote becomes @q@, so a"b comes out as "a@q@b" with the outer quotes added.
        out += c == L'"' ? std::wstring(L"@q@") : std::wstring(1, c);
    }
    return out + L"\"";
}

// Joins the arguments with \x01 and lets the registry turn that list into array text. With no
// arguments it answers "[]" without asking the registry.
std::wstring echo(RuntimeRegistry& registry, const ArgumentList& arguments) {
    std::wstring joined;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        joined += (i ? L"\x01" : L"") + arguments[i];
    }
    return arguments.empty() ? L"[]" : registry.listToArrayText(joined, L"\x01");
}

// Sets up the sink, the main form and both modules before reading any input. It then answers each
// stdin line with exactly one JSON line until the input ends.
int run() {
    RuntimeRegistry registry;
    auto boxes = std::make_unique<RecordingBoxes>();
    // The sink's ownership moves to the registry on the next line, so the recorded boxes are read
    // through this pointer afterwards.
    RecordingBoxes* boxesSeen = boxes.get();
    registry.setMessageBoxSink(std::move(boxes));

    // Each form lives in its own unique_ptr, so the addresses given to the registry stay valid
    // while the vector grows.
    std::vector<std::unique_ptr<RecordingForm>> forms;
    forms.push_back(std::make_unique<RecordingForm>(0, L"main"));
    registry.addForm(0, forms.back().get());

    // Shared by reference between gettitle and settitle, so the title persists from one call to
    // the next.
    std::wstring title = L"first title";
    Module application(L"lyr.Application");
    application.add(L"gettitle",
                    [&](FormInterface*, const ArgumentList&) { return movieString(title); });
    application.add(L"settitle", [&](FormInterface*, const ArgumentList& a) {
        // With no argument the title becomes empty; either way the answer is the new title as a
        // movie string.
        title = a.empty() ? L"" : a[0];
        return movieString(title);
    });
    application.add(L"getFormNames",
                    [&](FormInterface*, const ArgumentList& a) { return echo(registry, a); });
    application.add(L"createForm", [&](FormInterface*, const ArgumentList& a) {
        // The id is the count of forms before the push, so the main form is 0 and the first
        // created form gets 1. The name is the first argument or empty, and the answer is always
        // "true".
        const int id = static_cast<int>(forms.size());
        forms.push_back(std::make_unique<RecordingForm>(id, a.empty() ? L"" : a[0]));
        registry.addForm(id, forms.back().get());
        return std::wstring(L"true");
    });
    Module browser(L"lyr.Browser");
    // Every create answers the same instance text, "7".
    browser.add(L"create", [&](FormInterface*, const ArgumentList&) { return std::wstring(L"7"); });
    browser.add(L"getwidth",
                [&](FormInterface*, const ArgumentList& a) { return echo(registry, a); });
    browser.add(L"setwidth",
                [&](FormInterface*, const ArgumentList& a) { return echo(registry, a); });
    // Both modules are locals of run and are registered by address, so they stay alive through the
    // loop and the shutdown below.
    registry.addModule(application.name(), &application);
    registry.addModule(browser.name(), &browser);

    std::string line;
    while (std::getline(std::cin, line)) {
        // Parsing runs without exceptions. A line that is not JSON yields a discarded value, which
        // is not an object, so it gets the "unknown request" reply.
        const Json request = Json::parse(line, nullptr, false);
        Json reply = Json::object();
        if (request.is_object() && request.contains("call")) {
            // Cleared before each call, so the reply lists only the boxes shown during this call.
            boxesSeen->boxes.clear();
            const std::wstring result =
                registry.handleExternalCall(wide(request["call"].get<std::string>()));
            reply["result"] = utf8(result);
            reply["boxes"] = Json::array();
            for (const std::wstring& box : boxesSeen->boxes) {
                reply["boxes"].push_back(utf8(box));
            }
        } else if (request.is_object() && request.contains("event")) {
            // Events always go to the first form, "main", whatever forms createForm has added.
            RecordingForm& form = *forms.front();
            form.variables.clear();
            const std::string event = request["event"].get<std::string>();
            if (event == "FormResize") {
                // The four values are passed in the order clientWidth, clientHeight, width,
                // height.
                events::formResize(form, {request["clientWidth"], request["clientHeight"],
                                          request["width"], request["height"]});
            } else if (event == "DragDrop") {
                std::vector<std::wstring> paths;
                for (const auto& path : request["paths"]) {
                    paths.push_back(wide(path.get<std::string>()));
                }
                events::dragDrop(form, paths);
            } else if (event == "SplashClosed") {
                events::splashClosed(form);
            } else if (event == "FormChangeFocus") {
                events::formChangeFocus(form, request["focused"].get<bool>());
            }
            // An event name that matches no branch still gets a reply, with an empty variables
            // array.
            reply["variables"] = Json::array();
            for (const auto& [name, value] : form.variables) {
                reply["variables"].push_back({utf8(name), utf8(value)});
            }
        } else {
            reply["error"] = "unknown request";
        }
        // endl flushes, so the host sees each reply as soon as it is written.
        std::cout << reply.dump() << std::endl;
    }
    // Runs once stdin closes, while the forms and modules are still alive.
    registry.shutdown();
    return 0;
}

} // namespace
} // namespace lyr::test

int main() {
    return lyr::test::run();
}
