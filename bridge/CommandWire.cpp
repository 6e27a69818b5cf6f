#include "bridge/CommandWire.h"

#include "common/text/TextUtil.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <cwchar>
#include <vector>

namespace lyr::wire {

namespace {

constexpr size_t npos = std::wstring_view::npos;

// The contents of the first `open`...`close` element at or after `from`;
// `next` receives the position just past the closing tag, or npos.
std::wstring_view elementText(std::wstring_view text, size_t from, size_t& next) {
    next = npos;
    const size_t open = text.find(kStringOpen, from);
    if (open == npos)
        return {};
    const size_t contentStart = open + kStringOpen.size();
    const size_t close = text.find(kStringClose, contentStart);
    if (close == npos)
        return {};
    next = close + kStringClose.size();
    return text.substr(contentStart, close - contentStart);
}

} // namespace

std::wstring_view externalCallName(std::wstring_view request) {
    const size_t firstQuote = request.find(L'"');
    if (firstQuote == npos)
        return {};
    const size_t secondQuote = request.find(L'"', firstQuote + 1);
    if (secondQuote == npos)
        return {};
    return request.substr(firstQuote + 1, secondQuote - firstQuote - 1);
}

ExternalCallView cutExternalCallView(std::wstring_view request) {
    ExternalCallView call;
    call.name = externalCallName(request);

    size_t afterFormId = npos;
    call.formIdText = elementText(request, 0, afterFormId);
    // Without a complete first element there is no second one to look for.
    if (afterFormId != npos) {
        size_t unused = npos;
        call.argumentsText = elementText(request, afterFormId, unused);
    }
    return call;
}

ExternalCall cutExternalCall(std::wstring_view request) {
    const ExternalCallView call = cutExternalCallView(request);
    return {std::wstring(call.name), std::wstring(call.formIdText),
            std::wstring(call.argumentsText)};
}

namespace {

void replaceAllInPlace(std::wstring& text, std::wstring_view find, std::wstring_view replacement) {
    if (replacement.size() > find.size()) {
        TextUtil::replaceAll(text, find, replacement);
        return;
    }
    if (find.empty())
        return;
    size_t pos = text.find(find);
    if (pos == std::wstring::npos)
        return;
    // Same matches as replaceAll (left to right, not overlapping, never
    // rescanning what was written): the write position never passes the read
    // position, so the text still to be searched is untouched.
    wchar_t* const data = text.data();
    size_t write = pos;
    size_t read = pos;
    while (pos != std::wstring::npos) {
        if (pos != read) {
            std::wmemmove(data + write, data + read, pos - read);
            write += pos - read;
        }
        std::wmemcpy(data + write, replacement.data(), replacement.size());
        write += replacement.size();
        read = pos + find.size();
        pos = text.find(find, read);
    }
    std::wmemmove(data + write, data + read, text.size() - read);
    text.resize(write + text.size() - read);
}

// Whether `find` stands in the text at `at`, compared in place: a library
// call costs more than the few characters of an escape.
bool matchesAt(std::wstring_view text, size_t at, std::wstring_view find) {
    if (text.size() - at < find.size())
        return false;
    for (size_t k = 0; k < find.size(); ++k)
        if (text[at + k] != find[k])
            return false;
    return true;
}

// The entries of one or more tables, applied in order with replace-all
// semantics. Most texts are decoded in one scan: every occurrence of every
// entry is found in the text as it stands, and when none of them overlap and
// no replacement can make a new occurrence of a later entry, replacing each
// where it stands is exactly what the entries applied one after another give.
// Any other text takes the plain road, entry by entry.
class EntrySequence {
  public:
    template <size_t... N> explicit EntrySequence(const Replacement (&... tables)[N]) {
        (append(tables, N), ...);
        oneScan_ = entries_.size() <= 64;
        for (size_t e = 0; e < entries_.size() && oneScan_; ++e) {
            // Every entry's text is ASCII, or none takes the short road.
            const Replacement& entry = entries_[e];
            if (entry.find.empty() || !allAscii(entry.find) || !allAscii(entry.replacement)) {
                oneScan_ = false;
                break;
            }
            const std::uint64_t bit = std::uint64_t{1} << e;
            if (byFirst_[entry.find[0]] == 0)
                addStart(entry.find[0]);
            byFirst_[entry.find[0]] |= bit;
            startSet_.add(entry.find[0]);
            if (entry.find.size() == 1) {
                for (std::uint64_t& mask : bySecond_)
                    mask |= bit;
            } else {
                bySecond_[entry.find[1]] |= bit;
            }
        }
        if (!oneScan_)
            return;
        // The pairs where an output of one entry shares a character with what a
        // later entry looks for: such an output might help make a new
        // occurrence, when the other characters are at hand.
        for (size_t i = 0; i < entries_.size(); ++i) {
            const CharSet output = CharSet::of(entries_[i].replacement);
            outputs_.push_back(output);
            for (size_t j = i + 1; j < entries_.size(); ++j) {
                const CharSet find = CharSet::of(entries_[j].find);
                if (find.meets(output)) {
                    hazards_.push_back({i, find});
                    hazardous_ |= std::uint64_t{1} << i;
                }
            }
        }
    }

