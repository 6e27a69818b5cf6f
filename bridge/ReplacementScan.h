// Replacement tables applied in one scan of the text: the fast road of the
// command wire's decoding. The entries of one or more tables are applied in
// order with replace-all semantics. Most texts are decoded in one scan: every
// occurrence of every entry is found in the text as it stands, and when none
// of them overlap and no replacement can make a new occurrence of a later
// entry, replacing each where it stands is exactly what the entries applied
// one after another give. Any other text takes the plain road, entry by
// entry (replaceAllInPlace), which is the reference the tests compare with.
#pragma once

#include "bridge/CommandWire.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lyr::wire {

// TextUtil::replaceAll done in place where the replacement is no longer than
// what it replaces.
void replaceAllInPlace(std::wstring& text, std::wstring_view find, std::wstring_view replacement);

// Whether `find` stands in the text at `at`, compared in place: a library
// call costs more than the few characters of an escape.
bool matchesAt(std::wstring_view text, size_t at, std::wstring_view find);

class ReplacementScan {
  public:
    template <size_t... N> explicit ReplacementScan(const Replacement (&... tables)[N]) {
        (append(tables, N), ...);
        prepare();
    }

    void apply(std::wstring& text) const;
    // The same with the text copied out of `source` on the way.
    void applyTo(std::wstring_view source, std::wstring& out) const;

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
    static constexpr size_t kNotInOneScan = std::wstring_view::npos;

    void append(const Replacement* table, size_t count);
    // Builds the look-up tables of the one scan once every entry is in.
    void prepare();

    void addStart(wchar_t c);

    // Whether any of the next kBlock characters starts an entry, tested a
    // vector register at a time: most of a text is plain characters.
    using Unit = std::conditional_t<sizeof(wchar_t) == 2, std::uint16_t, std::uint32_t>;
    using Lanes = Unit __attribute__((vector_size(16)));
    static constexpr size_t kLanes = 16 / sizeof(Unit);
    static constexpr size_t kVectors = 4;
    static constexpr size_t kBlock = kVectors * kLanes;

    bool blockHasStart(const wchar_t* block) const;

    // Moves `count` characters from `read` down to `write` and advances both;
    // the short moves between escapes are not worth a library call.
    static void moveLeft(wchar_t* text, size_t& write, size_t& read, size_t count);

    static bool isAscii(wchar_t c) { return static_cast<std::uint32_t>(c) < 128; }
    static bool allAscii(std::wstring_view text);

    // Whether the text holds every character of the set that no output of
    // the entries that occurred supplies.
    // The scan has met every start character the text holds (`seen`); the
    // text is searched only for the others.
    bool holdsTheRest(std::wstring_view text, const CharSet& needed, const CharSet& supplied,
                      const CharSet& seen) const;

    // Every occurrence of every entry in the text as it stands, in order, when
    // replacing each where it stands gives what the entries applied one after
    // another give; otherwise kNotInOneScan.
    size_t occurrences(std::wstring_view text, Occurrence (&found)[kMaxOccurrences]) const;

    void applyOneByOne(std::wstring& text) const;

    void replaceInPlace(std::wstring& text, const Occurrence* found, size_t count) const;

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

} // namespace lyr::wire
