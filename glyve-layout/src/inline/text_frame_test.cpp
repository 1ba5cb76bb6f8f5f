/*
 * Shapes short strings with fonts loaded from disk, builds frames from them and checks the items
 * that come out: text runs, glyph ranges, spans, decoration lines, highlights and links. Most
 * tests share one fixture, in which style entries become a chain, the chain and a string become
 * shaped text, and that text with a fresh span cursor becomes a frame. Small helpers then pull
 * text items or line shapes back out in item order, so a test can compare indices to tell what is
 * painted below what. Tests that need another font or no font set up a host of their own.
 */
#include "glyve-layout/src/inline/text_frame.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "glyve-layout/src/inline/decorate.hpp"
#include "glyve-layout/src/inline/shaping.hpp"
#include "glyve-layout/src/inline/testing/font_host.hpp"
#include "glyve-library/src/foundations/gradient.hpp"
#include "glyve-library/src/foundations/testing/test_chain.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/foundations/url.hpp"
#include "glyve-library/src/model/link.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/text/deco/decoration.hpp"
#include "glyve-library/src/text/font/family.hpp"
#include "glyve-library/src/text/font_outline.hpp"

namespace glyve::text_frame_test {

const std::string kLibertinus = std::string(GLYVE_STORED_FONTS) + "/LibertinusSerif-Regular.otf";
const std::string kCjk = std::string(GLYVE_SHAPING_TESTDATA) + "/fonts/NotoSansCJKsc-Subset.otf";

// `T` is deduced from the argument and nothing here converts it, so callers spell out the field's
// full type, as in `std::optional<Stroke>(set)` for the stroke.
template <class T>
StyleEntry text_prop(uint8_t id, T value) {
    return StyleEntry(Property{&TextElem::kElement, id, PropertyValue::of(std::move(value)), Span::detached()});
}
StyleEntry fonts(std::vector<const char*> names) {
    FontList list;
    for (const char* n : names) list.families.push_back(FontFamily{Str(n), std::nullopt});
    return text_prop(kTextFontField, std::move(list));
}
// The em part is zero, so the size is the same whatever size surrounds it; the tests count on 1 em
// being 10 pt.
StyleEntry size_pt(double pt) { return text_prop(kTextSizeField, TextSize{Length{Abs::pt(pt), Em::zero()}}); }
StyleEntry no_fallback() { return text_prop(kTextFallbackField, false); }
StyleEntry decorations(std::vector<Decoration> list) {
    Decorations out;
    for (Decoration& d : list) out.push_back(std::move(d));
    return text_prop(kTextDecoField, std::move(out));
}

// `evade` makes the line leave gaps where glyph outlines cross it; `background` puts it before the
// text in the frame's items. The two members left empty take their defaults.
Decoration underline(bool evade, bool background = false) { return Decoration{UnderlineDeco{{}, {}, evade, background}, {}}; }
Decoration strike() { return Decoration{StrikethroughDeco{{}, {}, false}, {}}; }

// Keeps the fonts, style chains and span data of a test in one place, so that they last as long as
// the shaped texts and frames made from them.
struct Fixture {
    testing::FontHost host{{kLibertinus, kCjk}};
    // Held by pointer because `chain` hands out references into these objects: the vector may move
    // its pointers as it grows, but the chains themselves stay where they are.
    std::vector<std::unique_ptr<testing::TestChain>> chains;
    SpanMap spans;
    // Worked out again from `spans` by each `build`, so a test may assign `spans` at any time
    // before building.
    std::vector<uint32_t> starts;

