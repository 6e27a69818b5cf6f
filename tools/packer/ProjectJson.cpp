/*
 * Converts between a project's JSON text and ProjectSettings in both directions, using the record
 * description (describeSettings, describeForm) as the single list of fields. For reading,
 * parseProject parses the bytes and rejects repeated keys through KeyPath; readProject then lets
 * JsonReader answer each field the description asks for, and finish() refuses unknown or
 * version-excluded keys. For writing, JsonDumper turns each field back into JSON, either inlining
 * stored files as hex or naming them under a folder tree it may extract to. Each direction keeps
 * only the first failure in one shared FieldError.
 */
#include "tools/packer/ProjectJson.h"

#include "tools/packer/DressingJson.h"

#include "payload/RecordLayout.h"
#include "payload/WholeFile.h"

#include "common/text/Utf.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <set>
#include <string_view>

namespace lyr::pack {
namespace {

using namespace lyr::payload;
using Json = nlohmann::ordered_json;

// Every stored block's count is a signed 32-bit number.
constexpr std::uint64_t kMaxStoredSize =
    static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());

// Lowercase, two digits per byte, high nibble first: the bytes 0x0A and 0xFF give "0aff".
std::string toHex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 0x0F]);
    }
    return hex;
}

// The inverse of toHex, accepting either case. An odd length, or any pair that from_chars cannot
// read fully as base 16 (such as "0g"), gives nothing; "" gives an empty vector.
std::optional<Bytes> fromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    Bytes bytes(hex.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char* first = hex.data() + 2 * i;
        // Two base-16 digits never exceed 0xff, so the byte target cannot overflow.
        const auto [end, ec] = std::from_chars(first, first + 2, bytes[i], 16);
        if (ec != std::errc() || end != first + 2) {
            return std::nullopt;
        }
    }
    return bytes;
}

// ("", "movie") gives "movie", ("forms[0]", "movie") gives "forms[0].movie", and an empty name
// returns the prefix alone.
std::string joinField(const std::string& prefix, const std::string& name) {
    if (prefix.empty()) {
        return name;
    }
    return name.empty() ? prefix : prefix + "." + name;
}

// ---------------------------------------------------------------- reading

