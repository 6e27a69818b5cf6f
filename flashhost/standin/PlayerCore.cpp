#include "flashhost/standin/PlayerCore.h"

#include "common/text/Utf.h"
#include "flashhost/standin/InvokeRequest.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>

namespace lyr::flash {
namespace {

// Limits for the frame rate handed to the sink: a header rate of 0 fps becomes 1, and 120 becomes
// 100.
constexpr double kMinFrameRate = 1.0;
constexpr double kMaxFrameRate = 100.0;

std::wstring number(long long value) {
    return std::to_wstring(value);
}

// Only the low 24 bits are shown, as six uppercase digits: 0xFF8000 gives #FF8000.
std::wstring hexColor(std::uint32_t rgb) {
    wchar_t text[16];
    std::swprintf(text, 16, L"#%06X", unsigned(rgb & 0xFFFFFF));
    return text;
}

std::wstring hex32(std::uint32_t value) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%08x", unsigned(value));
    return text;
}

std::wstring frameRateText(double fps) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%g", fps);
    return text;
}

std::wstring lower(std::wstring text) {
    for (wchar_t& c : text)
        c = wchar_t(std::towlower(c));
    return text;
}

// A URL counts as absolute when it has a scheme of two or more letters before ://, a drive letter
// followed by a colon and a slash, or a leading slash or backslash. A one-letter scheme is left to
// the drive test.
bool isAbsoluteUrl(const std::wstring& url) {
    std::size_t scheme = url.find(L"://");
    if (scheme != std::wstring::npos && scheme >= 2 &&
        std::all_of(url.begin(), url.begin() + std::ptrdiff_t(scheme),
                    [](wchar_t c) { return std::iswalpha(c) != 0; }))
        return true;
    if (url.size() >= 3 && std::iswalpha(url[0]) && url[1] == L':' &&
        (url[2] == L'\\' || url[2] == L'/'))
        return true;
    return !url.empty() && (url[0] == L'\\' || url[0] == L'/');
}

// The trailing separator is kept: dir/a.swf gives dir/, and a bare name gives an empty folder.
std::wstring folderOf(const std::wstring& path) {
    std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// The form id as the bridge movie reads it: leading digits as a number.
std::optional<long long> leadingNumber(const std::string& text) {
    // At most 12 digits are read, which keeps the value far below the long long limit: 41abc gives
    // 41, and abc gives nothing.
    long long value = 0;
    std::size_t digits = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || digits == 12)
            break;
        value = value * 10 + (c - '0');
        ++digits;
    }
    return digits ? std::optional<long long>(value) : std::nullopt;
}

} // namespace

PlayerCore::PlayerCore(PlayerSink& sink, PlayerVersion version) : sink_(sink) {
    state_.version = version;
}

// A negative backgroundColor means unset. The movie's own colour is then used, or white when the
// movie has none.
std::uint32_t PlayerCore::effectiveBackground() const {
    if (state_.backgroundColor >= 0)
        return std::uint32_t(state_.backgroundColor);
    return state_.movieBackground.value_or(0xFFFFFF);
}

StageRect PlayerCore::stageRect(int clientWidth, int clientHeight) const {
    int stageWidth = state_.movieLoaded ? state_.header.widthPixels() : 0;
    int stageHeight = state_.movieLoaded ? state_.header.heightPixels() : 0;
    if (stageWidth <= 0 || stageHeight <= 0 || state_.scaleMode == ScaleMode::ExactFit)
        return {0, 0, clientWidth, clientHeight};
    long long width = stageWidth, height = stageHeight;
    // NoScale keeps the stage size. Take client 800x600 and stage 400x200 in show all: 160000 <=
    // 240000 picks width, giving 800x400 placed at top 100. No border flips the choice, giving
    // 1200x600 placed at left -200.
    if (state_.scaleMode != ScaleMode::NoScale) {
        // Scale by the smaller (show all) or larger (no border) ratio, in
        // integers: width/stageWidth against height/stageHeight.
        bool byWidth = (long long)clientWidth * stageHeight <= (long long)clientHeight * stageWidth;
        if (state_.scaleMode == ScaleMode::NoBorder)
            byWidth = !byWidth;
        if (byWidth) {
            width = clientWidth;
            height = (long long)clientWidth * stageHeight / stageWidth;
        } else {
            height = clientHeight;
            width = (long long)clientHeight * stageWidth / stageHeight;
        }
    }
    // The stage is centred by default. Alignment bits then pin an edge, with left winning over
    // right and top over bottom when both are set.
    long long left = (clientWidth - width) / 2, top = (clientHeight - height) / 2;
    if (state_.alignMode & kAlignLeft)
        left = 0;
    else if (state_.alignMode & kAlignRight)
        left = clientWidth - width;
    if (state_.alignMode & kAlignTop)
        top = 0;
    else if (state_.alignMode & kAlignBottom)
        top = clientHeight - height;
    return {int(left), int(top), int(left + width), int(top + height)};
}

