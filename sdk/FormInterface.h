// The abstract form: the bridge, the event builders, the built-in modules and
// extension modules act on a form through this class only (the modules get
// the main form as one from modules/ModulesApp.h); the concrete form is known
// to the forms folder and to the application that owns the forms. Its slots
// and data members keep the order of sdk/BinaryInterface.h.
#pragma once

#include "sdk/BinaryInterface.h"

#include <string>

namespace lyr {

// Every operation is pure virtual and keeps the slot number written beside it. The reservedNN
// slots hold their place so that the later numbers stay the same; dropping one would shift every
// later operation. Slots 9, 39 and 58 are const wchar_t* twins of the std::wstring operations just
// before them, and each twin takes its own slot in declaration order. Most setters take numbers,
// flags and colours as text. Because std::wstring crosses the boundary by reference and by value,
// both sides must also agree on its layout.
class FormInterface {
  public:
    /* 0 */ virtual ~FormInterface() = default;

    /* 1 */ virtual int getId() = 0;
    /* 2 */ virtual WindowHandle getWindow() = 0;
    /* 3 */ virtual InstanceHandle getInstance() = 0;
    /* 4 */ virtual WindowHandle getPlayerWindow() = 0;
    /* 5 */ virtual bool isTopmost() = 0;
    /* 6 */ virtual const wchar_t* getCreationTitle() = 0;
    /* 7 */ virtual void setShapeAt(const std::wstring& x, const std::wstring& y,
                                    const std::wstring& picturePath) = 0;
    /* 8 */ virtual bool callMovieFunction(const std::wstring& name, const std::wstring& arguments,
                                           const std::wstring& separator) = 0;
    /* 9 */ virtual bool callMovieFunction(const wchar_t* name, const wchar_t* arguments,
                                           const wchar_t* separator) = 0;
    /* 10 */ virtual void setSizeLimits(const std::wstring& maxWidth, const std::wstring& maxHeight,
                                        const std::wstring& minWidth,
                                        const std::wstring& minHeight) = 0;
    /* 11 */ virtual void disableFileDrop() = 0;
    /* 12 */ virtual void enableFileDrop() = 0;
    /* 13 */ virtual void gotoFrame(const std::wstring& frame) = 0;
    /* 14 */ virtual void gotoLabel(const std::wstring& label) = 0;
    /* 15 */ virtual void hide() = 0;
    /* 16 */ virtual void clearShape() = 0;
    /* 17 */ virtual void setCaptionHidden(const std::wstring& hidden) = 0;
    /* 18 */ virtual void maximize() = 0;
    /* 19 */ virtual void minimize() = 0;
    /* 20 */ virtual void restore() = 0;
    /* 21 */ virtual void setFocus() = 0;
    /* 22 */ virtual void setStatusText(const std::wstring& text) = 0;
    /* 23 */ virtual void shake(const std::wstring& count) = 0;
    /* 24 */ virtual void show() = 0;
    /* 25 */ virtual void reserved25(const std::wstring& unused) = 0;
    /* 26 */ virtual void reserved26(const std::wstring& unused) = 0;
    /* 27 */ virtual void setShape(const std::wstring& picturePath) = 0;
    /* 28 */ virtual std::wstring showModal() = 0;
    /* 29 */ virtual void showStatusBar() = 0;
    /* 30 */ virtual void enableDrag() = 0;
    /* 31 */ virtual void disableDrag() = 0;
    /* 32 */ virtual void setOpacity(const std::wstring& opacity) = 0;
    /* 33 */ virtual void setBase(const std::wstring& path) = 0;
    /* 34 */ virtual void setBackgroundText(const std::wstring& colour) = 0;
    /* 35 */ virtual int getHeight() = 0;
    /* 36 */ virtual void setHeight(const std::wstring& height) = 0;
    /* 37 */ virtual bool reserved37() = 0;
    /* 38 */ virtual void setTitle(const std::wstring& title) = 0;
    /* 39 */ virtual void setTitle(const wchar_t* title) = 0;
    /* 40 */ virtual std::wstring getTitle() = 0;
    /* 41 */ virtual bool isVisible() = 0;
    /* 42 */ virtual void setVisible(const std::wstring& visible) = 0;
    /* 43 */ virtual int getWidth() = 0;
    /* 44 */ virtual void setWidth(const std::wstring& width) = 0;
    /* 45 */ virtual std::wstring getState() = 0;
    /* 46 */ virtual int getX() = 0;
    /* 47 */ virtual void setX(const std::wstring& x) = 0;
    /* 48 */ virtual int getY() = 0;
    /* 49 */ virtual void setY(const std::wstring& y) = 0;
    /* 50 */ virtual void setMaximizeBox(bool on) = 0;
    /* 51 */ virtual void setMinimizeBox(bool on) = 0;
    /* 52 */ virtual void setSystemMenu(bool on) = 0;
    /* 53 */ virtual void close() = 0;
    /* 54 */ virtual void setStyle(const std::wstring& style) = 0;
    /* 55 */ virtual void reserved55(const std::wstring& unused) = 0;
    /* 56 */ virtual void setDropMode(const std::wstring& mode) = 0;
    /* 57 */ virtual int checkDropMode(const std::wstring& mode) = 0;
    /* 58 */ virtual int checkDropMode(const wchar_t* mode) = 0;
    /* 59 */ virtual void setVariable(const std::wstring& name, const std::wstring& value) = 0;
    /* 60 */ virtual bool setScaleMode(int mode) = 0;
    /* 61 */ virtual bool setAlignMode(int mode) = 0;
    /* 62 */ virtual std::wstring getVariable(const std::wstring& name) = 0;
    /* 63 */ virtual bool loadMovieLayer(int layer, const std::wstring& url) = 0;
    /* 64 */ virtual bool setBaseChecked(const std::wstring& path) = 0;
    /* 65 */ virtual bool setVariableChecked(const std::wstring& name,
                                             const std::wstring& value) = 0;
    /* 66 */ virtual void enableExitHandler() = 0;
    /* 67 */ virtual void addMenuSeparator(const std::wstring& menu) = 0;
    /* 68 */ virtual void addMenu(const std::wstring& menu) = 0;
    /* 69 */ virtual void addMenuItem(const std::wstring& menu, const std::wstring& item) = 0;
    /* 70 */ virtual void setMenuItemChecked(const std::wstring& menu, const std::wstring& item,
                                             bool on) = 0;
    /* 71 */ virtual void setMenuItemEnabled(const std::wstring& menu, const std::wstring& item,
                                             bool on) = 0;
    /* 72 */ virtual void setMenuItemVisible(const std::wstring& menu, const std::wstring& item,
                                             bool on) = 0;
    /* 73 */ virtual void removeMenu(const std::wstring& menu) = 0;
    /* 74 */ virtual void removeMenuItem(const std::wstring& menu, const std::wstring& item) = 0;
    /* 75 */ virtual void setMainMenuMode(const std::wstring& mode) = 0;
    /* 76 */ virtual void removeTrayIcon() = 0;
    /* 77 */ virtual void addTraySeparator() = 0;
    /* 78 */ virtual void addTrayItem(const std::wstring& item) = 0;
    /* 79 */ virtual void setTrayItemChecked(const std::wstring& item, bool on) = 0;
    /* 80 */ virtual void setTrayItemEnabled(const std::wstring& item, bool on) = 0;
    /* 81 */ virtual void setTrayItemVisible(const std::wstring& item, bool on) = 0;
    /* 82 */ virtual void removeTrayItem(const std::wstring& item) = 0;
    /* 83 */ virtual void setTrayIcon(const std::wstring& iconPath) = 0;
    /* 84 */ virtual void showBalloon(const std::wstring& title, const std::wstring& text,
                                      const std::wstring& kind, int timeoutMs,
                                      const std::wstring& tag) = 0;
    /* 85 */ virtual void showTrayIcon() = 0;
    /* 86 */ virtual void setTrayMenuMode(const std::wstring& mode) = 0;
    /* 87 */ virtual void setTrayTooltip(const std::wstring& tooltip) = 0;
    /* 88 */ virtual void disableContextMenu() = 0;
    /* 89 */ virtual void enableContextMenu() = 0;
    /* 90 */ virtual void addContextSeparator() = 0;
    /* 91 */ virtual void addContextItem(const std::wstring& item) = 0;
    /* 92 */ virtual void setContextItemChecked(const std::wstring& item, bool on) = 0;
    /* 93 */ virtual void setContextItemEnabled(const std::wstring& item, bool on) = 0;
    /* 94 */ virtual void setContextItemVisible(const std::wstring& item, bool on) = 0;
    /* 95 */ virtual void removeContextItem(const std::wstring& item) = 0;
    /* 96 */ virtual void setContextMenuMode(const std::wstring& mode) = 0;
    /* 97 */ virtual std::wstring& getApplicationTextA() = 0;
    /* 98 */ virtual void setApplicationTextA(const std::wstring& text) = 0;
    /* 99 */ virtual std::wstring& getApplicationTextB() = 0;
    /* 100 */ virtual void setApplicationTextB(const std::wstring& text) = 0;
    /* 101 */ virtual void setMouseMoveExits(bool on) = 0;
    /* 102 */ virtual void setKeyPressExits(bool on) = 0;
    /* 103 */ virtual bool sendXmlToMovie(const std::wstring& request) = 0;
    /* 104 */ virtual bool sendByVariable(const std::wstring& function,
                                          const std::wstring& joinedArguments) = 0;

    // Data members, in this order (part of the same binary interface).
    bool callbackMode = false; // set by "lyr.flash9ready"; never cleared
    // Read by offset like every member here, so it must stay right after callbackMode and keep the
    // size of a bool.
    bool transparent = false;  // created with the transparent player window
    // Being a std::wstring, its size and layout come from the standard library, so every member
    // after it sits at an offset that depends on that library. An extension reading the members
    // directly must be built against the same library as the runtime.
    std::wstring name;         // compared exactly by findFormByName
    // Starts as "normal" through its default initialiser. That value is in place from the moment
    // the concrete form is constructed, before any setMainMenuMode call.
    std::wstring mainMenuMode = L"normal";
    // Unlike the other two modes, this one starts as an empty string, so code that compares
    // against "normal" does not match until a mode is set.
    std::wstring trayMenuMode;
    // The last data member. New members may only be added after it, and the non-virtual
    // getContextMenuMode reads it directly from this fixed position.
    std::wstring contextMenuMode = L"normal";

    // Not virtual: takes no slot.
    const std::wstring& getContextMenuMode() const { return contextMenuMode; }
};

} // namespace lyr