// Edits (insert, delete, replace) from one name to the other, letters
// compared without case.
std::size_t editDistance(std::string_view a, std::string_view b) {
    // Lowers ASCII letters only; all other characters compare as they are.
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    // Keeps one row of the usual dynamic table: row[j] is the distance from the first i letters of
    // a to the first j letters of b, and diagonal holds the previous row's row[j-1] before it is
    // overwritten. For example, "Moive" to "movie" is 2, two substitutions.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                               diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The known name closest to a mistyped one, when it is close enough to be
// what was meant (a third of its letters wrong at most); else empty.
std::string nearestName(const std::string& name, const std::set<std::string>& known) {
    std::string best;
    // The bound is strict, so a match may have at most max(1, size/3) edits, up to 3 for the
    // 11-letter "splashWidht". On a tie the alphabetically first candidate stays, because std::set
    // iterates in order and only a smaller distance replaces the best.
    std::size_t bestDistance = std::max<std::size_t>(1, name.size() / 3) + 1;
    for (const std::string& candidate : known) {
        const std::size_t d = editDistance(name, candidate);
        if (d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

// Fills one object's fields from one JSON object as the description calls it. Every call goes
// through take(), which records the name as known and, when it is present, as used, so finish()
// can reject keys that were never asked for. The FieldError is shared with the sub-readers for
// forms and keeps its first value; once it is set, take() returns null and every later call does
// nothing.
class JsonReader {
  public:
    JsonReader(const Json& object, const std::filesystem::path& baseDir, std::string prefix,
               FieldError& error, std::vector<NamedFile>* namedFiles)
        : object_(object), baseDir_(baseDir), prefix_(std::move(prefix)), error_(error),
          namedFiles_(namedFiles) {}

    bool ok() const { return error_.empty(); }

    void int32(const char* name, std::int32_t& value) {
        if (const Json* j = take(name)) {
            readInt32(*j, name, value);
        }
    }
    void bool32(const char* name, bool& value) {
        if (const Json* j = take(name)) {
            if (!j->is_boolean()) {
                // Accepts only JSON booleans; 0, 1 or "true" fail.
                return fail(name, "must be true or false");
            }
            value = j->get<bool>();
        }
    }
    void text(const char* name, std::wstring& value) {
        if (const Json* j = take(name)) {
            readText(*j, name, value);
        }
    }
    void int32s(const char* name, std::span<std::int32_t> values) {
        // The array must hold exactly as many entries as the span, so a shorter or longer one
        // fails before any element is touched.
        if (const Json* j = takeArray(name, values.size())) {
            for (std::size_t i = 0; i < values.size() && ok(); ++i) {
                readInt32((*j)[i], name, values[i]);
            }
        }
    }
    void texts(const char* name, std::span<std::wstring> values) {
        if (const Json* j = takeArray(name, values.size())) {
            for (std::size_t i = 0; i < values.size() && ok(); ++i) {
                readText((*j)[i], name, values[i]);
            }
        }
    }
    // When the field is absent or invalid, value keeps what it already held.
    void block(const char* name, StoredBlock& value, ScrambleVariant variant) {
        if (const Json* j = take(name)) {
            if (auto stored = storedFile(*j, name, false, variant)) {
                value = std::move(*stored);
            }
        }
    }
    void packedBlock(const char* name, PackedBlock& value, ScrambleVariant variant) {
        if (const Json* j = take(name)) {
            // The file is read whole so it can be compressed; an empty or absent file leaves the
            // block as it was.
            auto content = fileContent(*j, name, false);
            if (content && !content->empty() && !value.setContent(*content, variant)) {
                fail(name, "cannot be compressed");
            }
        }
    }
    void forms(const char* name, std::vector<FormDefinition>& forms) {
        const Json* list = take(name);
        if (list == nullptr) {
            return;
        }
        if (!list->is_array()) {
            return fail(name, "must be an array of form objects");
        }
        for (std::size_t i = 0; i < list->size() && ok(); ++i) {
            const std::string field = element(name, i);
            if (!(*list)[i].is_object()) {
                return fail(field, "must be an object");
            }
            // Each form gets its own reader with its own used and known sets and the prefix
            // forms[i], but the same error; the form's own formatVersion gates its fields and is
            // checked before unknown keys are reported.
            JsonReader sub((*list)[i], baseDir_, field, error_, namedFiles_);
            FormDefinition form;
            describeForm(sub, form);
            sub.checkVersion(form.formatVersion, kNewestFormFormat);
            sub.finish(form.formatVersion);
            // The form is pushed even after a failure; readProject then discards the whole
            // settings object.
            forms.push_back(std::move(form));
        }
    }
    void fileList(const char* name, std::vector<EmbeddedFile>& files) {
        const Json* list = take(name);
        if (list == nullptr) {
            return;
        }
        if (!list->is_array()) {
            return fail(name, "must be an array of files");
        }
        for (std::size_t i = 0; i < list->size() && ok(); ++i) {
            files.push_back(embeddedFile((*list)[i], element(name, i)));
        }
    }
    void fileMap(const char* name, std::map<std::wstring, EmbeddedFile>& files) {
        const Json* map = take(name);
        if (map == nullptr) {
            return;
        }
        if (!map->is_object()) {
            return fail(name, "must be an object of name: file");
        }
        // ordered_json iterates in file order, and parseProject has already refused repeated keys.
        for (const auto& [key, entry] : map->items()) {
            if (!ok()) {
                break;
            }
            files.insert_or_assign(lyr::text::utf8ToWide(key),
                                   embeddedFile(entry, element(name, key)));
        }
    }
    void valueList(const char* name, std::vector<ProtectedValue>& values) {
        const Json* list = take(name);
        if (list == nullptr) {
            return;
        }
        if (!list->is_array()) {
            return fail(name, "must be an array of texts");
        }
        for (std::size_t i = 0; i < list->size() && ok(); ++i) {
            values.push_back(protectedValue((*list)[i], element(name, i)));
        }
    }
    void valueMap(const char* name, std::map<std::wstring, ProtectedValue>& values) {
        const Json* map = take(name);
        if (map == nullptr) {
            return;
        }
        if (!map->is_object()) {
            return fail(name, "must be an object of name: text");
        }
        for (const auto& [key, entry] : map->items()) {
            if (!ok()) {
                break;
            }
            values.insert_or_assign(lyr::text::utf8ToWide(key),
                                    protectedValue(entry, element(name, key)));
        }
    }

    void checkVersion(std::int32_t version, std::int32_t newest) {
        // Reported only when nothing failed earlier; with newest at 3, for example, versions 0 and
        // 4 fail.
        if (ok() && (version < 1 || version > newest)) {
            fail("formatVersion", "must be between 1 and " + std::to_string(newest));
        }
    }

    // Every field of the object must have been taken by the description.
    void finish(std::int32_t version) {
        // Stops at the first unused key, in the object's own order. Suggestions come only from
        // names the description asked for at this version, so a field from another version is
        // never offered.
        for (const auto& item : object_.items()) {
            if (!ok()) {
                return;
            }
            if (used_.count(item.key()) == 0) {
                const std::string nearest = nearestName(item.key(), known_);
                fail(item.key(),
                     "is not a field, or is not stored at format version " +
                         std::to_string(version) +
                         (nearest.empty() ? "" : "; did you mean \"" + nearest + "\"?"));
            }
        }
    }

  private:
    static std::string element(const char* name, std::size_t index) {
        return std::string(name) + "[" + std::to_string(index) + "]";
    }
    static std::string element(const char* name, const std::string& key) {
        return std::string(name) + "[\"" + key + "\"]";
    }

    // Keeps the first error, joining the field with this reader's prefix to give names such as
    // forms[1].movie.
    void fail(const std::string& name, const std::string& why) {
        if (ok()) {
            error_ = FieldError{joinField(prefix_, name), std::nullopt, why};
        }
    }

    // The name becomes known even when it is absent, so finish() can match a misspelled key
    // against it.
    const Json* take(const char* name) {
        if (!ok()) {
            return nullptr;
        }
        known_.insert(name);
        const auto it = object_.find(name);
        if (it == object_.end()) {
            return nullptr;
        }
        used_.insert(name);
        return &*it;
    }

    const Json* takeArray(const char* name, std::size_t size) {
        const Json* j = take(name);
        if (j != nullptr && (!j->is_array() || j->size() != size)) {
            fail(name, "must be an array of " + std::to_string(size) + " values");
            return nullptr;
        }
        return j;
    }

    // Integers, or strings of hexadecimal digits such as "0x00ff8800".
    void readInt32(const Json& j, const std::string& name, std::int32_t& value) {
        constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
        constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
        // Large unsigned numbers are rejected before the signed range test; for example,
        // 2147483648 fails and -2147483648 passes.
        if (j.is_number_integer()) {
            const auto v = j.get<std::int64_t>();
            if (j.is_number_unsigned() &&
                j.get<std::uint64_t>() > static_cast<std::uint64_t>(kMax)) {
                return fail(name, "must be a 32-bit integer");
            }
            if (v < kMin || v > kMax) {
                return fail(name, "must be a 32-bit integer");
            }
            value = static_cast<std::int32_t>(v);
            return;
        }
        if (j.is_string()) {
            const std::string& s = j.get_ref<const std::string&>();
            // Hex text needs the 0x or 0X prefix and at least one digit. from_chars into uint32_t
            // fails once the value passes 8 significant digits, and the bits are then taken as an
            // int32: "0x00ff8800" is 16746496 and "0xffffffff" is -1.
            if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
                std::uint32_t v = 0;
                const auto [end, ec] = std::from_chars(s.data() + 2, s.data() + s.size(), v, 16);
                if (ec == std::errc() && end == s.data() + s.size()) {
                    value = static_cast<std::int32_t>(v);
                    return;
                }
            }
        }
        // Decimal strings, floating-point numbers and every other JSON type end up here.
        fail(name, "must be a 32-bit integer (or \"0x\" and up to 8 hex digits)");
    }

    void readText(const Json& j, const std::string& name, std::wstring& value) {
        if (!j.is_string()) {
            return fail(name, "must be a text");
        }
        value = lyr::text::utf8ToWide(j.get_ref<const std::string&>());
    }

    // A stored file: a path relative to the project file, or an object with
    // one of "file", "text" (UTF-8 content) or "hex"; null or "" for none.
    // Files are not read here: the block refers to the file, which is read a
    // piece at a time when the payload is written.
    std::optional<StoredBlock> storedFile(const Json& j, const std::string& field,
                                          bool allowReserved, ScrambleVariant variant) {
        // Both null and "" mean an empty block, not an error.
        if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) {
            return StoredBlock();
        }
        if (j.is_string()) {
            return fileBlock(j.get_ref<const std::string&>(), field, variant);
        }
        if (!j.is_object()) {
            fail(field, "must be a path or an object with \"file\", \"text\" or \"hex\"");
            return std::nullopt;
        }
        std::optional<StoredBlock> block;
        int sources = 0;
        for (const auto& [key, v] : j.items()) {
            // Only embedded files may carry reserved beside their source; embeddedFile() reads it
            // separately.
            if (key == "reserved" && allowReserved) {
                continue;
            }
            // Every other key counts as a source, known or not, so {"text": "a", "hex": "61"} has
            // two sources and {} has none, and both fail after the loop.
            ++sources;
            if (!v.is_string()) {
                fail(field + "." + key, "must be a text");
                return std::nullopt;
            }
            const std::string& s = v.get_ref<const std::string&>();
            if (key == "file") {
                block = fileBlock(s, field, variant);
            } else if (key == "text") {
                // The JSON string's UTF-8 bytes are stored as they are.
                block.emplace().setContent(Bytes(s.begin(), s.end()), variant);
            } else if (key == "hex") {
                if (const auto bytes = fromHex(s)) {
                    block.emplace().setContent(*bytes, variant);
                } else {
                    fail(field + ".hex", "is not an even count of hexadecimal digits");
                }
            } else {
                fail(field, "has an unknown key \"" + key + "\"");
                return std::nullopt;
            }
        }
        if (sources != 1 && ok()) {
            fail(field, "needs exactly one of \"file\", \"text\" or \"hex\"");
            return std::nullopt;
        }
        return block;
    }

    // The same read whole, for the pictures that are compressed.
    std::optional<Bytes> fileContent(const Json& j, const std::string& field, bool allowReserved) {
        // Unscrambled with File, the same variant it was stored with, so content holds the file's
        // plain bytes; the packed block applies its own variant when compressing.
        const auto block = storedFile(j, field, allowReserved, ScrambleVariant::File);
        if (!block) {
            return std::nullopt;
        }
        auto content = block->content(ScrambleVariant::File);
        if (!content) {
            fail(field, "cannot be read");
        }
        return content;
    }

    // The file's size is checked against the format's limit before anything
    // of it is read.
    std::optional<StoredBlock> fileBlock(const std::string& relative, const std::string& field,
                                         ScrambleVariant variant) {
        // operator/ lets an absolute path replace baseDir_.
        const std::filesystem::path path = baseDir_ / pathFromUtf8(relative);
        std::error_code ec;
        // file_size is only asked for a regular file; a directory, a missing path or a failure of
        // either call gives the same error.
        const bool regular = std::filesystem::is_regular_file(path, ec);
        const std::uint64_t size = regular ? std::filesystem::file_size(path, ec) : 0;
        if (!regular || ec) {
            fail(field, "names a file that cannot be read: " + pathToUtf8(path));
            return std::nullopt;
        }
        // For example, a file of 2147483648 bytes is refused, while 2147483647 bytes is the
        // largest accepted.
        if (size > kMaxStoredSize) {
            fail(field, "names a file of " + std::to_string(size) +
                            " bytes; a stored file holds at most " +
                            std::to_string(kMaxStoredSize) + " bytes: " + pathToUtf8(path));
            return std::nullopt;
        }
        // Recorded under its full field name, such as forms[0].movie, before any byte is read.
        if (namedFiles_ != nullptr) {
            namedFiles_->push_back({joinField(prefix_, field), path});
        }
        // Only the path and size are kept now; the content is read piece by piece when the payload
        // is written.
        return StoredBlock::fromPlain(std::make_shared<PathStore>(path), size, variant);
    }

    EmbeddedFile embeddedFile(const Json& entry, const std::string& field) {
        EmbeddedFile file;
        // reserved can only come from an object entry, since a bare path string cannot carry it;
        // the source is then read with reserved allowed beside it.
        if (entry.is_object() && entry.contains("reserved")) {
            readInt32(entry["reserved"], field + ".reserved", file.reserved);
        }
        if (auto stored = storedFile(entry, field, true, ScrambleVariant::File)) {
            file.block = std::move(*stored);
        }
        return file;
    }

    // A plain text, encrypted here; or {"ciphertext": hex} stored as is.
    ProtectedValue protectedValue(const Json& entry, const std::string& field) {
        ProtectedValue value;
        if (entry.is_string()) {
            // setPlainText does the encryption, and a false result from it becomes the error.
            if (!value.setPlainText(lyr::text::utf8ToWide(entry.get_ref<const std::string&>()))) {
                fail(field, "could not be encrypted");
            }
        } else if (entry.is_object() && entry.size() == 1 && entry.contains("ciphertext") &&
                   entry["ciphertext"].is_string()) {
            auto cipher = fromHex(entry["ciphertext"].get_ref<const std::string&>());
            if (!cipher) {
                fail(field + ".ciphertext", "is not an even count of hexadecimal digits");
            } else {
                value.setCiphertext(std::move(*cipher));
            }
        } else {
            fail(field, "must be a text or {\"ciphertext\": hex}");
        }
        return value;
    }

    // object_ and baseDir_ are references, so the JSON and the base folder must outlive the
    // reader, as they do inside readProject.
    const Json& object_;
    const std::filesystem::path& baseDir_;
    std::string prefix_;
    FieldError& error_;
    std::vector<NamedFile>* namedFiles_;
    // used_ holds the keys found in the object; known_ holds every name asked for, found or not.
    std::set<std::string> used_;
    std::set<std::string> known_;
};

// ---------------------------------------------------------------- writing

struct DumpContext {
    FileStyle style;
    // Null when files are only named, not written out.
    const std::filesystem::path* extractDir;
    // Gets one entry per non-empty stored file, in the order met, whether readable or not.
    std::vector<StoredFileInfo>& files;
    FieldError& error;
};

// Fixed names for the known block fields and "data.bin" for any other; forms get their own
// folders, so forms/0/movie.swf and forms/1/movie.swf do not clash.
const char* defaultFileName(const std::string& field) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"movie", "movie.swf"},          {"previewMovie", "preview.swf"},
        {"maskPicture", "mask.bmp"},     {"reservedBlock", "reserved.bin"},
        {"splashPicture", "splash.bmp"}, {"trayIcon", "tray.ico"},
    };
    for (const auto& [name, file] : kNames) {
        if (field == name) {
            return file;
        }
    }
    return "data.bin";
}

