#pragma once
// Per-side and per-corner settings, sizings and spacings as values: their
// casts from markup (with the dictionary forms and their key precedence),
// the values fields read back as, equality and the words element hashes
// feed. Every side or corner may be unset, so that an outer set rule or the
// default supplies it.
//
// Side dictionaries take "rest", then "x" and "y", then the four sides, so
// that a side key beats its axis key, which beats "rest"; corner
// dictionaries let a corner key beat the vertical side, which beats the
// horizontal side, which beats "rest". A bad value under a recognised key is
// reported before any stray key.

#include <optional>
#include <string_view>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/stroke.hpp"

namespace glyve {

// Four sides in the order left, top, right, bottom.
template <class T>
struct Sides {
    std::optional<T> left, top, right, bottom;

    static Sides splat(const std::optional<T>& v) { return Sides{v, v, v, v}; }
    // Three comparisons, in side order.
    bool is_uniform() const { return left == top && top == right && right == bottom; }
    friend bool operator==(const Sides&, const Sides&) = default;
};

// Four corners in the order top-left, top-right, bottom-right, bottom-left.
template <class T>
struct Corners {
    std::optional<T> top_left, top_right, bottom_right, bottom_left;

    static Corners splat(const std::optional<T>& v) { return Corners{v, v, v, v}; }
    bool is_uniform() const {
        return top_left == top_right && top_right == bottom_right && bottom_right == bottom_left;
    }
    friend bool operator==(const Corners&, const Corners&) = default;
};

// A side's stroke: none (no stroke on that side) or a stroke; unset is the
// outer optional of `Sides`.
using SideStroke = std::optional<Stroke>;

// Auto, a relative length or a fraction; the kinds' numbers are the words
// hashes feed.
struct Sizing {
    enum class Kind : uint8_t { Auto = 0, Rel = 1, Fr = 2 };
    Kind kind = Kind::Auto;
    Rel rel{};
    Fraction fr{};

    static Sizing auto_() { return Sizing{}; }
    static Sizing of_rel(Rel r) { return Sizing{Kind::Rel, r, {}}; }
    static Sizing of_fr(Fraction f) { return Sizing{Kind::Fr, {}, f}; }
    friend bool operator==(const Sizing&, const Sizing&) = default;
};

// A relative length or a fraction.
struct Spacing {
    enum class Kind : uint8_t { Rel = 0, Fr = 1 };
    Kind kind = Kind::Rel;
    Rel rel{};
    Fraction fr{};

    static Spacing of_rel(Rel r) { return Spacing{Kind::Rel, r, {}}; }
    static Spacing of_fr(Fraction f) { return Spacing{Kind::Fr, {}, f}; }
    friend bool operator==(const Spacing&, const Spacing&) = default;
};

HintedResult<Sides<Rel>> cast_sides_rel(Value value);
HintedResult<Corners<Rel>> cast_corners_rel(Value value);
HintedResult<Sides<SideStroke>> cast_sides_stroke(Value value);
// None (no paint) or a paint.
HintedResult<std::optional<Paint>> cast_option_paint(Value value);
HintedResult<Sizing> cast_sizing(Value value);
HintedResult<Spacing> cast_spacing(Value value);
HintedResult<Smart<Rel>> cast_smart_rel(Value value);
HintedResult<Smart<Spacing>> cast_smart_spacing(Value value);

// What a stroke argument accepts: length, color, gradient, tiling,
// dictionary, stroke, none. Built once.
const CastInfo& stroke_input_cast_info();

// The single value when uniform and set, else a dictionary of the set sides
// (the empty dictionary when none is).
Value sides_rel_into_value(const Sides<Rel>& sides);
Value corners_rel_into_value(const Corners<Rel>& corners);
Value sides_stroke_into_value(const Sides<SideStroke>& sides);
Value sizing_into_value(const Sizing& sizing);
// The simplest value that holds it: a fraction, a length when the ratio is
// zero, a ratio when the length is, else the relative length.
Value spacing_into_value(const Spacing& spacing);

// For each side in turn: presence, then ratio, absolute and em part.
void sides_rel_hash(const Sides<Rel>& sides, Sip13Hasher128& h);
// The same over the four corners (the element writes the presence of the
// whole first).
void corners_rel_hash(const Corners<Rel>& corners, Sip13Hasher128& h);
// For each side: presence, then 0 for none or 1 and the stroke's words.
void sides_stroke_hash(const Sides<SideStroke>& sides, Sip13Hasher128& h);
// The variant index, then the relative length or the fraction.
void sizing_hash(const Sizing& sizing, Sip13Hasher128& h);
// 0 for auto, else 1, the variant index and the value.
void smart_spacing_hash(const Smart<Spacing>& spacing, Sip13Hasher128& h);

// Debug forms: "Sides::splat(Some(0% + 1pt))" when uniform, else the
// struct of the four sides, each "None" or "Some(..)".
void debug_sides_rel(const Sides<Rel>& sides, DebugFormatter& f);
void debug_corners_rel(const Corners<Rel>& corners, DebugFormatter& f);
void debug_sides_stroke(const Sides<SideStroke>& sides, DebugFormatter& f);
// "Auto", "Rel(..)" or "Fr(..)".
void debug_sizing(const Sizing& sizing, DebugFormatter& f);
void debug_spacing(const Spacing& spacing, DebugFormatter& f);

// Named readers: every occurrence removed and cast, the last one counting;
// the first failure placed at its value.
SourceResult<std::optional<Smart<Rel>>> args_named_smart_rel(Args& args, std::string_view name);
SourceResult<std::optional<Sizing>> args_named_sizing(Args& args, std::string_view name);
SourceResult<std::optional<Sides<Rel>>> args_named_sides_rel(Args& args, std::string_view name);
SourceResult<std::optional<Corners<Rel>>> args_named_corners_rel(Args& args);
SourceResult<std::optional<Sides<SideStroke>>> args_named_sides_stroke(Args& args);
SourceResult<std::optional<std::optional<Paint>>> args_named_fill(Args& args);
SourceResult<std::optional<Smart<Spacing>>> args_named_smart_spacing(Args& args, std::string_view name);

// A block's body: the first positional argument that is none, a symbol, a
// string or content, wherever it stands; other arguments stay. Absent, no
// body (none), or the content.
SourceResult<std::optional<std::optional<Content>>> args_find_body(Args& args);

} // namespace glyve
