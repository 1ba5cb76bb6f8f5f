/*
 * Checks edge resolution twice: first from made-up metrics in a table of cases, with no font
 * involved, then through a stored font file. Sizes are 10pt throughout, so a fraction of 0.9 em
 * should come out as 9pt. The second test also watches the box read counter to prove that the
 * caller's bounds source works as a cache.
 */
#include "glyve-library/src/text/edges.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

#include "glyve-library/src/text/stored_fonts.hpp"

namespace glyve::edges_test {

Abs pt(double v) { return Abs::pt(v); }
TopEdge top(TopEdgeMetric m) { return TopEdge::of_metric(m); }
BottomEdge bottom(BottomEdgeMetric m) { return BottomEdge::of_metric(m); }

// Within a rounding of the point arithmetic.
void expect_pt(Abs got, double want, const char* what) { EXPECT_NEAR(got.to_pt(), want, 1e-9) << what; }

TEST(TextEdges, MetricsLengthsAndBoundsSources) {
    // Fractions of the em, with the descender negative because it lies below the baseline; its
    // -0.2 appears in the table as a depth of +2.
    FontMetrics m;
    m.ascender = 0.9;
    m.cap_height = 0.7;
    m.x_height = 0.45;
    m.descender = -0.2;
    Frame with_baseline = frame_new(Size{pt(20), pt(12)});
    with_baseline.baseline = pt(9);
    const Frame without_baseline = frame_new(Size{pt(20), pt(12)});
    // The largest double times the size overflows to infinity, so the em part counts as 0 and 2pt
    // remains. As a bottom edge, those 2pt lie above the baseline, hence the expected depth of -2.
    const Length huge_em{pt(2), Em::of(std::numeric_limits<double>::max())};
    // Expected values are in points. `bounds` may point at one of the frames above, which must
    // therefore outlive the table.
    struct Case {
        const char* name;
        TopEdge top;
        BottomEdge bottom;
        EdgeBounds bounds;
        double height, depth;
    };
    // For the known glyph box, 650 and -100 over 1000 units per em at 10pt give 6.5 above and 1
    // below. Its id plays no part, as no font is passed in.
    const Case cases[] = {
        {"cap height, descender", top(TopEdgeMetric::CapHeight), bottom(BottomEdgeMetric::Descender), {}, 7, 2},
        {"ascender, baseline", top(TopEdgeMetric::Ascender), bottom(BottomEdgeMetric::Baseline), {}, 9, 0},
        {"x-height, a length below", top(TopEdgeMetric::XHeight),
         BottomEdge::of_length(Length{Abs::zero(), Em::of(-0.5)}), {}, 4.5, 5},
        {"a length above, baseline", TopEdge::of_length(Length{pt(1), Em::of(0.25)}),
         bottom(BottomEdgeMetric::Baseline), {}, 3.5, 0},
        {"baseline on top", top(TopEdgeMetric::Baseline), bottom(BottomEdgeMetric::Baseline), {}, 0, 0},
        {"a frame with baseline", top(TopEdgeMetric::Bounds), bottom(BottomEdgeMetric::Bounds), &with_baseline, 9, 3},
        {"a frame without", top(TopEdgeMetric::Bounds), bottom(BottomEdgeMetric::Bounds), &without_baseline, 12, 0},
        {"no bounds source", top(TopEdgeMetric::Bounds), bottom(BottomEdgeMetric::Bounds), {}, 0, 0},
        {"a glyph whose box is known", top(TopEdgeMetric::Bounds), bottom(BottomEdgeMetric::Bounds),
         EdgeGlyph{3, GlyphBox{0, -100, 500, 650}}, 6.5, 1},
        {"a glyph without box", top(TopEdgeMetric::Bounds), bottom(BottomEdgeMetric::Bounds), EdgeGlyph{3, {}}, 0, 0},
        {"an infinite em product counts as 0", TopEdge::of_length(huge_em), BottomEdge::of_length(huge_em), {}, 2, -2},
    };
    for (const Case& c : cases) {
        const auto [height, depth] = text_edges_from_metrics(m, 1000, c.top, c.bottom, c.bounds, pt(10));
        expect_pt(height, c.height, c.name);
        expect_pt(depth, c.depth, c.name);
    }
}

// Libertinus Serif Regular, as python3-fonttools reads it:
//   from fontTools.ttLib import TTFont; from fontTools.pens.boundsPen import BoundsPen
//   f = TTFont("LibertinusSerif-Regular.otf"); gs = f.getGlyphSet()
//   f["head"].unitsPerEm, f["OS/2"].sCapHeight, f["OS/2"].sxHeight  -> 1000, 658, 429
//   p = BoundsPen(gs); gs["x"].draw(p); p.bounds                       -> (16.5, -2, 473.5, 431)
TEST(TextEdges, ThroughTheFont) {
    constexpr std::string_view files[] = {"LibertinusSerif-Regular.otf"};
    const std::vector<Font> fonts = font_load_files(GLYVE_STORED_FONTS, files);
    // This has to stop the test: `font_load_files` skips a file it can't open, and `fonts[0]`
    // would then read an empty vector.
    ASSERT_EQ(fonts.size(), 1u);
    const Font& font = fonts[0];
    // Holds no source at all, which suffices while neither edge asks for bounds.
    EdgeBounds none;
    const auto cap = text_edge_resolve(font, top(TopEdgeMetric::CapHeight), bottom(BottomEdgeMetric::Baseline), none, pt(10));
    expect_pt(cap.first, 6.58, "cap height");
    const auto x = text_edge_resolve(font, top(TopEdgeMetric::XHeight), bottom(BottomEdgeMetric::Baseline), none, pt(10));
    expect_pt(x.first, 4.29, "x-height");

    // The counter is shared by the whole process, so only differences from this point mean
    // anything.
    const uint64_t before = text_edge_box_reads_for_testing();
    EdgeBounds glyph_x = EdgeGlyph{*font.glyph(U'x'), {}};
    const auto bounds = text_edge_resolve(font, top(TopEdgeMetric::Bounds), bottom(BottomEdgeMetric::Bounds), glyph_x, pt(10));
    expect_pt(bounds.first, 4.31, "top of x");
    // The outline reaches 2 units below the baseline, and 2 / 1000 * 10 is a depth of 0.02,
    // positive downwards.
    expect_pt(bounds.second, 0.02, "bottom of x");
    // Both edges measured bounds, yet the box was read once.
    EXPECT_EQ(text_edge_box_reads_for_testing() - before, 1u);
    // The kept box serves again without a read.
    (void)text_edge_resolve(font, top(TopEdgeMetric::Bounds), bottom(BottomEdgeMetric::Descender), glyph_x, pt(10));
    EXPECT_EQ(text_edge_box_reads_for_testing() - before, 1u);

    // The space maps to a glyph but has no ink, so this takes the path where `glyph_box` returns
    // none and the stored default box yields 0 for both edges.
    EdgeBounds space = EdgeGlyph{*font.glyph(U' '), {}};
    const auto blank = text_edge_resolve(font, top(TopEdgeMetric::Bounds), bottom(BottomEdgeMetric::Bounds), space, pt(10));
    expect_pt(blank.first, 0, "space top");
    expect_pt(blank.second, 0, "space bottom");
}

} // namespace glyve::edges_test