// Library names become file names: safe characters only, prefixed with the
// position so that two names never collide and none climbs out of the folder.
std::string safeFileName(std::size_t index, const std::wstring& name) {
    // Index 3 and L"a b/c.txt" give "3_a_b_c.txt". Anything other than ASCII letters, digits, '.',
    // '-' and '_' becomes '_', so separators cannot form a path, and the index prefix means a name
    // such as .. is never the whole file name.
    std::string out = std::to_string(index) + "_";
    std::size_t kept = 0;
    for (const wchar_t c : name) {
        // kept++ == 80 breaks on the 81st character, after 80 have been copied.
        if (kept++ == 80) {
            break;
        }
        const bool safe = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
                          (c >= L'0' && c <= L'9') || c == L'.' || c == L'-' || c == L'_';
        out.push_back(safe ? static_cast<char>(c) : '_');
    }
    return out;
}

// The mirror of JsonReader: the same description calls these methods with the stored values, and
// each sets one key of out_, so keys appear in description order. Stored files go through emit(),
// which records them in ctx_.files and either inlines them or names them.
class JsonDumper {
  public:
    JsonDumper(Json& out, std::string field, std::string folder, DumpContext& ctx)
        : out_(out), field_(std::move(field)), folder_(std::move(folder)), ctx_(ctx) {}