    // Puts the font and size defaults and the extra entries into one style list, defaults first. A
    // test that needs an outer and an inner list adds its own chain to `chains` instead.
    const StyleChain& chain(std::vector<StyleEntry> extra) {
        std::vector<StyleEntry> entries{fonts({"libertinus serif", "noto sans cjk sc"}), size_pt(10)};
        for (StyleEntry& e : extra) entries.push_back(std::move(e));
        chains.push_back(std::make_unique<testing::TestChain>(std::vector<std::vector<StyleEntry>>{std::move(entries)}));
        return chains.back()->get();
    }
    ShapedText shape(std::string_view text, std::vector<StyleEntry> extra = {}) {
        return shape_range(host.engine, 0, text, chain(std::move(extra)), Dir::Ltr, Lang{}, std::nullopt);
    }
    // With the default arguments nothing is stretched or added, so glyphs keep their shaped
    // advances.
    Frame build(const ShapedText& text, double ratio = 0, Abs extra = Abs::zero()) {
        starts = span_run_starts(spans);
        // Each build gets a new cursor, so the progress one build makes through the spans does not
        // carry over into the next.
        SpanCursor cursor(spans, starts);
        return shaped_text_build_frame(text, host.engine, cursor, ratio, extra);
    }
};

// The pointers lead into the frame's own items, so the frame must outlive them. A frame built
// inside the call's argument lasts only to the end of that full expression.
std::vector<const TextItem*> text_items(const Frame& f) {
    std::vector<const TextItem*> out;
    for (const PositionedItem& item : frame_items(f))
        if (const auto* t = std::get_if<TextItem>(&item.second)) out.push_back(t);
    return out;
}

// A level line in points: `from` and `to` run along x, and `y` grows downwards from the frame's
// top.
struct LineSeg {
    double from = 0, to = 0, y = 0;
    std::size_t index = 0; // in the frame's items
};
// Highlights are shapes too, but their geometry is a size, so they are passed over here. A line's
// end point is relative to the item's position: an item at x = 2 pt whose line goes to x = 8 pt
// gives a segment from 2 to 10.
std::vector<LineSeg> line_segments(const Frame& f) {
    std::vector<LineSeg> out;
    const auto items = frame_items(f);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Shape* s = std::get_if<Shape>(&items[i].second);
        if (!s || !std::holds_alternative<LineGeometry>(s->geometry)) continue;
        const double x = items[i].first.x.to_pt();
        out.push_back({x, x + std::get<LineGeometry>(s->geometry).to.x.to_pt(), items[i].first.y.to_pt(), i});
    }
    return out;
}

// Gives the number of items when the frame has no text, which is larger than any real index.
std::size_t text_index(const Frame& f) {
    const auto items = frame_items(f);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (std::holds_alternative<TextItem>(items[i].second)) return i;
    return items.size();
}

// Without glyphs the height comes from the first family's font: the cap height above the baseline
// and nothing below it. Height and baseline are therefore the same number, the cap height in em
// times 10 pt.
TEST(TextFrame, EmptyTextTakesTheFirstFamilysEdges) {
    Fixture fx;
    ShapedText empty;
    empty.styles = fx.chain({});
    const Frame f = fx.build(empty);
    const Font& font = testing::font_from_file(kLibertinus);
    EXPECT_EQ(f.size.width.to_raw(), 0);
    EXPECT_NEAR(f.size.height.to_pt(), font.metrics().cap_height * 10, 1e-9);
    EXPECT_NEAR(f.baseline->to_pt(), font.metrics().cap_height * 10, 1e-9);

    // A book with no family at all: nothing to measure.
    testing::FontHost bare({});
    const testing::TestChain c({{fonts({"libertinus serif"}), no_fallback(), size_pt(10)}});
    empty.styles = c.get();
    SpanCursor cursor({}, {});
    const Frame none = shaped_text_build_frame(empty, bare.engine, cursor, 0, Abs::zero());
    EXPECT_EQ(none.size, Size{});
    // The frame still carries a baseline, at zero, although it has no size.
    EXPECT_EQ(none.baseline->to_raw(), 0);
}

TEST(TextFrame, TrimmedGlyphsAreDrawnButTakeNoRoom) {
    Fixture fx;
    ShapedText text = fx.shape("ab ");
    ASSERT_EQ(text.len(), 3u);
    // After the trim below, `text.glyphs()` no longer reaches the space, so this copy keeps the
    // view of all three glyphs for comparing its advance.
    const ShapedText full = text;
    shaped_text_keep(text, 0, 2);
    // A ratio of 1 and an extra of 3 pt would both show up in the space's advance if the trimmed
    // glyph were still justified.
    const Frame f = fx.build(text, 1.0, Abs::pt(3));
    const auto items = text_items(f);
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0]->glyphs.size(), 3u);
    EXPECT_EQ(items[0]->text.view(), "ab ");
    // The space keeps its shaped advance: no stretch, no extra.
    EXPECT_EQ(items[0]->glyphs[2].x_advance.get(), full.glyphs()[2].x_advance.get());
    // There is no 3 pt term in the expected width: neither "a" nor "b" is justifiable, and the
    // space that follows them no longer counts.
    EXPECT_NEAR(f.size.width.to_raw(), shaped_text_width(text).to_raw() + shaped_text_stretchability(text).to_raw(), 1e-6);
}

