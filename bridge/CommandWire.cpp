#include "bridge/CommandWire.h"

#include "common/text/TextUtil.h"

#include <algorithm>
#include <bit>
#include <cstdint>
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

ExternalCallView cutExternalCallView(std::wstring_view request) {
    ExternalCallView call;

    const size_t firstQuote = request.find(L'"');
    if (firstQuote != npos) {
        const size_t secondQuote = request.find(L'"', firstQuote + 1);
        if (secondQuote != npos)
            call.name = request.substr(firstQuote + 1, secondQuote - firstQuote - 1);
    }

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
        for (const Replacement& e : entries_) {
            // Every entry's text is ASCII, or none takes the short road.
            if (e.find.empty() || !allAscii(e.find) || !allAscii(e.replacement))
                oneScan_ = false;
            else if (starts_.find(e.find[0]) == std::wstring::npos)
                starts_.push_back(e.find[0]);
        }
        oneScan_ = oneScan_ && !starts_.empty() && starts_.size() <= kMaxStarts;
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
                if (find.meets(output))
                    hazards_.push_back({i, find});
            }
        }
    }

    void apply(std::wstring& text) const {
        if (!applyInOneScan(text))
            for (const Replacement& e : entries_)
                replaceAllInPlace(text, e.find, e.replacement);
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
    static constexpr size_t kMaxStarts = 8;

    void append(const Replacement* table, size_t count) {
        entries_.insert(entries_.end(), table, table + count);
    }

    static bool isAscii(wchar_t c) { return static_cast<std::uint32_t>(c) < 128; }
    static bool allAscii(std::wstring_view text) {
        return std::all_of(text.begin(), text.end(), isAscii);
    }

    static bool matchesAt(const std::wstring& text, size_t at, std::wstring_view find) {
        if (text.size() - at < find.size())
            return false;
        for (size_t k = 1; k < find.size(); ++k)
            if (text[at + k] != find[k])
                return false;
        return true;
    }

    // Whether the text holds every character of the set that no output of
    // the entries that occurred supplies.
    static bool holdsTheRest(std::wstring_view text, const CharSet& needed,
                             const CharSet& supplied) {
        const std::uint64_t rest[2] = {needed.low & ~supplied.low, needed.high & ~supplied.high};
        for (unsigned half = 0; half < 2; ++half) {
            for (std::uint64_t bits = rest[half]; bits != 0; bits &= bits - 1) {
                const auto c = static_cast<wchar_t>(64 * half + std::countr_zero(bits));
                if (text.find(c) == std::wstring_view::npos)
                    return false;
            }
        }
        return true;
    }

    bool applyInOneScan(std::wstring& text) const {
        if (!oneScan_)
            return false;
        Occurrence found[kMaxOccurrences];
        size_t count = 0;
        std::uint64_t occurred = 0; // one bit per entry
        size_t coveredUntil = 0;
        const wchar_t* const data = text.data();
        const size_t size = text.size();
        // The next place of each character an entry starts with, found with
        // the library's (vectorised) character search.
        size_t next[kMaxStarts];
        const auto seek = [&](size_t k, size_t from) {
            const wchar_t* hit =
                from < size ? std::wmemchr(data + from, starts_[k], size - from) : nullptr;
            next[k] = hit ? static_cast<size_t>(hit - data) : npos;
        };
        for (size_t k = 0; k < starts_.size(); ++k)
            seek(k, 0);
        for (;;) {
            size_t k = 0;
            for (size_t m = 1; m < starts_.size(); ++m)
                if (next[m] < next[k])
                    k = m;
            const size_t i = next[k];
            if (i == npos)
                break;
            seek(k, i + 1);
            const wchar_t c = data[i];
            for (size_t e = 0; e < entries_.size(); ++e) {
                const std::wstring_view find = entries_[e].find;
                if (find[0] != c || !matchesAt(text, i, find))
                    continue;
                // Overlapping occurrences (or two entries at one place) depend on
                // the order of the entries; so does a removal, which joins its
                // neighbours; and the outputs need room in place.
                if (i < coveredUntil || count == kMaxOccurrences ||
                    entries_[e].replacement.empty() || entries_[e].replacement.size() > find.size())
                    return false;
                found[count++] = {i, e};
                occurred |= std::uint64_t{1} << e;
                coveredUntil = i + find.size();
            }
        }
        if (count == 0)
            return true;
        // A later entry's new occurrence would need an output of an entry that
        // occurred and, for the rest, characters of the text or of outputs.
        CharSet supplied;
        for (size_t e = 0; e < entries_.size(); ++e)
            if (occurred & (std::uint64_t{1} << e))
                supplied.addAll(outputs_[e]);
        for (const Hazard& h : hazards_)
            if ((occurred & (std::uint64_t{1} << h.entry)) &&
                holdsTheRest(text, h.needed, supplied))
                return false;

        wchar_t* const out = text.data();
        size_t write = found[0].at;
        size_t read = found[0].at;
        for (size_t k = 0; k < count; ++k) {
            const Replacement& e = entries_[found[k].entry];
            for (; read < found[k].at; ++read, ++write)
                out[write] = out[read];
            for (wchar_t r : e.replacement)
                out[write++] = r;
            read += e.find.size();
        }
        for (; read < size; ++read, ++write)
            out[write] = out[read];
        text.resize(write);
        return true;
    }

    std::vector<Replacement> entries_;
    std::vector<CharSet> outputs_;
    std::vector<Hazard> hazards_;
    std::wstring starts_; // the distinct first characters of the entries
    bool oneScan_ = true;
};