    void int32(const char* name, const std::int32_t& value) { out_[name] = value; }
    void bool32(const char* name, const bool& value) { out_[name] = value; }
    void text(const char* name, const std::wstring& value) {
        out_[name] = lyr::text::wideToUtf8(value);
    }
    void int32s(const char* name, std::span<const std::int32_t> values) {
        out_[name] = Json::array();
        for (const std::int32_t v : values) {
            out_[name].push_back(v);
        }
    }
    void texts(const char* name, std::span<const std::wstring> values) {
        out_[name] = Json::array();
        for (const std::wstring& v : values) {
            out_[name].push_back(lyr::text::wideToUtf8(v));
        }
    }
    // Empty blocks appear as "" so that every field of the version is listed.
    void block(const char* name, const StoredBlock& value, ScrambleVariant variant) {
        if (value.empty()) {
            out_[name] = "";
            return;
        }
        StoredFileInfo info{joinField(field_, name),
                            folder_ + defaultFileName(name),
                            value.size(),
                            value.size(),
                            false,
                            {}};
        out_[name] = emit(std::move(info), value, variant);
    }
    void packedBlock(const char* name, const PackedBlock& value, ScrambleVariant variant) {
        if (value.empty()) {
            out_[name] = "";
            return;
        }
        // A negative plain count is listed as 0.
        StoredFileInfo info{joinField(field_, name),
                            folder_ + defaultFileName(name),
                            static_cast<std::uint64_t>(std::max(value.plainSize(), 0)),
                            value.storedSize(),
                            true,
                            {}};
        // The whole block is inflated in memory; if that fails, the file is listed with its
        // problem and no path, and the field becomes null.
        auto content = value.content(variant);
        if (!content) {
            info.problem = "does not inflate to its plain count";
            info.path.clear();
            ctx_.files.push_back(std::move(info));
            out_[name] = nullptr;
            return;
        }
        // The inflated bytes become a block with no scrambling and are emitted with no variant;
        // content is released first, so only one copy stays alive while it is written.
        StoredBlock plain;
        plain.setStored(StoredBytes(content->begin(), content->end()));
        content.reset();
        out_[name] = emit(std::move(info), plain, std::nullopt);
    }
    void forms(const char* name, const std::vector<FormDefinition>& forms) {
        out_[name] = Json::array();
        for (std::size_t i = 0; i < forms.size(); ++i) {
            Json form = Json::object();
            // Each form gets the field forms[i] and the folder forms/i/, so its files land in, for
            // example, forms/0/movie.swf.
            JsonDumper sub(form, joinField(field_, name) + "[" + std::to_string(i) + "]",
                           folder_ + "forms/" + std::to_string(i) + "/", ctx_);
            describeForm(sub, forms[i]);
            out_[name].push_back(std::move(form));
        }
    }
    void fileList(const char* name, const std::vector<EmbeddedFile>& files) {
        out_[name] = Json::array();
        for (std::size_t i = 0; i < files.size(); ++i) {
            // Extensions are named by position: extensions/0.lyd, extensions/1.lyd and so on.
            out_[name].push_back(embeddedFile(files[i],
                                              std::string(name) + "[" + std::to_string(i) + "]",
                                              "extensions/" + std::to_string(i) + ".lyd"));
        }
    }
    void fileMap(const char* name, const std::map<std::wstring, EmbeddedFile>& files) {
        out_[name] = Json::object();
        std::size_t i = 0;
        for (const auto& [key, file] : files) {
            const std::string utf8 = lyr::text::wideToUtf8(key);
            // Positions follow the map's key order from 0, so the first library entry goes to
            // library/0_ followed by its safe name.
            out_[name][utf8] = embeddedFile(file, std::string(name) + "[\"" + utf8 + "\"]",
                                            "library/" + safeFileName(i++, key));
        }
    }
    void valueList(const char* name, const std::vector<ProtectedValue>& values) {
        out_[name] = Json::array();
        for (const ProtectedValue& value : values) {
            out_[name].push_back(protectedValue(value));
        }
    }
    void valueMap(const char* name, const std::map<std::wstring, ProtectedValue>& values) {
        out_[name] = Json::object();
        for (const auto& [key, value] : values) {
            out_[name][lyr::text::wideToUtf8(key)] = protectedValue(value);
        }
    }

