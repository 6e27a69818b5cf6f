// The application double of the form tests and benchmarks: a FormsApp over
// the stand-in player kit and a registry of its own, scripted movies, form
// definitions, and the stand-in's transcript read back as lines.
#pragma once

#include "tests/support/ScriptedProject.h"
#include "tests/support/TranscriptReader.h"
#include "bridge/RuntimeRegistry.h"
#include "common/SystemHelper.h"
#include "common/text/Utf.h"
#include "flashhost/standin/StandInPlayer.h"
#include "forms/ApplicationMenus.h"
#include "tests/support/StandInKit.h"
#include "forms/Form.h"
#include "forms/FormList.h"
#include "forms/FormsApp.h"
#include "payload/FormDefinition.h"
#include "resources/ResourceIds.h"
#include "tools/swf/ScriptedMovie.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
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

class TestFormsApp final : public FormsApp {
  public:
    TestFormsApp() {
        std::wstring why;
        kit_ = lyr::test::standInKit(&why);
        if (!kit_)
            throw std::runtime_error("no stand-in control: " + text::wideToUtf8(why));
        menus_.create();
    }

    HINSTANCE moduleInstance() const override { return GetModuleHandleW(nullptr); }
    int startMode() const override { return startMode_; }
    std::wstring currentDirectory() const override { return currentDirectory_; }
    std::wstring workspaceDirectory() const override { return workspace_; }
    std::optional<std::span<const std::uint8_t>> resourceBytes(int id) const override {
        if (id != IDR_BIN_BRIDGE || bridge_.empty())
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
        if (openContextMenus && main_)
            menus_.showContext(main_->window(), at);
    }
    ApplicationMenus& applicationMenus() override { return menus_; }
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
    // Right clicks open the real context menu (modal) when set.
    bool openContextMenus = false;

  private:
    std::unique_ptr<flash::FlashKit> kit_;
    RuntimeRegistry registry_;
    ApplicationMenus menus_;
};

using Line = lyr::test::TranscriptLine;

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

    std::vector<Line> lines() const { return lyr::test::readTranscript(path_); }

    // The lines of one event kind, each as its fields after the event name.
    std::vector<std::wstring> events(std::wstring_view event) const {
        return lyr::test::transcriptEvents(lines(), event);
    }

    // The movies the player loaded; one handed over from memory shows as "memory".
    std::vector<std::wstring> movies() const { return events(L"movie"); }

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

// A scripted movie of that version; actions run when the test steps frames.
inline std::vector<std::uint8_t> scriptedMovie(std::uint8_t version,
                                               std::vector<swf::ScriptAction> actions,
                                               std::string formId = "000000") {
    return lyr::test::scriptedMovie(version, std::move(actions), std::move(formId),
                                    lyr::test::kSteppedPace);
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
    win::registerWindowClass(GetModuleHandleW(nullptr), kFormWindowClass, formWindowProc,
                             {CS_HREDRAW | CS_VREDRAW, nullptr, LoadCursorW(nullptr, IDC_ARROW),
                              win::windowColourBrush()});
}

} // namespace lyr::forms::test
