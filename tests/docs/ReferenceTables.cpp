// Writes the tables of the movie authors' reference from the runtime itself:
//   commands.md  every built-in module as the registry holds it after
//                start-up registration, in each kind of project
//   classes.md   every class of the API description, with its properties and
//                whether a module answers the commands they send
//   events.md    what each event builder sends a form
// The test beside it compares them with docs/reference/; a command added,
// removed or renamed changes them.
//   lyrreference <output folder>
#include "bridge/ApiDescription.h"
#include "bridge/RuntimeRegistry.h"
#include "bridge/events/EventBuilders.h"
#include "bridge/events/EventRecord.h"
#include "bridge/events/MovieDelivery.h"
#include "common/text/TextUtil.h"
#include "common/text/Utf.h"
#include "forms/FormsApp.h"
#include "kiosklock/Binding.h"
#include "modules/BuiltInModules.h"
#include "modules/ModuleConventions.h"
#include "modules/ModulesApp.h"
#include "tests/support/FakeForm.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace lyr::reference {
namespace {

std::string utf8(std::wstring_view text) {
    return text::wideToUtf8(text);
}

std::string code(std::string_view text) {
    std::string out(1, '`');
    out += text;
    out += '`';
    return out;
}

// A value inside a table cell: in code quotes, with the characters that would
// end the cell or the quotes escaped.
std::string cell(std::wstring_view value) {
    if (value.empty())
        return "*(empty)*";
    if (value == L" ")
        return "*(one space)*";
    std::string out = utf8(value);
    std::string escaped;
    for (char c : out) {
        if (c == '|')
            escaped += "\\|";
        else
            escaped += c;
    }
    const bool backtick = escaped.find('`') != std::string::npos;
    return backtick ? std::string("`` ") + escaped + " ``" : code(escaped);
}

// --- the modules -------------------------------------------------------------

// The application as far as registration needs it: nothing runs a command.
class RegistrationApp final : public modules::ModulesApp {
  public:
    RuntimeRegistry& registry() override { return registry_; }
    HINSTANCE moduleInstance() const override { return nullptr; }
    forms::Form* mainForm() const override { return nullptr; }
    int nextFormId() const override { return 0; }
    bool createForm(const forms::RuntimeFormRequest&) override { return false; }
    void minimizeApplication(int) override {}
    void restoreAllForms() override {}
    void setMinimizeToTray(bool) override {}
    const std::wstring& title() const override { return title_; }
    void setTitle(const std::wstring&) override {}
    void setExitCode(int) override {}
    void setModalResult(const std::wstring&) override {}
    std::wstring secureValue(const std::wstring&) const override { return L"lyr_notfound"; }
    std::wstring globalVariable(const std::wstring&) const override { return L"lyr_notfound"; }
    std::vector<std::wstring> libraryFileNames() const override { return {}; }
    bool extractLibraryFile(const std::wstring&, const std::filesystem::path&) const override {
        return false;
    }
    std::wstring libraryFileAsText(const std::wstring&) const override { return {}; }
    std::wstring currentDirectory() const override { return {}; }
    // Registration only needs a binding to exist; none of its entry points is called.
    const kiosklock::Binding* prepareKioskLibrary() override { return &binding_; }
    std::wstring workspaceDirectory() const override { return {}; }