void PlayerCore::record(std::string_view event, std::initializer_list<std::wstring_view> fields) {
    sink_.record(event, fields);
}

std::wstring PlayerCore::resolveUrl(const std::wstring& url) const {
    if (isAbsoluteUrl(url))
        return url;
    // A base set by the host wins over the folder of a movie loaded by URL. A movie from memory
    // has no folder, so with no base its relative URLs stay unchanged.
    std::wstring folder = !state_.base.empty() ? state_.base : folderOf(moviePath_);
    if (folder.empty())
        return url;
    if (folder.back() != L'\\' && folder.back() != L'/')
        folder += folder.find(L"://") != std::wstring::npos ? L'/' : L'\\';
    return folder + url;
}

std::wstring PlayerCore::scriptText(const std::string& text) const {
    // Each {formid} is replaced by the script's form id before conversion, so a{formid}b with form
    // id 7 becomes a7b.
    static const std::string token = "{formid}";
    std::string out;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = text.find(token, pos)) != std::string::npos;
         pos = hit + token.size())
        out.append(text, pos, hit - pos).append(script_.formId);
    out.append(text, pos);
    return text::utf8ToWide(out);
}

Result PlayerCore::loadBytes(std::span<const std::uint8_t> data, const std::wstring& source) {
    // Each load bumps generation_, so runDueActions can notice that an action replaced the movie
    // under it.
    ++generation_;
    swf::SwfError error = swf::SwfError::None;
    movie_ = swf::SwfMovie::read(data, &error);
    PlayerState fresh;
    fresh.version = state_.version;
    // What the host set on the player survives; what belonged to the old movie does not.
    fresh.scaleMode = state_.scaleMode;
    fresh.scale = state_.scale;
    fresh.alignMode = state_.alignMode;
    fresh.backgroundColor = state_.backgroundColor;
    fresh.bgColor = state_.bgColor;
    fresh.wmode = state_.wmode;
    fresh.base = state_.base;
    fresh.flashVars = state_.flashVars;
    // Collected answers are moved over, so they accumulate across loads.
    fresh.answers = std::move(state_.answers);
    fresh.movieSource = source;
    state_ = std::move(fresh);
    // Cleared here and set by loadUrlIntoLevel0 only after a successful load, so a movie from
    // memory has no path.
    moviePath_.clear();
    script_ = {};
    texts_.clear();
    fired_.clear();
    // frameCount_ stays at least 1, so the modulo in advanceFrame never divides by zero, even with
    // no movie or a header claiming 0 frames.
    frameCount_ = 1;

    // A failed read leaves the player with no movie, and the sink is given a frame rate of 0.
    if (!movie_) {
        record("movie", {source, L"unreadable", text::utf8ToWide(swf::swfErrorText(error))});
        if (!detached_) {
            sink_.setFrameRate(0);
            sink_.repaint();
        }
        return kFail;
    }
    const swf::SwfHeader& header = movie_->header();
    state_.movieLoaded = true;
    state_.header = header;
    state_.movieBackground = movie_->backgroundColor();
    frameCount_ = std::max<std::uint16_t>(1, header.frameCount);
    record("movie", {source, text::utf8ToWide(header.signature), number(header.version),
                     number(header.widthPixels()) + L"x" + number(header.heightPixels()),
                     frameRateText(header.frameRate()), number(header.frameCount),
                     state_.movieBackground ? hexColor(*state_.movieBackground) : L"none"});
    if (auto script = swf::findMovieScript(*movie_)) {
        script_ = std::move(*script);
        // texts_ and fired_ run parallel to script_.actions with one entry per action, and the
        // texts are already converted and substituted.
        texts_.reserve(script_.actions.size());
        for (const swf::ScriptAction& action : script_.actions) {
            std::vector<std::wstring>& texts = texts_.emplace_back();
            texts.reserve(action.texts.size());
            for (const std::string& text : action.texts)
                texts.push_back(scriptText(text));
        }
        fired_.assign(script_.actions.size(), false);
        state_.hasScript = true;
        state_.formId = script_.formId;
        // Counts down as actions fire; scriptdone is recorded when it reaches zero.
        state_.actionsPending = script_.actions.size();
        record("script",
               {number((long long)script_.actions.size()), text::utf8ToWide(script_.formId)});
    }
    if (!detached_) {
        sink_.setFrameRate(std::clamp(header.frameRate(), kMinFrameRate, kMaxFrameRate));
        sink_.repaint();
        sink_.movieLoaded();
    }
    return kOk;
}

