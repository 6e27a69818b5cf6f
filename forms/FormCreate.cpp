// create: from a form definition to a working form. The order matters: the
// fade thread exists before any window (it idles until ready), the form
// window before the splash (which it owns), the player is subclassed before
// the movie starts (so the movie's first messages reach the form), and ready
// is set last.
#include "forms/Form.h"

#include "forms/BridgeMovie.h"
#include "forms/FormShape.h"
#include "forms/Placement.h"
#include "payload/FormDefinition.h"
#include "payload/WholeFile.h"
#include "resources/ResourceIds.h"

namespace lyr::forms {
namespace {

constexpr std::size_t kVersionByte = 3;

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    HWND parent = nullptr;
    bool child = false; // inside the screensaver window
};

const wchar_t* scaleWord(FormFlags flags) {
    if (!(flags & FormFlag::ScaleMovie))
        return L"NoScale";
    return (flags & FormFlag::KeepAspect) ? L"ShowAll" : L"ExactFit";
}

// 0x00BBGGRR (a COLORREF) to 0x00RRGGBB.
std::int32_t colourrefToRgb(std::int32_t colour) {
    const auto c = static_cast<std::uint32_t>(colour);
    return static_cast<std::int32_t>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF) |
                                     (c & 0xFF000000u));
}

std::wstring inFolder(const std::wstring& folder, const std::wstring& name) {
    return folder + L"\\" + name;
}

} // namespace

class FormCreation {
  public:
    FormCreation(Form& form, const payload::FormDefinition& definition)
        : f_(form), def_(definition) {}

    void takeDefinition();
    bool createNormal(const WindowGeometry& g);
    bool createTransparent(const WindowGeometry& g);
    bool startMovie(const std::wstring& workspace);

  private:
    bool makeWindow(DWORD exStyle, DWORD style, const WindowGeometry& g, int width, int height);
    bool loadFromMemory(const payload::Bytes& movie);
    bool loadFile(const std::wstring& path);

    Form& f_;
    const payload::FormDefinition& def_;
};

bool Form::create(HINSTANCE instance, const payload::FormDefinition& definition,
                  const std::wstring& workspace) {
    instance_ = instance;
    if (!startFadeThread())
        return false;
    name = definition.name;

    const Placement placement =
        computePlacement({definition.centred, definition.positionUnit, definition.x, definition.y,
                          definition.sizeUnit, definition.width, definition.height},
                         GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN));
    WindowGeometry g{placement.x, placement.y, placement.width, placement.height, nullptr, false};

    FormCreation creation(*this, definition);
    creation.takeDefinition();
    g.parent = id_ == 0 ? nullptr : parentWindow_;

    if (id_ == 0 && app_.startMode() == kStartModeScreensaver && screensaverWindow_) {
        RECT saver{};
        GetClientRect(screensaverWindow_, &saver);
        const int width = saver.right - saver.left;
        const int height = saver.bottom - saver.top;
        embeddedPreview_ =
            width != GetSystemMetrics(SM_CXSCREEN) || height != GetSystemMetrics(SM_CYSCREEN);
        g = {0, 0, width, height, screensaverWindow_, true};
    }

    const bool made = transparent ? creation.createTransparent(g) : creation.createNormal(g);
    if (HWND player = player_->window())
        playerSubclass_.install(player, this);
    if (!made)
        return false;
    return creation.startMovie(workspace);
}

void Form::attachWindow(HWND window) {
    if (!window_)
        window_.reset(window);
}

void FormCreation::takeDefinition() {
    const payload::FormDefinition& d = def_;
    FormFlags flags = 0;
    if (d.shapeKind == 1)
        flags |= FormFlag::Layered;
    else if (d.shapeKind == 2)
        flags |= FormFlag::Shaped;
    else if (d.shapeKind == 3)
        f_.transparent = true;
    if (d.borderStyle >= 0 && d.borderStyle <= 5)
        flags |= FormFlag::BorderStandard << d.borderStyle;
    if (d.maximizeBox)
        flags |= FormFlag::MaximizeBox;
    if (d.minimizeBox)
        flags |= FormFlag::MinimizeBox;
    if (d.systemMenu)
        flags |= FormFlag::SystemMenu;
    if (d.windowState == 1)
        flags |= FormFlag::StartMinimized;
    else if (d.windowState == 2)
        flags |= FormFlag::StartMaximized;
    if (d.scaleMovie)
        flags |= FormFlag::ScaleMovie;
    if (d.keepAspect)
        flags |= FormFlag::KeepAspect;
    if (d.visible)
        flags |= FormFlag::Visible;
    if (d.topmost)
        flags |= FormFlag::Topmost;

    // Only layered and transparent forms can fade.
    const bool canFade = (flags & FormFlag::Layered) || f_.transparent;
    f_.fadeIn_ = canFade && d.fadeIn == 1;
    f_.fadeOut_ = canFade && d.fadeOut == 1;
    f_.fadeStepTime_ = static_cast<unsigned>(d.fadeStepTime);
    f_.finalOpacity_ = d.finalOpacity;

    f_.escapeCloses_ = d.closeOnEscape;
    f_.allowClose_ = d.allowClose;
    f_.leftButtonMode_ = d.leftMouseButton;
    f_.middleButtonMode_ = d.middleMouseButton;
    f_.rightButtonMode_ = d.rightMouseButton;

    if (d.fixedMovieArea) {
        flags |= FormFlag::FixedMovieArea;
        f_.surroundColour_ = static_cast<COLORREF>(d.surroundColor);
        f_.fixedAreaWidth_ = d.movieAreaWidth;
        f_.fixedAreaHeight_ = d.movieAreaHeight;
    }
    f_.flags_ = flags;
}

