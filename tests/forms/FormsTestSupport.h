// What the form tests share: an application double (FormsHost) over the
// stand-in player kit and a registry of its own, scripted movies, and the
// stand-in's transcript read back as lines.
#pragma once

#include "../common/TempTree.h"

#include "bridge/RuntimeRegistry.h"
#include "common/SystemHelper.h"
#include "common/text/Utf.h"
#include "flashhost/standin/PlayerCode.h"
#include "flashhost/standin/StandInKit.h"
#include "forms/Form.h"
#include "forms/FormList.h"
#include "forms/FormsHost.h"
#include "payload/FormDefinition.h"
#include "tools/swf/ScriptedMovie.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace lyr::forms::test {

// Shows the registry's error boxes for real, so a test can find and press them.
class SystemMessageBoxSink final : public MessageBoxSink {
  public:
    int showMessageBox(const std::wstring& text, const std::wstring& caption,
                       unsigned typeCode) override {
        return SystemHelper::instance().messageBox(text, caption, static_cast<int>(typeCode));
    }
};

class TestHost final : public FormsHost {
  public:
    TestHost() : kit_(flash::createStandInKit(GetModuleHandleW(nullptr))) {
        const std::string code = flash::makePlayerCode({10, 0});
        kit_->loadPlayerCode({reinterpret_cast<const std::uint8_t*>(code.data()), code.size()});
    }

    HINSTANCE instance() const override { return GetModuleHandleW(nullptr); }
    int startMode() const override { return startMode_; }
    std::wstring currentDirectory() const override { return currentDirectory_; }
    std::wstring workspaceDirectory() const override { return workspace_; }
    std::optional<std::span<const std::uint8_t>> resourceBytes(int id) const override {
        if (id != 137 || bridge_.empty())
            return std::nullopt;
        return std::span<const std::uint8_t>(bridge_);
    }
    flash::FlashKit& flashKit() override { return *kit_; }
    Form* mainForm() const override { return main_; }
    RuntimeRegistry& registry() override { return registry_; }
    void showSplash(Form& form) override { splashFor.push_back(form.getId()); }
    void minimizeApplication(int formId) override { minimized.push_back(formId); }
    void trayNotification(WPARAM iconId, LPARAM mouseMessage) override {
        trayNotifications.emplace_back(iconId, mouseMessage);
    }
    std::wstring balloonTag() const override { return balloonTag_; }
    void showContextMenu(Form& form, POINT at) override {
        contextMenus.push_back({form.getId(), at});
    }
    void showTrayIcon() override { trayCalls.push_back(L"show"); }
    void removeTrayIcon() override { trayCalls.push_back(L"remove"); }
    void setTrayIcon(const std::wstring& path) override { trayCalls.push_back(L"icon " + path); }
    void setTrayTooltip(const std::wstring& tip) override { trayCalls.push_back(L"tip " + tip); }
    void showBalloon(const std::wstring& title, const std::wstring& text, const std::wstring& kind,
                     int timeoutMs, const std::wstring& tag) override {
        trayCalls.push_back(L"balloon " + title + L"|" + text + L"|" + kind + L"|" +
                            std::to_wstring(timeoutMs) + L"|" + tag);
    }
    void clearModalResult() override { modalResult_.clear(); }
    std::wstring modalResult() const override { return modalResult_; }
    std::wstring& applicationTextA() override { return textA_; }
    std::wstring& applicationTextB() override { return textB_; }

    struct ContextMenu {
        int formId;
        POINT at;
    };

    int startMode_ = 0;
    std::wstring currentDirectory_;
    std::wstring workspace_;
    std::vector<std::uint8_t> bridge_;
    Form* main_ = nullptr;
    std::wstring balloonTag_;
    std::wstring modalResult_;
    std::wstring textA_ = L"normal";
    std::wstring textB_ = L"normal";
    std::vector<int> splashFor;
    std::vector<int> minimized;
    std::vector<std::pair<WPARAM, LPARAM>> trayNotifications;
    std::vector<ContextMenu> contextMenus;
    std::vector<std::wstring> trayCalls;