Result PlayerCore::loadMovieFromMemory(std::span<const std::uint8_t> data) {
    return loadBytes(data, L"memory");
}

Result PlayerCore::loadUrlIntoLevel0(const std::wstring& resolved, const std::wstring& source) {
    // Nothing is fetched while detached, and that case is recorded as unavailable, like a failed
    // fetch.
    auto data = detached_ ? std::nullopt : sink_.fetch(resolved);
    if (!data) {
        record("movie", {source, L"unavailable"});
        return kFail;
    }
    Result result = loadBytes(*data, source);
    if (result == kOk)
        moviePath_ = resolved;
    return result;
}

Result PlayerCore::setMovie(const std::wstring& url) {
    return loadUrlIntoLevel0(resolveUrl(url), url);
}

Result PlayerCore::loadMovie(int layer, const std::wstring& url) {
    if (layer < 0) {
        record("loadmovie", {number(layer), url, L"invalid"});
        return kInvalidArg;
    }
    if (layer == 0) {
        record("loadmovie", {L"0", url});
        return loadUrlIntoLevel0(resolveUrl(url), url);
    }
    auto data = detached_ ? std::nullopt : sink_.fetch(resolveUrl(url));
    if (!data) {
        record("loadmovie", {number(layer), url, L"unavailable"});
        return kFail;
    }
    // Levels above 0 are only checked for readability and noted in layers; level 0 keeps its movie
    // and script.
    if (!swf::SwfMovie::read(*data)) {
        record("loadmovie", {number(layer), url, L"unreadable"});
        return kFail;
    }
    state_.layers[layer] = url;
    record("loadmovie", {number(layer), url, L"ok"});
    return kOk;
}

Result PlayerCore::callFunction(const std::wstring& request, std::wstring& response) {
    response.clear();
    // External calls exist only for player version 8 and above; earlier versions record
    // unavailable.
    if (state_.version.major < 8) {
        record("callfunction", {request, L"unavailable"});
        return kFail;
    }
    // The text registered by an Expose action is the whole response, whatever arguments the
    // request carries.
    auto callback = state_.callbacks.find(invokeRequestName(request));
    if (!state_.movieLoaded || callback == state_.callbacks.end()) {
        record("callfunction", {request, L"fail"});
        return kFail;
    }
    response = callback->second;
    record("callfunction", {request, response});
    return kOk;
}

Result PlayerCore::setReturnValue(std::wstring value) {
    if (state_.version.major < 8)
        return kFail;
    // Accepted only while makeCall is waiting in sendFlashCall, which is when inCall_ is set.
    if (!inCall_) {
        record("returnvalue", {value, L"outside-call"});
        return kFail;
    }
    answer_ = std::move(value);
    return kOk;
}

Result PlayerCore::gotoFrame(long frame) {
    if (!state_.movieLoaded)
        return kFail;
    if (frame < 0)
        return kInvalidArg;
    // Frames past the end stop at the last one: with 10 frames, frame 25 becomes 9.
    state_.frame = std::uint32_t(std::min<long>(frame, frameCount_ - 1));
    record("gotoframe", {number(frame)});
    if (!detached_)
        sink_.repaint();
    return kOk;
}

Result PlayerCore::gotoLabel(const std::wstring& target, const std::wstring& label) {
    record("gotolabel", {target, label});
    if (!state_.movieLoaded)
        return kFail;
    state_.labelTarget = target;
    state_.label = label;
    // Only a root target moves the current frame. Labels on other targets, or labels the movie
    // lacks, are stored and recorded but change nothing else.
    bool root = target.empty() || target == L"/" || target == L"_root" || target == L"_level0";
    if (auto frame = movie_->frameOfLabel(text::wideToUtf8(label)); root && frame) {
        state_.frame = *frame;
        if (!detached_)
            sink_.repaint();
    }
    return kOk;
}

Result PlayerCore::setVariable(const std::wstring& name, const std::wstring& value) {
    record("setvariable", {name, value});
    if (name.empty())
        return kInvalidArg;
    state_.variables[name] = value;
    return kOk;
}

Result PlayerCore::peekVariable(const std::wstring& name, std::wstring& value) const {
    // $version is answered from the version rather than from stored variables: version 10.1 gives
    // WIN 10,1,0,0.
    if (name == L"$version") {
        value =
            L"WIN " + number(state_.version.major) + L"," + number(state_.version.minor) + L",0,0";
        return kOk;
    }
    auto found = state_.variables.find(name);
    if (found == state_.variables.end()) {
        value.clear();
        return kFail;
    }
    value = found->second;
    return kOk;
}