  private:
    Json embeddedFile(const EmbeddedFile& file, const std::string& field, const std::string& path) {
        StoredFileInfo info{field, path, file.block.size(), file.block.size(), false, {}};
        Json entry = file.block.empty() ? Json("")
                                        : emit(std::move(info), file.block, ScrambleVariant::File);
        // Without reserved, the entry is the bare string or hex object. With it, a bare path
        // becomes {"file": path} and an empty file becomes {"hex": ""}, so there is an object to
        // hold reserved, which JsonReader reads back alongside the source.
        if (file.reserved == 0) {
            return entry;
        }
        if (entry.is_string()) {
            entry = entry.get<std::string>().empty() ? Json{{"hex", ""}} : Json{{"file", entry}};
        }
        entry["reserved"] = file.reserved;
        return entry;
    }

    // The plain text when it encrypts back to the stored bytes; otherwise
    // the ciphertext itself, so that nothing is lost on the way round.
    static Json protectedValue(const ProtectedValue& value) {
        const std::wstring plain = value.plainText();
        ProtectedValue again;
        again.setPlainText(plain);
        if (again.ciphertext() == value.ciphertext()) {
            return lyr::text::wideToUtf8(plain);
        }
        return Json{{"ciphertext", toHex(value.ciphertext())}};
    }

