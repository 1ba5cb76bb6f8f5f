#pragma once
// Line building: a byte range of a prepared paragraph, ending at a break
// opportunity, becomes a `BuiltLine`: its items in visual order, the text
// items the range cuts narrowed or reshaped, trailing spaces and weak
// spacing trimmed, a hyphen where the line ends inside a word (and one
// repeated at the start after a hard hyphen in the languages that want it),
// CJK punctuation at the edges compressed, and the measures the breakers
// and commit read.
//
// The breakers measure a candidate for every live predecessor at every
// opportunity (`measure_line`, which builds only the uncommon ones) and
// build the lines they keep, so a line built must cost no allocation and no
// shaping in the common case:
//   - an uncut item is referenced; a cut `TextRun` is an owned copy that
//     shares the item's `GlyphBuffer` with a narrower kept range (one count
//     increment);
//   - a cut at a glyph boundary that is not safe to break reshapes only the
//     text between the cut and the nearest safe boundary inside the slice;
//     the glyphs on the other side are reused as a second entry of the same
//     item. HarfBuzz's safe-to-break guarantee makes the pieces together
//     equal to a reshape of the whole slice;
//   - reshaped pieces and appended hyphens are cached per paragraph by
//     (item, start, end), because the exact pass asks for the same cut from
//     many predecessors; a hyphenation point is shaped at most twice, once as
//     a line end and once as a line start;
//   - the measures are computed once, here, from the buffers' prefix sums.
// A line never changes a prepared item: a glyph change first copies the
// entry's kept glyphs into a buffer of its own.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "glyve-layout/src/inline/breakpoints.hpp"
#include "glyve-layout/src/inline/par_records.hpp"
#include "glyve-layout/src/inline/prepare.hpp"
#include "glyve-utils/src/small_vec.hpp"

namespace glyve {

struct Engine;

// How a line ends: with an appended hyphen glyph, a hyphen of the text, or
// an en or em dash of the text.
enum class LineEndDash : uint8_t { SoftHyphen, HardHyphen, EnEmDash };

// The logical index of a hyphen appended at the line end: after every item.
inline constexpr uint32_t kAppendedHyphenIndex = UINT32_MAX;

// One item of a line: a reference to a prepared item, or an item the line
// owns (cut, changed or new). Several entries may come from one item.
struct LineEntry {
    uint32_t logical_index = 0; // 0 for a repeated hyphen at the start
    const ParItem* ref = nullptr;
    std::optional<ParItem> owned;

    // User-provided, so that a line's inline slots are not zero-filled
    // before construction: the disengaged item needs no bytes set.
    LineEntry() noexcept {}

    const ParItem& item() const noexcept { return owned ? *owned : *ref; }
    bool is_owned() const noexcept { return owned.has_value(); }
};

// The line's item, copied into it first when it is still a reference.
ParItem& line_entry_make_owned(LineEntry& entry);

// Over the `TextRun` entries' kept glyphs, except `fractions` and
// `negative_items`.
struct LineMeasures {
    Abs stretchability;
    Abs shrinkability;
    std::size_t justifiables = 0; // one less when the last glyph is CJ or CJK punctuation
    Fraction fractions = Fraction::of(0);
    bool negative_items = false; // a negative spacing or a frame of negative width
};

// An empty line (no items, width 0, not justified, no dash) stands for the
// absence of a previous line.
struct BuiltLine {
    SmallVec<LineEntry, 4> items; // visual order, left to right
    std::size_t start = 0;        // the bytes it was built from
    std::size_t end = 0;
    Abs width;                    // natural
    bool justify = false;
    std::optional<LineEndDash> dash;
    LineMeasures m;
};

// The line [start, end) of `p`, ending at `opportunity`; `previous` is the
// line before it (null or empty at the paragraph's start). The range lies
// on character boundaries.
BuiltLine build_line(Engine& engine, const PreparedParagraph& p, std::size_t start, std::size_t end,
                     BreakOpportunity opportunity, const BuiltLine* previous);

// What the breakers cost a candidate by: a line's measures.
struct LineSummary {
    Abs width;
    bool justify = false;
    std::optional<LineEndDash> dash;
    LineMeasures m;
};
inline LineSummary line_summary_of(const BuiltLine& line) { return {line.width, line.justify, line.dash, line.m}; }

// The summary of the line `build_line` makes of the same arguments. Most
// candidates are one text item cut at safe points, perhaps with an appended
// soft hyphen and no CJK at their edges: those are measured from the
// item's sums without building anything, and `built` is left empty; any
// other line is built and left in `built`. The breakers build only the
// lines they keep.
LineSummary measure_line(Engine& engine, const PreparedParagraph& p, std::size_t start, std::size_t end,
                         BreakOpportunity opportunity, const BuiltLine* previous, std::optional<BuiltLine>& built);

// Whether a hard hyphen ending a line in `lang` is repeated at the start of
// the next line, whose text is `next_line`.
bool repeats_hard_hyphen(const Lang& lang, std::string_view next_line) noexcept;

// What line building did on `p` so far, for the benchmark's figures.
struct LineBuildStats {
    std::size_t built = 0;     // lines
    std::size_t measured = 0;  // candidates measured without building them
    std::size_t estimated = 0; // candidates costed from prefix sums
    std::size_t reshaped = 0; // pieces shaped anew (cache misses)
    std::size_t reused = 0;   // pieces found in the cache
};
LineBuildStats line_build_stats(const PreparedParagraph& p) noexcept;

} // namespace glyve