// The expected width is the natural width, plus the ratio times the stretchability, plus the extra
// once per justifiable glyph. A text 12 pt wide with 2 pt of stretch and one justifiable glyph
// would come to 12 + 0.5 * 2 + 2 = 15 pt.
TEST(TextFrame, JustificationStretchesKeptGlyphsAndAddsExtraAtJustifiables) {
    Fixture fx;
    const ShapedText text = fx.shape("a b");
    const Frame plain = fx.build(text);
    const Frame wide = fx.build(text, 0.5, Abs::pt(2));
    const double expected = shaped_text_width(text).to_raw() + 0.5 * shaped_text_stretchability(text).to_raw() +
                            Abs::pt(2).to_raw() * static_cast<double>(shaped_text_justifiables(text));
    EXPECT_NEAR(wide.size.width.to_raw(), expected, 1e-6);
    // The glyph advances inside the item must add up to the same width, so the justification has
    // to be in the glyphs and not just in the frame's size.
    EXPECT_NEAR(text_item_width(*text_items(wide)[0]).to_raw(), expected, 1e-6);
    EXPECT_GT(wide.size.width.to_raw(), plain.size.width.to_raw());
}

TEST(TextFrame, FontsAndScriptsSplitRunsEachDecoratedOnItsOwn) {
    Fixture fx;
    // The Han character is set in the second family, and the change of font ends the run after
    // "ab".
    const Frame two_fonts = fx.build(fx.shape("ab中", {decorations({underline(false)})}));
    ASSERT_EQ(text_items(two_fonts).size(), 2u);
    EXPECT_EQ(text_items(two_fonts)[0]->text.view(), "ab");
    EXPECT_EQ(text_items(two_fonts)[1]->text.view(), "中");
    const auto lines = line_segments(two_fonts);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].to, lines[1].from, 1e-9); // where one run ends, the next begins

    // A glyph raised like a superscript starts a run of its own.
    ShapedText raised = fx.shape("abc", {decorations({underline(false)})});
    // The glyphs are edited through a copy, and the buffer is sealed again before the frame is
    // built from it.
    std::vector<ShapedGlyph>& glyphs = copy_glyphs(raised);
    glyphs[2].y_offset = Em::of(0.5);
    glyph_buffer_seal(*raised.buffer);
    const Frame f = fx.build(raised);
    const auto items = frame_items(f);
    // This also guards `ys` below, which has room for two runs.
    ASSERT_EQ(text_items(f).size(), 2u);
    EXPECT_EQ(line_segments(f).size(), 2u);
    double ys[2];
    int n = 0;
    for (const PositionedItem& item : items)
        if (std::holds_alternative<TextItem>(item.second)) ys[n++] = item.first.y.to_pt();
    // y grows downwards, so the raised run has the smaller y.
    EXPECT_NEAR(ys[0] - ys[1], 5.0, 1e-9); // 0.5 em of 10pt higher
}