const EntrySequence& pieceTable() {
    static const EntrySequence sequence(kArgumentPieceTable);
    return sequence;
}

const EntrySequence& unescapeTable() {
    static const EntrySequence sequence(kArgumentUnescapeTable);
    return sequence;
}

const EntrySequence& pieceAndUnescapeTables() {
    static const EntrySequence sequence(kArgumentPieceTable, kArgumentUnescapeTable);
    return sequence;
}

// The pieces of the arguments text after its marker, each decoded by `tables`.
void cutArguments(std::wstring_view argumentsText, const EntrySequence& tables, ArgumentList& out) {
    out.clear();
    size_t marker = argumentsText.find(kEscapedArgumentMarker);
    size_t markerSize = kEscapedArgumentMarker.size();
    if (marker == npos) {
        marker = argumentsText.find(kArgumentMarker);
        markerSize = kArgumentMarker.size();
    }
    if (marker == npos)
        return;

    // Cut first, then drop the escaped quotes piece by piece: a quote entity
    // holds no comma, so no match can span two pieces and the result is the
    // same as dropping them from the whole text first.
    const std::wstring_view tail = argumentsText.substr(marker + markerSize);
    out.reserve(static_cast<size_t>(std::count(tail.begin(), tail.end(), L',')) + 1);
    size_t from = 0;
    for (;;) {
        const size_t comma = tail.find(L',', from);
        std::wstring& piece = out.emplace_back(tail.substr(from, comma - from));
        replaceAllInPlace(piece, kEscapedQuote, L"");
        tables.apply(piece);
        if (comma == npos)
            break;
        from = comma + 1;
    }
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
// of them, so one pass gives what the table applied entry by entry gives.
const wchar_t* resultEscapeOf(wchar_t c) {
    for (const Replacement& r : kResultEscapeTable)
        if (r.find.size() == 1 && r.find[0] == c)
            return r.replacement.data();
    return nullptr;
}

size_t firstToEscape(std::wstring_view result) {
    for (size_t i = 0; i < result.size(); ++i)
        if (resultEscapeOf(result[i]) != nullptr)
            return i;
    return npos;
}

std::wstring escapeFrom(std::wstring_view result, size_t first) {
    std::wstring out;
    out.reserve(result.size() + result.size() / 8 + 8);
    out.append(result.substr(0, first));
    for (size_t i = first; i < result.size(); ++i) {
        if (const wchar_t* escaped = resultEscapeOf(result[i]))
            out.append(escaped);
        else
            out.push_back(result[i]);
    }
    return out;
}

} // namespace

std::wstring escapeResult(std::wstring_view result) {
    const size_t first = firstToEscape(result);
    return first == npos ? std::wstring(result) : escapeFrom(result, first);
}

std::wstring takeEscapedResult(std::wstring&& result) {
    const size_t first = firstToEscape(result);
    return first == npos ? std::move(result) : escapeFrom(result, first);
}

} // namespace lyr::wire
