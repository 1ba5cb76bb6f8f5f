#pragma once
// The math distances of one font, in em: what math layout reads to place
// fractions, scripts, radicals, limits, bars and stacks. They come from the
// font's MATH table when it has one; any other font gets values derived from
// its general metrics, so every font can set math.
//
// `font_math_constants_from` is the whole computation over plain inputs (the
// raw MathConstants bytes, units per em, metrics), so its length rules can be
// checked with byte strings; `font_math_constants` feeds it from a `Font`.
// Fonts keep the result in a once-initialised slot (`Font::math_constants`).

#include <cstdint>
#include <optional>
#include <span>

namespace glyve {

class Font;

struct FontMathConstants {
    double space_width = 0;
    double display_operator_min_height = 0;
    double axis_height = 0;
    double accent_base_height = 0;
    double flattened_accent_base_height = 0;
    double subscript_shift_down = 0;
    double subscript_top_max = 0;
    double subscript_baseline_drop_min = 0;
    double superscript_shift_up = 0;
    double superscript_shift_up_cramped = 0;
    double superscript_bottom_min = 0;
    double superscript_baseline_drop_max = 0;
    double sub_superscript_gap_min = 0;
    double superscript_bottom_max_with_subscript = 0;
    double space_after_script = 0;
    double upper_limit_gap_min = 0;
    double upper_limit_baseline_rise_min = 0;
    double lower_limit_gap_min = 0;
    double lower_limit_baseline_drop_min = 0;
    double stack_top_shift_up = 0;
    double stack_top_display_style_shift_up = 0;
    double stack_bottom_shift_down = 0;
    double stack_bottom_display_style_shift_down = 0;
    double stack_gap_min = 0;
    double stack_display_style_gap_min = 0;
    double fraction_numerator_shift_up = 0;
    double fraction_numerator_display_style_shift_up = 0;
    double fraction_denominator_shift_down = 0;
    double fraction_denominator_display_style_shift_down = 0;
    double fraction_numerator_gap_min = 0;
    double fraction_num_display_style_gap_min = 0;
    double fraction_rule_thickness = 0;
    double fraction_denominator_gap_min = 0;
    double fraction_denom_display_style_gap_min = 0;
    double skewed_fraction_vertical_gap = 0;
    double skewed_fraction_horizontal_gap = 0;
    double overbar_vertical_gap = 0;
    double overbar_rule_thickness = 0;
    double overbar_extra_ascender = 0;
    double underbar_vertical_gap = 0;
    double underbar_rule_thickness = 0;
    double underbar_extra_descender = 0;
    double radical_vertical_gap = 0;
    double radical_display_style_vertical_gap = 0;
    double radical_rule_thickness = 0;
    double radical_extra_ascender = 0;
    double radical_kern_before_degree = 0;
    double radical_kern_after_degree = 0;
    double radical_degree_bottom_raise_percent = 0;
    int16_t script_percent_scale_down = 0;
    int16_t script_script_percent_scale_down = 0;
};

// The font metrics the fallback rules read, in em.
struct MathFallbackMetrics {
    double x_height = 0;
    double cap_height = 0;
    double underline_thickness = 0;
    std::optional<double> subscript_vertical_offset;
    std::optional<double> superscript_vertical_offset;
};

struct MathConstantsInput {
    // The MathConstants subtable, none when the font has no MATH table.
    std::optional<std::span<const uint8_t>> table;
    double units_per_em = 0;
    MathFallbackMetrics metrics;
    // Advance of U+0020 in font units, none without a space glyph.
    std::optional<double> space_advance;
    // The PostScript name is exactly "CambriaMath".
    bool cambria_math = false;
};

// Cambria Math takes its display operator height from another entry: the
// PostScript name (name id 6) must be exactly "CambriaMath".
bool font_is_cambria_math(std::span<const uint8_t> name_table);

FontMathConstants font_math_constants_from(const MathConstantsInput& input);
FontMathConstants font_math_constants(const Font& font);

} // namespace glyve