TEST(TextFrame, EvadingUnderlineLeavesGapsAroundDescenders) {
    Fixture fx;
    const ShapedText text = fx.shape("gypsy", {decorations({underline(true)})});
    const Frame f = fx.build(text);
    const auto segs = line_segments(f);
    const TextItem& item = *text_items(f)[0];
    // The outlines below are traced with their baseline at 0, so the line's y is taken relative to
    // the baseline as well. `at` throws if there is no segment, which fails the test.
    const double y = segs.at(0).y - f.baseline->to_pt();

    // The outlines' own crossings with the line, glyph by glyph.
    Crossings crossings;
    GlyphOutlineBuilder builder(static_cast<float>(item.font.units_per_em()), item.size, Abs::zero());
    double x = 0;
    for (const Glyph& g : item.glyphs) {
        // Each glyph restarts the builder at its own pen position, so the crossings come out in
        // the coordinates of the run and can be compared with the segments directly.
        builder.restart(static_cast<float>(item.font.units_per_em()), item.size, Abs::from_raw(x));
        outline_glyph(item.font, g.id, builder);
        path_line_crossings(builder.path(), Abs::pt(y).to_raw(), crossings);
        x += g.x_advance.get() * item.size.to_raw();
    }
    ASSERT_GE(crossings.size(), 6u); // the descenders of g, y, p and y
    ASSERT_GE(segs.size(), 2u);
    double covered = 0;
    for (const LineSeg& s : segs) covered += s.to - s.from;
    // Each of the four descenders costs the line at least 0.8 pt on either side, so at least 4 *
    // 1.6 = 6.4 pt of the width stays uncovered.
    EXPECT_LT(covered, f.size.width.to_pt() - 4 * 1.6);
    for (const LineSeg& s : segs) {
        // A piece between two gaps that is shorter than this must be left out, not drawn as a
        // speck.
        EXPECT_GE(s.to - s.from, 1.62 - 1e-9);
        for (const double c : crossings) {
            const double cpt = Abs::from_raw(c).to_pt();
            // No crossing may lie inside a segment widened by 0.8 pt at both ends: a segment from
            // 5 to 9 pt rules out crossings between 4.2 and 9.8. The small tolerance lets a
            // crossing sit right on that limit.
            EXPECT_FALSE(cpt > s.from - 0.8 + 1e-6 && cpt < s.to + 0.8 - 1e-6) << "crossing " << cpt;
        }
    }

    // A strikethrough is one line over the whole run.
    const Frame struck = fx.build(fx.shape("gypsy", {decorations({strike()})}));
    ASSERT_EQ(line_segments(struck).size(), 1u);
    EXPECT_NEAR(line_segments(struck)[0].to, struck.size.width.to_pt(), 1e-9);
}

TEST(TextFrame, LineCrossingsOfSegments) {
    // A unit square from (0,0) to (10,10), a quadratic bump and a cubic S,
    // each crossed by the line y = 5.
    const auto p = [](float x, float y) { return PathPoint{x, y}; };
    // Just two edges cross y = 5: the right one at x = 10 and the closing one from (0,10) back to
    // (0,0) at x = 0. The second is found only if Close counts as an edge.
    const std::vector<PathElement> square = {{PathTag::Move, {p(0, 0)}}, {PathTag::Line, {p(10, 0)}},
                                             {PathTag::Line, {p(10, 10)}}, {PathTag::Line, {p(0, 10)}},
                                             {PathTag::Close, {}}};
    // Here x = 10t and y = 40t(1 - t), so y = 5 at t = (1 ± 1/√2) / 2, which gives x = 5 ± 5/√2,
    // about 1.46 and 8.54.
    const std::vector<PathElement> quad = {{PathTag::Move, {p(0, 0)}}, {PathTag::Quad, {p(5, 20), p(10, 0)}}};
    // Here y = 5 + 40(t - 0.5)³, so the curve is level where it meets the line and t = 0.5 is a
    // triple root. It must still be reported once, at x = 5.
    const std::vector<PathElement> cubic = {{PathTag::Move, {p(0, 0)}}, {PathTag::Cubic, {p(0, 10), p(10, 0), p(10, 10)}}};
    // The curve starts and ends at y = 6 and bulges away from the line, so it never gets down to
    // 5.
    const std::vector<PathElement> miss = {{PathTag::Move, {p(0, 6)}}, {PathTag::Quad, {p(5, 20), p(10, 6)}}};
    struct Case {
        const char* name;
        const std::vector<PathElement>* path;
        std::vector<double> xs;
    };
    const std::vector<Case> cases = {{"square", &square, {10, 0}},
                                     {"quadratic", &quad, {5 - 5 / std::sqrt(2.0), 5 + 5 / std::sqrt(2.0)}},
                                     {"cubic", &cubic, {5}},
                                     {"miss", &miss, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Crossings out;
        path_line_crossings(*c.path, 5, out);
        std::vector<double> got(out.begin(), out.end());
        // Crossings come in no promised order (the square's path meets x = 10 before x = 0), so
        // both sides are sorted before they are compared.
        std::sort(got.begin(), got.end());
        std::vector<double> want = c.xs;
        std::sort(want.begin(), want.end());
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6);
    }
}