Result PlayerCore::getVariable(const std::wstring& name, std::wstring& value) {
    Result result = peekVariable(name, value);
    record("getvariable", {name, result == kOk ? value : L"unset"});
    return result;
}

Result PlayerCore::setScaleMode(int mode) {
    // Like the other setters here, this records the request before validating it, so rejected
    // values appear in the record too.
    record("scalemode", {number(mode)});
    if (mode < 0 || mode > 3)
        return kInvalidArg;
    state_.scaleMode = ScaleMode(mode);
    if (!detached_)
        sink_.repaint();
    return kOk;
}

Result PlayerCore::setAlignMode(int mode) {
    record("align", {number(mode)});
    if (mode < 0 || mode > 15)
        return kInvalidArg;
    state_.alignMode = mode;
    if (!detached_)
        sink_.repaint();
    return kOk;
}

Result PlayerCore::setBackgroundColor(std::int32_t rgb) {
    // -1 restores the movie's own colour through effectiveBackground; any other value must fit in
    // 24 bits.
    record("backgroundcolor", {rgb == -1 ? L"-1" : hexColor(std::uint32_t(rgb))});
    if (rgb < -1 || rgb > 0xFFFFFF)
        return kInvalidArg;
    state_.backgroundColor = rgb;
    if (!detached_)
        sink_.repaint();
    return kOk;
}

Result PlayerCore::setBGColor(const std::wstring& color) {
    record("bgcolor", {color});
    state_.bgColor = color;
    // The text is kept even when it is rejected. A valid #FF8000 or FF8000 sets backgroundColor to
    // 0xFF8000.
    std::wstring digits = !color.empty() && color[0] == L'#' ? color.substr(1) : color;
    if (digits.size() != 6 || !std::all_of(digits.begin(), digits.end(),
                                           [](wchar_t c) { return std::iswxdigit(c) != 0; }))
        return kInvalidArg;
    state_.backgroundColor = std::int32_t(std::wcstoul(digits.c_str(), nullptr, 16));
    if (!detached_)
        sink_.repaint();
    return kOk;
}

Result PlayerCore::setScale(const std::wstring& scale) {
    record("scale", {scale});
    state_.scale = scale;
    std::wstring word = lower(scale);
    // Unknown words fall back to the default, as the player does.
    state_.scaleMode = word == L"noscale"    ? ScaleMode::NoScale
                       : word == L"exactfit" ? ScaleMode::ExactFit
                       : word == L"noborder" ? ScaleMode::NoBorder
                                             : ScaleMode::ShowAll;
    if (!detached_)
        sink_.repaint();
    return kOk;
}

Result PlayerCore::setWMode(const std::wstring& mode) {
    record("wmode", {mode});
    state_.wmode = mode;
    return kOk;
}

Result PlayerCore::setBase(const std::wstring& base) {
    record("base", {base});
    state_.base = base;
    return kOk;
}

Result PlayerCore::setFlashVars(const std::wstring& vars) {
    record("flashvars", {vars});
    state_.flashVars = vars;
    return kOk;
}

bool PlayerCore::advanceFrame() {
    // No frame steps during an outgoing call, which keeps script actions from running inside a
    // host callback.
    if (!state_.movieLoaded || inCall_ || detached_)
        return false;
    // The first frame shown is frame 0 as loaded. Later calls step forward and wrap to 0 after the
    // last frame.
    if (state_.framesShown > 0)
        state_.frame = (state_.frame + 1) % frameCount_;
    ++state_.framesShown;
    // The first frame is announced even when no script runs on it: harnesses
    // wait for it to know that the player is playing.
    const bool first = state_.framesShown == 1;
    if (first)
        record("frame", {number(1)});
    runDueActions(first);
    if (!detached_)
        sink_.repaint();
    return true;
}