    // A stored file's entry. Its content is read only to be written out (a
    // piece at a time) or inlined; `variant` unscrambles it, and nothing
    // means the block holds the content as it is.
    Json emit(StoredFileInfo info, const StoredBlock& block,
              std::optional<ScrambleVariant> variant) {
        Json entry;
        if (ctx_.style == FileStyle::Inline) {
            // Inline style reads the whole content into memory; an unreadable block is listed with
            // its problem, and its field becomes null.
            const auto content = variant ? block.content(*variant) : block.stored();
            if (!content) {
                info.problem = "cannot be read";
                ctx_.files.push_back(std::move(info));
                return nullptr;
            }
            entry = Json{{"hex", toHex(*content)}};
        } else {
            entry = info.path;
            // Extraction stops after the first write error, but later files are still named and
            // listed.
            if (ctx_.extractDir != nullptr && ctx_.error.empty()) {
                const std::filesystem::path target = *ctx_.extractDir / pathFromUtf8(info.path);
                std::error_code ec;
                // A failure to create the folder is not reported here; it shows up as the write
                // failing.
                std::filesystem::create_directories(target.parent_path(), ec);
                const bool written = variant ? block.writeContent(target, *variant)
                                             : writeWholeFile(target, *block.stored());
                if (!written) {
                    ctx_.error =
                        FieldError{info.field, std::nullopt, "cannot write " + pathToUtf8(target)};
                }
            }
        }
        ctx_.files.push_back(std::move(info));
        return entry;
    }