  private:
    RuntimeRegistry registry_;
    std::wstring title_;
    kiosklock::Binding binding_;
};

struct CommandRow {
    std::wstring name;
    std::size_t needed = 0;
    std::wstring nothing;
};

struct ModuleRow {
    std::set<int> startModes;
    std::vector<CommandRow> commands;
};

constexpr int kStartModes[] = {0, forms::kStartModeScreensaver, forms::kStartModeKiosk};

std::map<std::wstring, ModuleRow> registeredModules() {
    std::map<std::wstring, ModuleRow> modules;
    for (const int mode : kStartModes) {
        RegistrationApp app;
        modules::BuiltInModules builtIn;
        if (!builtIn.registerAll(app, mode)) {
            std::fprintf(stderr, "lyrreference: registration failed in start mode %d\n", mode);
            std::exit(1);
        }
        for (const std::wstring& name : app.registry().moduleNames()) {
            ModuleRow& row = modules[name];
            row.startModes.insert(mode);
            if (!row.commands.empty())
                continue;
            for (const auto& [methodName, method] : app.registry().findModule(name)->methods()) {
                const auto* command = dynamic_cast<const modules::Command*>(method.get());
                if (command == nullptr) {
                    std::fprintf(stderr, "lyrreference: %s.%s is not a built-in command\n",
                                 utf8(name).c_str(), utf8(methodName).c_str());
                    std::exit(1);
                }
                row.commands.push_back({methodName, command->needed(), command->nothing()});
            }
        }
        builtIn.release();
        app.registry().shutdown();
    }
    return modules;
}

std::string projectsOf(const std::set<int>& modes) {
    if (modes.size() == std::size(kStartModes))
        return "every project";
    if (modes == std::set<int>{forms::kStartModeKiosk})
        return "kiosk projects only, `startMode` 2";
    if (modes == std::set<int>{forms::kStartModeScreensaver})
        return "screensaver projects only, `startMode` 1";
    std::string text = "projects of `startMode`";
    for (int m : modes) {
        text += ' ';
        text += std::to_string(m);
    }
    return text;
}

std::string commandsTable(const std::map<std::wstring, ModuleRow>& modules) {
    std::ostringstream out;
    out << "# Commands of the built-in modules\n\n"
           "<!-- Generated by lyrreference (tests/docs/ReferenceTables.cpp) from the runtime's\n"
           "     registry. Do not edit: run scripts/reference-tables.sh. -->\n\n"
           "Every command a movie can send to this runtime's own modules, as the registry\n"
           "holds them after start-up. *Needs* is the number of arguments below which a\n"
           "call does nothing and answers *With fewer*; extra arguments are ignored. What\n"
           "each command does and answers is in [commands.md](../commands.md).\n";
    for (const auto& [name, row] : modules) {
        out << "\n## `" << utf8(name) << "`\n\nRegistered in " << projectsOf(row.startModes) << "; "
            << row.commands.size() << " commands.\n\n"
            << "| command | needs | with fewer |\n|---|---|---|\n";
        for (const CommandRow& c : row.commands)
            out << "| `" << utf8(name) << "." << utf8(c.name) << "` | " << c.needed << " | "
                << (c.needed == 0       ? std::string("—")
                    : c.nothing.empty() ? std::string("nothing")
                                        : cell(c.nothing))
                << " |\n";
    }
    return out.str();
}

// --- the API description ----------------------------------------------------

class ExampleProcess final : public ProcessInfo {
  public:
    explicit ExampleProcess(int variant) : variant_(variant) {}
    std::wstring currentDirectory() const override {
        return variant_ == 0 ? L"C:\\Shows\\demo" : L"D:\\x";
    }
    std::wstring executablePath() const override {
        return variant_ == 0 ? L"C:\\Shows\\demo\\demo.exe" : L"D:\\x\\y.exe";
    }
    int screenWidth() const override { return variant_ == 0 ? 1280 : 1; }
    int screenHeight() const override { return variant_ == 0 ? 994 : 2; }
    std::wstring tempPath() const override {
        return variant_ == 0 ? L"C:\\Users\\me\\AppData\\Local\\Temp\\" : L"D:\\t\\";
    }
    std::wstring specialFolder(ShellFolder folder) const override {
        return (variant_ == 0 ? L"C:\\Folder" : L"D:\\F") +
               std::to_wstring(static_cast<int>(folder));
    }