TEST(TextFrame, OuterDecorationsComeFirst) {
    Fixture fx;
    // The chain's outer list underlines, the inner one strikes through.
    auto& c = fx.chains.emplace_back(std::make_unique<testing::TestChain>(std::vector<std::vector<StyleEntry>>{
        {fonts({"libertinus serif"}), size_pt(10), decorations({underline(false)})}, {decorations({strike()})}}));
    // Shaped directly, not through `fx.shape`: that would push another chain, and the vector could
    // move its elements away from under the reference `c`.
    const ShapedText text = shape_range(fx.host.engine, 0, "ab", c->get(), Dir::Ltr, Lang{}, std::nullopt);
    const Frame f = fx.build(text);
    const auto segs = line_segments(f);
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_GT(segs[0].y, f.baseline->to_pt()); // the underline, below the baseline
    EXPECT_LT(segs[1].y, f.baseline->to_pt()); // then the strikethrough
}

// Only the paint is set, and black is the default's paint too, so the completed stroke equals a
// default `FixedStroke`. Without the property the text has no stroke at all.
TEST(TextFrame, TextStrokeIsCompletedFromTheDefault) {
    Fixture fx;
    Stroke set;
    set.paint = Paint::black();
    const Frame stroked = fx.build(fx.shape("ab", {text_prop(kTextStrokeField, std::optional<Stroke>(set))}));
    ASSERT_TRUE(text_items(stroked)[0]->stroke.has_value());
    EXPECT_EQ(*text_items(stroked)[0]->stroke, FixedStroke{});
    EXPECT_FALSE(text_items(fx.build(fx.shape("ab")))[0]->stroke.has_value());
}

