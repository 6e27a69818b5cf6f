/*
 * Implements the lyr.Application module. init registers the movie's commands, most of them thin
 * calls into ModulesApp or the calling form, and sets each command's needed argument count and its
 * answer for short calls. Form creation, form listing, full-screen switching and exit handling sit
 * in member functions. switchFullScreen keeps the windowed style and rectangle from entering to
 * leaving.
 */
#include "modules/application/ApplicationModule.h"

#include "bridge/RuntimeRegistry.h"
#include "common/SystemHelper.h"
#include "modules/ModulesApp.h"
#include "modules/application/ApplicationEnvironment.h"
#include "modules/application/PrintText.h"
#include "modules/application/Speech.h"

namespace lyr::modules {
namespace {

// Changes only the z-order band: no move, resize or activation.
constexpr UINT kBandChange = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;
constexpr wchar_t kExitQuestionCaption[] = L"Information";

// Body of commands that exist for the movie but do nothing here; they answer empty.
std::wstring none(FormInterface&, const ArgumentList&) {
    return {};
}

} // namespace

ApplicationModule::ApplicationModule(ModulesApp& app)
    : BuiltInModule(L"lyr.Application"), app_(app) {}

bool ApplicationModule::init() {
    // Captured by reference, it names the application itself, so the lambdas stay valid after init
    // returns.
    ModulesApp& app = app_;
    // Moves the main window into the topmost or normal band; nothing happens without a main
    // window.
    const auto setBand = [&app](HWND band) {
        if (HWND window = app.mainWindow())
            SetWindowPos(window, band, 0, 0, 0, 0, kBandChange);
    };

    // Seven arguments: name, style, movie path, x, y, width and height; with fewer the answer is
    // false and nothing is created.
    addCommand(
        L"createForm", 7, [this](FormInterface&, const ArgumentList& a) { return createForm(a); },
        L"false");
    // needed is 0, so the body checks for the name itself; unknown names and the main form (id 0)
    // are ignored.
    addCommand(L"deleteForm", 0, [this](FormInterface&, const ArgumentList& a) {
        if (a.empty())
            return std::wstring();
        FormInterface* form = app_.registry().findFormByName(a[0]);
        if (form != nullptr && form->getId() != 0)
            app_.deleteForm(form->getId());
        return std::wstring();
    });
    addCommand(L"bringToFront", 0, [setBand](FormInterface&, const ArgumentList&) {
        setBand(HWND_TOPMOST);
        return std::wstring();
    });
    // Blocks the calling thread; for example -5 sleeps 0 ms and 250 sleeps 250 ms.
    addCommand(L"delay", 1, [](FormInterface&, const ArgumentList& a) {
        // A negative wait would be taken by the system as almost forever.
        const std::int32_t ms = intArgument(a, 0);
        Sleep(ms > 0 ? static_cast<DWORD>(ms) : 0);
        return std::wstring();
    });
    addCommand(L"doEvents", 0, none);
    addCommand(L"enableExitHandler", 0, [](FormInterface& form, const ArgumentList&) {
        form.enableExitHandler();
        return std::wstring();
    });
    addCommand(L"exit", 0, [this](FormInterface&, const ArgumentList& a) {
        exitApplication(a);
        return std::wstring();
    });
    // WM_CLOSE is sent, not posted, so the main form handles it before the command answers;
    // without a main window only the code is stored.
    addCommand(L"exitWithCode", 1, [&app](FormInterface&, const ArgumentList& a) {
        app.setExitCode(intArgument(a, 0));
        if (HWND window = app.mainWindow())
            SendMessageW(window, WM_CLOSE, 0, 0);
        return std::wstring();
    });
    // Stores the result text, then hides only the calling form.
    addCommand(L"exitWithModalResult", 1, [&app](FormInterface& form, const ArgumentList& a) {
        app.setModalResult(a[0]);
        form.hide();
        return std::wstring();
    });
    addCommand(
        L"getCMDParams", 1,
        [](FormInterface&, const ArgumentList& a) {
            // Example: for prog.exe a b, index 1 answers "a"; index 0, a negative index or one
            // past the end answers "".
            return quotedText(commandLineArgument(GetCommandLineW(), intArgument(a, 0)));
        },
        quotedText(L""));
    // Whatever environmentTextForMovie makes of the value; an unset variable gives empty.
    addCommand(L"getEnvVar", 1, [](FormInterface&, const ArgumentList& a) {
        return environmentValueForMovie(a[0]);
    });
    addCommand(
        L"getSecureVar", 1,
        [&app](FormInterface&, const ArgumentList& a) {
            // Without a name the answer is the quoted not-found marker.
            return protectedValueForMovie(app.secureValue(a[0]));
        },
        quotedText(kNotFoundMarker));
    addCommand(L"maximize", 0, [](FormInterface& form, const ArgumentList&) {
        form.maximize();
        return std::wstring();
    });
    // Minimising goes through the application with the calling form's id.
    addCommand(L"minimize", 0, [&app](FormInterface& form, const ArgumentList&) {
        app.minimizeApplication(form.getId());
        return std::wstring();
    });
    addCommand(L"minimizeToTray", 1, [&app](FormInterface&, const ArgumentList& a) {
        // Only the exact text true turns it on.
        app.setMinimizeToTray(isTrue(a[0]));
        return std::wstring();
    });
    addCommand(L"printVar", 2, [&app](FormInterface& form, const ArgumentList& a) {
        // The second argument counts only when it is exactly true; the calling form's window and
        // instance and the application title are passed to printText.
        printText(a[0], isTrue(a[1]), static_cast<HWND>(form.getWindow()),
                  static_cast<HINSTANCE>(form.getInstance()), app.title());
        return std::wstring();
    });
    addCommand(L"restore", 0, [&app](FormInterface&, const ArgumentList&) {
        app.restoreAllForms();
        return std::wstring();
    });
    addCommand(L"say", 1, [](FormInterface&, const ArgumentList& a) {
        speak(a[0]);
        return std::wstring();
    });
    addCommand(L"sendToBack", 0, [setBand](FormInterface&, const ArgumentList&) {
        setBand(HWND_NOTOPMOST);
        return std::wstring();
    });
    addCommand(L"setEnvVar", 2, [](FormInterface&, const ArgumentList& a) {
        // Sets the variable for this process only; a failure is not reported.
        SetEnvironmentVariableW(a[0].c_str(), a[1].c_str());
        return std::wstring();
    });
    addCommand(L"shake", 1, [&app](FormInterface&, const ArgumentList& a) {
        // Shakes the main form, not the calling one.
        if (FormInterface* main = app.mainForm())
            main->shake(a[0]);
        return std::wstring();
    });
    addCommand(L"showTips", 0, none);
    addCommand(L"textAreaEnhance", 0, none);
    addCommand(
        L"getGlobalVar", 1,
        [&app](FormInterface&, const ArgumentList& a) {
            return protectedValueForMovie(app.globalVariable(a[0]));
        },
        quotedText(kNotFoundMarker));
    // Both spellings answer the same executable file name.
    addCommand(L"getfilename", 0,
               [](FormInterface&, const ArgumentList&) { return executableFileName(); });
    addCommand(L"getfilenameUnicode", 0,
               [](FormInterface&, const ArgumentList&) { return executableFileName(); });
    // The Unix variants answer empty.
    addCommand(L"getfilenameUnix", 0, none);
    addCommand(L"getisMinimized", 0,
               [this](FormInterface&, const ArgumentList&) { return isMinimized(); });
    addCommand(L"getpath", 0, [&app](FormInterface&, const ArgumentList&) {
        return executablePath(app.moduleInstance());
    });
    addCommand(L"getpathUnicode", 0, [&app](FormInterface&, const ArgumentList&) {
        return executablePath(app.moduleInstance());
    });
    addCommand(L"getpathUnix", 0, none);
    addCommand(L"settitle", 1, [&app](FormInterface&, const ArgumentList& a) {
        app.setTitle(a[0]);
        return std::wstring();
    });
    addCommand(L"getFormNames", 0,
               [this](FormInterface&, const ArgumentList&) { return formNames(); });
    addCommand(L"switchFullScreen", 1, [this](FormInterface&, const ArgumentList& a) {
        // Text other than exactly true or false is ignored in switchFullScreen.
        switchFullScreen(a[0]);
        return std::wstring();
    });
    return true;
}

std::wstring ApplicationModule::createForm(const ArgumentList& a) {
    FormRequest request;
    request.name = a[0];
    request.style = a[1];
    request.moviePath = a[2];
    // Arguments 3 to 6 go through intArgument, so text without digits becomes 0; invoke has
    // already checked that all seven are there.
    request.x = intArgument(a, 3);
    request.y = intArgument(a, 4);
    request.width = intArgument(a, 5);
    request.height = intArgument(a, 6);
    return boolText(app_.createForm(request));
}

std::wstring ApplicationModule::formNames() const {
    std::wstring names;
    bool first = true;
    const int last = app_.nextFormId();
    // Walks ids 0 through nextFormId and skips ids with no form. Names are joined with | and
    // arrayText quotes each one, so main and help give ["main","help"].
    for (int id = 0; id <= last; ++id) {
        const FormInterface* form = app_.registry().findFormById(id);
        if (form == nullptr)
            continue;
        if (!first)
            names += L'|';
        names += form->name;
        first = false;
    }
    return arrayText(names, L"|");
}

void ApplicationModule::switchFullScreen(const std::wstring& request) {
    const bool enter = request == L"true";
    if (!enter && request != L"false")
        return;
    FormInterface* main = app_.mainForm();
    // No main form, or already in the requested mode: nothing changes, so the windowed style and
    // rectangle are saved only on a real entry.
    if (main == nullptr || enter == fullScreen_)
        return;
    HWND window = static_cast<HWND>(main->getWindow());
    if (enter) {
        // Saved for leaving: the style and screen rectangle from before full screen.
        windowedStyle_ = GetWindowLongPtrW(window, GWL_STYLE);
        GetWindowRect(window, &windowedRect_);
        // WS_POPUP drops the caption and border.
        SetWindowLongPtrW(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
        // Maximised is not always full screen (a window manager may keep the
        // window's size, or none may be there to size it): the window covers
        // its monitor before it is maximised.
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
        const RECT& screen = monitor.rcMonitor;
        SetWindowPos(window, HWND_TOPMOST, screen.left, screen.top, screen.right - screen.left,
                     screen.bottom - screen.top, SWP_NOACTIVATE | SWP_FRAMECHANGED);
        main->maximize();
        // Puts the window back into the topmost band after maximising.
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, kBandChange);
    } else {
        // Restored first, so the saved style and rectangle apply to a normal window.
        main->restore();
        SetWindowLongPtrW(window, GWL_STYLE, windowedStyle_);
        // Sizing it to the screen made that its normal place: it goes back.
        const RECT& r = windowedRect_;
        SetWindowPos(window, HWND_NOTOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    // Reached only after an actual switch.
    fullScreen_ = enter;
}

void ApplicationModule::exitApplication(const ArgumentList& a) {
    // ask needs a second argument, the question; with ask alone or any other first word the
    // application closes without asking.
    if (a.size() >= 2 && a[0] == L"ask") {
        const int answer = app_.messageBox(
            a[1], kExitQuestionCaption, MessageBoxType::IconInformation | MessageBoxType::OkCancel);
        // Only Cancel stops the exit; any other answer goes on.
        if (answer == MessageBoxAnswer::Cancel)
            return;
    }
    app_.closeApplication();
}

std::wstring ApplicationModule::isMinimized() const {
    FormInterface* main = app_.mainForm();
    // Empty without a main form; otherwise true only when its state is min.
    if (main == nullptr)
        return {};
    return boolText(main->getState() == L"min");
}

} // namespace lyr::modules
