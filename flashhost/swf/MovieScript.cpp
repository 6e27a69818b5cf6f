/*
 * Builds, validates, encodes and decodes the movie script carried in its own tag: a form id and a
 * list of actions, each with a kind, a frame and texts. textCountOf and actionProblem hold the
 * per-kind rules. movieScriptProblem applies them before encoding, and decodeMovieScript applies
 * them to every decoded action. encodeMovieScript checks nothing itself and narrows counts with
 * casts, so a script should pass movieScriptProblem first. findMovieScript decodes the first
 * script tag of a movie and resolves a "{pool:N}" form id against the leading constant pool of the
 * first DoAction tag.
 */
#include "flashhost/swf/MovieScript.h"

#include "common/text/Utf.h"
#include "flashhost/swf/ActionReader.h"
#include "flashhost/swf/TagCodes.h"
#include "common/bytes/ByteReader.h"
#include "common/bytes/ByteWriter.h"

#include <algorithm>
#include <limits>

namespace lyr::swf {
namespace {

using bytes::ByteReader;
using bytes::putU16;
using bytes::putU32;
using bytes::putU8;

// Checked byte for byte at the start of every tag body.
constexpr char kMagic[4] = {'L', 'Y', 'R', 'S'};
constexpr std::uint8_t kLayoutVersion = 1;

struct TextCount {
    std::size_t min;
    std::size_t max;
};

// Maps a kind byte to its allowed number of texts, or to nullopt for an unknown byte, which the
// decoder rejects. Call carries a name and up to 254 arguments, so the count still fits the u8
// written by the encoder.
std::optional<TextCount> textCountOf(std::uint8_t kind) {
    switch (ScriptActionKind(kind)) {
    case ScriptActionKind::Call:
        return TextCount{1, 255};
    case ScriptActionKind::RawCall:
    case ScriptActionKind::Fetch:
    case ScriptActionKind::Quit:
    case ScriptActionKind::WaitFor:
        return TextCount{1, 1};
    case ScriptActionKind::Expose:
    case ScriptActionKind::LoadMovie:
    case ScriptActionKind::FsCommand:
        return TextCount{2, 2};
    case ScriptActionKind::Close:
    case ScriptActionKind::LoadBridged:
        return TextCount{0, 0};
    }
    return std::nullopt;
}

bool validUtf8(const std::string& text) {
    return text::utf8ToWideStrict(text).has_value();
}

// Returns the first rule broken, or nullopt. Every kind with an integer first text has a minimum
// count of 1, so texts[0] exists by the time it is parsed.
std::optional<std::string> actionProblem(const ScriptAction& action) {
    auto count = textCountOf(std::uint8_t(action.kind));
    if (!count)
        return "unknown action kind " + std::to_string(int(action.kind));
    if (action.texts.size() < count->min || action.texts.size() > count->max)
        return "wrong number of texts for action kind " + std::to_string(int(action.kind));
    if (action.frame == 0)
        return "frames count from 1";
    for (const std::string& text : action.texts) {
        // Each text is written with a u32 length prefix.
        if (text.size() > std::numeric_limits<std::uint32_t>::max())
            return "text too long";
        if (!validUtf8(text))
            return "text is not UTF-8";
    }
    if ((action.kind == ScriptActionKind::LoadMovie || action.kind == ScriptActionKind::Quit) &&
        !parseScriptInteger(action.texts[0]))
        return "not an integer: " + action.texts[0];
    return std::nullopt;
}

// For example, "ab" becomes 02 00 00 00 61 62.
void putText(std::string& out, const std::string& text) {
    putU32(out, std::uint32_t(text.size()));
    out += text;
}

std::optional<std::string> readText(ByteReader& r) {
    std::uint32_t length = r.u32();
    // The length is checked against what remains before reading. Marking the reader failed also
    // makes the caller's later ok() checks refuse the tag.
    if (length > r.remaining()) {
        r.fail();
        return std::nullopt;
    }
    auto bytes = r.bytes(length);
    std::string text(bytes.begin(), bytes.end());
    if (!r.ok() || !validUtf8(text))
        return std::nullopt;
    return text;
}

} // namespace

ScriptAction ScriptAction::call(std::uint32_t frame, std::string name,
                                std::vector<std::string> args) {
    ScriptAction a{ScriptActionKind::Call, frame, {std::move(name)}};
    for (std::string& arg : args)
        a.texts.push_back(std::move(arg));
    return a;
}
ScriptAction ScriptAction::rawCall(std::uint32_t frame, std::string request) {
    return {ScriptActionKind::RawCall, frame, {std::move(request)}};
}
ScriptAction ScriptAction::expose(std::uint32_t frame, std::string name, std::string answerXml) {
    return {ScriptActionKind::Expose, frame, {std::move(name), std::move(answerXml)}};
}
ScriptAction ScriptAction::fetch(std::uint32_t frame, std::string url) {
    return {ScriptActionKind::Fetch, frame, {std::move(url)}};
}
// The layer is stored as decimal text, for example -3 becomes "-3". actionProblem parses it back.
ScriptAction ScriptAction::loadMovie(std::uint32_t frame, int layer, std::string url) {
    return {ScriptActionKind::LoadMovie, frame, {std::to_string(layer), std::move(url)}};
}
ScriptAction ScriptAction::fsCommand(std::uint32_t frame, std::string command, std::string args) {
    return {ScriptActionKind::FsCommand, frame, {std::move(command), std::move(args)}};
}
ScriptAction ScriptAction::close(std::uint32_t frame) {
    return {ScriptActionKind::Close, frame, {}};
}
ScriptAction ScriptAction::quit(std::uint32_t frame, int exitCode) {
    return {ScriptActionKind::Quit, frame, {std::to_string(exitCode)}};
}
ScriptAction ScriptAction::loadBridged(std::uint32_t frame) {
    return {ScriptActionKind::LoadBridged, frame, {}};
}

ScriptAction ScriptAction::waitFor(std::uint32_t frame, std::string path) {
    return {ScriptActionKind::WaitFor, frame, {std::move(path)}};
}

// Accepts an optional '-' and then 1 to 10 digits. Ten digits peak at 9,999,999,999, so long long
// cannot overflow before the int range check. "-2147483648" passes. "2147483648", "+5", "-", ""
// and the eleven-digit "00000000001" are refused.
std::optional<int> parseScriptInteger(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    if (i == text.size() || text.size() - i > 10)
        return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

std::optional<std::string> movieScriptProblem(const MovieScript& script) {
    if (!validUtf8(script.formId))
        return "form id is not UTF-8";
    // The action count is encoded as a u16.
    if (script.actions.size() > 0xFFFF)
        return "more than 65535 actions";
    for (const ScriptAction& action : script.actions)
        if (auto problem = actionProblem(action))
            return problem;
    return std::nullopt;
}

std::string encodeMovieScript(const MovieScript& script) {
    std::string out(kMagic, sizeof kMagic);
    putU8(out, kLayoutVersion);
    putText(out, script.formId);
    putU16(out, std::uint16_t(script.actions.size()));
    for (const ScriptAction& action : script.actions) {
        putU8(out, std::uint8_t(action.kind));
        putU32(out, action.frame);
        putU8(out, std::uint8_t(action.texts.size()));
        for (const std::string& text : action.texts)
            putText(out, text);
    }
    return out;
}

// Body of the script tag (all numbers little-endian, texts UTF-8):
//   0  4  "LYRS"
//   4  1  layout version, 1
//   5  4  byte length F of the form id text, then F bytes
//   .  2  number N of actions
//   N actions, each:
//      1  kind (ScriptActionKind)
//      4  frame, 1 or more
//      1  number T of texts, as the kind requires
//      T texts, each a u32 byte length and the bytes
// Nothing may follow the last action. Any deviation rejects the whole tag.
std::optional<MovieScript> decodeMovieScript(std::span<const std::uint8_t> body) {
    ByteReader r(body);
    auto magic = r.bytes(sizeof kMagic);
    // ok() must come first: a short body yields an empty magic span, which std::equal would
    // accept.
    if (!r.ok() || !std::equal(magic.begin(), magic.end(), kMagic) || r.u8() != kLayoutVersion)
        return std::nullopt;
    MovieScript script;
    auto formId = readText(r);
    if (!formId)
        return std::nullopt;
    script.formId = std::move(*formId);
    std::uint16_t count = r.u16();
    // The loop stops once a read fails, and the check after the loop refuses the tag.
    for (std::uint16_t i = 0; i < count && r.ok(); ++i) {
        ScriptAction action;
        std::uint8_t kind = r.u8();
        action.kind = ScriptActionKind(kind);
        action.frame = r.u32();
        std::uint8_t texts = r.u8();
        auto expected = textCountOf(kind);
        // The text count is checked against the kind before any text is read, so an unknown kind
        // stops decoding at once.
        if (!r.ok() || !expected || texts < expected->min || texts > expected->max)
            return std::nullopt;
        for (std::uint8_t t = 0; t < texts; ++t) {
            auto text = readText(r);
            if (!text)
                return std::nullopt;
            action.texts.push_back(std::move(*text));
        }
        // Applies the remaining rules, such as frame 0 and integer texts.
        if (actionProblem(action))
            return std::nullopt;
        script.actions.push_back(std::move(action));
    }
    if (!r.ok() || !r.atEnd())
        return std::nullopt;
    return script;
}

// For example, poolFormId(3) returns "{pool:3}".
std::string poolFormId(std::size_t index) {
    return "{pool:" + std::to_string(index) + "}";
}

namespace {

// "{pool:N}" names entry N of the constant pool of the movie's first frame
// action; the id is that entry as the file holds it now.
std::string resolveFormId(const SwfMovie& movie, const std::string& formId) {
    static const std::string prefix = "{pool:";
    // An empty id fails the prefix test first, so back() is never reached on it.
    if (formId.rfind(prefix, 0) != 0 || formId.back() != '}')
        return formId;
    const std::string digits = formId.substr(prefix.size(), formId.size() - prefix.size() - 1);
    // At most five digits keeps stoul in range. For example, "{pool:12}" gives 12, while "{pool:}"
    // and "{pool:1a}" stay as they are.
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return formId;
    const std::size_t index = std::stoul(digits);
    // Only the first DoAction tag is consulted. If it has no leading pool or the index is out of
    // range, the id becomes an empty string.
    for (const SwfTag& tag : movie.tags()) {
        if (tag.code != kTagCodeDoAction)
            continue;
        auto pool = leadingConstantPool(movie.tagBody(tag));
        return pool && index < pool->size() ? (*pool)[index] : std::string();
    }
    return std::string();
}

} // namespace

// Only the first script tag counts. If it is malformed, the result is nullopt without looking at
// any later tag.
std::optional<MovieScript> findMovieScript(const SwfMovie& movie) {
    for (const SwfTag& tag : movie.tags()) {
        if (tag.code != kTagCodeMovieScript)
            continue;
        auto script = decodeMovieScript(movie.tagBody(tag));
        if (script)
            script->formId = resolveFormId(movie, script->formId);
        return script;
    }
    return std::nullopt;
}

} // namespace lyr::swf
