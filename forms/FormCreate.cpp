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

// Index of the byte startMovie reads as the movie's version and may raise; a movie must be longer
// than this.
constexpr std::size_t kVersionByte = 3;

// Hidden gives SW_HIDE; so does any value not listed.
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
    // Joins with one backslash whatever the folder ends with: "C:\w" and "m" give "C:\w\m".
    return folder + L"\\" + name;
}

bool loadFromMemory(flash::FlashHost& player, int id, FormFlags flags,
                    const payload::Bytes& movie) {
    // The player reads FlashVars when the movie loads: the id must be there first.
    player.setFlashVars(formIdFlashVars(id));
    // The scale is set after the movie is loaded. The result is always true: a failed load is not
    // seen here.
    player.loadMovieFromMemory(movie);
    player.setScale(std::wstring(scaleWord(flags)));
    return true;
}

// Loads the movie by path, with the background colour turned from the COLORREF byte order into
// RGB. The result is always true.
bool loadFile(flash::FlashHost& player, FormFlags flags, const std::wstring& path,
              std::int32_t backgroundColour) {
    player.setMovie(path);
    player.setScale(std::wstring(fileMovieScaleWord(flags)));
    player.setBackgroundColor(colourrefToRgb(backgroundColour));
    return true;
}

} // namespace

// If the fade thread cannot start, the call fails before any window exists. The placement is
// worked out against the full-screen work area. Every later form is owned by the main form's
// window; the main form has no owner.
bool Form::create(const payload::FormDefinition& definition, const std::wstring& workspace) {
    if (!fade_.start())
        return false;

    const Placement placement =
        computePlacement({definition.centred, definition.positionUnit, definition.x, definition.y,
                          definition.sizeUnit, definition.width, definition.height},
                         GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN));
    WindowGeometry g{placement.x, placement.y, placement.width, placement.height, nullptr, false};
    g.parent = id_ == 0 ? nullptr : parentWindow_;

    // A screensaver's main form fills the screensaver window as its child. A client area smaller
    // than the screen, such as a preview pane, marks an embedded preview, which later plays the
    // preview movie.
    if (id_ == 0 && app_.startMode() == kStartModeScreensaver && screensaver_.window()) {
        RECT saver{};
        GetClientRect(screensaver_.window(), &saver);
        const int width = saver.right - saver.left;
        const int height = saver.bottom - saver.top;
        embeddedPreview_ =
            width != GetSystemMetrics(SM_CXSCREEN) || height != GetSystemMetrics(SM_CYSCREEN);
        g = {0, 0, width, height, screensaver_.window(), true};
    }

    // The subclass goes on whenever a player window exists, even when creation failed after the
    // player was made.
    const bool made = transparent ? createTransparent(g) : createNormal(g, definition);
    if (HWND player = player_->window())
        playerSubclass_.install(player, this);
    if (!made)
        return false;
    return startMovie(definition, workspace);
}

// Keeps the first window handed over; any later call changes nothing.
void Form::attachWindow(HWND window) {
    if (!window_)
        window_.reset(window);
}

bool Form::makeWindow(DWORD exStyle, DWORD style, const WindowGeometry& g, int width, int height) {
    // The window procedure binds the form on WM_NCCREATE, so messages sent
    // during creation already find it.
    HWND w = CreateWindowExW(exStyle, kFormWindowClass, L"", style, g.x, g.y, width, height,
                             g.parent, nullptr, instance_, this);
    if (!w)
        return false;
    attachWindow(w);
    return true;
}

// The window is made first, then the splash for the main form, then the opacity, shape and topmost
// state, and last the player, filling the client area.
bool Form::createNormal(const WindowGeometry& g, const payload::FormDefinition& definition) {
    const FormFlags flags = flags_;
    const WindowStyle styles = formWindowStyle(flags, definition.popupStyle, g.child);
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
    HWND w = window_.get();

    if (id_ == 0)
        app_.showSplash(*this);

    if (flags & FormFlag::Layered) {
        // A form that fades in starts fully transparent; otherwise it starts at its final opacity.
        setOpacityValue(fade_.fadesIn() ? 0 : fade_.finalOpacity());
    }

    if (flags & FormFlag::Shaped) {
        const auto mask = definition.maskPictureContent();
        // A shaped form needs its mask picture: without one, or without a bitmap from it, creation
        // fails.
        if (!mask)
            return false;
        win::UniqueHbitmap bitmap = loadShapeBitmap(*mask);
        if (!bitmap)
            return false;
        shapeBitmap_ = std::move(bitmap);
        if (HRGN region = regionFromBitmap(shapeBitmap_.get(), 0, 0).release())
            SetWindowRgn(w, region, TRUE); // the window owns the region now
    }

    UpdateWindow(w);
    if (flags & FormFlag::Topmost)
        SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);

    RECT client{};
    GetClientRect(w, &client);
    // The player is a child of the form window and covers its client area; false asks for a
    // non-transparent player.
    auto player = app_.flashKit().createPlayer({w, client, false, instance_});
    if (!player)
        return false;
    player_ = std::move(player);
    player_->setWMode(L"opaque");

    if (flags & FormFlag::FixedMovieArea) {
        // Centred in the client area, as every later resize does.
        centreFixedMovieArea({client.right, client.bottom});
    }
    return true;
}