  private:
    std::unique_ptr<flash::FlashKit> kit_;
    RuntimeRegistry registry_;
};

// One transcript line without its player number, fields unescaped.
struct Line {
    int player = 0;
    std::vector<std::wstring> fields; // the event first

    bool is(std::wstring_view event) const { return !fields.empty() && fields[0] == event; }
    std::wstring text() const {
        std::wstring out;
        for (size_t i = 0; i < fields.size(); ++i)
            out += (i ? L" | " : L"") + fields[i];
        return out;
    }
};

inline std::wstring unescapeField(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 1 < field.size()) {
            const char c = field[++i];
            out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            out += field[i];
        }
    }
    return text::utf8ToWide(out);
}

class TranscriptFile {
  public:
    TranscriptFile() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path_ = std::wstring(temp) + L"lyr-forms-transcript-" +
                std::to_wstring(GetCurrentProcessId()) + L".txt";
        SetEnvironmentVariableW(L"LYR_PLAYER_TRANSCRIPT", path_.c_str());
        clear();
    }
    ~TranscriptFile() { DeleteFileW(path_.c_str()); }

    void clear() const {
        std::ofstream(std::filesystem::path(path_), std::ios::binary | std::ios::trunc);
    }

    std::vector<Line> lines() const {
        std::ifstream in(std::filesystem::path(path_), std::ios::binary);
        std::vector<Line> out;
        std::string raw;
        while (std::getline(in, raw)) {
            Line line;
            std::stringstream parts(raw);
            std::string field;
            bool first = true;
            while (std::getline(parts, field, '\t')) {
                if (first)
                    line.player = std::atoi(field.c_str());
                else
                    line.fields.push_back(unescapeField(field));
                first = false;
            }
            out.push_back(std::move(line));
        }
        return out;
    }

    // The lines of one event kind, each as its fields after the event name.
    std::vector<std::wstring> events(std::wstring_view event) const {
        std::vector<std::wstring> out;
        for (const Line& line : lines()) {
            if (!line.is(event))
                continue;
            std::wstring joined;
            for (size_t i = 1; i < line.fields.size(); ++i)
                joined += (i > 1 ? L" | " : L"") + line.fields[i];
            out.push_back(joined);
        }
        return out;
    }

    // What reached the movie, in order: "var " + the value of lyr.__callFunction
    // for the set-variable route, "xml " + the request for the callback route.
    std::vector<std::wstring> deliveries() const {
        std::vector<std::wstring> out;
        for (const Line& line : lines()) {
            if (line.is(L"setvariable") && line.fields.size() >= 3 &&
                line.fields[1] == L"lyr.__callFunction")
                out.push_back(L"var " + line.fields[2]);
            else if (line.is(L"callfunction") && line.fields.size() >= 2)
                out.push_back(L"xml " + line.fields[1]);
        }
        return out;
    }

  private:
    std::wstring path_;
};

inline std::vector<std::uint8_t> toBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// A scripted movie of that version; actions run when the test steps frames.
inline std::vector<std::uint8_t> scriptedMovie(std::uint8_t version,
                                               std::vector<swf::ScriptAction> actions,
                                               std::string formId = "000000") {
    swf::MovieScript script;
    script.formId = std::move(formId);
    script.actions = std::move(actions);
    swf::ScriptedMovieSpec spec;
    spec.header.version = version;
    spec.header.width = 320;
    spec.header.height = 240;
    spec.header.frameRate = 12;
    spec.frames = 4;
    return toBytes(swf::writeScriptedMovie(spec, script));
}

// The bridge movie of the tests: version 8, its script carries the id marker
// and loads the numbered movie beside it on its first frame.
inline std::vector<std::uint8_t> testBridgeMovie() {
    return scriptedMovie(8, {swf::ScriptAction::loadBridged(1)}, "!}id}!");
}

