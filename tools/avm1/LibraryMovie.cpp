#include "tools/avm1/LibraryMovie.h"

#include "common/bytes/ByteWriter.h"
#include "flashhost/swf/MovieScript.h"
#include "flashhost/swf/TagCodes.h"
#include "tools/avm1/Compiler.h"
#include "tools/swf/Bits.h"
#include "tools/swf/SwfWriter.h"

#include <algorithm>

namespace lyr::avm1 {
namespace {

constexpr std::int32_t kStageWidth = 550;
constexpr std::int32_t kStageHeight = 400;
// SWF measures in twips, 20 to a pixel, so the stage is 11000 by 8000 twips.
constexpr std::int64_t kTwips = 20;
// The id DefineShape declares and the id PlaceObject2 places must stay equal.
constexpr std::uint16_t kShapeId = 1;

using bytes::putU16;

// A filled rectangle over the stage.
std::string placeholderShape() {
    const std::int64_t w = kStageWidth * kTwips;
    const std::int64_t h = kStageHeight * kTwips;
    std::string body;
    putU16(body, kShapeId);
    swf::putRect(body, w, h);
    body += std::string("\x01\x00\xFF\xFF\xFF\x00", 6); // one solid white fill, no lines
    body.push_back(0x10);                               // 1 fill bit, 0 line bits
    swf::BitWriter bits(body);
    // Style change: fill style 1, move to (0, 0).
    bits.put(0b000101, 6);
    bits.put(1, 5);
    bits.put(0, 1);
    bits.put(0, 1);
    bits.put(1, 1);
    // One field width serves every edge, enough for the larger of the two signed sizes.
    const unsigned width = std::max(swf::signedBits(w), swf::signedBits(h));
    // A straight edge along one axis: the edge and straight flags, the field width less 2 in four
    // bits, then a general-line flag of 0 and the axis flag before the delta.
    const auto edge = [&](bool vertical, std::int64_t delta) {
        bits.put(0b11, 2);
        bits.put(width - 2, 4);
        bits.put(0, 1);
        bits.put(vertical ? 1 : 0, 1);
        bits.put(static_cast<std::uint32_t>(delta), width);
    };
    // Right, down, left, up: the deltas sum to zero, closing the rectangle back at the origin.
    edge(false, w);
    edge(true, h);
    edge(false, -w);
    edge(true, -h);
    bits.put(0, 6); // end of shape
    bits.flush();
    return body;
}

std::string placeObject() {
    std::string body;
    body.push_back(0x02); // has a character
    putU16(body, 1);      // depth
    putU16(body, kShapeId);
    return body;
}

std::string scriptLimits() {
    std::string body;
    putU16(body, 2000);
    putU16(body, 65535);
    return body;
}

// The form id is read from the pool entry at markerIndex, so the index must match the order in
// which the compiler pooled the strings.
std::string standInScript(std::size_t markerIndex) {
    const std::string sync = "<{pell}>\"\"";
    swf::MovieScript script{
        swf::poolFormId(markerIndex),
        {
            swf::ScriptAction::rawCall(1, "<invoke name=\"lyr.hasEI\" returntype=\"xml\">"
                                          "<arguments><null/></arguments></invoke>"),
            swf::ScriptAction::call(1, "lyr.initialise", {"{formid}", sync}),
            swf::ScriptAction::call(1, "lyr.initforms", {"{formid}", sync}),
            swf::ScriptAction::loadBridged(1),
        }};
    return swf::encodeMovieScript(script);
}

// The frame of both kinds of movie; the stand-in's script goes after the
// actions when there is one.
std::string frameMovie(const std::string& actions, const std::string& standIn) {
    // Left uncompressed so that the constant-pool bytes, and the marker among them, appear
    // literally in the file where a form can find and overwrite them.
    swf::SwfWriter writer({.version = 8,
                           .width = kStageWidth,
                           .height = kStageHeight,
                           .frameRate = 12,
                           .compressed = false,
                           .fileAttributes = 0});
    writer.addTag(swf::kTagCodeScriptLimits, scriptLimits());
    writer.setBackgroundColor({0xFF, 0xFF, 0xFF});
    writer.addTag(swf::kTagCodeDefineShape, placeholderShape());
    writer.addTag(swf::kTagCodePlaceObject2, placeObject());
    writer.addTag(swf::kTagCodeDoAction, actions);
    if (!standIn.empty()) {
        writer.addTag(swf::kTagCodeMovieScript, standIn);
    }
    writer.showFrame();
    return writer.finish();
}

} // namespace

std::variant<std::string, Diagnostic> buildLibraryMovie(std::string_view source) {
    auto compiled = compileActions(source);
    if (auto* problem = std::get_if<Diagnostic>(&compiled)) {
        return *problem;
    }
    const CompiledActions& actions = std::get<CompiledActions>(compiled);
    // Only a pool entry equal to the whole marker counts; the marker inside a longer string does
    // not.
    const auto marker = std::find(actions.pool.begin(), actions.pool.end(), kFormIdMarker);
    if (marker == actions.pool.end()) {
        return Diagnostic{1, "the library never uses the form id marker \"" +
                                 std::string(kFormIdMarker) + "\""};
    }
    std::string movie = frameMovie(
        actions.bytes, standInScript(static_cast<std::size_t>(marker - actions.pool.begin())));
    const std::size_t first = movie.find(kFormIdMarker);
    if (movie.find(kFormIdMarker, first + 1) != std::string::npos) {
        return Diagnostic{1, "the form id marker \"" + std::string(kFormIdMarker) +
                                 "\" occurs more than once in the movie"};
    }
    return movie;
}

std::variant<std::string, Diagnostic> buildPlainMovie(std::string_view source) {
    auto compiled = compileActions(source);
    if (auto* problem = std::get_if<Diagnostic>(&compiled)) {
        return *problem;
    }
    return frameMovie(std::get<CompiledActions>(compiled).bytes, {});
}

} // namespace lyr::avm1
