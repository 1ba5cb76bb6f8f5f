#pragma once
// Glyph stretching: delimiters, radicals, arrows, accents and large
// operators grow to the size of what they go with, by a size variant of the
// font or by an assembly of parts.
//
// `stretch_decision` turns a glyph item's two requests into what to do. Per
// axis: without a request nothing; otherwise the target T = R.ratio × B +
// R.length (R the relative size, B the base: the request's own, the display
// operator height for a Large glyph in display size on the vertical axis,
// else the glyph's own extent) and the short fall F; a glyph with a
// construction on the axis stretches, one without is too small when its
// extent (the outline's included) stays below T − F. Both axes stretching is
// a font fault, reported by the caller.
//
// `stretch_fragment` scans the variants in font order for the first that
// reaches T − F (the last one stands when none does and there is no
// assembly), else assembles towards T itself: extenders repeated r times,
// r growing from 0 until the parts reach T or r reaches 1024, the connector
// overlaps then shrunk evenly (never below the font's minimum) to meet T
// exactly. An assembly without parts counts as absent. Vertical stretching
// always ends centred on the math axis.
//
// The choice of variant and the assembly plan are pure functions over the
// font's records, so their rules can be checked with records built by hand.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "glyve-layout/src/math/fragment/glyph.hpp"
#include "glyve-library/src/introspection/sink.hpp"
#include "glyve-library/src/math/ir/stretch.hpp"
#include "glyve-library/src/text/font_math.hpp"

namespace glyve {

inline constexpr std::size_t kMaxAssemblyRepeats = 1024;

enum class StretchKind : uint8_t { None, Stretch, Both, TooSmall };

struct StretchDecision {
    StretchKind kind = StretchKind::None;
    MathAxis axis = MathAxis::Vertical;
    Abs target;
    Abs short_fall;
    friend bool operator==(const StretchDecision&, const StretchDecision&) = default;
};

StretchDecision stretch_decision(const GlyphFragment& fragment, const std::optional<StretchRequest>& horizontal,
                                 const std::optional<StretchRequest>& vertical);

void stretch_fragment(GlyphFragment& fragment, TrackedSink sink, MathAxis axis, Abs target, Abs short_fall);
// The same with the construction and minimum overlap given (font units).
void stretch_fragment_with(GlyphFragment& fragment, TrackedSink sink, MathAxis axis, Abs target, Abs short_fall,
                           const GlyphConstruction* construction, int32_t min_overlap);

// The variant chosen for `goal` (T − F): starting from the glyph itself at
// its current extent, each variant in turn until one reaches the goal.
// Lengths in raw `Abs` units; `s` the font size, `u` units per em.
struct VariantChoice {
    uint16_t glyph = 0;
    double advance = 0;
};
VariantChoice choose_variant(const GlyphConstruction& construction, uint16_t glyph, double current, double goal,
                             double s, double u);

// One glyph of an assembly with its advance along the axis (raw units).
struct AssemblyGlyph {
    uint16_t glyph = 0;
    double advance = 0;
    uint16_t part = 0; // its index in the assembly's parts
};
struct AssemblyPlan {
    std::vector<AssemblyGlyph> glyphs;
    double full = 0;
    double ratio = 0;
    std::size_t repeats = 0;
    bool overlap_below_minimum = false;
};
AssemblyPlan plan_assembly(const GlyphAssembly& assembly, double s, double u, int32_t min_overlap, double target);

// The second hint of the font warnings.
inline constexpr std::string_view kFontBugReportHint = "please report this problem to the makers of Velmo, naming the font";
// The `Both` warning at `span`, with its hints.
SourceDiagnostic both_constructions_warning(Span span);

} // namespace glyve