  private:
    int variant_;
};

struct PropertyRow {
    std::wstring name, type, access;
    bool hasDefault = false;
    std::wstring value;
    bool filledIn = false; // differs with the process: the runtime fills it in
};

struct ClassRow {
    std::wstring name; // without the "@"
    bool instantiable = false;
    bool nameOnly = false;
    std::vector<PropertyRow> properties;
};

std::vector<std::wstring> pieces(std::wstring_view text, std::wstring_view separator) {
    std::vector<std::wstring> out;
    TextUtil::split(text, separator, out);
    return out;
}

std::vector<ClassRow> parseDescription(const std::wstring& description) {
    std::vector<ClassRow> classes;
    for (const std::wstring& piece : pieces(description, kClassEnd)) {
        if (piece.empty())
            continue;
        ClassRow c;
        const std::size_t nameEnd = piece.find(kClassNameEnd);
        c.nameOnly = nameEnd == std::wstring::npos;
        std::wstring name = c.nameOnly ? piece : piece.substr(0, nameEnd);
        c.instantiable = !name.empty() && name[0] == L'@';
        c.name = c.instantiable ? name.substr(1) : name;
        if (!c.nameOnly) {
            for (const std::wstring& entry : pieces(
                     std::wstring_view(piece).substr(nameEnd + kClassNameEnd.size()), kEntryEnd)) {
                if (entry.empty())
                    continue;
                std::vector<std::wstring> fields = pieces(entry, kFieldEnd);
                PropertyRow p;
                p.name = fields[0];
                p.type = fields.size() > 1 ? fields[1] : L"";
                p.access = fields.size() > 2 ? fields[2] : L"";
                p.hasDefault = fields.size() > 3;
                p.value = p.hasDefault ? fields[3] : L"";
                c.properties.push_back(p);
            }
        }
        classes.push_back(std::move(c));
    }
    return classes;
}

// The commands reading and writing a property send, by its access word.
std::vector<std::wstring> propertyCommands(const std::wstring& className, const PropertyRow& p) {
    std::wstring access = p.access;
    if (!access.empty() && access[0] == L'@')
        access.erase(0, 1);
    const std::wstring prefix = L"lyr." + className + L".";
    std::vector<std::wstring> commands;
    if (access == L"get" || access == L"getset")
        commands.push_back(prefix + L"get" + p.name);
    if (access == L"set" || access == L"getset")
        commands.push_back(prefix + L"set" + p.name);
    return commands;
}

std::string classesTable(const std::map<std::wstring, ModuleRow>& modules) {
    std::vector<std::wstring> names;
    for (const auto& [name, row] : modules)
        names.push_back(name);
    std::vector<ClassRow> classes = parseDescription(buildApiDescription(names, ExampleProcess(0)));
    const std::vector<ClassRow> other =
        parseDescription(buildApiDescription(names, ExampleProcess(1)));
    for (std::size_t i = 0; i < classes.size() && i < other.size(); ++i)
        for (std::size_t j = 0; j < classes[i].properties.size(); ++j)
            classes[i].properties[j].filledIn =
                classes[i].properties[j].value != other[i].properties[j].value;

    const auto answered = [&](const std::wstring& command) {
        const std::size_t dot = command.rfind(L'.');
        auto module = modules.find(command.substr(0, dot));
        if (module == modules.end())
            return false;
        for (const CommandRow& c : module->second.commands)
            if (c.name == command.substr(dot + 1))
                return true;
        return false;
    };

    std::ostringstream out;
    out << "# Classes of the API description\n\n"
           "<!-- Generated by lyrreference (tests/docs/ReferenceTables.cpp) from the runtime's\n"
           "     API description. Do not edit: run scripts/reference-tables.sh. -->\n\n"
           "The classes the bridge library builds below `lyr` at start-up, in the order of\n"
           "the description. *Module* says whether a module of this runtime answers\n"
           "commands sent to the class; a command to a class without one shows the box\n"
           "\"Error: couldn't locate runtime module: lyr.<class>\" and answers nothing,\n"
           "unless an extension module of that name is loaded. Example values of the\n"
           "properties the runtime fills in come from a projector `C:\\Shows\\demo\\demo.exe`\n"
           "started in its own folder, with a full-screen client area of 1280 by 994\n"
           "pixels.\n\n"
           "| class | `new` | module | properties |\n|---|---|---|---|\n";
    for (const ClassRow& c : classes) {
        const std::wstring module = L"lyr." + c.name;
        auto found = modules.find(module);
        std::string served =
            found == modules.end()
                ? std::string("none")
                : code(utf8(module)) + " (" + projectsOf(found->second.startModes) + ")";
        out << "| `" << utf8(c.name) << "` | " << (c.instantiable ? "yes" : "") << " | " << served
            << " | " << (c.nameOnly ? "name only" : std::to_string(c.properties.size())) << " |\n";
    }

    out << "\n## Properties\n\n"
           "*Access* decides what reading and writing do (see [the movie side](../movies.md)):\n"
           "`ppsv` is a value fixed at start-up, `get` and `set` send the commands named in\n"
           "*Commands*, of which only those marked answered reach a module. A leading `@`\n"
           "makes the property a parameter of `new`.\n";
    for (const ClassRow& c : classes) {
        if (c.properties.empty())
            continue;
        out << "\n### `lyr." << utf8(c.name) << "`" << (c.instantiable ? " (`new`)" : "")
            << "\n\n| property | type | access | default | commands |\n|---|---|---|---|---|\n";
        for (const PropertyRow& p : c.properties) {
            std::string value = !p.hasDefault ? std::string("—") : cell(p.value);
            if (p.filledIn)
                value = std::string("filled in, e.g. ") + value;
            std::string commands;
            for (const std::wstring& command : propertyCommands(c.name, p)) {
                if (!commands.empty())
                    commands += ", ";
                commands += code(utf8(command)) + (answered(command) ? " answered" : "");
            }
            out << "| " << (p.name.empty() ? std::string("*(empty name)*") : cell(p.name)) << " | "
                << utf8(p.type) << " | `" << utf8(p.access) << "` | " << value << " | "
                << (commands.empty() ? std::string("—") : commands) << " |\n";
        }
    }
    return out.str();
}

// --- the events ------------------------------------------------------------

struct Sent {
    std::wstring function;
    std::vector<std::wstring> arguments;
};

// A form that keeps what the event builders send it.
class RecordingForm final : public test::FakeForm {
  public:
    RecordingForm() : FakeForm(1, L"palette") {}
    bool sendByVariable(const std::wstring& function, const std::wstring& joined) override {
        sent.push_back({function, pieces(joined, events::kArgumentJoiner)});
        return true;
    }
    void setVariable(const std::wstring& variable, const std::wstring& value) override {
        sent.push_back({L"(variable) " + variable, {value}});
    }
    void gotoLabel(const std::wstring& label) override {
        sent.push_back({L"(frame label)", {label}});
    }
    std::vector<Sent> sent;
};

struct EventCase {
    const char* trigger;
    std::function<void(FormInterface&)> raise;
};

std::string eventsTable() {
    const events::FormSize size{400, 300, 416, 339};
    const EventCase cases[] = {
        {"focus gained", [](FormInterface& f) { events::formChangeFocus(f, true); }},
        {"application activated", [](FormInterface& f) { events::appChangeFocus(f, true); }},
        {"close request, exit handler on (main form)",
         [](FormInterface& f) { events::appExit(f); }},
        {"close request, exit handler on", [](FormInterface& f) { events::formClose(f); }},
        {"maximised", [&](FormInterface& f) { events::formMaximize(f, size); }},
        {"minimised", [&](FormInterface& f) { events::formMinimize(f, size); }},
        {"restored", [&](FormInterface& f) { events::formRestore(f, size); }},
        {"application minimised", [](FormInterface& f) { events::appMinimize(f); }},
        {"application restored", [](FormInterface& f) { events::appRestore(f); }},
        {"moved", [](FormInterface& f) { events::formReposition(f, 40, 70); }},
        {"resized", [&](FormInterface& f) { events::formResize(f, size); }},
        {"left screen edge", [](FormInterface& f) { events::leftHit(f); }},
        {"right screen edge", [](FormInterface& f) { events::rightHit(f); }},
        {"top screen edge", [](FormInterface& f) { events::topHit(f); }},
        {"bottom screen edge", [](FormInterface& f) { events::bottomHit(f); }},
        {"menu bar item \"&Save As...\"",
         [](FormInterface& f) { events::menuClick(f, events::MenuKind::Main, L"&Save As..."); }},
        {"context menu item \"About\"",
         [](FormInterface& f) { events::menuClick(f, events::MenuKind::Context, L"About"); }},
        {"tray menu item \"Quit\"",
         [](FormInterface& f) { events::menuClick(f, events::MenuKind::Tray, L"Quit"); }},
        {"two files dropped",
         [](FormInterface& f) {
             events::dragDrop(f, {L"C:\\in\\a.txt", L"C:\\in\\b.png"});
         }},
        {"third tick of timer 7", [](FormInterface& f) { events::timerTick(f, 7, 2); }},
        {"splash closed", [](FormInterface& f) { events::splashClosed(f); }},
    };

    std::ostringstream out;
    out << "# Events\n\n"
           "<!-- Generated by lyrreference (tests/docs/ReferenceTables.cpp) by raising every\n"
           "     event on a form named palette. Do not edit: run scripts/reference-tables.sh. "
           "-->\n\n"
           "What the runtime sends a movie for each event, in the order it sends it, for\n"
           "a form named `palette`. The *record* reaches the bridge library's\n"
           "`lyr.__dispatchEvent`, which dispatches an event object with `type` and the\n"
           "fields on the target below `lyr`; the *legacy call* calls a movie function\n"
           "with text arguments. When each event comes is in [events.md](../events.md).\n\n"
           "| trigger | type | target | fields | legacy call |\n|---|---|---|---|---|\n";
    for (const EventCase& c : cases) {
        RecordingForm form;
        c.raise(form);
        std::string type, target, fields, legacy;
        for (const Sent& s : form.sent) {
            if (s.function == events::kDispatchEventFunction) {
                if (!type.empty()) {
                    std::fprintf(stderr, "lyrreference: %s sends two records\n", c.trigger);
                    std::exit(1);
                }
                type = s.arguments.size() > 0 ? cell(s.arguments[0]) : "";
                target = s.arguments.size() > 1 ? cell(L"lyr." + s.arguments[1]) : "";
                if (s.arguments.size() > 3)
                    for (const std::wstring& field :
                         pieces(s.arguments[3], events::kFieldSeparator)) {
                        if (field.empty())
                            continue;
                        const std::size_t mark = field.find(events::kFieldValueMark);
                        if (!fields.empty())
                            fields += ", ";
                        fields += utf8(field.substr(0, mark)) + " " +
                                  cell(mark == std::wstring::npos
                                           ? std::wstring()
                                           : field.substr(mark + events::kFieldValueMark.size()));
                    }
                continue;
            }
            std::string call = code(utf8(s.function)) + "(";
            for (std::size_t i = 0; i < s.arguments.size(); ++i)
                call += (i ? ", " : "") + cell(s.arguments[i]);
            legacy += (legacy.empty() ? "" : "; ") + call + ")";
        }
        out << "| " << c.trigger << " | " << type << " | " << target << " | "
            << (fields.empty() ? std::string("—") : fields) << " | "
            << (legacy.empty() ? std::string("— (by the menu mode)") : legacy) << " |\n";
    }
    return out.str();
}

bool writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

} // namespace
} // namespace lyr::reference

int wmain(int argc, wchar_t** argv) {
    using namespace lyr::reference;
    if (argc != 2) {
        std::fprintf(stderr, "usage: lyrreference <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::filesystem::create_directories(folder);
    const auto modules = registeredModules();
    const bool written = writeFile(folder / "commands.md", commandsTable(modules)) &&
                         writeFile(folder / "classes.md", classesTable(modules)) &&
                         writeFile(folder / "events.md", eventsTable());
    if (!written) {
        std::fprintf(stderr, "lyrreference: cannot write into %s\n", utf8(argv[1]).c_str());
        return 1;
    }
    return 0;
}
