// create: from a form definition to a working form. The order matters: the
// fade thread exists before any window (it idles until ready), the form
// window before the splash (which it owns), the player is subclassed before
// the movie starts (so the movie's first messages reach the form), and ready
// is set last.
#include "forms/Form.h"

#include "forms/BridgeMovie.h"
#include "forms/FormSetup.h"
#include "forms/FormShape.h"
#include "forms/FormStyle.h"
#include "forms/FormWords.h"
#include "forms/Placement.h"
#include "payload/FormDefinition.h"
#include "payload/WholeFile.h"
#include "resources/ResourceIds.h"

namespace lyr::forms {
namespace {

// The portable style rules repeat the system's bits.
static_assert(StyleBit::Popup == WS_POPUP && StyleBit::Child == WS_CHILD &&
              StyleBit::Minimize == WS_MINIMIZE && StyleBit::Visible == WS_VISIBLE &&
              StyleBit::ClipChildren == WS_CLIPCHILDREN && StyleBit::Maximize == WS_MAXIMIZE &&
              StyleBit::Caption == WS_CAPTION && StyleBit::Border == WS_BORDER &&
              StyleBit::DialogFrame == WS_DLGFRAME && StyleBit::SystemMenu == WS_SYSMENU &&
              StyleBit::ThickFrame == WS_THICKFRAME && StyleBit::MinimizeBox == WS_MINIMIZEBOX &&
              StyleBit::MaximizeBox == WS_MAXIMIZEBOX);
static_assert(ExStyleBit::ToolWindow == WS_EX_TOOLWINDOW && ExStyleBit::Layered == WS_EX_LAYERED);

constexpr std::size_t kVersionByte = 3;

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    HWND parent = nullptr;
    bool child = false; // inside the screensaver window
};

int showCommand(ShowAs show) {
    switch (show) {
    case ShowAs::Minimized:
        return SW_MINIMIZE;
    case ShowAs::Maximized:
        return SW_SHOWMAXIMIZED;
    case ShowAs::Normal:
        return SW_SHOW;
    case ShowAs::Hidden:
        break;
    }
    return SW_HIDE;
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
    const FormTraits traits = formTraitsOf(d);
    f_.flags_ = traits.flags;
    f_.transparent = traits.transparent;
    f_.fadeIn_ = traits.fadeIn;
    f_.fadeOut_ = traits.fadeOut;
    f_.fadeStepTime_ = static_cast<unsigned>(d.fadeStepTime);
    f_.finalOpacity_ = d.finalOpacity;

    f_.escapeCloses_ = d.closeOnEscape;
    f_.allowClose_ = d.allowClose;
    f_.leftButtonMode_ = d.leftMouseButton;
    f_.middleButtonMode_ = d.middleMouseButton;
    f_.rightButtonMode_ = d.rightMouseButton;

    if (d.fixedMovieArea) {
        f_.surroundColour_ = static_cast<COLORREF>(d.surroundColor);
        f_.fixedAreaWidth_ = d.movieAreaWidth;
        f_.fixedAreaHeight_ = d.movieAreaHeight;
    }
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
    const WindowStyle styles = formWindowStyle(flags, def_.popupStyle, g.child);
    const DWORD style = styles.style;
    const DWORD ex = styles.exStyle;

    int width = g.width;
    int height = g.height;
    if (!g.child) {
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
        f_.centreFixedMovieArea({client.right, client.bottom});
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
    ShowWindow(p, showCommand(initialShow(flags)));
    if (flags & FormFlag::Topmost)
        SetWindowPos(p, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);

    const int opacity = clampedOpacity(f_.finalOpacity_.load());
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
    // The player reads FlashVars when the movie loads: the id must be there first.
    f_.player_->setFlashVars(formIdFlashVars(f_.id_));
    f_.player_->loadMovieFromMemory(movie);
    f_.player_->setScale(std::wstring(scaleWord(f_.flags_)));
    return true;
}

bool FormCreation::loadFile(const std::wstring& path) {
    f_.player_->setMovie(path);
    f_.player_->setScale(std::wstring(fileMovieScaleWord(f_.flags_)));
    f_.player_->setBackgroundColor(colourrefToRgb(def_.backgroundColor));
    return true;
}

} // namespace lyr::forms
