#pragma once
// What line building and the breakers keep for one paragraph, behind the
// prepared paragraph's `line_cache`: reshaped pieces and appended hyphens by
// (item, start, end), and the figures of the work done. Only line.cpp and
// linebreak.cpp see it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "glyve-layout/src/inline/breakpoints.hpp"
#include "glyve-layout/src/inline/line.hpp"
#include "glyve-layout/src/inline/shaped.hpp"

namespace glyve {

// A reshaped slice, a soft hyphen at one offset, or an item's soft hyphen
// at offset 0 from which the others are made.
enum class PieceKind : uint8_t { Reshape = 0, SoftHyphen = 1, SoftHyphenTemplate = 2 };

struct PieceKey {
    uint32_t item = 0;
    uint32_t start = 0;
    uint32_t end = 0;
    PieceKind kind = PieceKind::Reshape;
    friend bool operator==(const PieceKey&, const PieceKey&) = default;
};

struct PieceKeyHash {
    std::size_t operator()(const PieceKey& k) const noexcept {
        uint64_t h = (uint64_t{k.item} << 32) ^ (uint64_t{k.start} << 1) ^ (uint64_t{k.end} * 0x9E3779B97F4A7C15ull) ^
                     static_cast<uint64_t>(k.kind);
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return static_cast<std::size_t>(h);
    }
};

// A remembered safe-to-break answer: the breakers ask for the same few
// offsets (the live predecessors' ends, the current opportunity) over and
// over, and each answer is a binary search over the paragraph's glyphs.
struct SafeBreakMemo {
    uint32_t item = UINT32_MAX;
    uint32_t offset = 0;
    int32_t index = -1; // -1: not safe
};

// What measuring a candidate line reads of its end alone, kept for the last
// end measured: the breakers measure every candidate of one end in a row,
// and these facts were most of a candidate's cost. The head is taken from
// the paragraph's start, which is what any start at least three bytes
// before the end and before `layout_end` sees (the longest end suffix asked
// is three bytes, and trimming stops at a character it keeps). The rest
// belongs to the item candidates start in, `item`, and is filled in as a
// candidate first needs it.
struct LineEndMemo {
    std::size_t end = SIZE_MAX;
    BreakKind kind = BreakKind::Normal;
    bool justify = false;
    std::optional<LineEndDash> dash;
    bool append_hyphen = false;
    std::size_t layout_end = 0;
    std::size_t shaping_end = 0;
    bool compressed_end = false; // CJK compression at the layout end

    uint32_t item = UINT32_MAX; // the item the facts below are of
    bool plain = false;         // the line's only item, a sealed left-to-right text
    std::size_t t = 0;          // where its glyphs are cut at the end
    bool t_is_item_end = false;
    bool at_t_known = false;
    std::optional<std::size_t> at_t;
    // The first of its glyphs at or past the layout end, before the cut at
    // `t` and before the item's end; UINT32_MAX until asked.
    uint32_t kept_cut = UINT32_MAX;
    uint32_t kept_uncut = UINT32_MAX;
    uint32_t last_glyph = UINT32_MAX; // a last glyph asked, and whether it is CJ or CJK
    bool last_glyph_cjk = false;

    // As a new memo, but for `end` and `kind`, which are set next.
    void reset() noexcept {
        justify = false;
        dash.reset();
        append_hyphen = false;
        layout_end = 0;
        shaping_end = 0;
        compressed_end = false;
        item = UINT32_MAX;
        plain = false;
        t = 0;
        t_is_item_end = false;
        at_t_known = false;
        at_t.reset();
        kept_cut = UINT32_MAX;
        kept_uncut = UINT32_MAX;
        last_glyph = UINT32_MAX;
        last_glyph_cjk = false;
    }
};

// What a soft hyphen appended to the text of `item` adds to a line's
// measures; the breakers ask it at every hyphenation point.
struct HyphenMeasures {
    uint32_t item = UINT32_MAX;
    bool has_hyphen = false; // false: no font has one
    double width = 0, stretch = 0, shrink = 0;
    std::size_t justifiables = 0;
    bool last_cjk = false; // its last glyph is CJ or CJK punctuation
};

struct LineCache {
    // Direct-mapped, sized by the paragraph's text (`line_cache_of`): a
    // short paragraph asks few offsets, and a full table per paragraph
    // cost more to allocate than its answers saved.
    std::vector<SafeBreakMemo> safe_breaks;
    // Where the search for the next offset of `hint_item` starts
    // (`find_safe_to_break_from`).
    uint32_t hint_item = UINT32_MAX;
    std::size_t hint_glyph = 0;
    // None for a hyphen no font has.
    std::unordered_map<PieceKey, std::optional<ShapedText>, PieceKeyHash> pieces;
    LineBuildStats stats;
    LineEndMemo end_memo;
    HyphenMeasures hyphen_measures;
    // The break opportunities, recorded by the first pass that walks them
    // all, so that later passes over the paragraph skip segmentation and
    // hyphenation.
    std::vector<std::pair<uint32_t, BreakOpportunity>> opportunities;
    bool opportunities_known = false;
};

// Calls `step(end, opportunity)` for each break opportunity of `p`, from the
// cache when an earlier pass recorded them, else recording them.
template <class Step>
void cached_breakpoints(const PreparedParagraph& p, LineCache& cache, Step&& step) {
    if (cache.opportunities_known) {
        for (const auto& [at, opportunity] : cache.opportunities) step(std::size_t{at}, opportunity);
        return;
    }
    cache.opportunities.clear();
    line_breakpoints(p, [&](std::size_t at, BreakOpportunity opportunity) {
        cache.opportunities.emplace_back(static_cast<uint32_t>(at), opportunity);
        step(at, opportunity);
    });
    cache.opportunities_known = true;
}

// The paragraph's cache, made on first use.
LineCache& line_cache_of(const PreparedParagraph& p);

} // namespace glyve