// A visible, sizeable 300 x 200 form at (200, 150) that plays `movie`.
inline payload::FormDefinition formDefinition(const std::vector<std::uint8_t>& movie,
                                              std::wstring name = L"panel") {
    payload::FormDefinition d;
    d.name = std::move(name);
    d.x = 200;
    d.y = 150;
    d.width = 300;
    d.height = 200;
    d.borderStyle = 1;
    d.popupStyle = false;
    d.maximizeBox = d.minimizeBox = d.systemMenu = true;
    d.visible = true;
    d.scaleMovie = true;
    d.finalOpacity = 255;
    d.closeOnEscape = false;
    d.allowClose = true;
    d.windowTitle = L"test form";
    d.movie.setContent(movie, payload::ScrambleVariant::Movie);
    return d;
}

// Handles what is waiting in the thread's queue.
inline void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

inline void registerFormClass() {
    static bool done = false;
    if (done)
        return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = formWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kFormWindowClass;
    RegisterClassExW(&wc);
    done = true;
}

// Per test: a host with scratch working and workspace folders, a transcript,
// and the forms made through it, destroyed in creation order at the end.
class FormsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registerFormClass();
        host.currentDirectory_ = folders.root();
        folders.dir(L"work");
        host.workspace_ = folders.path(L"work");
        host.bridge_ = testBridgeMovie();
        transcript.clear();
    }

    void TearDown() override {
        forms.destroyAll();
        pump();
    }

    // A created form of that id (0 becomes the main form); the frame clock
    // is stopped so the test steps the movie itself.
    Form& makeForm(int id, const payload::FormDefinition& definition, HWND hostWindow = nullptr) {
        HWND parent = host.main_ ? host.main_->window() : nullptr;
        Form& form =
            forms.add(std::make_unique<Form>(host, id, parent, host.instance(), hostWindow));
        if (id == 0)
            host.main_ = &form;
        host.registry().addForm(id, &form);
        created = form.create(host.instance(), definition, host.workspace_);
        if (form.playerWindow())
            flash::standInAutoPlay(form.playerWindow(), false);
        pump();
        return form;
    }

    // Shows the next frame of the form's movie, running its due script actions.
    static void step(Form& form, int frames = 1) {
        for (int i = 0; i < frames; ++i)
            flash::standInStep(form.playerWindow());
        pump();
    }

    lyr::test::TempTree folders;
    TestHost host;
    FormList forms;
    bool created = false;
    static inline TranscriptFile transcript;
};

// "var " delivery of a function and its arguments, as the movie-side library splits them.
inline std::wstring var(std::initializer_list<std::wstring_view> pieces) {
    std::wstring out = L"var ";
    bool first = true;
    for (std::wstring_view p : pieces) {
        out.append(first ? L"" : L"!}}v{}!").append(p);
        first = false;
    }
    return out;
}

// A record delivered through "lyr.__dispatchEvent", cut into its four parts.
inline std::wstring record(std::wstring_view type, std::wstring_view fields,
                           std::wstring_view target = L"Application") {
    return var({L"lyr.__dispatchEvent", type, target, L"", fields});
}

inline std::wstring formFields(std::wstring_view name, const events::FormSize& s) {
    return std::wstring(L"formname<{p}>") + std::wstring(name) + L"<{!p!}>clientWidth<{p}>" +
           std::to_wstring(s.clientWidth) + L"<{!p!}>clientHeight<{p}>" +
           std::to_wstring(s.clientHeight) + L"<{!p!}>width<{p}>" + std::to_wstring(s.width) +
           L"<{!p!}>height<{p}>" + std::to_wstring(s.height);
}

inline std::wstring legacyFormFields(std::wstring_view function, std::wstring_view name,
                                     const events::FormSize& s) {
    return var({function, name, std::to_wstring(s.clientWidth), std::to_wstring(s.clientHeight),
                std::to_wstring(s.width), std::to_wstring(s.height)});
}

} // namespace lyr::forms::test