bool FormCreation::makeWindow(DWORD exStyle, DWORD style, const WindowGeometry& g, int width,
                              int height) {
    // The window procedure binds the form on WM_NCCREATE, so messages sent
    // during creation already find it.
    HWND w = CreateWindowExW(exStyle, kFormWindowClass, L"", style, g.x, g.y, width, height,
                             g.parent, nullptr, f_.instance_, &f_);
    if (!w)
        return false;
    f_.attachWindow(w);
    return true;
}

bool FormCreation::createNormal(const WindowGeometry& g) {
    const FormFlags flags = f_.flags_;
    DWORD ex = 0;
    DWORD style = WS_CLIPCHILDREN | WS_CAPTION;
    if (flags & FormFlag::MinimizeBox)
        style |= WS_MINIMIZEBOX;
    if (flags & FormFlag::MaximizeBox)
        style |= WS_MAXIMIZEBOX;
    if (flags & FormFlag::SystemMenu)
        style |= WS_SYSMENU;
    if (def_.popupStyle)
        style = WS_POPUP | WS_CLIPCHILDREN | WS_BORDER | WS_SYSMENU;

    if (flags & FormFlag::BorderSizeableStandard) {
        style |= WS_THICKFRAME;
    } else if (flags & FormFlag::BorderTool) {
        ex = WS_EX_TOOLWINDOW;
    } else if (flags & FormFlag::BorderSizeableTool) {
        style |= WS_THICKFRAME;
        ex = WS_EX_TOOLWINDOW;
    } else if (flags & FormFlag::BorderDialog) {
        style = WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
    } else if (flags & FormFlag::BorderNone) {
        style = WS_POPUP | WS_CLIPCHILDREN;
    }

    if (flags & FormFlag::Layered)
        ex |= WS_EX_LAYERED;
    if (flags & FormFlag::Shaped)
        style = WS_POPUP | WS_CLIPCHILDREN;
    if (flags & FormFlag::StartMinimized)
        style |= WS_MINIMIZE;
    else if (flags & FormFlag::StartMaximized)
        style |= WS_MAXIMIZE;
    if (flags & FormFlag::Visible)
        style |= WS_VISIBLE;

    int width = g.width;
    int height = g.height;
    if (g.child) {
        ex = 0;
        style = WS_CHILD | WS_VISIBLE;
    } else {
        // The requested size is the client area's.
        RECT outer{g.x, g.y, g.x + g.width, g.y + g.height};
        AdjustWindowRectEx(&outer, style, FALSE, ex);
        width = outer.right - outer.left;
        height = outer.bottom - outer.top;
    }
    if (!makeWindow(ex, style, g, width, height))
        return false;
    HWND w = f_.window_.get();

    if (f_.id_ == 0)
        f_.app_.showSplash(f_);

    if (flags & FormFlag::Layered) {
        if (f_.fadeIn_.load()) {
            f_.setOpacityValue(0);
            f_.currentOpacity_ = 0;
        } else {
            f_.setOpacityValue(f_.finalOpacity_.load());
        }
    }

    if (flags & FormFlag::Shaped) {
        const auto mask = def_.maskPictureContent();
        if (!mask)
            return false;
        win::UniqueHbitmap bitmap = loadShapeBitmap(*mask);
        if (!bitmap)
            return false;
        f_.shapeBitmap_ = std::move(bitmap);
        if (HRGN region = regionFromBitmap(f_.shapeBitmap_.get(), 0, 0).release())
            SetWindowRgn(w, region, TRUE); // the window owns the region now
    }

    UpdateWindow(w);
    if (flags & FormFlag::Topmost)
        SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);

    RECT client{};
    GetClientRect(w, &client);
    auto player = f_.app_.flashKit().createPlayer({w, client, false, f_.instance_});
    if (!player)
        return false;
    f_.player_ = std::move(player);
    f_.player_->setWMode(L"opaque");

    if (flags & FormFlag::FixedMovieArea) {
        // Centred in the client area, as every later resize does.
        MoveWindow(f_.player_->window(), client.right / 2 - f_.fixedAreaWidth_ / 2,
                   client.bottom / 2 - f_.fixedAreaHeight_ / 2, f_.fixedAreaWidth_,
                   f_.fixedAreaHeight_, TRUE);
    }
    return true;
}