    void apply(std::wstring& text) const {
        Occurrence found[kMaxOccurrences];
        const size_t count = occurrences(text, found);
        if (count == kNotInOneScan)
            applyOneByOne(text);
        else if (count > 0)
            replaceInPlace(text, found, count);
    }

    // The same with the text copied out of `source` on the way.
    void applyTo(std::wstring_view source, std::wstring& out) const {
        Occurrence found[kMaxOccurrences];
        const size_t count = occurrences(source, found);
        if (count == kNotInOneScan || count == 0) {
            out.assign(source);
            if (count != 0)
                applyOneByOne(out);
            return;
        }
        out.clear();
        size_t read = 0;
        for (size_t k = 0; k < count; ++k) {
            const Replacement& e = entries_[found[k].entry];
            out.append(source.substr(read, found[k].at - read)).append(e.replacement);
            read = found[k].at + e.find.size();
        }
        out.append(source.substr(read));
    }

  private:
    // A set of ASCII characters.
    struct CharSet {
        std::uint64_t low = 0, high = 0;
        void add(wchar_t c) { (c < 64 ? low : high) |= std::uint64_t{1} << (c & 63); }
        bool has(wchar_t c) const { return ((c < 64 ? low : high) >> (c & 63)) & 1; }
        bool meets(const CharSet& o) const { return (low & o.low) | (high & o.high); }
        bool within(const CharSet& o) const { return (low & ~o.low) == 0 && (high & ~o.high) == 0; }
        void addAll(const CharSet& o) {
            low |= o.low;
            high |= o.high;
        }
        static CharSet of(std::wstring_view text) {
            CharSet set;
            for (wchar_t c : text)
                set.add(c);
            return set;
        }
    };
    struct Hazard {
        size_t entry;
        CharSet needed;
    };
    struct Occurrence {
        size_t at;
        size_t entry;
    };
    static constexpr size_t kMaxOccurrences = 64;
    static constexpr size_t kNotInOneScan = npos;

    void append(const Replacement* table, size_t count) {
        for (size_t i = 0; i < count; ++i)
            entries_.push_back(table[i]);
    }

    void addStart(wchar_t c) {
        const auto unit = static_cast<Unit>(c);
        if (startCount_ == 0) {
            // The free slots repeat a start.
            for (Lanes& lanes : startLanes_)
                lanes = Lanes{} + unit;
        }
        if (startCount_ < kStartSlots)
            startLanes_[startCount_] = Lanes{} + unit;
        ++startCount_;
    }

    // Whether any of the next kBlock characters starts an entry, tested a
    // vector register at a time: most of a text is plain characters.
    using Unit = std::conditional_t<sizeof(wchar_t) == 2, std::uint16_t, std::uint32_t>;
    using Lanes = Unit __attribute__((vector_size(16)));
    static constexpr size_t kLanes = 16 / sizeof(Unit);
    static constexpr size_t kVectors = 4;
    static constexpr size_t kBlock = kVectors * kLanes;

    bool blockHasStart(const wchar_t* block) const {
        Lanes hits{};
        for (size_t v = 0; v < kVectors; ++v) {
            Lanes lanes;
            std::memcpy(&lanes, block + v * kLanes, sizeof lanes);
            for (size_t k = 0; k < kStartSlots; ++k)
                hits |= lanes == startLanes_[k];
        }
        std::uint64_t halves[2];
        std::memcpy(halves, &hits, sizeof halves);
        return (halves[0] | halves[1]) != 0;
    }

    // Moves `count` characters from `read` down to `write` and advances both;
    // the short moves between escapes are not worth a library call.
    static void moveLeft(wchar_t* text, size_t& write, size_t& read, size_t count) {
        if (write != read && count < 16) {
            for (size_t k = 0; k < count; ++k)
                text[write + k] = text[read + k];
        } else if (write != read) {
            std::wmemmove(text + write, text + read, count);
        }
        write += count;
        read += count;
    }

    static bool isAscii(wchar_t c) { return static_cast<std::uint32_t>(c) < 128; }
    static bool allAscii(std::wstring_view text) {
        return std::all_of(text.begin(), text.end(), isAscii);
    }

