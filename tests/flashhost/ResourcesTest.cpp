/*
 * Checks the resources built into the test executable: that no player control is embedded, that
 * the bridge movie parses as a version 8 SWF and carries its id marker exactly once, that the
 * application icon loads at three sizes, that the manifest and version record hold the expected
 * values, and that the password dialog template matches field by field and creates working
 * controls. A lookup helper returns each resource as a byte span. A cursor class walks the
 * DLGTEMPLATEEX layout so each header field and control entry can be compared in stored order.
 */
#include "flashhost/swf/SwfHeader.h"
#include "resources/ResourceIds.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lyr {
namespace {

// Finds a resource of this executable by type and name and views its bytes in place. It yields
// nothing when the resource is missing or cannot be locked, so tests can assert on presence alone.
// The span points into the loaded module image, so nothing has to be freed.
std::optional<std::span<const std::uint8_t>> resource(LPCWSTR type, LPCWSTR name) {
    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(self, name, type);
    if (!found)
        return std::nullopt;
    HGLOBAL loaded = LoadResource(self, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return std::nullopt;
    return std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data),
                                         SizeofResource(self, found));
}

// The player control is not carried inside the executable: it ships beside it.
TEST(ResourcesTest, NoPlayerCodeInside) {
    EXPECT_FALSE(resource(L"BIN", MAKEINTRESOURCEW(135)).has_value());
}

TEST(ResourcesTest, BridgeMovieIsVersion8WithTheMarkerOnce) {
    auto bytes = resource(L"BIN", MAKEINTRESOURCEW(IDR_BIN_BRIDGE));
    ASSERT_TRUE(bytes.has_value());
    auto movie = swf::SwfMovie::read(*bytes);
    ASSERT_TRUE(movie.has_value());
    EXPECT_EQ(movie->header().signature, "FWS");
    EXPECT_EQ(movie->header().version, 8);
    // The marker must occur exactly once because a form swaps the first occurrence for its id, as
    // StandInKitTest does with find and replace. The second search starts one past the first hit
    // and must find nothing.
    std::string text(bytes->begin(), bytes->end());
    std::size_t first = text.find("!}id}!");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find("!}id}!", first + 1), std::string::npos);
}

