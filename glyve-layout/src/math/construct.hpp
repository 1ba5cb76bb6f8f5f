#pragma once
// What the layouters of the math constructs share (radicals, fractions,
// tables, attachments, accents, lines and cancel strokes): the font's math
// constants at the size in effect, the rule drawn in math, and writable
// access to a glyph item's stretch requests.
//
// Each layouter appends one frame fragment to the context, or fails with the
// first error of one of its parts and appends nothing.

#include "glyve-layout/src/math/context.hpp"
#include "glyve-layout/src/math/fragment/raw_length.hpp"
#include "glyve-library/src/math/math_constants.hpp"

namespace glyve {

// One font's constants (em) at one size: `c` is a constant in absolute
// units, `cd` picks the display variant in display size. A product that is
// not finite counts 0.
struct MathMetrics {
    Font font;
    Abs size;
    bool display = false;

    using Field = double FontMathConstants::*;
    double raw(Field field) const { return math_finite(font.math_constants().*field * size.to_raw()); }
    Abs c(Field field) const { return Abs::from_raw(raw(field)); }
    Abs cd(Field plain, Field in_display) const { return c(display ? in_display : plain); }
};

// The font and size of a laid-out part: a glyph's own; otherwise the current
// math font with a frame's font size, or the size in effect under `styles`.
MathMetrics math_metrics_of(const MathContext& ctx, const MathFragment& part, const StyleChain& styles,
                            bool display);
// The current math font at the size in effect under `styles`.
MathMetrics math_metrics_here(const MathContext& ctx, const StyleChain& styles, bool display);

// A rule of `thickness` whose centre line starts at `origin` and runs
// `length` to the right: a line in the text fill (made relative to the
// parent), butt cap, miter join, limit 4; with a text stroke set, the filled
// and outlined rectangle of the same band.
void math_rule(Frame& frame, Point origin, Abs length, Abs thickness, const StyleChain& styles, Span span);

// The glyph payload of a component item, writable: the equation's layout
// owns its IR outright, and only this layout thread writes stretch targets.
GlyphPayload* math_writable_glyph(const MathItem& item);
// Sets an unset target of the request; true when it did.
bool math_target_request(std::optional<StretchRequest>& request, Abs length);

// The part laid out into one frame (`layout_item_to_fragment`, then
// `fragment_to_frame`).
SourceResult<Frame> layout_math_part_frame(MathContext& ctx, const MathItem& item, const StyleChain& styles);

// A fragment's italics correction (0 for spaces and tags) and text-likeness
// (a glyph that is not an extended shape, a frame marked text-like).
Abs fragment_italics(const MathFragment& f) noexcept;
bool fragment_text_like(const MathFragment& f) noexcept;

// The layouters (fraction.cpp, radical.cpp, scripts.cpp, table.cpp,
// accent.cpp, lines.cpp).
SourceResult<std::monostate> layout_math_fraction(const FractionPayload& frac, MathContext& ctx,
                                                  const StyleChain& styles, const MathComponent& item);
SourceResult<std::monostate> layout_math_skewed_fraction(const SkewedFractionPayload& frac, MathContext& ctx,
                                                         const StyleChain& styles, MathSize math_size,
                                                         std::optional<MathClass> math_class);
SourceResult<std::monostate> layout_math_radical(const RadicalPayload& root, MathContext& ctx,
                                                 const StyleChain& styles, const MathComponent& item);
SourceResult<std::monostate> layout_math_scripts(const ScriptsPayload& scripts, MathContext& ctx,
                                                 const StyleChain& styles, MathSize math_size,
                                                 std::optional<MathClass> math_class);
void layout_math_primes(uint64_t count, MathContext& ctx, const StyleChain& styles, const MathComponent& item);
SourceResult<std::monostate> layout_math_table(const TablePayload& table, MathContext& ctx, const StyleChain& styles,
                                               const MathComponent& item);
SourceResult<std::monostate> layout_math_accent(const AccentPayload& accent, MathContext& ctx,
                                                const StyleChain& styles, MathSize math_size,
                                                std::optional<MathClass> math_class);
SourceResult<std::monostate> layout_math_line(const LinePayload& line, MathContext& ctx, const StyleChain& styles,
                                              const MathComponent& item);
SourceResult<std::monostate> layout_math_cancel(const CancelPayload& cancel, MathContext& ctx,
                                                const StyleChain& styles, const MathComponent& item);

} // namespace glyve
