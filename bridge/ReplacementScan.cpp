#include "bridge/ReplacementScan.h"

#include "common/text/TextUtil.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cwchar>

namespace lyr::wire {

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

bool matchesAt(std::wstring_view text, size_t at, std::wstring_view find) {
    if (text.size() - at < find.size())
        return false;
    for (size_t k = 0; k < find.size(); ++k)
        if (text[at + k] != find[k])
            return false;
    return true;
}

void ReplacementScan::prepare() {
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

void ReplacementScan::apply(std::wstring& text) const {
    Occurrence found[kMaxOccurrences];
    const size_t count = occurrences(text, found);
    if (count == kNotInOneScan)
        applyOneByOne(text);
    else if (count > 0)
        replaceInPlace(text, found, count);
}

void ReplacementScan::applyTo(std::wstring_view source, std::wstring& out) const {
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

void ReplacementScan::append(const Replacement* table, size_t count) {
    for (size_t i = 0; i < count; ++i)
        entries_.push_back(table[i]);
}

void ReplacementScan::addStart(wchar_t c) {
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

bool ReplacementScan::blockHasStart(const wchar_t* block) const {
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

void ReplacementScan::moveLeft(wchar_t* text, size_t& write, size_t& read, size_t count) {
    if (write != read && count < 16) {
        for (size_t k = 0; k < count; ++k)
            text[write + k] = text[read + k];
    } else if (write != read) {
        std::wmemmove(text + write, text + read, count);
    }
    write += count;
    read += count;
}

bool ReplacementScan::allAscii(std::wstring_view text) {
    return std::all_of(text.begin(), text.end(), isAscii);
}

bool ReplacementScan::holdsTheRest(std::wstring_view text, const CharSet& needed,
                                   const CharSet& supplied, const CharSet& seen) const {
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

size_t ReplacementScan::occurrences(std::wstring_view text,
                                    Occurrence (&found)[kMaxOccurrences]) const {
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
        std::uint64_t candidates = byFirst_[c] & bySecond_[isAscii(second) ? second : kNoCharacter];
        for (; candidates != 0; candidates &= candidates - 1) {
            const auto e = static_cast<size_t>(std::countr_zero(candidates));
            const std::wstring_view find = entries_[e].find;
            if (!matchesAt(text, i, find))
                continue;
            // Overlapping occurrences (or two entries at one place) depend on
            // the order of the entries; so does a removal, which joins its
            // neighbours; and the outputs need room in place.
            if (i < coveredUntil || count == kMaxOccurrences || entries_[e].replacement.empty() ||
                entries_[e].replacement.size() > find.size())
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

void ReplacementScan::applyOneByOne(std::wstring& text) const {
    for (const Replacement& e : entries_)
        replaceAllInPlace(text, e.find, e.replacement);
}

void ReplacementScan::replaceInPlace(std::wstring& text, const Occurrence* found,
                                     size_t count) const {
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

} // namespace lyr::wire