    Json& out_;
    std::string field_; // path of the enclosing element
    // The folder prefix for file names, ending in / unless it is empty.
    std::string folder_;
    DumpContext& ctx_;
};

// Where the parser sees each value, to name a key that occurs twice in one
// object (a JSON reader would silently keep one of them).
class KeyPath {
  public:
    // Always true: the whole text is read, and the first repeated key kept.
    bool onEvent(nlohmann::detail::parse_event_t event, const Json& parsed) {
        using Event = nlohmann::detail::parse_event_t;
        // A start counts as an element of the enclosing array before its own frame is pushed, so
        // path() can give the element's index.
        switch (event) {
        case Event::object_start:
        case Event::array_start:
            countElement();
            frames_.push_back({event == Event::array_start, 0, {}, {}});
            break;
        case Event::object_end:
        case Event::array_end:
            frames_.pop_back();
            break;
        case Event::key: {
            Frame& top = frames_.back();
            top.key = parsed.get<std::string>();
            // Keys are remembered per object frame, and only the first repeat is kept; in
            // {"forms":[{"movie":1,"movie":2}]} the second key gives forms[0].movie.
            if (!top.keys.insert(top.key).second && repeated_.empty()) {
                repeated_ = path();
            }
            break;
        }
        case Event::value:
            countElement();
            break;
        }
        return true;
    }
    const std::string& repeated() const { return repeated_; }

  private:
    struct Frame {
        bool array;
        std::size_t elements;
        std::string key;
        std::set<std::string> keys;
    };
    // A value inside an array is its next element.
    void countElement() {
        if (!frames_.empty() && frames_.back().array) {
            ++frames_.back().elements;
        }
    }
    std::string path() const {
        std::string text;
        for (const Frame& f : frames_) {
            if (f.array) {
                // elements already includes the current element, hence the -1.
                text += "[" + std::to_string(f.elements - 1) + "]";
            } else {
                // Keys at the top level get no leading dot.
                text += (text.empty() ? "" : ".") + f.key;
            }
        }
        return text;
    }
    std::vector<Frame> frames_;
    std::string repeated_;
};