bool FormCreation::createTransparent(const WindowGeometry& g) {
    flash::FlashKit& kit = f_.app_.flashKit();
    if (!kit.transparencyAvailable())
        return false;
    if (!makeWindow(WS_EX_LAYERED, WS_OVERLAPPEDWINDOW | WS_VISIBLE, g, g.width, g.height))
        return false;
    HWND w = f_.window_.get();
    // The form window itself is invisible: it only carries the focus, the
    // menus and the messages; the movie plays in the layered popup over it.
    SetWindowLongPtrW(w, GWL_EXSTYLE, GetWindowLongPtrW(w, GWL_EXSTYLE) | WS_EX_LAYERED);
    SetLayeredWindowAttributes(w, 0, 0, LWA_ALPHA);

    const RECT screen{g.x, g.y, g.x + g.width, g.y + g.height};
    auto player = kit.createPlayer({w, screen, true, f_.instance_});
    if (!player)
        return false;
    f_.player_ = std::move(player);
    HWND p = f_.player_->window();

    if (f_.id_ == 0)
        f_.app_.showSplash(f_);

    UpdateWindow(p);
    const FormFlags flags = f_.flags_;
    int show = SW_HIDE;
    if (flags & FormFlag::Visible) {
        show = (flags & FormFlag::StartMinimized)   ? SW_MINIMIZE
               : (flags & FormFlag::StartMaximized) ? SW_SHOWMAXIMIZED
                                                    : SW_SHOW;
    }
    ShowWindow(p, show);
    if (flags & FormFlag::Topmost)
        SetWindowPos(p, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);

    int opacity = f_.finalOpacity_.load();
    opacity = opacity < 0 ? 0 : (opacity > 255 ? 255 : opacity);
    f_.finalOpacity_ = opacity;
    f_.setOpacityValue(opacity);
    SetFocus(w);
    return true;
}

bool FormCreation::startMovie(const std::wstring& workspace) {
    f_.created_ = true;
    f_.player_->setRightButtonPassThrough(true);
    SetWindowTextW(f_.window_.get(), def_.windowTitle.c_str());
    f_.title_ = def_.windowTitle;

    const auto version = def_.movieVersion();
    if (!version)
        return false;

    bool started = false;
    if (*version >= kFirstMemoryVersion) {
        if (!f_.setBaseChecked(f_.app_.currentDirectory()))
            return false;
        const auto movie = f_.embeddedPreview_ ? def_.previewMovieContent() : def_.movieContent();
        if (!movie)
            return false;
        started = loadFromMemory(*movie);
    } else if (f_.embeddedPreview_) {
        const auto movie = def_.previewMovieContent();
        if (!movie)
            return false;
        started = loadFromMemory(*movie);
    } else {
        auto movie = def_.movieContent();
        if (!movie || movie->size() <= kVersionByte)
            return false;
        // The player runs older movies as version 8, the bridge's own.
        if ((*movie)[kVersionByte] < kBridgedVersion)
            (*movie)[kVersionByte] = kBridgedVersion;
        if (!payload::writeWholeFile(inFolder(workspace, bridgedMovieFileName(f_.id_)), *movie))
            return false;

        const auto resource = f_.app_.resourceBytes(IDR_BIN_BRIDGE);
        if (!resource)
            return false;
        const auto bridge = prepareBridgeMovie(*resource, f_.id_);
        if (!bridge)
            return false;
        const std::wstring bridgePath = inFolder(workspace, bridgeMovieFileName(f_.id_));
        if (!payload::writeWholeFile(bridgePath, *bridge))
            return false;
        started = loadFile(bridgePath);
    }
    if (started)
        f_.ready_ = true;
    return started;
}

bool FormCreation::loadFromMemory(const payload::Bytes& movie) {
    f_.player_->loadMovieFromMemory(movie);
    f_.player_->setScale(scaleWord(f_.flags_));
    return true;
}

bool FormCreation::loadFile(const std::wstring& path) {
    f_.player_->setMovie(path);
    f_.player_->setScale((f_.flags_ & FormFlag::FixedMovieArea) ? L"NoScale"
                                                                : scaleWord(f_.flags_));
    f_.player_->setBackgroundColor(colourrefToRgb(def_.backgroundColor));
    return true;
}

} // namespace lyr::forms