void PlayerCore::runDueActions(bool announced) {
    unsigned generation = generation_;
    // Actions fire in script order once framesShown reaches their frame, and fired_ makes each
    // fire only once.
    for (std::size_t i = 0; i < script_.actions.size(); ++i) {
        if (fired_[i] || script_.actions[i].frame > state_.framesShown)
            continue;
        // A blocking WaitFor stays unfired and is retried on the next frame, until its URL can be
        // fetched.
        if (script_.actions[i].kind == swf::ScriptActionKind::WaitFor && !sink_.fetch(texts_[i][0]))
            break; // the gate is closed: later actions wait too
        // Frames other than the first are announced only when some action runs on them.
        if (!announced) {
            record("frame", {number(state_.framesShown)});
            announced = true;
        }
        fired_[i] = true;
        --state_.actionsPending;
        // Taken out (an action runs once): it may replace the script it came from.
        const swf::ScriptAction action = std::move(script_.actions[i]);
        const std::vector<std::wstring> texts = std::move(texts_[i]);
        perform(action, texts);
        // A replaced script means the indices no longer apply, so the loop stops; a detached
        // player runs nothing further.
        if (detached_ || generation != generation_)
            return;
    }
    // scriptdone is recorded on the frame whose actions finish the script, and not again on later
    // frames.
    if (announced && state_.actionsPending == 0)
        record("scriptdone");
}

void PlayerCore::perform(const swf::ScriptAction& action, const std::vector<std::wstring>& texts) {
    using Kind = swf::ScriptActionKind;
    // t holds the raw script texts and is used for numbers; texts holds the converted ones with
    // {formid} replaced.
    const auto& t = action.texts;
    switch (action.kind) {
    case Kind::Call:
        makeCall(buildInvokeRequest(texts[0], std::span(texts).subspan(1)));
        break;
    case Kind::RawCall:
        makeCall(texts[0]);
        break;
    case Kind::Expose:
        state_.callbacks[texts[0]] = texts[1];
        record("expose", {texts[0]});
        break;
    case Kind::Fetch:
        fetchResource(texts[0]);
        break;
    case Kind::LoadMovie:
        // An unparsable level becomes -1, which loadMovie records as invalid.
        loadMovie(swf::parseScriptInteger(t[0]).value_or(-1), texts[1]);
        break;
    case Kind::FsCommand:
        record("fscommand", {texts[0], texts[1]});
        if (!detached_)
            sink_.sendFsCommand(texts[0], texts[1]);
        break;
    case Kind::Close:
        record("close");
        if (!detached_)
            sink_.requestClose();
        break;
    case Kind::Quit: {
        // An unparsable exit code becomes 0.
        int code = swf::parseScriptInteger(t[0]).value_or(0);
        record("quit", {number(code)});
        if (!detached_)
            sink_.requestQuit(code);
        break;
    }
    case Kind::LoadBridged:
        loadBridged();
        break;
    case Kind::WaitFor:
        record("waited", {texts[0]});
        break;
    }
}

void PlayerCore::makeCall(const std::wstring& request) {
    if (state_.version.major < 8) {
        record("call", {request, L"unavailable"});
        return;
    }
    record("call", {request});
    if (detached_) {
        record("noanswer");
        return;
    }
    // answer_ is cleared before the call, so only a value set through setReturnValue during this
    // call counts.
    inCall_ = true;
    answer_.reset();
    sink_.sendFlashCall(request);
    inCall_ = false;
    if (answer_) {
        record("answer", {*answer_});
        if (keepAnswers_)
            state_.answers.push_back(std::move(*answer_));
    } else {
        record("noanswer");
    }
}

void PlayerCore::fetchResource(const std::wstring& url) {
    auto data = detached_ ? std::nullopt : sink_.fetch(resolveUrl(url));
    if (!data) {
        record("resource", {url, L"fail"});
        return;
    }
    std::uint32_t crc = std::uint32_t(crc32(0, nullptr, 0));
    // zlib takes at most 4 GiB a call; resources are far smaller, but be exact.
    for (std::size_t done = 0; done < data->size();) {
        // Parts of at most 1 GiB fit zlib's uInt length, and carrying crc across the parts gives
        // the CRC of the whole.
        std::size_t part = std::min<std::size_t>(data->size() - done, 1u << 30);
        crc = std::uint32_t(crc32(crc, data->data() + done, uInt(part)));
        done += part;
    }
    record("resource", {url, L"ok", number((long long)data->size()), hex32(crc)});
}

// The bridge movie loads the author's movie that the form wrote beside it,
// "~swd" + (form id + 1) + ".dat", into level 0.
void PlayerCore::loadBridged() {
    auto id = leadingNumber(state_.formId);
    // Form id 41abc gives ~swd42.dat; a form id that does not start with a digit gives
    // ~swdNaN.dat.
    std::wstring name = id ? L"~swd" + number(*id + 1) + L".dat" : L"~swdNaN.dat";
    // The file is looked for beside the bridge movie's own path. For a movie from memory the
    // folder is empty and the bare name is used.
    std::wstring folder = folderOf(moviePath_);
    record("loadmovie", {L"0", name});
    loadUrlIntoLevel0(folder + name, name);
}

} // namespace lyr::flash