bool parseProject(const Bytes& bytes, const std::string& fileName, Json& project,
                  FieldError& error) {
    KeyPath keys;
    try {
        project = Json::parse(bytes.begin(), bytes.end(),
                              [&keys](int, nlohmann::detail::parse_event_t event, Json& parsed) {
                                  return keys.onEvent(event, parsed);
                              });
    } catch (const Json::parse_error& e) {
        // The parser counts the byte it stopped at from one.
        const std::size_t at = e.byte > 0 ? std::min<std::size_t>(e.byte - 1, bytes.size()) : 0;
        const std::size_t line = 1 + std::count(bytes.begin(), bytes.begin() + at, '\n');
        const auto lineStart =
            std::find(std::make_reverse_iterator(bytes.begin() + at), bytes.rend(), '\n');
        const std::size_t column =
            1 + std::size_t(std::distance(lineStart.base(), bytes.begin() + at));
        std::string why = e.what();
        const std::size_t detail = why.find("syntax error");
        // Keeps the parser's message from "syntax error" on, or else a fixed "not JSON".
        why = detail == std::string::npos ? std::string("not JSON") : why.substr(detail);
        error = FieldError{"", at,
                           fileName + " line " + std::to_string(line) + ", column " +
                               std::to_string(column) + ": is not valid JSON: " + why};
        return false;
    }
    // Checked only after a successful parse, when KeyPath has seen the whole text.
    if (!keys.repeated().empty()) {
        error = FieldError{keys.repeated(), std::nullopt,
                           "occurs twice in its object; give each field once"};
        return false;
    }
    return true;
}

} // namespace

std::filesystem::path pathFromUtf8(const std::string& utf8) {
    // Goes through std::u8string so the bytes are taken as UTF-8, not in the system's narrow
    // encoding.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string pathToUtf8(const std::filesystem::path& path) {
    // The reverse conversion, byte for byte.
    const std::u8string u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

namespace {

bool readProject(const Json& project, const std::filesystem::path& baseDir,
                 ProjectSettings& settings, FieldError& error, std::vector<NamedFile>* namedFiles) {
    // Cleared first because JsonReader treats a non-empty error as an earlier failure and would
    // read nothing.
    error = {};
    if (!project.is_object()) {
        error = FieldError{"", std::nullopt, "the project must be a JSON object"};
        return false;
    }
    std::vector<NamedFile> named;
    // Everything is filled into fresh locals and moved out only on success, so the caller's
    // settings and file list stay untouched when anything fails.
    ProjectSettings fresh;
    JsonReader reader(project, baseDir, "", error, &named);
    describeSettings(reader, fresh);
    // The version range is checked first, then unknown keys, both against the version just read.
    reader.checkVersion(fresh.formatVersion, kNewestSettingsFormat);
    reader.finish(fresh.formatVersion);
    if (!error.empty()) {
        return false;
    }
    settings = std::move(fresh);
    if (namedFiles != nullptr) {
        *namedFiles = std::move(named);
    }
    return true;
}

} // namespace

bool projectFromJson(const Json& project, const std::filesystem::path& baseDir,
                     ProjectSettings& settings, FieldError& error) {
    return readProject(project, baseDir, settings, error, nullptr);
}

bool loadProjectFile(const std::filesystem::path& jsonFile, ProjectSettings& settings,
                     FieldError& error, exe::Dressing* dressing,
                     std::vector<NamedFile>* namedFiles) {
    Json project;
    const auto bytes = readWholeFile(jsonFile);
    if (!bytes) {
        error = FieldError{"", std::nullopt, "cannot read " + pathToUtf8(jsonFile)};
        return false;
    }
    if (!parseProject(*bytes, pathToUtf8(jsonFile), project, error)) {
        return false;
    }
    // The dressing is taken from the same parsed project before the settings are read, with paths
    // relative to the project file's folder.
    if (dressing != nullptr && !takeDressing(project, jsonFile.parent_path(), *dressing, error)) {
        return false;
    }
    // Stored-file paths are resolved against the folder that holds the JSON file.
    return readProject(project, jsonFile.parent_path(), settings, error, namedFiles);
}

bool projectToJson(const ProjectSettings& settings, FileStyle style,
                   const std::filesystem::path* extractDir, ProjectDump& dump, FieldError& error) {
    error = {};
    // Both dump and error are reset; the dumper writes into dump.settings and lists files in
    // dump.files.
    dump = ProjectDump{Json::object(), {}};
    DumpContext ctx{style, extractDir, dump.files, error};
    JsonDumper dumper(dump.settings, "", "", ctx);
    describeSettings(dumper, settings);
    // True even when some files could not be read for inline output, since those are only listed
    // with a problem; only a failed extraction sets error.
    return error.empty();
}

} // namespace lyr::pack
