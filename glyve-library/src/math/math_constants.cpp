/*
 * Turns a font into the set of em distances that math layout reads. font_math_constants gathers
 * plain inputs from the font, and font_math_constants_from then takes one of two routes:
 * read_table decodes a MathConstants subtable, or fill_fallback derives values from the general
 * metrics. The routes do not mix, so a field that a short table does not reach stays 0.
 * kRecordFields serves both, driving the decoding loop and the final sweep that turns non-finite
 * fallback values into 0.
 */
#include "glyve-library/src/math/math_constants.hpp"
#include "glyve-library/src/text/font_bytes.hpp"

#include <cmath>

#include "glyve-library/src/text/font.hpp"
#include "glyve-library/src/text/font_names.hpp"

namespace glyve {

namespace {

// A zero units per em would give infinities or NaN: those read as 0.
double finite_or_zero(double v) { return std::isfinite(v) ? v : 0; }

// The lengths read as MathValueRecords, by byte offset in MathConstants;
// display_operator_min_height, the raise and the scale-downs are read apart.
// Note that the vertical skewed-fraction gap sits at 160, after the
// horizontal one at 156.
struct RecordField {
    // A pointer to member, so one loop can fill differently named fields.
    double FontMathConstants::*field;
    uint16_t offset;
};

// Offsets 8 and 104 to 116 are skipped: no field of FontMathConstants is filled from them.
constexpr RecordField kRecordFields[] = {
    {&FontMathConstants::axis_height, 12},
    {&FontMathConstants::accent_base_height, 16},
    {&FontMathConstants::flattened_accent_base_height, 20},
    {&FontMathConstants::subscript_shift_down, 24},
    {&FontMathConstants::subscript_top_max, 28},
    {&FontMathConstants::subscript_baseline_drop_min, 32},
    {&FontMathConstants::superscript_shift_up, 36},
    {&FontMathConstants::superscript_shift_up_cramped, 40},
    {&FontMathConstants::superscript_bottom_min, 44},
    {&FontMathConstants::superscript_baseline_drop_max, 48},
    {&FontMathConstants::sub_superscript_gap_min, 52},
    {&FontMathConstants::superscript_bottom_max_with_subscript, 56},
    {&FontMathConstants::space_after_script, 60},
    {&FontMathConstants::upper_limit_gap_min, 64},
    {&FontMathConstants::upper_limit_baseline_rise_min, 68},
    {&FontMathConstants::lower_limit_gap_min, 72},
    {&FontMathConstants::lower_limit_baseline_drop_min, 76},
    {&FontMathConstants::stack_top_shift_up, 80},
    {&FontMathConstants::stack_top_display_style_shift_up, 84},
    {&FontMathConstants::stack_bottom_shift_down, 88},
    {&FontMathConstants::stack_bottom_display_style_shift_down, 92},
    {&FontMathConstants::stack_gap_min, 96},
    {&FontMathConstants::stack_display_style_gap_min, 100},
    {&FontMathConstants::fraction_numerator_shift_up, 120},
    {&FontMathConstants::fraction_numerator_display_style_shift_up, 124},
    {&FontMathConstants::fraction_denominator_shift_down, 128},
    {&FontMathConstants::fraction_denominator_display_style_shift_down, 132},
    {&FontMathConstants::fraction_numerator_gap_min, 136},
    {&FontMathConstants::fraction_num_display_style_gap_min, 140},
    {&FontMathConstants::fraction_rule_thickness, 144},
    {&FontMathConstants::fraction_denominator_gap_min, 148},
    {&FontMathConstants::fraction_denom_display_style_gap_min, 152},
    {&FontMathConstants::skewed_fraction_vertical_gap, 160},
    {&FontMathConstants::skewed_fraction_horizontal_gap, 156},
    {&FontMathConstants::overbar_vertical_gap, 164},
    {&FontMathConstants::overbar_rule_thickness, 168},
    {&FontMathConstants::overbar_extra_ascender, 172},
    {&FontMathConstants::underbar_vertical_gap, 176},
    {&FontMathConstants::underbar_rule_thickness, 180},
    {&FontMathConstants::underbar_extra_descender, 184},
    {&FontMathConstants::radical_vertical_gap, 188},
    {&FontMathConstants::radical_display_style_vertical_gap, 192},
    {&FontMathConstants::radical_rule_thickness, 196},
    {&FontMathConstants::radical_extra_ascender, 200},
    {&FontMathConstants::radical_kern_before_degree, 204},
    {&FontMathConstants::radical_kern_after_degree, 208},
};


// Checks the length before each read, so a truncated subtable fills what it can. With 20 bytes,
// axis_height (12 + 4 = 16) and accent_base_height (16 + 4 = 20) are read, while
// flattened_accent_base_height needs 24 and keeps its 0.
void read_table(FontMathConstants& c, std::span<const uint8_t> t, double upem, bool cambria) {
    if (t.size() >= 2) c.script_percent_scale_down = static_cast<int16_t>(be16(t, 0));
    if (t.size() >= 4) c.script_script_percent_scale_down = static_cast<int16_t>(be16(t, 2));
    // The entry is a bare 16-bit number, not a record, so 8 bytes are enough normally and 6 for
    // Cambria Math. It is read without the signed cast that the records get.
    const std::size_t min_height_at = cambria ? 4 : 6;
    if (t.size() >= min_height_at + 2) c.display_operator_min_height = finite_or_zero(be16(t, min_height_at) / upem);
    for (const RecordField& f : kRecordFields) {
        // A MathValueRecord is the value and a device-table offset.
        if (t.size() >= std::size_t(f.offset) + 4u)
            c.*f.field = finite_or_zero(static_cast<int16_t>(be16(t, f.offset)) / upem);
    }
    // A percentage, so it is divided by 100 and not by the units per em: 60 becomes 0.6.
    if (t.size() >= 214) c.radical_degree_bottom_raise_percent = static_cast<int16_t>(be16(t, 212)) / 100.0;
}

// Metrics are already in em, so the units per em are not needed here. Fields not assigned, such as
// the limit gaps and the stack and fraction shifts, keep the 0 they were initialised with.
void fill_fallback(FontMathConstants& c, const MathFallbackMetrics& m) {
    const double x = m.x_height;
    const double cap = m.cap_height;
    const double rule = m.underline_thickness;
    c.display_operator_min_height = 0;
    c.axis_height = x * 0.5;
    c.accent_base_height = x;
    c.flattened_accent_base_height = cap;
    c.subscript_shift_down = m.subscript_vertical_offset.value_or(-0.2);
    c.subscript_top_max = x * 0.8;
    c.subscript_baseline_drop_min = 0;
    // value_or looks at presence, not size: an offset of 0 given by the font is kept and does not
    // become 0.5.
    c.superscript_shift_up = m.superscript_vertical_offset.value_or(0.5);
    c.superscript_shift_up_cramped = 0;
    c.superscript_bottom_min = x * 0.25;
    c.superscript_baseline_drop_max = 0;
    c.sub_superscript_gap_min = 4 * rule;
    c.superscript_bottom_max_with_subscript = x * 0.8;
    c.space_after_script = 1.0 / 24.0;
    c.stack_gap_min = 3 * rule;
    c.stack_display_style_gap_min = 7 * rule;
    c.fraction_numerator_gap_min = rule;
    c.fraction_num_display_style_gap_min = 3 * rule;
    c.fraction_rule_thickness = rule;
    c.fraction_denominator_gap_min = rule;
    c.fraction_denom_display_style_gap_min = 3 * rule;
    c.skewed_fraction_vertical_gap = 0;
    c.skewed_fraction_horizontal_gap = 0.5;
    c.overbar_vertical_gap = 3 * rule;
    c.overbar_rule_thickness = rule;
    c.overbar_extra_ascender = rule;
    c.underbar_vertical_gap = 3 * rule;
    c.underbar_rule_thickness = rule;
    c.underbar_extra_descender = rule;
    c.radical_vertical_gap = 1.25 * rule;
    c.radical_display_style_vertical_gap = rule + x * 0.25;
    c.radical_rule_thickness = rule;
    c.radical_extra_ascender = rule;
    c.radical_kern_before_degree = 5.0 / 18.0;
    c.radical_kern_after_degree = -10.0 / 18.0;
    c.radical_degree_bottom_raise_percent = 0.6;
    c.script_percent_scale_down = 70;
    c.script_script_percent_scale_down = 50;
    // Infinite or NaN metrics spread through the products above, so the cleaning comes last. The
    // values outside the list are plain constants here and need none.
    for (const RecordField& f : kRecordFields) c.*f.field = finite_or_zero(c.*f.field);
}

// The MathConstants subtable: its offset is the MATH header's first field.
std::optional<std::span<const uint8_t>> math_constants_table(std::span<const uint8_t> math) {
    // The version takes the first 4 bytes and the offset the next 2. An empty or cut-off table
    // gives nullopt, which leads to the fallback.
    if (math.size() < 6) return std::nullopt;
    const std::size_t offset = be16(math, 4);
    // Offset 0 means no subtable in OpenType. The span returned runs to the end of the MATH table,
    // and read_table checks lengths against that.
    if (offset == 0 || offset >= math.size()) return std::nullopt;
    return math.subspan(offset);
}

} // namespace

FontMathConstants font_math_constants_from(const MathConstantsInput& in) {
    FontMathConstants c;
    // The space is handled before the routes part, so both treat it alike: 250 units of 1000 give
    // 0.25, no known advance gives 5/18, and a division by zero gives 0.
    c.space_width = in.space_advance ? finite_or_zero(*in.space_advance / in.units_per_em) : 5.0 / 18.0;
    // The presence of a subtable decides, not its completeness: even a 2-byte one shuts out the
    // fallback.
    if (in.table) read_table(c, *in.table, in.units_per_em, in.cambria_math);
    else fill_fallback(c, in.metrics);
    return c;
}

bool font_is_cambria_math(std::span<const uint8_t> name_table) {
    return mac_roman_decode(name_table, kNamePostScript) == "CambriaMath";
}

FontMathConstants font_math_constants(const Font& font) {
    MathConstantsInput in;
    in.units_per_em = font.units_per_em();
    const FontMetrics& m = font.metrics();
    in.metrics = MathFallbackMetrics{m.x_height, m.cap_height, m.underline_thickness,
                                     m.subscript ? std::optional<double>(m.subscript->vertical_offset) : std::nullopt,
                                     m.superscript ? std::optional<double>(m.superscript->vertical_offset) : std::nullopt};
    // Both the glyph and its advance must be found; otherwise space_advance stays unset and 5/18
    // em is used.
    if (auto space = font.glyph(U' '))
        if (auto advance = font.glyph_advance_units(*space)) in.space_advance = *advance;
    in.table = math_constants_table(font.table(font_tag("MATH")));
    // The flag matters to read_table alone, so the name table is left unread for fonts that take
    // the fallback.
    if (in.table)
        in.cambria_math = font_is_cambria_math(font.table(font_tag("name")));
    return font_math_constants_from(in);
}

} // namespace glyve