    // Whether the text holds every character of the set that no output of
    // the entries that occurred supplies.
    // The scan has met every start character the text holds (`seen`); the
    // text is searched only for the others.
    bool holdsTheRest(std::wstring_view text, const CharSet& needed, const CharSet& supplied,
                      const CharSet& seen) const {
        const std::uint64_t rest[2] = {needed.low & ~supplied.low, needed.high & ~supplied.high};
        for (unsigned half = 0; half < 2; ++half) {
            for (std::uint64_t bits = rest[half]; bits != 0; bits &= bits - 1) {
                const auto c = static_cast<wchar_t>(64 * half + std::countr_zero(bits));
                const bool held =
                    startSet_.has(c) ? seen.has(c) : text.find(c) != std::wstring_view::npos;
                if (!held)
                    return false;
            }
        }
        return true;
    }

    // Every occurrence of every entry in the text as it stands, in order, when
    // replacing each where it stands gives what the entries applied one after
    // another give; otherwise kNotInOneScan.
    size_t occurrences(std::wstring_view text, Occurrence (&found)[kMaxOccurrences]) const {
        if (!oneScan_)
            return kNotInOneScan;
        size_t count = 0;
        std::uint64_t occurred = 0; // one bit per entry
        size_t coveredUntil = 0;
        const wchar_t* const data = text.data();
        const size_t size = text.size();
        // One pass: blocks without a start character are skipped whole, the
        // others looked at character by character (the texts are short and
        // full of escapes, where a library search per hit costs more in calls
        // than it saves).
        CharSet seen; // the start characters met
        const bool byBlocks = startCount_ <= kStartSlots;
        size_t blockEnd = 0; // characters before it are looked at one by one
        for (size_t i = 0; i < size; ++i) {
            if (byBlocks && i >= blockEnd) {
                while (size - i >= kBlock && !blockHasStart(data + i))
                    i += kBlock;
                if (i == size)
                    break;
                blockEnd = i + kBlock;
            }
            const wchar_t c = data[i];
            if (!isAscii(c) || byFirst_[c] == 0)
                continue;
            seen.add(c);
            const wchar_t second = i + 1 < size ? data[i + 1] : kNoCharacter;
            std::uint64_t candidates =
                byFirst_[c] & bySecond_[isAscii(second) ? second : kNoCharacter];
            for (; candidates != 0; candidates &= candidates - 1) {
                const auto e = static_cast<size_t>(std::countr_zero(candidates));
                const std::wstring_view find = entries_[e].find;
                if (!matchesAt(text, i, find))
                    continue;
                // Overlapping occurrences (or two entries at one place) depend on
                // the order of the entries; so does a removal, which joins its
                // neighbours; and the outputs need room in place.
                if (i < coveredUntil || count == kMaxOccurrences ||
                    entries_[e].replacement.empty() || entries_[e].replacement.size() > find.size())
                    return kNotInOneScan;
                found[count++] = {i, e};
                occurred |= std::uint64_t{1} << e;
                coveredUntil = i + find.size();
            }
        }
        if (count == 0)
            return 0;
        // A later entry's new occurrence would need an output of an entry that
        // occurred and, for the rest, characters of the text or of outputs.
        if ((occurred & hazardous_) == 0)
            return count;
        CharSet supplied;
        for (std::uint64_t bits = occurred; bits != 0; bits &= bits - 1)
            supplied.addAll(outputs_[static_cast<size_t>(std::countr_zero(bits))]);
        for (const Hazard& h : hazards_)
            if ((occurred & (std::uint64_t{1} << h.entry)) &&
                holdsTheRest(text, h.needed, supplied, seen))
                return kNotInOneScan;
        return count;
    }

    void applyOneByOne(std::wstring& text) const {
        for (const Replacement& e : entries_)
            replaceAllInPlace(text, e.find, e.replacement);
    }

    void replaceInPlace(std::wstring& text, const Occurrence* found, size_t count) const {
        const size_t size = text.size();
        wchar_t* const out = text.data();
        size_t write = found[0].at;
        size_t read = found[0].at;
        for (size_t k = 0; k < count; ++k) {
            const Replacement& e = entries_[found[k].entry];
            moveLeft(out, write, read, found[k].at - read);
            for (wchar_t r : e.replacement)
                out[write++] = r;
            read = found[k].at + e.find.size();
        }
        moveLeft(out, write, read, size - read);
        text.resize(write);
    }