TEST(TextFrame, RightToLeftRunsMapTheirGlyphsBack) {
    // The font is read from a fixed system path, so this test needs DejaVu Sans installed there.
    testing::FontHost host({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    const testing::TestChain c({{fonts({"dejavu sans"}), size_pt(10)}});
    const std::string hebrew = "\u05E9\u05DC\u05D5\u05DD";
    // The second argument is 4 here instead of 0, yet the ranges checked below count from the
    // start of the item's own text. With four letters of two bytes each, the last letter covers
    // bytes 6 to 8.
    const ShapedText text = shape_range(host.engine, 4, hebrew, c.get(), Dir::Rtl, Lang{}, std::nullopt);
    SpanCursor cursor({}, {});
    const Frame f = shaped_text_build_frame(text, host.engine, cursor, 0, Abs::zero());
    const auto items = text_items(f);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->text.view(), hebrew);
    ASSERT_EQ(items[0]->glyphs.size(), 4u);
    // Visual order: the last letter first.
    EXPECT_EQ(items[0]->glyphs[0].range_start, 6);
    EXPECT_EQ(items[0]->glyphs[3].range_start, 0);
    for (const Glyph& g : items[0]->glyphs) EXPECT_EQ(g.range_end - g.range_start, 2);
}

TEST(TextFrame, TrimmedRightToLeftSpacesHangOffTheLeftEdge) {
    testing::FontHost host({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    const testing::TestChain c({{fonts({"dejavu sans"}), size_pt(10)}});
    ShapedText text = shape_range(host.engine, 0, "\u05E9\u05DC\u05D5\u05DD ", c.get(), Dir::Rtl, Lang{}, std::nullopt);
    ASSERT_EQ(text.len(), 5u);
    ASSERT_EQ(text.glyphs()[0].c, U' '); // visually first
    // The space ends the text in reading order but stands first in visual order, so keeping glyphs
    // 1 to 5 trims it.
    shaped_text_keep(text, 1, 5);
    SpanCursor cursor({}, {});
    const Frame f = shaped_text_build_frame(text, host.engine, cursor, 0, Abs::zero());
    const auto items = frame_items(f);
    ASSERT_EQ(items.size(), 1u);
    const TextItem& item = std::get<TextItem>(items[0].second);
    ASSERT_EQ(item.glyphs.size(), 5u);
    const ShapedGlyph& space = text.all_glyphs()[0];
    // The item starts left of the frame by the width of the space: a space of 0.3 em at 10 pt
    // would put it at x = -3 pt. The first letter then falls on the left edge.
    EXPECT_NEAR(items[0].first.x.to_raw(), -space.x_advance.get() * space.size.to_raw(), 1e-9);
    // The space's width cancels out, so the run ends exactly on the frame's right edge.
    EXPECT_NEAR(items[0].first.x.to_raw() + text_item_width(item).to_raw(), f.size.width.to_raw(), 1e-6);
}

TEST(TextFrame, HighlightSpansTheRunAndSitsBelowIt) {
    Fixture fx;
    HighlightDeco hl;
    hl.fill = Paint::black();
    hl.top_edge = TopEdge::of_metric(TopEdgeMetric::Bounds);
    hl.bottom_edge = BottomEdge::of_metric(BottomEdgeMetric::Bounds);
    // The 2 pt widen the highlight on its left and right: 4 pt more width and a start at x = -2
    // pt. The height below shows no such addition.
    const ShapedText text = fx.shape("Hy", {decorations({Decoration{hl, Abs::pt(2)}})});
    const Frame f = fx.build(text);
    const auto items = frame_items(f);
    ASSERT_GE(items.size(), 2u);
    const Shape* shape = std::get_if<Shape>(&items[0].second);
    ASSERT_NE(shape, nullptr);
    ASSERT_TRUE(std::holds_alternative<Size>(shape->geometry));
    const Size size = std::get<Size>(shape->geometry);
    EXPECT_NEAR(size.width.to_pt(), f.size.width.to_pt() + 4, 1e-9);
    EXPECT_NEAR(items[0].first.x.to_pt(), -2, 1e-9);
    // Bounds edges: the tallest glyph top and the deepest bottom.
    const Font& font = testing::font_from_file(kLibertinus);
    // Font units are divided by the units per em and multiplied by the 10 pt size. y points up in
    // a glyph box, so depth is the negated minimum: -250 of 1000 units is 2.5 pt below the
    // baseline.
    double top = 0, bottom = 0;
    for (const ShapedGlyph& g : text.glyphs()) {
        const GlyphBox box = *font.glyph_box(g.glyph_id);
        top = std::max(top, box.y_max / font.units_per_em() * 10);
        bottom = std::max(bottom, -box.y_min / font.units_per_em() * 10);
    }
    EXPECT_NEAR(size.height.to_pt(), top + bottom, 1e-9);
    EXPECT_NEAR(items[0].first.y.to_pt(), f.baseline->to_pt() - top, 1e-9);
}

TEST(TextFrame, BackgroundLinesGoBelowTheText) {
    Fixture fx;
    for (const bool background : {true, false}) {
        SCOPED_TRACE(background);
        const Frame f = fx.build(fx.shape("ab", {decorations({underline(false, background)})}));
        const auto segs = line_segments(f);
        ASSERT_EQ(segs.size(), 1u);
        // Items are painted in order, so a background line has to come before the text and an
        // ordinary one after it.
        EXPECT_EQ(segs[0].index < text_index(f), background);
    }
}

TEST(TextFrame, GlyphSpansFromTheSpanMap) {
    Fixture fx;
    const Span a = Span::from_raw((uint64_t{1} << 48) | 10);
    const Span b = Span::from_raw((uint64_t{1} << 48) | 20);
    // Each entry is a byte count and a span. Bytes 0 and 1 belong to `a`, the empty run is
    // skipped, bytes 2 and 3 belong to `b`, and byte 4 lies past the last run and gets a detached
    // span.
    fx.spans = {{2, a}, {0, Span::from_raw((uint64_t{1} << 48) | 30)}, {2, b}};
    const Frame f = fx.build(fx.shape("abcde", {text_prop(kTextSpanOffsetField, TextSpanOffset{3})}));
    const auto& glyphs = text_items(f)[0]->glyphs;
    ASSERT_EQ(glyphs.size(), 5u);
    // The offset is the glyph's distance from the start of its span run plus the 3 from the style,
    // so it begins again at 3 with `b`.
    const std::vector<std::pair<Span, uint16_t>> want = {{a, 3}, {a, 4}, {b, 3}, {b, 4}, {Span::detached(), 3}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(glyphs[i].span, want[i].first);
        EXPECT_EQ(glyphs[i].span_offset, want[i].second);
    }
    // An offset of 70000 does not fit in 16 bits: it stops at 65535 and does not wrap round to
    // 4464.
    const Frame saturated = fx.build(fx.shape("ab", {text_prop(kTextSpanOffsetField, TextSpanOffset{70000})}));
    EXPECT_EQ(text_items(saturated)[0]->glyphs[0].span_offset, 65535);
    EXPECT_EQ(text_items(saturated)[0]->glyphs[1].span_offset, 65535);
}

TEST(TextFrame, GradientFillPaintsLinesRelativeToParent) {
    Fixture fx;
    const Gradient gradient(GradientKind::Linear, make_counted<GradientBody>());
    const Paint fill = *Paint::from_value(Value(gradient));
    const Frame f = fx.build(fx.shape("ab", {text_prop(kTextFillField, fill), decorations({underline(false)})}));
    for (const PositionedItem& item : frame_items(f)) {
        const Shape* s = std::get_if<Shape>(&item.second);
        if (!s) continue;
        ASSERT_EQ(s->stroke->paint.index(), 1u);
        // Relative to the line itself, the gradient would be spread over the line's own box and
        // not over the parent's, which the runs of a text share.
        EXPECT_EQ(s->stroke->paint.value().gradient().body().relative, RelativeTo::Parent);
    }
    // The text keeps its own fill as set.
    EXPECT_EQ(text_items(f)[0]->fill.value().gradient().body().relative, RelativeTo::Auto);
}

// With a leading of 6 pt the link box starts 3 pt above the frame and is 6 pt taller, so the boxes
// of two lines set that far apart meet without a gap. The link is the last item, after the text.
TEST(TextFrame, LinkReachesHalfALeadingAboveAndBelow) {
    Fixture fx;
    const StyleEntry link = StyleEntry(Property{&LinkElem::kElement, kLinkCurrentField,
                                                PropertyValue::of(LinkDestination{*url_new(Str("https://x"))}),
                                                Span::detached()});
    const StyleEntry leading = StyleEntry(Property{&ParElem::kElement, 0, PropertyValue::of(Length{Abs::pt(6), Em::zero()}),
                                                   Span::detached()});
    const Frame f = fx.build(fx.shape("ab", {link, leading}));
    const auto items = frame_items(f);
    ASSERT_TRUE(std::holds_alternative<LinkItem>(items.back().second));
    EXPECT_EQ(items.back().first, (Point{Abs::zero(), Abs::pt(-3)}));
    EXPECT_NEAR(std::get<LinkItem>(items.back().second).size.height.to_pt(), f.size.height.to_pt() + 6, 1e-9);
    EXPECT_EQ(std::get<LinkItem>(items.back().second).size.width, f.size.width);
}

TEST(TextFrame, RunsOverSixtyFourKibibytesSplitAndMapBack) {
    Fixture fx;
    std::string word;
    // Letters in alphabet order keep pairs such as "fi" apart, so each glyph covers one byte. The
    // pattern repeats every 26 bytes and 65536 leaves a remainder of 16 by 26, so an offset that
    // wrapped round would point at a different letter.
    for (std::size_t i = 0; i < 70000; ++i) word.push_back(static_cast<char>('a' + i % 26));
    const Frame f = fx.build(fx.shape(word));
    const auto items = text_items(f);
    ASSERT_GE(items.size(), 2u);
    std::string joined;
    for (const TextItem* item : items) {
        EXPECT_LE(item->text.view().size(), 65535u);
        for (const Glyph& g : item->glyphs) {
            ASSERT_LE(g.range_end, item->text.view().size());
            ASSERT_EQ(g.range_end - g.range_start, 1);
            // `joined` holds the text of the items before this one, so its size is where this item
            // starts in the word. It may be extended only after the item's glyphs have been
            // checked.
            EXPECT_EQ(item->text.view()[g.range_start], word[joined.size() + g.range_start]);
        }
        joined += item->text.view();
    }
    EXPECT_EQ(joined, word);
}

} // namespace glyve::text_frame_test
