// A form that does nothing: the bridge only needs a form's id, name, style
// and callback-mode flag. Every operation has a trivial body.
#pragma once

#include "sdk/FormInterface.h"

namespace lyr::test {

// Every handle getter returns null, and every int getter except getId returns 0. The text getters
// return empty strings, apart from getState and the two application texts. Every bool-returning
// member returns true except isTopmost, isVisible and reserved37.
class FakeForm : public FormInterface {
  public:
    // name and transparent belong to FormInterface, so they are assigned in the body. A base
    // member cannot appear in this constructor's initializer list.
    explicit FakeForm(int id, std::wstring formName = L"", bool isTransparent = false) : id_(id) {
        name = std::move(formName);
        transparent = isTransparent;
    }

    // Two fakes built with the same id cannot be told apart through any getter except the
    // application texts.
    int getId() override { return id_; }
    WindowHandle getWindow() override { return nullptr; }
    InstanceHandle getInstance() override { return nullptr; }
    WindowHandle getPlayerWindow() override { return nullptr; }
    bool isTopmost() override { return false; }
    const wchar_t* getCreationTitle() override { return L""; }
    void setShapeAt(const std::wstring&, const std::wstring&, const std::wstring&) override {}
    // Both overloads report success without reaching any movie, so a caller treats every call as
    // delivered.
    bool callMovieFunction(const std::wstring&, const std::wstring&, const std::wstring&) override {
        return true;
    }
    bool callMovieFunction(const wchar_t*, const wchar_t*, const wchar_t*) override { return true; }
    void setSizeLimits(const std::wstring&, const std::wstring&, const std::wstring&,
                       const std::wstring&) override {}
    void disableFileDrop() override {}
    void enableFileDrop() override {}
    void gotoFrame(const std::wstring&) override {}
    void gotoLabel(const std::wstring&) override {}
    void hide() override {}
    void clearShape() override {}
    void setCaptionHidden(const std::wstring&) override {}
    void maximize() override {}
    void minimize() override {}
    void restore() override {}
    void setFocus() override {}
    void setStatusText(const std::wstring&) override {}
    void shake(const std::wstring&) override {}
    void show() override {}
    void reserved25(const std::wstring&) override {}
    void reserved26(const std::wstring&) override {}
    void setShape(const std::wstring&) override {}
    // The modal result is always empty.
    std::wstring showModal() override { return {}; }
    void showStatusBar() override {}
    void enableDrag() override {}
    void disableDrag() override {}
    void setOpacity(const std::wstring&) override {}
    void setBase(const std::wstring&) override {}
    void setBackgroundText(const std::wstring&) override {}
    // getHeight, getWidth, getX and getY always read 0, and their setters ignore the argument, so
    // a size or position set here never reads back.
    int getHeight() override { return 0; }
    void setHeight(const std::wstring&) override {}
    bool reserved37() override { return false; }
    void setTitle(const std::wstring&) override {}
    void setTitle(const wchar_t*) override {}
    std::wstring getTitle() override { return {}; }
    bool isVisible() override { return false; }
    void setVisible(const std::wstring&) override {}
    int getWidth() override { return 0; }
    void setWidth(const std::wstring&) override {}
    // The state is a fixed "nor". maximize, minimize and restore do nothing, so they never change
    // it.
    std::wstring getState() override { return L"nor"; }
    int getX() override { return 0; }
    void setX(const std::wstring&) override {}
    int getY() override { return 0; }
    void setY(const std::wstring&) override {}
    void setMaximizeBox(bool) override {}
    void setMinimizeBox(bool) override {}
    void setSystemMenu(bool) override {}
    void close() override {}
    void setStyle(const std::wstring&) override {}
    void reserved55(const std::wstring&) override {}
    void setDropMode(const std::wstring&) override {}
    // Both overloads return 0 for any mode, and setDropMode stores nothing.
    int checkDropMode(const std::wstring&) override { return 0; }
    int checkDropMode(const wchar_t*) override { return 0; }
    void setVariable(const std::wstring&, const std::wstring&) override {}
    // Both setScaleMode and setAlignMode return true for any integer.
    bool setScaleMode(int) override { return true; }
    bool setAlignMode(int) override { return true; }
    // Returns empty for any name, even one just passed to setVariable, because setVariable drops
    // the value.
    std::wstring getVariable(const std::wstring&) override { return {}; }
    bool loadMovieLayer(int, const std::wstring&) override { return true; }
    bool setBaseChecked(const std::wstring&) override { return true; }
    bool setVariableChecked(const std::wstring&, const std::wstring&) override { return true; }
    void enableExitHandler() override {}
    void addMenuSeparator(const std::wstring&) override {}
    void addMenu(const std::wstring&) override {}
    void addMenuItem(const std::wstring&, const std::wstring&) override {}
    void setMenuItemChecked(const std::wstring&, const std::wstring&, bool) override {}
    void setMenuItemEnabled(const std::wstring&, const std::wstring&, bool) override {}
    void setMenuItemVisible(const std::wstring&, const std::wstring&, bool) override {}
    void removeMenu(const std::wstring&) override {}
    void removeMenuItem(const std::wstring&, const std::wstring&) override {}
    void setMainMenuMode(const std::wstring&) override {}
    void removeTrayIcon() override {}
    void addTraySeparator() override {}
    void addTrayItem(const std::wstring&) override {}
    void setTrayItemChecked(const std::wstring&, bool) override {}
    void setTrayItemEnabled(const std::wstring&, bool) override {}
    void setTrayItemVisible(const std::wstring&, bool) override {}
    void removeTrayItem(const std::wstring&) override {}
    void setTrayIcon(const std::wstring&) override {}
    void showBalloon(const std::wstring&, const std::wstring&, const std::wstring&, int,
                     const std::wstring&) override {}
    void showTrayIcon() override {}
    void setTrayMenuMode(const std::wstring&) override {}
    void setTrayTooltip(const std::wstring&) override {}
    void disableContextMenu() override {}
    void enableContextMenu() override {}
    void addContextSeparator() override {}
    void addContextItem(const std::wstring&) override {}
    void setContextItemChecked(const std::wstring&, bool) override {}
    void setContextItemEnabled(const std::wstring&, bool) override {}
    void setContextItemVisible(const std::wstring&, bool) override {}
    void removeContextItem(const std::wstring&) override {}
    void setContextMenuMode(const std::wstring&) override {}
    // Returns a reference to the stored member, so a caller can change the text in place and later
    // reads see the change. The reference lives as long as this form.
    std::wstring& getApplicationTextA() override { return textA_; }
    // A set value is read back by getApplicationTextA. The B pair works the same way through
    // textB_.
    void setApplicationTextA(const std::wstring& text) override { textA_ = text; }
    std::wstring& getApplicationTextB() override { return textB_; }
    void setApplicationTextB(const std::wstring& text) override { textB_ = text; }
    void setMouseMoveExits(bool) override {}
    void setKeyPressExits(bool) override {}
    // Both send methods report delivery without sending anything.
    bool sendXmlToMovie(const std::wstring&) override { return true; }
    bool sendByVariable(const std::wstring&, const std::wstring&) override { return true; }

  private:
    int id_;
    // Both application texts start as "normal", so a getter called before any setter returns that
    // instead of an empty string.
    std::wstring textA_ = L"normal";
    std::wstring textB_ = L"normal";
};

} // namespace lyr::test
