#pragma once
// The representation of values: markup-like text that shows a person what a
// value is (what the `repr` function returns and how messages quote values).
// It is for reading, not a serialisation: numbers are rounded, bodies of
// functions and tilings elided, lists cut after 40 items and long lists
// broken over lines (`repr_pretty_list`, content.hpp).
//
// Writing is one pass into one buffer, whatever the nesting: a list first
// measures at most 51 bytes of its parts to choose its layout, then writes
// its parts in place with the indentation of its level, so deep values cost
// time in proportion to their text. Representations of values that share
// sub-values can be exponentially long; the text is capped at the string
// size limit (limits.hpp), and a value whose text would pass it gives the
// ordinary error `kReprTooLong` (`try_repr_value`), or that message as its
// text (`repr_value`).
//
// Number styles: Display writes plain decimal notation with the shortest
// digits that read back exactly and no fractional part when integral
// ("1", "0.5", "-0"); Debug adds ".0" to integral numbers and switches to
// the exponent form ("1e16", "1.5e-7") at and above 1e16 and below 1e-4.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/label.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-utils/src/result.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

class Value;
class Dict;
class Duration;
class Gradient;
class Tiling;
class DebugFormatter;

inline constexpr std::string_view kReprTooLong = "representation exceeds the maximum string size of 256 MiB";

// The representation, or `kReprTooLong`.
Result<Str, Str> try_repr_value(const Value& value);
// The representation; a value too large to represent gives `kReprTooLong`.
Str repr_value(const Value& value);
// As `try_repr_value`, with a smaller size limit.
Result<Str, Str> try_repr_value_for_testing(const Value& value, std::size_t limit);

// `value`, rounded to `digits` decimals when asked, in the Debug or Display
// style, followed by `unit`. NaN and infinities are written as "float.nan"
// and "float.inf" (with " * 1" before a unit).
Str repr_float(double value, bool round, uint8_t digits, bool debug_style, std::string_view unit);
// A finite number in one of the two styles, without rounding or unit.
void append_number(std::string& out, double value, bool debug_style);
// A 32-bit float in the Debug style (its own shortest digits).
void append_number_f32(std::string& out, float value);

// Points and ems: "12pt", "1.5em", "12pt + 1.5em", "0pt".
Str repr_length_units(Abs abs, Em em);
// "50% + 2pt": the ratio and the length, both always written.
Str repr_relative_length(Rel rel);
// A process colour's constructor call.
Str repr_color(const ProcessColor& color);
// A spot colour: the colorant's representation, then ".tint({}%)".
Str repr_color_tint(const SpotColorant& colorant, Scalar tint);
Str repr_gradient_linear(const Gradient& gradient);
Str repr_gradient_radial(const Gradient& gradient);
Str repr_gradient_conic(const Gradient& gradient);
// "tiling((w, h), spacing: (x, y), offset: (x, y), ..)": the body elided.
Str repr_tiling(const Tiling& tiling);
// The text as a quoted string literal with escapes.
Str repr_string_literal(std::string_view text);
// "<name>" for a name of label characters, else "label({})".
Str repr_label(Label label);
Str repr_dict(const Dict& dict);
// "duration(weeks: .., days: .., ...)" with the non-zero whole parts.
Str repr_duration(const Duration& duration);

// Debug forms of lengths and ratios: the Debug number style, unrounded.
void debug_abs(Abs abs, DebugFormatter& f);
void debug_em(Em em, DebugFormatter& f);
void debug_ratio(Ratio ratio, DebugFormatter& f);
void debug_length(Length length, DebugFormatter& f);
void debug_relative(Rel rel, DebugFormatter& f);
// "90deg": the angle in degrees.
void debug_angle(Angle angle, DebugFormatter& f);
// "Point(1pt, 2pt)" and "Size(10pt, 20pt)".
void debug_point(Point point, DebugFormatter& f);
void debug_size(Size size, DebugFormatter& f);
// "Axes(x, y)", each component written by `item`.
template <class T, class F>
void debug_axes(const Axes<T>& axes, DebugFormatter& f, F&& item) {
    auto t = f.tuple("Axes");
    t.entry([&] { item(axes.x); });
    t.entry([&] { item(axes.y); });
    t.finish();
}

} // namespace glyve
