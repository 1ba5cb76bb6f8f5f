#pragma once
// `Paint` and `Stroke`: what a shape is filled or outlined with. Every part
// of a stroke may be unset, so strokes fold onto one another part by part
// (the layout elements own that folding); `+` builds one from a paint and a
// thickness alone. As a markup value the stroke is the dynamic type
// "stroke". Layout completes a stroke into a `FixedStroke` before it goes
// into a frame (../visualize/stroke_cast.hpp, with the casts and the
// constructor).
//
// No part is range-checked: a negative thickness, negative or all-zero dash
// arrays and any miter limit are kept as given, and repr, equality and
// hashing see them unchanged. The PDF writer must not emit such values as
// they are (a negative line width, an all-zero dash array or a miter limit
// below 1 is invalid PDF, and an all-zero dash hangs some viewers).

#include <cstdint>
#include <optional>
#include <vector>

#include "glyve-library/src/foundations/dynamic.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/value.hpp"

namespace glyve {

class Color;
class DebugFormatter;

// A solid colour, a gradient or a tiling, held as the value of that kind:
// copying raises one count at most.
class Paint {
public:
    // None for any other value.
    static std::optional<Paint> from_value(Value v) noexcept;
    static Paint solid(const Color& color) noexcept;
    // Luma 0 with full alpha: the default of completed strokes.
    static Paint black() noexcept;
    const Value& value() const noexcept { return value_; }
    // The word paints hash by: 0 solid, 1 gradient, 2 tiling.
    uint64_t index() const noexcept;
    friend bool operator==(const Paint& a, const Paint& b);

private:
    explicit Paint(Value v) noexcept : value_(std::move(v)) {}
    Value value_;
};

// Kinds first, then colours, gradients and tilings by their own equality
// (identity of shared bodies first).
bool paint_eq(const Paint& a, const Paint& b);
// The kind index, then the colour's, gradient's or tiling's words.
void paint_hash_dyn(const Paint& paint, Sip13Hasher128& h);
void paint_repr(const Paint& paint, Str& out);
// The payload's Debug form, without a wrapper for the kind.
void debug_paint(const Paint& paint, DebugFormatter& f);

enum class LineCap : uint8_t { Butt, Round, Square };
enum class LineJoin : uint8_t { Miter, Round, Bevel };

std::string_view line_cap_name(LineCap cap) noexcept;
std::string_view line_join_name(LineJoin join) noexcept;

// One entry of a dash pattern: the line width (written "dot" in markup) or
// a length. `L` is `Length` for strokes as set and `Abs` for completed ones,
// whose entries are all lengths.
template <class L>
struct DashItemT {
    bool dot = false;
    L length{};
    friend bool operator==(const DashItemT&, const DashItemT&) = default;
};

template <class L>
struct DashPatternT {
    std::vector<DashItemT<L>> array;
    L phase{};
    friend bool operator==(const DashPatternT&, const DashPatternT&) = default;
};

using DashItem = DashItemT<Length>;
using DashPattern = DashPatternT<Length>;
using FixedDashPattern = DashPatternT<Abs>;

// The dash setting: unset (outer none), no dashes (inner none), a pattern.
using DashSetting = std::optional<std::optional<DashPattern>>;

// Six parts in this order (the order of casting, equality, hashing, the
// Debug form and the repr); nullopt is auto. A NaN miter limit is stored as
// 0, so no part ever holds NaN.
struct Stroke {
    std::optional<Paint> paint;
    std::optional<Length> thickness;
    std::optional<LineCap> cap;
    std::optional<LineJoin> join;
    DashSetting dash;
    std::optional<Scalar> miter_limit;
    friend bool operator==(const Stroke&, const Stroke&) = default;
};

// A stroke with every part decided and every length absolute. The default
// is the one layout completes against: black, 1pt, butt, miter, no dash,
// miter limit 4.
struct FixedStroke {
    Paint paint = Paint::black();
    Abs thickness = Abs::pt(1.0);
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    std::optional<FixedDashPattern> dash;
    Scalar miter_limit = Scalar(4.0);
    friend bool operator==(const FixedStroke&, const FixedStroke&) = default;
};

// An independent copy: the paint's shared body counted up, the dash array
// copied.
FixedStroke clone_fixed_stroke(const FixedStroke& stroke);

// The words a stroke hashes by, part by part: a presence word each, then
// the paint's hash, the thickness's absolute and em parts, the cap's and
// join's variant index, the dash (0 none or 1 pattern; the entry count,
// each entry's kind word and length, the phase), the miter limit's bits.
// The dynamic value writes its type identity first; element hashes do not.
void stroke_hash_words(const Stroke& stroke, Sip13Hasher128& h);
// "1pt + red" while only paint and thickness are set ("1pt + black" when
// nothing is), else the set parts as a dictionary.
Str stroke_repr(const Stroke& stroke);
// "Stroke { paint: Auto, thickness: Custom(1.0pt), .. }".
void debug_stroke(const Stroke& stroke, DebugFormatter& f);
void debug_fixed_stroke(const FixedStroke& stroke, DebugFormatter& f);
// "DashPattern { array: [LineWidth, Length(2.0pt)], phase: 0.0pt }".
void debug_dash_pattern(const DashPattern& dash, DebugFormatter& f);
void debug_dash_pattern(const FixedDashPattern& dash, DebugFormatter& f);

class StrokeObj final : public DynObj {
public:
    explicit StrokeObj(Stroke s) noexcept : stroke_(std::move(s)) {}
    const Stroke& stroke() const noexcept { return stroke_; }

    void debug(DebugFormatter& f) const override;
    Str repr() const override;
    bool eq(const Value& other) const override;
    void hash(Sip13Hasher128& h) const override;
    const Type& type() const override;
    TypeId128 type_id() const noexcept override { return type_id_of<StrokeObj>(); }

private:
    Stroke stroke_;
};

// The stroke boxed as a dynamic value.
Value stroke_into_value(Stroke stroke);
// The stroke a value holds, or null.
const Stroke* stroke_of(const Value& v) noexcept;

// Field access: a line cap as auto (unset) or its name.
Value stroke_cap_into_value(std::optional<LineCap> cap);
// Field access: an owned copy of the dash setting.
DashSetting stroke_subfield_into_value(const DashSetting& dash);

} // namespace glyve