    std::vector<Replacement> entries_;
    std::vector<CharSet> outputs_;
    std::vector<Hazard> hazards_;
    std::uint64_t hazardous_ = 0; // the entries some hazard starts from
    // Per ASCII character, the entries whose text starts with it, and those
    // whose second character it is (or that have none): a place is checked
    // only against the entries both admit. The last slot stands for the end
    // of the text and for any other character.
    static constexpr wchar_t kNoCharacter = 128;
    static constexpr size_t kStartSlots = 4;
    Lanes startLanes_[kStartSlots] = {}; // each start in every lane
    CharSet startSet_;
    size_t startCount_ = 0;
    std::uint64_t byFirst_[129] = {};
    std::uint64_t bySecond_[129] = {};
    bool oneScan_ = true;
};

// The escaped quotes are dropped before the argument tables apply: the
// removal leads each sequence of the argument pieces. A removal sends a text
// the plain road, so the cutting below trims the quotes around a piece first.
constexpr Replacement kQuoteRemoval[] = {{kEscapedQuote, L""}};

const EntrySequence& pieceTable() {
    static const EntrySequence sequence(kQuoteRemoval, kArgumentPieceTable);
    return sequence;
}

const EntrySequence& unescapeTable() {
    static const EntrySequence sequence(kArgumentUnescapeTable);
    return sequence;
}

const EntrySequence& pieceAndUnescapeTables() {
    static const EntrySequence sequence(kQuoteRemoval, kArgumentPieceTable, kArgumentUnescapeTable);
    return sequence;
}

// The pieces of the arguments text after its marker, each decoded by `tables`.
void cutArguments(std::wstring_view argumentsText, const EntrySequence& tables, ArgumentList& out) {
    size_t marker = argumentsText.find(kEscapedArgumentMarker);
    size_t markerSize = kEscapedArgumentMarker.size();
    if (marker == npos) {
        marker = argumentsText.find(kArgumentMarker);
        markerSize = kArgumentMarker.size();
    }
    if (marker == npos) {
        out.clear();
        return;
    }

    // Cut first, then drop the escaped quotes piece by piece: a quote entity
    // holds no comma, so no match can span two pieces and the result is the
    // same as dropping them from the whole text first. The quotes at either
    // end of a piece are trimmed as it is copied out; they are matches of the
    // removal as they stand (the entity cannot overlap itself) and the rest
    // holds the same matches. The texts already in `out` are written over,
    // so a list used again keeps its buffers.
    const std::wstring_view tail = argumentsText.substr(marker + markerSize);
    size_t used = 0;
    size_t from = 0;
    for (;;) {
        const size_t comma = tail.find(L',', from);
        std::wstring_view source = tail.substr(from, comma - from);
        while (matchesAt(source, 0, kEscapedQuote))
            source.remove_prefix(kEscapedQuote.size());
        while (source.size() >= kEscapedQuote.size() &&
               matchesAt(source, source.size() - kEscapedQuote.size(), kEscapedQuote))
            source.remove_suffix(kEscapedQuote.size());
        std::wstring& piece = used < out.size() ? out[used] : out.emplace_back();
        ++used;
        tables.applyTo(source, piece);
        if (comma == npos)
            break;
        from = comma + 1;
    }
    out.resize(used);
}

} // namespace

void applyTable(std::wstring& text, const Replacement* table, size_t count) {
    for (size_t i = 0; i < count; ++i)
        replaceAllInPlace(text, table[i].find, table[i].replacement);
}

void parseArguments(std::wstring_view argumentsText, ArgumentList& out) {
    cutArguments(argumentsText, pieceTable(), out);
}

void parseAndUnescapeArguments(std::wstring_view argumentsText, ArgumentList& out) {
    cutArguments(argumentsText, pieceAndUnescapeTables(), out);
}

void unescapeArgument(std::wstring& argument) {
    unescapeTable().apply(argument);
}

namespace {

// The result table's finds are single characters and no replacement holds one
// of them, so one pass gives what the table applied entry by entry gives. Per
// ASCII character, its replacement, or nothing.
using ResultEscapes = std::array<std::wstring_view, 128>;

const ResultEscapes& resultEscapes() {
    static const ResultEscapes escapes = [] {
        ResultEscapes table{};
        for (const Replacement& r : kResultEscapeTable)
            if (r.find.size() == 1 && static_cast<std::uint32_t>(r.find[0]) < table.size())
                table[static_cast<size_t>(r.find[0])] = r.replacement;
        return table;
    }();
    return escapes;
}

const std::wstring_view* escapeOf(const ResultEscapes& escapes, wchar_t c) {
    const auto index = static_cast<std::uint32_t>(c);
    return index < escapes.size() && !escapes[index].empty() ? &escapes[index] : nullptr;
}

} // namespace

std::wstring escapeResult(std::wstring_view result) {
    std::wstring out;
    appendEscapedResult(out, result);
    return out;
}

void appendEscapedResult(std::wstring& out, std::wstring_view result) {
    // Room for the usual answer at once: a few characters to escape.
    out.reserve(out.size() + result.size() + result.size() / 8 + 8);
    const ResultEscapes& escapes = resultEscapes();
    size_t copied = 0;
    for (size_t i = 0; i < result.size(); ++i) {
        if (const std::wstring_view* escaped = escapeOf(escapes, result[i])) {
            out.append(result.substr(copied, i - copied)).append(*escaped);
            copied = i + 1;
        }
    }
    out.append(result.substr(copied));
}

} // namespace lyr::wire
