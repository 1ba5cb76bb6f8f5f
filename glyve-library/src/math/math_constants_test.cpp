/*
 * Checks the math constants by both routes, from whole fonts and from hand-made bytes. Stored
 * fonts with a MATH table are compared with HarfBuzz value by value, and one without it with the
 * formulas over its own metrics. The computation is then run on plain inputs, where numbered
 * tables show which offset a field came from and how short tables and zero units per em behave.
 * The last tests cover the Cambria Math name match and the sharing of one result between threads.
 */
#include "glyve-library/src/math/math_constants.hpp"

#include <gtest/gtest.h>
#include <hb-ot.h>
#include <hb.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "glyve-library/src/text/font.hpp"

namespace glyve::math_constants_test {

// Loads face 0 of a stored font. A missing file reads as no bytes, so the problem shows up at
// value() and not when the stream is opened.
Font load(std::string_view name) {
    std::ifstream in(std::string(GLYVE_STORED_FONTS) + "/" + std::string(name), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return font_load(Bytes::from_vector(std::move(bytes)), 0).value();
}

// Pairs a field with the HarfBuzz constant that must give the same length.
struct Oracle {
    double FontMathConstants::*field;
    hb_ot_math_constant_t constant;
};

// Lengths alone, since the loop below divides by the units per em. The two scale-downs and the
// degree raise are percentages and are compared separately.
constexpr Oracle kLengths[] = {
    {&FontMathConstants::display_operator_min_height, HB_OT_MATH_CONSTANT_DISPLAY_OPERATOR_MIN_HEIGHT},
    {&FontMathConstants::axis_height, HB_OT_MATH_CONSTANT_AXIS_HEIGHT},
    {&FontMathConstants::accent_base_height, HB_OT_MATH_CONSTANT_ACCENT_BASE_HEIGHT},
    {&FontMathConstants::flattened_accent_base_height, HB_OT_MATH_CONSTANT_FLATTENED_ACCENT_BASE_HEIGHT},
    {&FontMathConstants::subscript_shift_down, HB_OT_MATH_CONSTANT_SUBSCRIPT_SHIFT_DOWN},
    {&FontMathConstants::subscript_top_max, HB_OT_MATH_CONSTANT_SUBSCRIPT_TOP_MAX},
    {&FontMathConstants::subscript_baseline_drop_min, HB_OT_MATH_CONSTANT_SUBSCRIPT_BASELINE_DROP_MIN},
    {&FontMathConstants::superscript_shift_up, HB_OT_MATH_CONSTANT_SUPERSCRIPT_SHIFT_UP},
    {&FontMathConstants::superscript_shift_up_cramped, HB_OT_MATH_CONSTANT_SUPERSCRIPT_SHIFT_UP_CRAMPED},
    {&FontMathConstants::superscript_bottom_min, HB_OT_MATH_CONSTANT_SUPERSCRIPT_BOTTOM_MIN},
    {&FontMathConstants::superscript_baseline_drop_max, HB_OT_MATH_CONSTANT_SUPERSCRIPT_BASELINE_DROP_MAX},
    {&FontMathConstants::sub_superscript_gap_min, HB_OT_MATH_CONSTANT_SUB_SUPERSCRIPT_GAP_MIN},
    {&FontMathConstants::superscript_bottom_max_with_subscript,
     HB_OT_MATH_CONSTANT_SUPERSCRIPT_BOTTOM_MAX_WITH_SUBSCRIPT},
    {&FontMathConstants::space_after_script, HB_OT_MATH_CONSTANT_SPACE_AFTER_SCRIPT},
    {&FontMathConstants::upper_limit_gap_min, HB_OT_MATH_CONSTANT_UPPER_LIMIT_GAP_MIN},
    {&FontMathConstants::upper_limit_baseline_rise_min, HB_OT_MATH_CONSTANT_UPPER_LIMIT_BASELINE_RISE_MIN},
    {&FontMathConstants::lower_limit_gap_min, HB_OT_MATH_CONSTANT_LOWER_LIMIT_GAP_MIN},
    {&FontMathConstants::lower_limit_baseline_drop_min, HB_OT_MATH_CONSTANT_LOWER_LIMIT_BASELINE_DROP_MIN},
    {&FontMathConstants::stack_top_shift_up, HB_OT_MATH_CONSTANT_STACK_TOP_SHIFT_UP},
    {&FontMathConstants::stack_top_display_style_shift_up, HB_OT_MATH_CONSTANT_STACK_TOP_DISPLAY_STYLE_SHIFT_UP},
    {&FontMathConstants::stack_bottom_shift_down, HB_OT_MATH_CONSTANT_STACK_BOTTOM_SHIFT_DOWN},
    {&FontMathConstants::stack_bottom_display_style_shift_down,
     HB_OT_MATH_CONSTANT_STACK_BOTTOM_DISPLAY_STYLE_SHIFT_DOWN},
    {&FontMathConstants::stack_gap_min, HB_OT_MATH_CONSTANT_STACK_GAP_MIN},
    {&FontMathConstants::stack_display_style_gap_min, HB_OT_MATH_CONSTANT_STACK_DISPLAY_STYLE_GAP_MIN},
    {&FontMathConstants::fraction_numerator_shift_up, HB_OT_MATH_CONSTANT_FRACTION_NUMERATOR_SHIFT_UP},
    {&FontMathConstants::fraction_numerator_display_style_shift_up,
     HB_OT_MATH_CONSTANT_FRACTION_NUMERATOR_DISPLAY_STYLE_SHIFT_UP},
    {&FontMathConstants::fraction_denominator_shift_down, HB_OT_MATH_CONSTANT_FRACTION_DENOMINATOR_SHIFT_DOWN},
    {&FontMathConstants::fraction_denominator_display_style_shift_down,
     HB_OT_MATH_CONSTANT_FRACTION_DENOMINATOR_DISPLAY_STYLE_SHIFT_DOWN},
    {&FontMathConstants::fraction_numerator_gap_min, HB_OT_MATH_CONSTANT_FRACTION_NUMERATOR_GAP_MIN},
    {&FontMathConstants::fraction_num_display_style_gap_min, HB_OT_MATH_CONSTANT_FRACTION_NUM_DISPLAY_STYLE_GAP_MIN},
    {&FontMathConstants::fraction_rule_thickness, HB_OT_MATH_CONSTANT_FRACTION_RULE_THICKNESS},
    {&FontMathConstants::fraction_denominator_gap_min, HB_OT_MATH_CONSTANT_FRACTION_DENOMINATOR_GAP_MIN},
    {&FontMathConstants::fraction_denom_display_style_gap_min,
     HB_OT_MATH_CONSTANT_FRACTION_DENOM_DISPLAY_STYLE_GAP_MIN},
    {&FontMathConstants::skewed_fraction_vertical_gap, HB_OT_MATH_CONSTANT_SKEWED_FRACTION_VERTICAL_GAP},
    {&FontMathConstants::skewed_fraction_horizontal_gap, HB_OT_MATH_CONSTANT_SKEWED_FRACTION_HORIZONTAL_GAP},
    {&FontMathConstants::overbar_vertical_gap, HB_OT_MATH_CONSTANT_OVERBAR_VERTICAL_GAP},
    {&FontMathConstants::overbar_rule_thickness, HB_OT_MATH_CONSTANT_OVERBAR_RULE_THICKNESS},
    {&FontMathConstants::overbar_extra_ascender, HB_OT_MATH_CONSTANT_OVERBAR_EXTRA_ASCENDER},
    {&FontMathConstants::underbar_vertical_gap, HB_OT_MATH_CONSTANT_UNDERBAR_VERTICAL_GAP},
    {&FontMathConstants::underbar_rule_thickness, HB_OT_MATH_CONSTANT_UNDERBAR_RULE_THICKNESS},
    {&FontMathConstants::underbar_extra_descender, HB_OT_MATH_CONSTANT_UNDERBAR_EXTRA_DESCENDER},
    {&FontMathConstants::radical_vertical_gap, HB_OT_MATH_CONSTANT_RADICAL_VERTICAL_GAP},
    {&FontMathConstants::radical_display_style_vertical_gap, HB_OT_MATH_CONSTANT_RADICAL_DISPLAY_STYLE_VERTICAL_GAP},
    {&FontMathConstants::radical_rule_thickness, HB_OT_MATH_CONSTANT_RADICAL_RULE_THICKNESS},
    {&FontMathConstants::radical_extra_ascender, HB_OT_MATH_CONSTANT_RADICAL_EXTRA_ASCENDER},
    {&FontMathConstants::radical_kern_before_degree, HB_OT_MATH_CONSTANT_RADICAL_KERN_BEFORE_DEGREE},
    {&FontMathConstants::radical_kern_after_degree, HB_OT_MATH_CONSTANT_RADICAL_KERN_AFTER_DEGREE},
};

// Each listed font is checked against an independent reader of the same bytes, so a wrong offset
// or sign shows up as a difference from HarfBuzz.
TEST(MathConstants, TableValuesMatchHarfBuzz) {
    for (std::string_view file : {"NewCMMath-Regular.otf", "NewCMMath-Book.otf"}) {
        SCOPED_TRACE(file);
        const Font font = load(file);
        const FontMathConstants& c = font.math_constants();
        // Read-only mode with no destroy callback makes the blob borrow the font's bytes, so font
        // must stay alive until the blob is destroyed.
        hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(font.data().data().data()),
                                         unsigned(font.data().size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face_t* face = hb_face_create(blob, 0);
        // A new HarfBuzz font has its scale set to the face's units per em, so constants and
        // advances come back in font units and one division by upem gives em.
        hb_font_t* hb = hb_font_create(face);
        const double upem = font.units_per_em();
        for (const Oracle& o : kLengths)
            EXPECT_DOUBLE_EQ(c.*o.field, hb_ot_math_get_constant(hb, o.constant) / upem) << o.constant;
        // HarfBuzz returns this as a whole percentage, while the field holds a fraction.
        EXPECT_DOUBLE_EQ(c.radical_degree_bottom_raise_percent,
                         hb_ot_math_get_constant(hb, HB_OT_MATH_CONSTANT_RADICAL_DEGREE_BOTTOM_RAISE_PERCENT) / 100.0);
        EXPECT_EQ(c.script_percent_scale_down, hb_ot_math_get_constant(hb, HB_OT_MATH_CONSTANT_SCRIPT_PERCENT_SCALE_DOWN));
        EXPECT_EQ(c.script_script_percent_scale_down,
                  hb_ot_math_get_constant(hb, HB_OT_MATH_CONSTANT_SCRIPT_SCRIPT_PERCENT_SCALE_DOWN));
        // The two skewed-fraction gaps sit crossed in the table.
        EXPECT_NE(c.skewed_fraction_vertical_gap, c.skewed_fraction_horizontal_gap);
        // The space width comes from the glyph metrics and not from the MATH table, so it needs
        // its own comparison.
        const auto space = font.glyph(U' ');
        ASSERT_TRUE(space.has_value());
        EXPECT_DOUBLE_EQ(c.space_width, hb_font_get_glyph_h_advance(hb, *space) / upem);
        // Releases the references created in this pass of the loop, while font still owns the
        // bytes behind the blob.
        hb_font_destroy(hb);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
}

// The expected values are computed from the font's own metrics, so the test checks the formulas
// and not the font's numbers.
TEST(MathConstants, FontWithoutMathTableFallsBackOnItsMetrics) {
    const Font font = load("LibertinusSerif-Regular.otf");
    const FontMathConstants& c = font.math_constants();
    const FontMetrics& m = font.metrics();
    EXPECT_DOUBLE_EQ(c.axis_height, m.x_height * 0.5);
    EXPECT_DOUBLE_EQ(c.stack_gap_min, 3 * m.underline_thickness);
    EXPECT_DOUBLE_EQ(c.radical_display_style_vertical_gap, m.underline_thickness + m.x_height * 0.25);
    EXPECT_DOUBLE_EQ(c.flattened_accent_base_height, m.cap_height);
    // This font supplies a subscript offset, which must win over the built-in default; the
    // dereference relies on it being present.
    EXPECT_DOUBLE_EQ(c.subscript_shift_down, m.subscript->vertical_offset);
    // From here on the expected values are fixed numbers that do not depend on the metrics.
    EXPECT_EQ(c.script_percent_scale_down, 70);
    EXPECT_EQ(c.script_script_percent_scale_down, 50);
    EXPECT_DOUBLE_EQ(c.radical_degree_bottom_raise_percent, 0.6);
    EXPECT_DOUBLE_EQ(c.skewed_fraction_horizontal_gap, 0.5);
    EXPECT_DOUBLE_EQ(c.skewed_fraction_vertical_gap, 0);
    EXPECT_DOUBLE_EQ(c.display_operator_min_height, 0);
}

// Round metrics make the results easy to follow: x-height 0.5, cap height 0.7, rule 0.05, and no
// script offsets, so the script shifts take their defaults.
TEST(MathConstants, FallbackRulesOverGivenMetrics) {
    MathConstantsInput in;
    in.units_per_em = 1000;
    in.metrics = MathFallbackMetrics{0.5, 0.7, 0.05, std::nullopt, std::nullopt};
    const FontMathConstants c = font_math_constants_from(in);
    EXPECT_DOUBLE_EQ(c.axis_height, 0.25);
    EXPECT_DOUBLE_EQ(c.subscript_top_max, 0.4);
    EXPECT_DOUBLE_EQ(c.superscript_bottom_min, 0.125);
    EXPECT_DOUBLE_EQ(c.stack_gap_min, 0.15);
    EXPECT_DOUBLE_EQ(c.stack_display_style_gap_min, 0.35);
    // Rule plus a quarter of the x-height: 0.05 + 0.125 = 0.175. The plain gap on the next line is
    // 1.25 * 0.05 = 0.0625.
    EXPECT_DOUBLE_EQ(c.radical_display_style_vertical_gap, 0.175);
    EXPECT_DOUBLE_EQ(c.radical_vertical_gap, 0.0625);
    EXPECT_DOUBLE_EQ(c.subscript_shift_down, -0.2);
    EXPECT_DOUBLE_EQ(c.superscript_shift_up, 0.5);
    EXPECT_DOUBLE_EQ(c.radical_kern_after_degree, -10.0 / 18.0);
    // No space glyph: 5/18 em, with or without a table.
    EXPECT_DOUBLE_EQ(c.space_width, 5.0 / 18.0);
    // Two bytes are enough to switch to the table route, which shows that the space default does
    // not belong to the fallback. The input holds a view, so tiny must outlive the call.
    const std::vector<uint8_t> tiny = {0, 70};
    in.table = tiny;
    EXPECT_DOUBLE_EQ(font_math_constants_from(in).space_width, 5.0 / 18.0);
}

// A MathConstants subtable: the i-th 16-bit word is 100 + i, so every field
// tells which offset it came from.
std::vector<uint8_t> numbered_table(std::size_t length) {
    std::vector<uint8_t> t(length);
    // The value for offset o is 100 + o / 2, so offset 12 holds 106. The bound leaves a lone last
    // byte at 0. Values fit the single low byte for lengths up to 312.
    for (std::size_t i = 0; i + 1 < length; i += 2) {
        t[i] = 0;
        t[i + 1] = uint8_t(100 + i / 2);
    }
    return t;
}

// Goes from a short table to a tiny and then a full one, reusing the same input. Table values are
// divided by 1000, so word 106 reads as 0.106.
TEST(MathConstants, TableReadsOnlyWhatTheSubtableHolds) {
    const std::vector<uint8_t> t20 = numbered_table(20);
    MathConstantsInput in;
    in.units_per_em = 1000;
    in.space_advance = 250;
    in.table = t20;
    FontMathConstants c = font_math_constants_from(in);
    EXPECT_EQ(c.script_percent_scale_down, 100);
    EXPECT_EQ(c.script_script_percent_scale_down, 101);
    EXPECT_DOUBLE_EQ(c.display_operator_min_height, 0.103); // offset 6
    EXPECT_DOUBLE_EQ(c.axis_height, 0.106);                 // offset 12
    EXPECT_DOUBLE_EQ(c.accent_base_height, 0.108);          // offset 16
    EXPECT_DOUBLE_EQ(c.flattened_accent_base_height, 0);    // needs 24 bytes
    // The metrics are all zero here, so the fallback would give 0 as well;
    // FontWithoutMathTableFallsBackOnItsMetrics covers that route with real ones.
    EXPECT_DOUBLE_EQ(c.stack_gap_min, 0);                   // not the fallback
    EXPECT_DOUBLE_EQ(c.radical_kern_after_degree, 0);
    EXPECT_DOUBLE_EQ(c.radical_degree_bottom_raise_percent, 0);
    EXPECT_DOUBLE_EQ(c.space_width, 0.25);

    // Just the first 16-bit value fits, so the second scale-down and everything after it stay 0.
    const std::vector<uint8_t> t2 = numbered_table(2);
    in.table = t2;
    c = font_math_constants_from(in);
    EXPECT_EQ(c.script_percent_scale_down, 100);
    EXPECT_EQ(c.script_script_percent_scale_down, 0);
    EXPECT_DOUBLE_EQ(c.display_operator_min_height, 0);
    EXPECT_DOUBLE_EQ(c.axis_height, 0);

    // 214 bytes is the smallest table that also holds the raise, the 2 bytes at offset 212.
    const std::vector<uint8_t> full = numbered_table(214);
    in.table = full;
    c = font_math_constants_from(in);
    // 100 + 212 / 2 = 206, read as a percentage: 2.06.
    EXPECT_DOUBLE_EQ(c.radical_degree_bottom_raise_percent, 2.06); // offset 212
    EXPECT_DOUBLE_EQ(c.skewed_fraction_horizontal_gap, 0.178);     // offset 156
    EXPECT_DOUBLE_EQ(c.skewed_fraction_vertical_gap, 0.180);       // offset 160
    // The name flag moves the read from word 3 to word 2, so 103 turns into 102 on the same bytes.
    in.cambria_math = true;
    EXPECT_DOUBLE_EQ(font_math_constants_from(in).display_operator_min_height, 0.102); // offset 4

    // Lengths become infinite on division and must read as 0. The scale-downs are not divided, so
    // 100 survives.
    in.units_per_em = 0;
    c = font_math_constants_from(in);
    EXPECT_EQ(c.space_width, 0);
    EXPECT_EQ(c.axis_height, 0);
    EXPECT_EQ(c.display_operator_min_height, 0);
    EXPECT_EQ(c.script_percent_scale_down, 100);
}

// A name table of one Windows Unicode record for the PostScript name.
std::vector<uint8_t> postscript_name(std::string_view name) {
    // The length is twice the character count, since two bytes are written per character below. It
    // is stored in one byte, so names may have up to 127 characters.
    std::vector<uint8_t> t = {0, 0, 0, 1, 0, 18, 0, 3, 0, 1, 0, 0, 0, 6, 0, uint8_t(2 * name.size()), 0, 0};
    for (char ch : name) {
        // A zero high byte before the character gives big-endian UTF-16, which works for ASCII
        // names.
        t.push_back(0);
        t.push_back(uint8_t(ch));
    }
    return t;
}

// Covers a longer name, a shorter one, no table at all and the name table of a real font. The
// temporary buffers live until the end of each expression, long enough for the views passed in.
TEST(MathConstants, CambriaMathOnlyByItsExactPostScriptName) {
    EXPECT_TRUE(font_is_cambria_math(postscript_name("CambriaMath")));
    EXPECT_FALSE(font_is_cambria_math(postscript_name("CambriaMathX")));
    EXPECT_FALSE(font_is_cambria_math(postscript_name("Cambria")));
    EXPECT_FALSE(font_is_cambria_math({}));
    EXPECT_FALSE(font_is_cambria_math(load("NewCMMath-Book.otf").table(font_tag("name"))));
}

TEST(MathConstants, ComputedOnceUnderConcurrentFirstReaders) {
    const Font font = load("NewCMMath-Book.otf");
    // Sized before the threads start, so the elements do not move while threads write to them.
    std::vector<const FontMathConstants*> seen(8);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it; each thread writes its
    // own element, so the writes need no lock.
    for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &font.math_constants(); });
    // Joining first makes the threads' writes visible to the checks that follow.
    for (std::thread& t : threads) t.join();
    // Equal addresses show that the readers got the one stored object, not equal copies.
    for (const FontMathConstants* p : seen) EXPECT_EQ(p, seen[0]);
    EXPECT_NE(seen[0]->axis_height, 0);
}

} // namespace glyve::math_constants_test