// This path needs the player kit's transparency support. The form window itself is kept at alpha
// 0, and the player is created as a layered popup over the same screen rectangle.
bool Form::createTransparent(const WindowGeometry& g) {
    flash::FlashKit& kit = app_.flashKit();
    if (!kit.transparencyAvailable())
        return false;
    if (!makeWindow(WS_EX_LAYERED, WS_OVERLAPPEDWINDOW | WS_VISIBLE, g, g.width, g.height))
        return false;
    HWND w = window_.get();
    // The form window itself is invisible: it only carries the focus, the
    // menus and the messages; the movie plays in the layered popup over it.
    SetWindowLongPtrW(w, GWL_EXSTYLE, GetWindowLongPtrW(w, GWL_EXSTYLE) | WS_EX_LAYERED);
    SetLayeredWindowAttributes(w, 0, 0, LWA_ALPHA);

    const RECT screen{g.x, g.y, g.x + g.width, g.y + g.height};
    auto player = kit.createPlayer({w, screen, true, instance_});
    if (!player)
        return false;
    player_ = std::move(player);
    HWND p = player_->window();

    if (id_ == 0)
        app_.showSplash(*this);

    UpdateWindow(p);
    const FormFlags flags = flags_;
    // The initial show state is applied to the player popup, the window that is seen; the form
    // window stays at alpha 0.
    ShowWindow(p, showCommand(initialShow(flags)));
    if (flags & FormFlag::Topmost)
        SetWindowPos(p, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);

    setOpacityValue(fade_.finalOpacity()); // within 0..255 for a transparent form
    SetFocus(w);
    return true;
}

// The title is set before the movie. Movies from kFirstMemoryVersion on, and every embedded
// preview, load from memory; for newer movies the base is set to the current directory first.
// Older movies go through the bridge movie, written to the workspace. ready_ is set only when a
// path has started the movie.
bool Form::startMovie(const payload::FormDefinition& definition, const std::wstring& workspace) {
    created_ = true;
    player_->setRightButtonPassThrough(true);
    SetWindowTextW(window_.get(), definition.windowTitle.c_str());
    title_ = definition.windowTitle;

    const auto version = definition.movieVersion();
    if (!version)
        return false;

    bool started = false;
    if (*version >= kFirstMemoryVersion) {
        if (!setBaseChecked(app_.currentDirectory()))
            return false;
        const auto movie =
            embeddedPreview_ ? definition.previewMovieContent() : definition.movieContent();
        if (!movie)
            return false;
        started = loadFromMemory(*player_, id_, flags_, *movie);
    } else if (embeddedPreview_) {
        const auto movie = definition.previewMovieContent();
        if (!movie)
            return false;
        started = loadFromMemory(*player_, id_, flags_, *movie);
    } else {
        auto movie = definition.movieContent();
        // The version byte must exist: at least 4 bytes.
        if (!movie || movie->size() <= kVersionByte)
            return false;
        // The player runs older movies as version 8, the bridge's own.
        if ((*movie)[kVersionByte] < kBridgedVersion)
            (*movie)[kVersionByte] = kBridgedVersion;
        if (!payload::writeWholeFile(inFolder(workspace, bridgedMovieFileName(id_)), *movie))
            return false;

        // The bridge movie from the resources is prepared for this form's id and written beside
        // the older movie; the player then loads it by path.
        const auto resource = app_.resourceBytes(IDR_BIN_BRIDGE);
        if (!resource)
            return false;
        const auto bridge = prepareBridgeMovie(*resource, id_);
        if (!bridge)
            return false;
        const std::wstring bridgePath = inFolder(workspace, bridgeMovieFileName(id_));
        if (!payload::writeWholeFile(bridgePath, *bridge))
            return false;
        started = loadFile(*player_, flags_, bridgePath, definition.backgroundColor);
    }
    if (started)
        ready_ = true;
    return started;
}

} // namespace lyr::forms
