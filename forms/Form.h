// One form: a top-level window of the class "LYRPELL3WINDOW" with one player
// window inside it (or, for a transparent form, a layered player popup over
// it), its fade thread, and everything the movie can ask of it through
// FormInterface.
//
// Every operation runs on the thread that runs the main message loop, except
// the fade's calls of FadeTarget, which touch only what is atomic here and the
// windows' opacity and visibility.
#pragma once

#include "bridge/events/EventBuilders.h"
#include "common/win/UniqueHandle.h"
#include "common/win/WindowProc.h"
#include "forms/FormFlags.h"
#include "forms/FormDrag.h"
#include "forms/FormFade.h"
#include "forms/FormGeometry.h"
#include "forms/FormMenuBar.h"
#include "forms/FormSetup.h"
#include "sdk/FormInterface.h"
#include "forms/FormsApp.h"
#include "forms/PlayerInput.h"
#include "forms/ScreensaverExit.h"
#include "flashhost/FlashHost.h"

#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lyr::payload {
struct FormDefinition;
}

namespace lyr::forms {

inline constexpr wchar_t kFormWindowClass[] = L"LYRPELL3WINDOW";

inline Box boxOf(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

class Form final : public FormInterface, private FadeTarget {
  public:
    // `parentWindow` is the main form's window for every later form and null
    // for the main form; `screensaverWindow` is the window a screensaver plays
    // in, or null; `settings` come from the form's definition.
    Form(FormsApp& app, int id, HWND parentWindow, HINSTANCE instance, HWND screensaverWindow,
         const FormSettings& settings);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Starts the fade thread, makes the windows and starts the movie, from
    // the definition the settings came from; `workspace` receives the files
    // of older movies.
    bool create(const payload::FormDefinition& definition, const std::wstring& workspace);
    // Ends the fade thread, takes the subclass off the player and destroys both
    // windows. Safe to call more than once.
    void destroyWindows();
    // The main form's close: ends the program (after a fade-out, when on).
    void closeApplication();
    // Set once the main form has closed; the main loop ends on it.
    bool quitRequested() const { return quit_.load(); }
    // Set when close() has taken a form other than the main form down for
    // good: its windows are gone and the form list may drop it.
    bool closedForGood() const { return closedForGood_; }
    // The main form's quit flag is set: the main loop is about to end.
    bool applicationClosing() const;
    void setFlashVars(const std::wstring& vars);
    bool isReady() const { return ready_.load(); }
    // Runs `delivery` once the movie's bridge library has set itself up (its
    // start-up asks for the forms list last), or at once when it has: events
    // raised before then would be lost on a movie that cannot take them yet.
    void deliverWhenMovieListens(std::function<void()> delivery);
    // Runs `work` from this form's message queue, after what is already
    // posted there (the movie's first frame among it); dropped when the
    // window goes first.
    void runSoon(std::function<void()> work);

    FormsApp& app() const { return app_; }
    HWND window() const { return window_.get(); }
    HWND playerWindow() const { return player_->window(); }
    FormFlags flags() const { return flags_; }
    HWND screensaverWindow() const { return screensaver_.window(); }
    bool exitHandlerEnabled() const { return exitHandler_; }

    // The internal opacity setter (0..255 in the low 8 bits); the fade calls
    // it too. False when the system refused.
    bool setOpacityValue(int value);

    // The size events' form fields, read from the windows now.
    events::FormSize currentSize() const;

    // --- FormInterface, in slot order -------------------------------------
    int getId() override { return id_; }
    WindowHandle getWindow() override { return window_.get(); }
    InstanceHandle getInstance() override { return instance_; }
    WindowHandle getPlayerWindow() override { return player_->window(); }
    bool isTopmost() override { return (flags_ & FormFlag::Topmost) != 0; }
    const wchar_t* getCreationTitle() override { return title_.c_str(); }
    void setShapeAt(const std::wstring& x, const std::wstring& y,
                    const std::wstring& picturePath) override;
    bool callMovieFunction(const std::wstring& name, const std::wstring& arguments,
                           const std::wstring& separator) override;
    bool callMovieFunction(const wchar_t* name, const wchar_t* arguments,
                           const wchar_t* separator) override;
    void setSizeLimits(const std::wstring& maxWidth, const std::wstring& maxHeight,
                       const std::wstring& minWidth, const std::wstring& minHeight) override;
    void disableFileDrop() override;
    void enableFileDrop() override;
    void gotoFrame(const std::wstring& frame) override;
    void gotoLabel(const std::wstring& label) override;
    void hide() override;
    void clearShape() override;
    void setCaptionHidden(const std::wstring& hidden) override;
    void maximize() override;
    void minimize() override;
    void restore() override;
    void setFocus() override;
    void setStatusText(const std::wstring& text) override;
    void shake(const std::wstring& count) override;
    void show() override;
    void reserved25(const std::wstring&) override {}
    void reserved26(const std::wstring&) override {}
    void setShape(const std::wstring& picturePath) override;
    std::wstring showModal() override;
    void showStatusBar() override;
    void enableDrag() override;
    void disableDrag() override;
    void setOpacity(const std::wstring& opacity) override;
    void setBase(const std::wstring& path) override;
    void setBackgroundText(const std::wstring& colour) override;
    int getHeight() override;
    void setHeight(const std::wstring& height) override;
    bool reserved37() override { return false; }
    void setTitle(const std::wstring& title) override;
    void setTitle(const wchar_t* title) override;
    std::wstring getTitle() override;
    bool isVisible() override;
    void setVisible(const std::wstring& visible) override;
    int getWidth() override;
    void setWidth(const std::wstring& width) override;
    std::wstring getState() override;
    int getX() override;
    void setX(const std::wstring& x) override;
    int getY() override;
    void setY(const std::wstring& y) override;
    void setMaximizeBox(bool on) override;
    void setMinimizeBox(bool on) override;
    void setSystemMenu(bool on) override;
    void close() override;
    void setStyle(const std::wstring& style) override;
    void reserved55(const std::wstring&) override {}
    void setDropMode(const std::wstring& mode) override;
    int checkDropMode(const std::wstring& mode) override;
    int checkDropMode(const wchar_t* mode) override;
    void setVariable(const std::wstring& name, const std::wstring& value) override;
    bool setScaleMode(int mode) override;
    bool setAlignMode(int mode) override;
    std::wstring getVariable(const std::wstring& name) override;
    bool loadMovieLayer(int layer, const std::wstring& url) override;
    bool setBaseChecked(const std::wstring& path) override;
    bool setVariableChecked(const std::wstring& name, const std::wstring& value) override;
    void enableExitHandler() override { exitHandler_ = true; }
    void addMenuSeparator(const std::wstring& menu) override;
    void addMenu(const std::wstring& menu) override;
    void addMenuItem(const std::wstring& menu, const std::wstring& item) override;
    void setMenuItemChecked(const std::wstring& menu, const std::wstring& item, bool on) override;
    void setMenuItemEnabled(const std::wstring& menu, const std::wstring& item, bool on) override;
    void setMenuItemVisible(const std::wstring& menu, const std::wstring& item, bool on) override;
    void removeMenu(const std::wstring& menu) override;
    void removeMenuItem(const std::wstring& menu, const std::wstring& item) override;
    void setMainMenuMode(const std::wstring& mode) override { mainMenuMode = mode; }
    void removeTrayIcon() override { app_.removeTrayIcon(); }
    void addTraySeparator() override;
    void addTrayItem(const std::wstring& item) override;
    void setTrayItemChecked(const std::wstring& item, bool on) override;
    void setTrayItemEnabled(const std::wstring& item, bool on) override;
    void setTrayItemVisible(const std::wstring& item, bool on) override;
    void removeTrayItem(const std::wstring& item) override;
    void setTrayIcon(const std::wstring& iconPath) override { app_.setTrayIcon(iconPath); }
    void showBalloon(const std::wstring& title, const std::wstring& text, const std::wstring& kind,
                     int timeoutMs, const std::wstring& tag) override {
        app_.showBalloon(title, text, kind, timeoutMs, tag);
    }
    void showTrayIcon() override { app_.showTrayIcon(); }
    void setTrayMenuMode(const std::wstring& mode) override { trayMenuMode = mode; }
    void setTrayTooltip(const std::wstring& tooltip) override { app_.setTrayTooltip(tooltip); }
    void disableContextMenu() override;
    void enableContextMenu() override;
    void addContextSeparator() override;
    void addContextItem(const std::wstring& item) override;
    void setContextItemChecked(const std::wstring& item, bool on) override;
    void setContextItemEnabled(const std::wstring& item, bool on) override;
    void setContextItemVisible(const std::wstring& item, bool on) override;
    void removeContextItem(const std::wstring& item) override;
    void setContextMenuMode(const std::wstring& mode) override { contextMenuMode = mode; }
    std::wstring& getApplicationTextA() override { return app_.applicationTextA(); }
    void setApplicationTextA(const std::wstring& text) override { app_.applicationTextA() = text; }
    std::wstring& getApplicationTextB() override { return app_.applicationTextB(); }
    void setApplicationTextB(const std::wstring& text) override { app_.applicationTextB() = text; }
    void setMouseMoveExits(bool on) override { screensaver_.setMouseMoveExits(on); }
    void setKeyPressExits(bool on) override { screensaver_.setKeyPressExits(on); }
    bool sendXmlToMovie(const std::wstring& request) override;
    bool sendByVariable(const std::wstring& function, const std::wstring& joinedArguments) override;

    // --- used by the window procedures -----------------------------------
    // The form passed as the creation parameter, bound to its window at
    // WM_NCCREATE.
    static Form* attachTo(HWND window, const CREATESTRUCTW& create);
    // The window being created for this form.
    void attachWindow(HWND window);
    LRESULT onFormMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onPlayerMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The system destroyed a window of the form (an owner or parent went away).
    void formWindowGone();
    void playerWindowGone();
    LRESULT passToPlayer(UINT message, WPARAM wParam, LPARAM lParam);

    // The form's subclass of its player window while both live.
    using PlayerSubclass = win::WindowSubclass<Form, &Form::onPlayerMessage>;

  private:
    // Where a new form window goes and what it is a child or owned window of.
    struct WindowGeometry {
        int x = 0, y = 0, width = 0, height = 0;
        HWND parent = nullptr;
        bool child = false; // inside the screensaver window
    };
    bool makeWindow(DWORD exStyle, DWORD style, const WindowGeometry& g, int width, int height);
    bool createNormal(const WindowGeometry& g, const payload::FormDefinition& definition);
    bool createTransparent(const WindowGeometry& g);
    bool startMovie(const payload::FormDefinition& definition, const std::wstring& workspace);

    // FadeTarget
    bool movieLoaded() const override { return ready_.load(); }
    void showOpacity(int opacity) override { setOpacityValue(opacity); }
    void fadedOut(int restored) override;
    void releasePlayer();
    RECT windowRect() const;
    void moveWindowTo(int x, int y, int width, int height);
    void centreFixedMovieArea(Size client);
    void setStyleBit(LONG bit, bool on);
    void handleSize(WPARAM wParam, LRESULT& result, bool& corrected);
    void paint();
    void altF4();
    void edgeTest();
    void answerExternalCall(std::wstring_view request);
    void dropFiles(HDROP drop);
    void menuCommand(int id);
    // The next menu id: the main form's counter for tray and context items
    // (this form's when there is no main form), this form's for its bar.
    int takeMenuId(bool fromMainForm);

    FormsApp& app_;

    win::UniqueHwnd window_;
    // Never null: a player host without a window stands for a missing player, so
    // operations on it fail quietly.
    std::unique_ptr<flash::FlashHost> player_;
    // A player whose window the system destroyed with its owner; kept until
    // the form lets go of its windows.
    std::unique_ptr<flash::FlashHost> retiredPlayer_;
    flash::ResourceHandlerId resourceHandler_ = 0;

    // Given at construction.
    const HINSTANCE instance_;
    const int id_;
    const HWND parentWindow_;
    const bool escapeCloses_;
    const bool allowClose_;
    const int leftButtonMode_;
    const int middleButtonMode_;
    const int rightButtonMode_;
    const int fixedAreaWidth_, fixedAreaHeight_;
    const COLORREF surroundColour_;

    FormFlags flags_;
    std::atomic<bool> ready_{false};
    std::atomic<bool> quit_{false};
    bool closedForGood_ = false;
    bool statusBarCreated_ = false;
    win::UniqueHwnd statusBar_;
    bool sizeLimitsSet_ = false;
    int minWidth_ = 0, minHeight_ = 0, maxWidth_ = 0, maxHeight_ = 0;
    win::UniqueHbitmap shapeBitmap_;
    FormMenuBar menuBar_;
    int nextMenuId_ = 0;
    bool exitHandler_ = false;
    PlayerSubclass playerSubclass_;
    FormDrag drag_;
    int dropMode_ = 0;
    ScreensaverExit screensaver_;
    bool embeddedPreview_ = false;
    bool created_ = false;
    std::wstring title_;
    bool movieListens_ = false;
    std::vector<std::function<void()>> heldDeliveries_;
    std::vector<std::function<void()>> soonWork_;
    // The external call answer's buffer, kept between calls.
    std::wstring reply_;
    // Last: its thread calls into the form, so it ends before any field goes.
    FormFade fade_;
};

// The class procedure of "LYRPELL3WINDOW": the application registers the class
// with it.
inline constexpr WNDPROC formWindowProc =
    &win::windowProc<Form, &Form::attachTo, &Form::onFormMessage>;

} // namespace lyr::forms