TEST(ResourcesTest, IconInEverySize) {
    HMODULE self = GetModuleHandleW(nullptr);
    EXPECT_NE(LoadIconW(self, MAKEINTRESOURCEW(IDI_APP)), nullptr);
    // LoadImageW is asked for each exact size. The width of the icon's colour bitmap, or of its
    // mask when it has no colour bitmap, must equal the request, e.g. 48 on the 48 pass.
    for (int size : {16, 32, 48}) {
        HICON icon = static_cast<HICON>(
            LoadImageW(self, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap{};
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size);
        // GetIconInfo hands back bitmaps that the caller deletes, along with the icon, on every
        // pass.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

TEST(ResourcesTest, ManifestAsksForCommonControls6) {
    auto bytes = resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
    ASSERT_TRUE(bytes.has_value());
    std::string manifest(bytes->begin(), bytes->end());
    std::size_t controls = manifest.find("name=\"Microsoft.Windows.Common-Controls\"");
    ASSERT_NE(controls, std::string::npos);
    // The version is searched only from the Common-Controls name onward, so it must follow that
    // dependency's name rather than appear only earlier in the manifest.
    EXPECT_NE(manifest.find("version=\"6.0.0.0\"", controls), std::string::npos);
    EXPECT_NE(manifest.find("publicKeyToken=\"6595b64144ccf1df\""), std::string::npos);
}

TEST(ResourcesTest, VersionRecordCarriesTheProjectVersion) {
    auto bytes = resource(RT_VERSION, MAKEINTRESOURCEW(1));
    ASSERT_TRUE(bytes.has_value());
    const std::uint8_t signature[4] = {0xBD, 0x04, 0xEF, 0xFE};
    // Locates the start of the fixed file info block inside the version record by its signature
    // bytes. The struct is then copied out with memcpy, since the bytes need not be aligned for
    // it.
    auto at = std::search(bytes->begin(), bytes->end(), signature, signature + 4);
    ASSERT_NE(at, bytes->end());
    VS_FIXEDFILEINFO info{};
    // Guards the copy: at least sizeof info bytes must remain from the hit to the end.
    ASSERT_GE(std::size_t(bytes->end() - at), sizeof info);
    std::memcpy(&info, &*at, sizeof info);
    // Major and minor share the most significant dword as its high and low words; the patch sits
    // in the high word of the least significant dword.
    EXPECT_EQ(HIWORD(info.dwFileVersionMS), LYR_TEST_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(info.dwFileVersionMS), LYR_TEST_VERSION_MINOR);
    EXPECT_EQ(HIWORD(info.dwFileVersionLS), LYR_TEST_VERSION_PATCH);
    EXPECT_EQ(info.dwFileType, DWORD(VFT_APP));
}

// The dialog template as stored (DLGTEMPLATEEX), read field by field.
class TemplateReader {
  public:
    explicit TemplateReader(std::span<const std::uint8_t> data) : data_(data) {}
    std::uint16_t word() {
        std::uint16_t v = 0;
        copy(&v, 2);
        return v;
    }
    std::uint32_t dword() {
        std::uint32_t v = 0;
        copy(&v, 4);
        return v;
    }
    std::int16_t shortValue() { return std::int16_t(word()); }
    // Reads UTF-16 units up to a terminating zero. Past the end word() yields 0, so the loop also
    // stops there.
    std::wstring text() {
        std::wstring s;
        while (std::uint16_t c = word())
            s += wchar_t(c);
        return s;
    }
    // A name or an ordinal: "#n" for ordinals, "" for none.
    std::wstring nameOrOrdinal() {
        // A first word of 0 means no entry, and 0xFFFF means an ordinal follows in the next word.
        // Any other value is already the first character of a name.
        std::uint16_t first = word();
        if (first == 0)
            return L"";
        if (first == 0xFFFF)
            return L"#" + std::to_wstring(word());
        std::wstring name(1, wchar_t(first));
        name += text();
        return name;
    }
    // Rounds the position up to the next multiple of four, e.g. 13 becomes 16 and 16 stays 16;
    // each control entry starts on such a boundary.
    void alignDword() { pos_ = (pos_ + 3) & ~std::size_t(3); }
    void skip(std::size_t n) { pos_ += n; }
    bool ok() const { return pos_ <= data_.size(); }

  private:
    // Reads only when all n bytes lie inside the data, otherwise leaving the caller's preset zero.
    // It advances pos_ either way, so a read past the end yields 0 and ok() later reports false.
    void copy(void* out, std::size_t n) {
        if (pos_ + n <= data_.size())
            std::memcpy(out, data_.data() + pos_, n);
        pos_ += n;
    }
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

// Predefined control classes may be stored as atoms or as names.
std::wstring className(const std::wstring& stored) {
    // nameOrOrdinal renders ordinal 128 as "#128", and these three map to class names. Stored
    // names are upper-cased, so "Button" and "BUTTON" compare equal.
    if (stored == L"#128")
        return L"BUTTON";
    if (stored == L"#129")
        return L"EDIT";
    if (stored == L"#130")
        return L"STATIC";
    std::wstring upper = stored;
    for (wchar_t& c : upper)
        c = wchar_t(towupper(c));
    return upper;
}

struct ControlTemplate {
    DWORD style;
    short x, y, cx, cy;
    int id;
    std::wstring windowClass, title;
    bool operator==(const ControlTemplate&) const = default;
};

TEST(ResourcesTest, PasswordDialogTemplateIsExact) {
    auto bytes = resource(RT_DIALOG, MAKEINTRESOURCEW(IDD_PASSWORD));
    ASSERT_TRUE(bytes.has_value());
    TemplateReader r(*bytes);
    EXPECT_EQ(r.word(), 1);      // dlgVer
    EXPECT_EQ(r.word(), 0xFFFF); // DIALOGEX
    r.dword();                   // help id
    EXPECT_EQ(r.dword(), 0u);    // extended style
    EXPECT_EQ(r.dword(), DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER |
                               DS_SETFONT | DS_FIXEDSYS));
    // The count read here drives the control loop below. The four shorts after it are the dialog's
    // x, y, width and height.
    std::uint16_t count = r.word();
    EXPECT_EQ(r.shortValue(), 0);
    EXPECT_EQ(r.shortValue(), 0);
    EXPECT_EQ(r.shortValue(), 150);
    EXPECT_EQ(r.shortValue(), 52);
    EXPECT_EQ(r.nameOrOrdinal(), L""); // no menu
    EXPECT_EQ(r.nameOrOrdinal(), L""); // standard dialog class
    EXPECT_EQ(r.text(), L"Dialog");
    EXPECT_EQ(r.word(), 8); // point size
    r.word();               // weight
    r.skip(2);              // italic, charset
    EXPECT_EQ(r.text(), L"MS Shell Dlg");

    std::vector<ControlTemplate> controls;
    for (int i = 0; i < count; ++i) {
        r.alignDword();
        ControlTemplate c{};
        r.dword(); // help id
        EXPECT_EQ(r.dword(), 0u) << i;
        c.style = r.dword();
        c.x = r.shortValue();
        c.y = r.shortValue();
        c.cx = r.shortValue();
        c.cy = r.shortValue();
        // The id is stored as a dword and reinterpreted as signed, so 0xFFFFFFFF becomes the -1
        // expected for the static label.
        c.id = int(std::int32_t(r.dword()));
        c.windowClass = className(r.nameOrOrdinal());
        c.title = r.nameOrOrdinal();
        // Skips the creation data, whose byte count is the word just read (0 when there is none).
        r.skip(r.word());
        controls.push_back(c);
    }
    // Checked once after the loop: any read past the end pushed the position beyond the data.
    ASSERT_TRUE(r.ok());
    const std::vector<ControlTemplate> expected = {
        {WS_CHILD | WS_VISIBLE | WS_GROUP, 7, 7, 34, 8, -1, L"STATIC", L"Password:"},
        {WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, 53, 7, 90,
         14, IDC_PASSWORD_EDIT, L"EDIT", L""},
        {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 37, 31, 50, 14, IDOK, L"BUTTON",
         L"OK"},
        {WS_CHILD | WS_VISIBLE | WS_TABSTOP, 93, 31, 50, 14, IDCANCEL, L"BUTTON", L"Cancel"},
    };
    EXPECT_EQ(controls, expected);
}

// Returns TRUE only for WM_INITDIALOG, which lets the system set the default focus. It returns
// FALSE otherwise, so every other message gets default dialog handling.
INT_PTR CALLBACK plainDialog(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

TEST(ResourcesTest, PasswordDialogCreatesItsControls) {
    HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PASSWORD),
                                     nullptr, plainDialog, 0);
    ASSERT_NE(dialog, nullptr);
    wchar_t text[64] = {};
    GetWindowTextW(dialog, text, 64);
    EXPECT_STREQ(text, L"Dialog");
    HWND edit = GetDlgItem(dialog, IDC_PASSWORD_EDIT);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(GetWindowLongPtrW(edit, GWL_STYLE) & ES_PASSWORD);
    // A nonzero password character means the edit masks what is typed.
    EXPECT_NE(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), 0);
    for (int id : {IDOK, IDCANCEL})
        EXPECT_NE(GetDlgItem(dialog, id), nullptr) << id;
    DestroyWindow(dialog);
}

} // namespace
} // namespace lyr
