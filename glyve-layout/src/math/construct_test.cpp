/*
 * Compares the frames the construct layouters build with positions worked out anew from the math
 * constants of a real font. A test usually measures its parts alone with `measure`, lays the
 * construct out with `lay`, and flattens the resulting frame into leaves with absolute positions.
 * Leaves come out in the order they were pushed, and the tests rely on that order to tell base,
 * scripts, signs and accents apart. The fragment that `lay` returns lives in the context, so
 * whatever is needed from it must be read before the next `lay`.
 */
#include "glyve-layout/src/math/construct.hpp"

#include <gtest/gtest.h>

#include "glyve-layout/src/math/fragment/frame_fragment.hpp"
#include "glyve-layout/src/math/fragment/kern.hpp"
#include "glyve-layout/src/math/testing/math_fonts.hpp"
#include "glyve-library/src/text/text_style.hpp"

namespace glyve::math_construct_test {
namespace {

using testing::kTol;
using testing::MathHost;
using testing::pt;
using testing::TextChain;
using C = FontMathConstants;

// The font constants are in em, so at this size a constant of 0.25 becomes 2.5 pt.
constexpr double kSize = 10; // pt

// `host` has to stay declared before `ctx`: members are initialised in order of declaration, and
// the context takes the host's engine.
struct Rig {
    MathHost host;
    TextChain styles{testing::math_families(), kSize};
    MathContext ctx{host.engine, LayoutRegion{}, {testing::font_from_file(testing::kNewCMMath)}, {}};
    const FontMathConstants& k() const { return ctx.font().math_constants(); }
    // A constant at 10pt, in pt.
    double c(double C::*field) const { return k().*field * kSize; }
};

StyleEntry eq_entry(uint8_t id, MathSize v) { return StyleEntry(equation_style_property(id, v)); }
StyleEntry eq_entry_bool(uint8_t id) { return StyleEntry(equation_style_property(id, true)); }

// The item keeps the chain it is built with. That is how a test mixes sizes: a glyph built from a
// 7 pt chain serves as the script of a 10 pt base.
MathItem glyph(const StyleChain& chain, const char* text, MathClass cls = MathClass::Normal) {
    GlyphPayload p;
    p.text = Str(text);
    p.math_class = cls;
    return math_component(math_header_new(chain, math_class_byte(cls), Span::detached()), std::move(p), chain);
}
// The request is left without a target, which is the state `math_target_request` needs before it
// writes one. A layouter can therefore fill it in, and a test can read it back from the payload.
MathItem stretchy(const StyleChain& chain, const char* text, bool vertical) {
    MathItem g = glyph(chain, text);
    GlyphPayload& p = *g.component()->get<GlyphPayload>();
    (vertical ? p.vertical : p.horizontal) = StretchRequest::plain(1.0, Abs::zero(), 0.0, true);
    return g;
}
MathItem group(const StyleChain& chain, MathItemList items) {
    return math_component(math_header_new(chain, kMathClassNone, Span::detached()), GroupPayload{std::move(items)},
                          chain);
}
template <class... T>
MathItemList list_of(T&&... items) {
    // The comma fold below runs from left to right, so the list keeps the order of the arguments.
    MathItemList out;
    (out.push_back(std::forward<T>(items)), ...);
    return out;
}
template <class P>
MathItem item_of(const StyleChain& chain, P payload) {
    // The header gets no math class, so whatever class matters to a test has to come from the
    // parts inside the payload.
    return math_component(math_header_new(chain, kMathClassNone, Span::detached()), std::move(payload), chain);
}

// The metrics of an item laid out alone (pt).
struct Measure {
    double w = 0, h = 0, asc = 0, desc = 0, ic = 0;
};
// The fragment comes back as a value and only plain numbers in pt are kept, so a `Measure`
// outlives later layouts and can be taken before `lay` replaces the context's fragments.
Measure measure(Rig& r, const MathItem& item) {
    SourceResult<MathFragment> f = layout_item_to_fragment(r.ctx, item, r.styles.chain);
    EXPECT_TRUE(f);
    const MathFragment& m = f.value();
    return Measure{pt(fragment_width(m)), pt(fragment_height(m)), pt(fragment_ascent(m)), pt(fragment_descent(m)),
                   pt(fragment_italics(m))};
}

// The item must be a component, since its styles are read without a test. Clearing first makes the
// one fragment found afterwards the item's own. The returned reference points into the context and
// ends with the next `lay`; `std::get` throws if the construct produced anything but a frame
// fragment.
const FrameFragment& lay(Rig& r, const MathItem& item) {
    r.ctx.fragments.clear();
    // As a parent lays its children out: under the item's own styles.
    SourceResult<std::monostate> done = layout_math_item(r.ctx, item, item.component()->styles);
    EXPECT_TRUE(done) << (done ? "" : done.error()[0].message.view());
    EXPECT_EQ(r.ctx.fragments.size(), 1u);
    return std::get<FrameFragment>(r.ctx.fragments.back());
}

// Leaves with their absolute positions (pt), groups entered.
struct Leaf {
    // The position is copied but `item` points into the frame. After another `lay`, x and y may
    // still be used while `item` may not.
    double x, y;
    const FrameItem* item;
};
// Only the groups' offsets are added up; their transforms are ignored. Positions are therefore
// right for groups that are merely moved, and the cancel test, whose strokes are turned, looks at
// the group items directly instead.
void collect(const Frame& f, double x, double y, std::vector<Leaf>& out) {
    for (const PositionedItem& p : frame_items(f)) {
        const double px = x + p.first.x.to_pt(), py = y + p.first.y.to_pt();
        if (const auto* g = std::get_if<GroupItem>(&p.second)) collect(g->frame, px, py, out);
        else out.push_back(Leaf{px, py, &p.second});
    }
}
std::vector<Leaf> leaves(const Frame& f) {
    std::vector<Leaf> out;
    collect(f, 0, 0, out);
    return out;
}
// Rules, outlined rectangles and table lines are found here, apart from the glyphs, in the order
// they were pushed.
std::vector<Leaf> shapes(const Frame& f) {
    std::vector<Leaf> out;
    for (const Leaf& l : leaves(f)) {
        if (std::holds_alternative<Shape>(*l.item)) out.push_back(l);
    }
    return out;
}
// One leaf stands for one text item. Indexing the result as base, script and so on holds as long
// as the parts are single glyphs.
std::vector<Leaf> texts(const Frame& f) {
    std::vector<Leaf> out;
    for (const Leaf& l : leaves(f)) {
        if (std::holds_alternative<TextItem>(*l.item)) out.push_back(l);
    }
    return out;
}
const Shape& shape_of(const Leaf& l) { return std::get<Shape>(*l.item); }
// Reads the x extent alone, which is the length of a horizontal rule. A vertical table line has
// its length in y, and its test reads that itself.
double line_length(const Leaf& l) { return std::get<LineGeometry>(shape_of(l).geometry).to.x.to_pt(); }
// A missing baseline becomes -1, so the comparison fails with a message where a dereference would
// be undefined.
double baseline(const FrameFragment& f) { return f.frame.baseline ? pt(*f.frame.baseline) : -1; }

// ---------------------------------------------------------------- fractions

MathItem fraction(const StyleChain& chain, MathItem num, MathItem den, bool line = true) {
    // With `line` false the same payload describes a stack without a rule, as in a binomial.
    FractionPayload p;
    p.numerator = math_item_box(std::move(num));
    p.denominator = math_item_box(std::move(den));
    p.line = line;
    return item_of(chain, std::move(p));
}

// An empty group has no height or descent, so the upper gap is just the numerator's shift less the
// axis height and half the rule, or the minimum gap if that is larger. Width and rule length can
// then come only from the denominator.
TEST(MathFraction, EmptyNumeratorSetsTheGapFromTheShiftAndTheRuleFromTheDenominator) {
    Rig r;
    const Measure d = measure(r, glyph(r.styles.chain, "x"));
    const FrameFragment& f = lay(r, fraction(r.styles.chain, group(r.styles.chain, {}), glyph(r.styles.chain, "x")));
    const double a = r.c(&C::axis_height), t = r.c(&C::fraction_rule_thickness);
    const double g1 = std::max(r.c(&C::fraction_numerator_gap_min), r.c(&C::fraction_numerator_shift_up) - a - t / 2);
    const double g2 = std::max(r.c(&C::fraction_denominator_gap_min),
                               r.c(&C::fraction_denominator_shift_down) + a - t / 2 - d.asc);
    // The frame is 0.1 em wider than the rule on either side: at 10 pt that makes 2 pt in all, and
    // the rule starts at x = 1 pt.
    EXPECT_NEAR(pt(f.frame.size.width), d.w + 0.2 * kSize, kTol);
    EXPECT_NEAR(pt(f.frame.size.height), g1 + t + g2 + d.h, kTol);
    // The rule's centre lies on the math axis, and the axis lies `a` above the baseline. Going
    // down from the top, that is the gap, half the rule and then the axis height.
    EXPECT_NEAR(baseline(f), g1 + t / 2 + a, kTol);
    const std::vector<Leaf> rule = shapes(f.frame);
    ASSERT_EQ(rule.size(), 1u);
    EXPECT_NEAR(line_length(rule[0]), d.w, kTol);
    EXPECT_NEAR(rule[0].x, 0.1 * kSize, kTol);
    EXPECT_NEAR(rule[0].y, g1 + t / 2, kTol);
    EXPECT_NEAR(pt(shape_of(rule[0]).stroke->thickness), t, kTol);
    EXPECT_EQ(shape_of(rule[0]).stroke->cap, LineCap::Butt);
}

// Runs one fraction in text size and in display size. Its letters are built from the text chain
// both times, so their measures hold for both cases and only the shifts and minimum gaps differ.
TEST(MathFraction, DisplaySizeUsesTheDisplayShiftsAndGaps) {
    Rig r;
    TextChain display(testing::math_families(), kSize, {eq_entry(kEquationSizeField, MathSize::Display)});
    const Measure n = measure(r, glyph(r.styles.chain, "a"));
    const Measure d = measure(r, glyph(r.styles.chain, "b"));
    const double a = r.c(&C::axis_height), t = r.c(&C::fraction_rule_thickness);
    struct Case {
        const StyleChain* chain;
        double up, down, nmin, dmin;
    };
    // Each row holds the chain and the four constants that belong to it: numerator shift,
    // denominator shift, and the two minimum gaps.
    const Case cases[] = {
        {&r.styles.chain, r.c(&C::fraction_numerator_shift_up), r.c(&C::fraction_denominator_shift_down),
         r.c(&C::fraction_numerator_gap_min), r.c(&C::fraction_denominator_gap_min)},
        {&display.chain, r.c(&C::fraction_numerator_display_style_shift_up),
         r.c(&C::fraction_denominator_display_style_shift_down), r.c(&C::fraction_num_display_style_gap_min),
         r.c(&C::fraction_denom_display_style_gap_min)},
    };
    for (const Case& k : cases) {
        const FrameFragment& f = lay(r, fraction(*k.chain, glyph(r.styles.chain, "a"), glyph(r.styles.chain, "b")));
        // The numerator's shift moves its baseline, so its descent is taken off to get the free
        // space above the rule. The denominator mirrors this with its ascent, and there the axis
        // height is added because the rule lies above the baseline.
        const double g1 = std::max(k.nmin, k.up - a - t / 2 - n.desc);
        const double g2 = std::max(k.dmin, k.down + a - t / 2 - d.asc);
        EXPECT_NEAR(pt(f.frame.size.height), n.h + g1 + t + g2 + d.h, kTol);
        EXPECT_NEAR(baseline(f), n.h + g1 + t / 2 + a, kTol);
    }
}

// A text stroke set on the fraction makes `math_rule` take its rectangle branch. The two letters
// keep the plain chain, so their measures are not touched by the stroke.
TEST(MathFraction, StrokedTextTurnsTheRuleIntoARectangleOfTheSameBand) {
    Rig r;
    Stroke outline;
    outline.thickness = Length{Abs::pt(0.5), Em::zero()};
    TextChain stroked(testing::math_families(), kSize,
                      {testing::text_entry(kTextStrokeField, std::optional<Stroke>(outline))});
    const Measure n = measure(r, glyph(r.styles.chain, "a"));
    r.ctx.fragments.clear();
    // Laid out under the stroked chain, since the rule takes its fill and outline from the styles
    // that the fraction is laid out with.
    ASSERT_TRUE(layout_math_item(r.ctx, fraction(stroked.chain, glyph(r.styles.chain, "a"), glyph(r.styles.chain, "a")),
                                 stroked.chain));
    const FrameFragment& f = std::get<FrameFragment>(r.ctx.fragments.back());
    const double a = r.c(&C::axis_height), t = r.c(&C::fraction_rule_thickness);
    const double g1 = std::max(r.c(&C::fraction_numerator_gap_min),
                               r.c(&C::fraction_numerator_shift_up) - a - t / 2 - n.desc);
    const std::vector<Leaf> rect = shapes(f.frame);
    ASSERT_FALSE(rect.empty());
    // The first shape is checked for both fill and size. Its height is the rule's thickness
    // itself, without the outline's width.
    const Shape& s = shape_of(rect[0]);
    ASSERT_TRUE(std::holds_alternative<Size>(s.geometry));
    EXPECT_NEAR(std::get<Size>(s.geometry).height.to_pt(), t, kTol);
    EXPECT_NEAR(std::get<Size>(s.geometry).width.to_pt(), n.w, kTol);
    EXPECT_TRUE(s.fill.has_value());
    EXPECT_NEAR(rect[0].y, n.h + g1, kTol); // t/2 above the rule's centre line
}

// Without a rule, the space between the parts follows from the two shifts. If it is below the
// minimum, the shortfall is shared equally: with a minimum of 7 and a natural gap of 4, each part
// moves 1.5 away from the other, and the baseline falls by 1.5 as well.
TEST(MathFraction, BinomialStackSharesAShortGapHalfUpHalfDown) {
    Rig r;
    const double up = r.c(&C::stack_top_shift_up), down = r.c(&C::stack_bottom_shift_down);
    const double gmin = r.c(&C::stack_gap_min);
    // A small letter leaves a wide natural gap; a tall operator none.
    int short_gaps = 0;
    for (const char* part : {"x", "\u2211"}) {
        const Measure m = measure(r, glyph(r.styles.chain, part));
        // What the shifts leave free: the part of the upward shift not filled by the numerator's
        // descent, plus the part of the downward shift not filled by the denominator's ascent. It
        // is negative when the two would overlap.
        const double natural = (up - m.desc) + (down - m.asc);
        const FrameFragment& f =
            lay(r, fraction(r.styles.chain, glyph(r.styles.chain, part), glyph(r.styles.chain, part), false));
        const double extra = gmin > natural ? (gmin - natural) / 2 : 0.0;
        short_gaps += gmin > natural;
        EXPECT_NEAR(baseline(f), m.asc + up + extra, kTol) << part;
        EXPECT_NEAR(pt(f.frame.size.height), 2 * m.h + std::max(gmin, natural), kTol) << part;
        EXPECT_TRUE(shapes(f.frame).empty());
    }
    // Exactly one of the two letters must have a short gap; otherwise the loop would have gone
    // through only one branch of the formula, and a change of font could hide that.
    EXPECT_EQ(short_gaps, 1);
}

// The slash is an ordinary item here, so a test can pass a stretchable glyph or a group that
// cannot stretch.
MathItem skewed(const StyleChain& chain, MathItem num, MathItem den, MathItem slash) {
    SkewedFractionPayload p;
    p.numerator = math_item_box(std::move(num));
    p.denominator = math_item_box(std::move(den));
    p.slash = math_item_box(std::move(slash));
    return item_of(chain, std::move(p));
}

// The parts and the vertical gap add up to the target height. The frame may come out taller than
// that if the slash does, so the expectations start from the measured height and not from the
// target.
TEST(MathFraction, SkewedSlashShorterThanTheTargetIsCentred) {
    Rig r;
    const Measure n = measure(r, glyph(r.styles.chain, "a"));
    const Measure d = measure(r, glyph(r.styles.chain, "b"));
    const double vg = r.c(&C::skewed_fraction_vertical_gap), hg = r.c(&C::skewed_fraction_horizontal_gap);
    const double target = n.h + d.h + vg;
    MathItem slash = stretchy(r.styles.chain, "/", true);
    const FrameFragment& f = lay(r, skewed(r.styles.chain, glyph(r.styles.chain, "a"), glyph(r.styles.chain, "b"),
                                           std::move(slash)));
    const double height = pt(f.frame.size.height);
    EXPECT_GE(height, target - kTol);
    // The middle of the frame lies on the math axis, so the baseline is found the axis height
    // below it.
    EXPECT_NEAR(baseline(f), height / 2 + r.c(&C::axis_height), kTol);
    const std::vector<Leaf> glyphs = texts(f.frame);
    ASSERT_EQ(glyphs.size(), 3u);
    // The surplus height is split above and below the two parts: a target of 20 and a frame of 24
    // put the numerator 2 below the top. It is zero when the frame is just as high as the target.
    const double e = std::max(0.0, (height - target) / 2);
    // The numerator's baseline, then the denominator's, vg apart bottom to top.
    EXPECT_NEAR(glyphs[1].y - d.asc - (glyphs[0].y + n.desc), vg, kTol);
    EXPECT_NEAR(glyphs[0].y, e + n.asc, kTol);
    // The denominator starts one horizontal gap after the numerator's right edge; the slash has no
    // influence on this distance.
    EXPECT_NEAR(glyphs[1].x - glyphs[0].x, n.w + hg, kTol);
}

// The slash is centred on the horizontal gap, so a very wide one would start left of the frame.
// The whole fraction then moves right by that amount: numerator 5, gap 3 and slash 30 give a start
// of -8.5, so the numerator goes to 8.5 and the slash to 0.
TEST(MathFraction, WideNonGlyphSlashShiftsEverythingRight) {
    Rig r;
    const MathItem wide = group(r.styles.chain, list_of(glyph(r.styles.chain, "W"), glyph(r.styles.chain, "W"),
                                                         glyph(r.styles.chain, "W")));
    const Measure s = measure(r, wide);
    const Measure n = measure(r, glyph(r.styles.chain, "a"));
    const double hg = r.c(&C::skewed_fraction_horizontal_gap);
    const double xs = n.w + hg / 2 - s.w / 2;
    // The case depends on the font's widths. If the slash fitted, no shift would be needed and the
    // checks below would test something else.
    ASSERT_LT(xs, 0);
    const FrameFragment& f =
        lay(r, skewed(r.styles.chain, glyph(r.styles.chain, "a"), glyph(r.styles.chain, "b"),
                      group(r.styles.chain, list_of(glyph(r.styles.chain, "W"), glyph(r.styles.chain, "W"),
                                                    glyph(r.styles.chain, "W")))));
    const std::vector<Leaf> glyphs = texts(f.frame);
    ASSERT_GE(glyphs.size(), 3u);
    EXPECT_NEAR(glyphs[0].x, -xs, kTol); // the numerator starts at k
    EXPECT_NEAR(glyphs[2].x, 0, kTol);   // the slash at xs + k
    EXPECT_NEAR(pt(f.frame.size.height), std::max(s.h, n.h + measure(r, glyph(r.styles.chain, "b")).h +
                                                           r.c(&C::skewed_fraction_vertical_gap)),
                kTol);
}

} // namespace
} // namespace glyve::math_construct_test

namespace glyve::math_construct_test {
namespace {

// ---------------------------------------------------------------- radicals

MathItem root_of(const StyleChain& chain, MathItem radicand, MathItem sign, std::optional<MathItem> index = {}) {
    // The index is optional, and the payload's own index stays unset when none is passed.
    RadicalPayload p;
    p.radicand = math_item_box(std::move(radicand));
    p.sign = math_item_box(std::move(sign));
    if (index) p.index = math_item_box(std::move(*index));
    return item_of(chain, std::move(p));
}

// Positions are absolute in pt. For the sign and the radicand, y is the baseline; for the rule, y
// is its centre line.
struct RootParts {
    double rule_x, rule_y, rule_len, sign_x, sign_y, rd_x, rd_y;
};
// Sign and radicand are counted from the end because an index, if there is one, comes before them.
// This needs both to be a single text item.
RootParts root_parts(const FrameFragment& f) {
    const std::vector<Leaf> rule = shapes(f.frame);
    const std::vector<Leaf> glyphs = texts(f.frame);
    EXPECT_EQ(rule.size(), 1u);
    EXPECT_GE(glyphs.size(), 2u);
    const Leaf& sign = glyphs[glyphs.size() - 2];
    const Leaf& rd = glyphs.back();
    return RootParts{rule[0].x, rule[0].y, line_length(rule[0]), sign.x, sign.y, rd.x, rd.y};
}

// The sign seldom has exactly the height asked for. Half of the surplus goes into the clearance:
// sign 12, rule 0.4, radicand 4.4 and gap 1 give (12 - 0.4 - 4.4 + 1) / 2 = 4.1, which beats the
// gap of 1.
TEST(MathRadical, ClearanceIsTheGapOrHalfTheSurplusOfTheSign) {
    Rig r;
    TextChain display(testing::math_families(), kSize, {eq_entry(kEquationSizeField, MathSize::Display)});
    const double t = r.c(&C::radical_rule_thickness);
    for (const bool in_display : {false, true}) {
        const StyleChain& chain = in_display ? display.chain : r.styles.chain;
        const double g = in_display ? r.c(&C::radical_display_style_vertical_gap) : r.c(&C::radical_vertical_gap);
        const Measure rd = measure(r, glyph(r.styles.chain, "x"));
        // The sign as the layouter stretches it.
        MathItem probe = stretchy(chain, "\u221A", true);
        // The target is radicand, rule and gap together. It is set by hand so that measuring the
        // probe alone gives the same sign the layouter will pick, whose height the formulas below
        // need.
        probe.component()->get<GlyphPayload>()->vertical->length_a = Length{Abs::pt(rd.h + t + g), Em::zero()};
        const Measure s = measure(r, probe);
        const FrameFragment& f = lay(r, root_of(chain, glyph(r.styles.chain, "x"), stretchy(chain, "\u221A", true)));
        const double clear = std::max(g, (s.h - t - rd.h + g) / 2);
        const RootParts p = root_parts(f);
        // From the baseline up: the radicand's ascent, the clearance, the rule, and the extra
        // space the font wants above the rule.
        const double ascent = rd.asc + clear + t + r.c(&C::radical_extra_ascender);
        EXPECT_NEAR(baseline(f), ascent, kTol) << in_display;
        // The sign's top is level with the top of the rule, so what remains of its height below
        // the baseline sets the descent.
        EXPECT_NEAR(pt(f.frame.size.height), ascent + s.h - (rd.asc + clear + t), kTol);
        EXPECT_NEAR(p.rd_y - rd.asc - p.rule_y, clear + t / 2, kTol) << in_display; // rule above the radicand
        EXPECT_NEAR(p.rule_len, rd.w, kTol);
        // The rule and the radicand both begin where the sign ends, with nothing between them.
        EXPECT_NEAR(p.rule_x, s.w, kTol);
        EXPECT_NEAR(p.rd_x, s.w, kTol);
        EXPECT_NEAR(pt(f.frame.size.width), s.w + rd.w, kTol);
    }
}

// First lays out the root without an index to learn the sign's width and the inner ascent and
// descent, then adds the index and expects that same root moved right. The numbers of `plain` are
// taken before the second layout replaces it.
TEST(MathRadical, IndexIsRaisedAndMovesTheRestRight) {
    Rig r;
    TextChain script(testing::math_families(), kSize * 0.7);
    const Measure rd = measure(r, glyph(r.styles.chain, "x"));
    const Measure i = measure(r, glyph(script.chain, "3"));
    const FrameFragment& plain = lay(r, root_of(r.styles.chain, glyph(r.styles.chain, "x"),
                                                stretchy(r.styles.chain, "\u221A", true)));
    const double sign_w = pt(plain.frame.size.width) - rd.w;
    const double inner_ascent = baseline(plain);
    const double descent = pt(plain.frame.size.height) - inner_ascent;
    const FrameFragment& f = lay(r, root_of(r.styles.chain, glyph(r.styles.chain, "x"),
                                            stretchy(r.styles.chain, "\u221A", true), glyph(script.chain, "3")));
    const double kb = r.c(&C::radical_kern_before_degree), ka = r.c(&C::radical_kern_after_degree);
    const double offset = kb + i.w + ka;
    // The kerns around the index can be negative and could cancel its width, so the test makes
    // sure that there is a shift to the right at all.
    ASSERT_GT(offset, 0);
    // The raise is a percentage and not an em length, so it is read without the font size and
    // divided by 100. With 60 %, ascent 10 and descent 2 the index's bottom is raised by 4.8, and
    // its descent is added to reach its baseline.
    const double shift = r.k().radical_degree_bottom_raise_percent / 100 * (inner_ascent - descent) + i.desc;
    // The root stays the higher part unless the raised index reaches above it; another test below
    // covers that case.
    const double ascent = std::max(inner_ascent, shift + i.asc);
    EXPECT_NEAR(baseline(f), ascent, kTol);
    EXPECT_NEAR(pt(f.frame.size.width), offset + sign_w + rd.w, kTol);
    const std::vector<Leaf> glyphs = texts(f.frame);
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_NEAR(glyphs[0].x, kb, kTol);
    EXPECT_NEAR(glyphs[0].y, ascent - shift, kTol); // the index's baseline
    EXPECT_NEAR(glyphs[1].x, offset, kTol);
}

} // namespace
} // namespace glyve::math_construct_test

namespace glyve::math_construct_test {
namespace {

// ---------------------------------------------------------------- attachments

struct ScriptParts {
    // The tests fill this with designated initialisers, which C++ requires in the order of
    // declaration. Reordering the members breaks those calls.
    std::optional<MathItem> base, t, b, tl, bl, tr, br;
};
MathItem scripts_of(const StyleChain& chain, ScriptParts parts) {
    ScriptsPayload p;
    // A part that was not given becomes a null pointer, so the payload tells an absent script from
    // an empty one.
    const auto box = [](std::optional<MathItem>& i) { return i ? math_item_box(std::move(*i)) : MathItemPtr{}; };
    p.base = box(parts.base);
    p.t = box(parts.t);
    p.b = box(parts.b);
    p.tl = box(parts.tl);
    p.bl = box(parts.bl);
    p.tr = box(parts.tr);
    p.br = box(parts.br);
    return item_of(chain, std::move(p));
}

// The subscript goes down by the font's standard shift, or further if its top would otherwise rise
// above the allowed height. A shift of 2.5, an ascent of 5 and a top limit of 3.4 give max(2.5,
// 1.6) = 2.5. The constants are taken at the base's 10 pt although the script is 7 pt.
TEST(MathScripts, SubscriptAloneTakesTheLargestShiftDown) {
    Rig r;
    TextChain script(testing::math_families(), kSize * 0.7);
    const Measure x = measure(r, glyph(r.styles.chain, "x"));
    const Measure s = measure(r, glyph(script.chain, "k"));
    const FrameFragment& f = lay(r, scripts_of(r.styles.chain, {.base = glyph(r.styles.chain, "x"),
                                                                  .br = glyph(script.chain, "k")}));
    // A text-like base: the baseline drop does not count.
    const double v = std::max(r.c(&C::subscript_shift_down), s.asc - r.c(&C::subscript_top_max));
    const std::vector<Leaf> glyphs = texts(f.frame);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_NEAR(baseline(f), x.asc, kTol);
    EXPECT_NEAR(glyphs[1].y - glyphs[0].y, v, kTol);
    EXPECT_NEAR(glyphs[1].x, x.w - x.ic, kTol); // no kerning data for x
    // The frame ends with the font's space after a script, which comes on top of the script's own
    // width.
    EXPECT_NEAR(pt(f.frame.size.width), x.w - x.ic + s.w + r.c(&C::space_after_script), kTol);
}

// Changes only the cramped flag of the chain and expects the other shift constant. The script is
// the same in both rounds, so the lower limit for its bottom edge is worked out once.
TEST(MathScripts, CrampedSuperscriptUsesTheCrampedShift) {
    Rig r;
    TextChain cramped(testing::math_families(), kSize, {eq_entry_bool(kEquationCrampedField)});
    TextChain script(testing::math_families(), kSize * 0.7);
    const Measure s = measure(r, glyph(script.chain, "2"));
    // Raised by this much, the script's lowest point lies exactly at the minimum height above the
    // baseline. It wins over the font's shift when the script reaches far down.
    const double bottom = r.c(&C::superscript_bottom_min) + s.desc;
    for (const bool is_cramped : {false, true}) {
        const StyleChain& chain = is_cramped ? cramped.chain : r.styles.chain;
        const FrameFragment& f =
            lay(r, scripts_of(chain, {.base = glyph(chain, "x"), .tr = glyph(script.chain, "2")}));
        const double up = is_cramped ? r.c(&C::superscript_shift_up_cramped) : r.c(&C::superscript_shift_up);
        const std::vector<Leaf> glyphs = texts(f.frame);
        ASSERT_EQ(glyphs.size(), 2u);
        EXPECT_NEAR(glyphs[0].y - glyphs[1].y, std::max(up, bottom), kTol) << is_cramped;
    }
}

// Parentheses are tall enough to bring the two scripts too close together. The missing distance is
// first made up by raising the superscript, as far as its bottom limit allows, and the rest is
// divided between both.
TEST(MathScripts, ShortGapBetweenSuperAndSubscriptIsWidened) {
    Rig r;
    TextChain script(testing::math_families(), kSize * 0.7);
    const Measure sup = measure(r, glyph(script.chain, "("));
    const Measure sub = measure(r, glyph(script.chain, "("));
    const FrameFragment& f = lay(r, scripts_of(r.styles.chain, {.base = glyph(r.styles.chain, "x"),
                                                                  .tr = glyph(script.chain, "("),
                                                                  .br = glyph(script.chain, "(")}));
    double u = std::max(r.c(&C::superscript_shift_up), r.c(&C::superscript_bottom_min) + sup.desc);
    double v = std::max(r.c(&C::subscript_shift_down), sub.asc - r.c(&C::subscript_top_max));
    // The superscript's bottom edge less the subscript's top edge, both as heights above the
    // baseline.
    const double gap = (u - sup.desc) - (sub.asc - v);
    const double gap_min = r.c(&C::sub_superscript_gap_min);
    ASSERT_LT(gap, gap_min);
    // With bottom edge 2, gap 0.5, minimum 1.6 and bottom limit 2.5, the increase is 1.1. The
    // superscript alone takes 0.5 and the remaining 0.6 is halved, so u grows by 0.8 and v by 0.3.
    // The assertion above keeps the increase positive, as `std::clamp` needs an upper bound that
    // is not below zero.
    const double increase = gap_min - gap;
    const double sup_only =
        std::clamp(r.c(&C::superscript_bottom_max_with_subscript) - (u - sup.desc), 0.0, increase);
    u += sup_only + (increase - sup_only) / 2;
    v += (increase - sup_only) / 2;
    const std::vector<Leaf> glyphs = texts(f.frame);
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_NEAR(glyphs[0].y - glyphs[1].y, u, kTol);
    EXPECT_NEAR(glyphs[2].y - glyphs[0].y, v, kTol);
    // Checks the result itself, independent of how the increase was divided: the edges end up
    // exactly the minimum gap apart.
    EXPECT_NEAR((glyphs[2].y - sub.asc) - (glyphs[1].y + sup.desc), gap_min, kTol);
}

// The base and both limits are the same letter, so centring alone would put them at one x. What is
// left to see is the slant: the upper limit moves right and the lower one left by half the base's
// italics correction.
TEST(MathScripts, LimitsOfAnItalicBaseAreHalfTheItalicsCorrectionApart) {
    Rig r;
    const char* f_italic = "\U0001D453";
    const Measure base = measure(r, glyph(r.styles.chain, f_italic));
    ASSERT_GT(base.ic, 0);
    const FrameFragment& f =
        lay(r, scripts_of(r.styles.chain, {.base = glyph(r.styles.chain, f_italic), .t = glyph(r.styles.chain, f_italic),
                                           .b = glyph(r.styles.chain, f_italic)}));
    const std::vector<Leaf> glyphs = texts(f.frame); // base, t, b
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_NEAR(glyphs[1].x - glyphs[0].x, base.ic / 2, kTol);
    EXPECT_NEAR(glyphs[0].x - glyphs[2].x, base.ic / 2, kTol);
    // The upper limit's baseline rises by a fixed minimum, or by the minimum gap plus its own
    // descent if that is more. `base.desc` can stand for the limit's descent because the letters
    // are the same.
    const double ts = base.asc + std::max(r.c(&C::upper_limit_baseline_rise_min),
                                          r.c(&C::upper_limit_gap_min) + base.desc);
    EXPECT_NEAR(glyphs[0].y - glyphs[1].y, ts, kTol);
}

// Builds base and subscript as fragments first, because `math_kern` works on fragments and not on
// measures. The expected x takes the kern and the italics correction into account together.
TEST(MathScripts, IntegralSubscriptIsPulledInByItsItalicsCorrectionAndKern) {
    Rig r;
    TextChain script(testing::math_families(), kSize * 0.7);
    SourceResult<MathFragment> base = layout_item_to_fragment(r.ctx, glyph(r.styles.chain, "\u222B"), r.styles.chain);
    SourceResult<MathFragment> sub = layout_item_to_fragment(r.ctx, glyph(script.chain, "0"), r.styles.chain);
    ASSERT_TRUE(base && sub);
    const double ic = pt(fragment_italics(base.value()));
    ASSERT_GT(ic, 0);
    // The kern is asked for at the height where the scripts meet, so the shift has to be known
    // before it. It must follow the layouter's own rule, or the kern would be read at another
    // height.
    const double v = std::max({r.c(&C::subscript_shift_down), pt(fragment_ascent(sub.value())) - r.c(&C::subscript_top_max),
                               0.0});
    const double kern = pt(math_kern(base.value(), sub.value(), MathCorner::BottomRight, Abs::pt(v)));
    const FrameFragment& f = lay(r, scripts_of(r.styles.chain, {.base = glyph(r.styles.chain, "\u222B"),
                                                                  .br = glyph(script.chain, "0")}));
    const std::vector<Leaf> glyphs = texts(f.frame);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_NEAR(glyphs[1].x, pt(fragment_width(base.value())) + kern - ic, kTol);
}

// Two cases in one test. A limit wider than the arrow must make the arrow grow; only the wider
// frame is checked, since the exact width depends on the variants the font offers. A script to the
// left must have the space on its outer side.
TEST(MathScripts, StretchableBaseGrowsToAWiderLimitAndPreScriptsStartWithTheSpace) {
    Rig r;
    const Measure arrow = measure(r, glyph(r.styles.chain, "\u2192"));
    const MathItem wide = group(r.styles.chain, list_of(glyph(r.styles.chain, "W"), glyph(r.styles.chain, "W"),
                                                         glyph(r.styles.chain, "W"), glyph(r.styles.chain, "W")));
    const Measure limit = measure(r, wide);
    // If the limit were no wider than the arrow, no growth would be expected and the check on the
    // frame's width would mean nothing.
    ASSERT_GT(limit.w, arrow.w);
    const FrameFragment& f = lay(
        r, scripts_of(r.styles.chain,
                      {.base = stretchy(r.styles.chain, "\u2192", false),
                       .t = group(r.styles.chain, list_of(glyph(r.styles.chain, "W"), glyph(r.styles.chain, "W"),
                                                          glyph(r.styles.chain, "W"), glyph(r.styles.chain, "W")))}));
    EXPECT_GT(pt(f.frame.size.width), arrow.w + kTol);

    TextChain script(testing::math_families(), kSize * 0.7);
    const Measure pre = measure(r, glyph(script.chain, "a"));
    const FrameFragment& g =
        lay(r, scripts_of(r.styles.chain, {.base = glyph(r.styles.chain, "x"), .tl = glyph(script.chain, "a")}));
    const std::vector<Leaf> glyphs = texts(g.frame);
    ASSERT_EQ(glyphs.size(), 2u);
    // The base is pushed first even though it lies to the right, so index 1 is the pre-script. It
    // starts after the space, and the base follows at the space plus the script's width.
    EXPECT_NEAR(glyphs[1].x, r.c(&C::space_after_script), kTol);
    EXPECT_NEAR(glyphs[0].x, r.c(&C::space_after_script) + pre.w, kTol);
}

// The copies start half a prime apart. Five of them start at 0, 0.5, 1, 1.5 and 2 widths, and the
// last one ends at 3 widths, which is the width of the frame.
TEST(MathScripts, PrimesOverlapByHalfTheirWidth) {
    Rig r;
    PrimesPayload p;
    p.count = 5;
    const FrameFragment& f = lay(r, item_of(r.styles.chain, p));
    // The same character is built as a fragment of its own under the same chain, to have the width
    // of a single prime to compare with.
    std::optional<GlyphFragment> prime =
        glyph_fragment_from_char(r.host.engine, r.styles.chain, U'\u2032', Span::detached());
    ASSERT_TRUE(prime);
    const double pw = pt(prime->size.width);
    EXPECT_NEAR(pt(f.frame.size.width), 3 * pw, kTol);
    EXPECT_TRUE(f.text_like);
    const std::vector<Leaf> copies = texts(f.frame);
    ASSERT_EQ(copies.size(), 5u);
    for (std::size_t i = 0; i < copies.size(); ++i) EXPECT_NEAR(copies[i].x, static_cast<double>(i) * pw / 2, kTol);
}

} // namespace
} // namespace glyve::math_construct_test

namespace glyve::math_construct_test {
namespace {

// ---------------------------------------------------------------- tables

constexpr double kColGap = 5, kRowGap = 3;

// Rows of cells, each cell its segments' texts.
MathItem table_of(const StyleChain& chain, const std::vector<std::vector<std::vector<const char*>>>& rows,
                  std::optional<MathAugment> augment = std::nullopt, uint8_t align = 1) {
    // A cell is a list of segments, and the segments of one column line up at their boundaries; a
    // cell with one text has no alignment point. The gaps are set as absolute lengths, so they do
    // not vary with the font.
    TablePayload p;
    for (const auto& row : rows) {
        std::vector<MathItemList> cells;
        for (const auto& cell : row) {
            MathItemList segments;
            for (const char* s : cell) segments.push_back(glyph(chain, s));
            cells.push_back(std::move(segments));
        }
        p.rows.push_back(std::move(cells));
    }
    p.augment = std::move(augment);
    p.column_gap.abs = Abs::pt(kColGap);
    p.row_gap.abs = Abs::pt(kRowGap);
    p.align = align;
    p.alternation = 2;
    return item_of(chain, std::move(p));
}
// Only the offsets are set. Whatever else the augmentation holds keeps its default, which the test
// of the default stroke depends on.
MathAugment augment_of(std::vector<int64_t> hline, std::vector<int64_t> vline) {
    MathAugment a;
    a.hline = std::move(hline);
    a.vline = std::move(vline);
    return a;
}

// Digits and letters have different heights, yet both tables must come out equally high because
// the rows are padded to the same parenthesis. Two rows then measure twice its height plus one row
// gap of 3 pt.
TEST(MathTable, RowsArePaddedToTheReferenceParenthesis) {
    Rig r;
    // In display size the reference is the text-size parenthesis, taller
    // than digits and letters alike.
    TextChain display(testing::math_families(), kSize, {eq_entry(kEquationSizeField, MathSize::Display)});
    const StyleChain& d = display.chain;
    const double digits = pt(lay(r, table_of(d, {{{"1"}, {"2"}}, {{"3"}, {"4"}}})).frame.size.height);
    const double letters = pt(lay(r, table_of(d, {{{"b"}, {"d"}}, {{"h"}, {"k"}}})).frame.size.height);
    EXPECT_NEAR(digits, letters, kTol);
    const Measure paren = measure(r, glyph(r.styles.chain, "("));
    EXPECT_NEAR(digits, 2 * paren.h + kRowGap, kTol);
    const FrameFragment& f = lay(r, table_of(d, {{{"1"}, {"2"}}, {{"3"}, {"4"}}}));
    // The table is centred on the math axis, so its baseline lies the axis height below the middle
    // of the frame.
    EXPECT_NEAR(baseline(f), pt(f.frame.size.height) / 2 + r.c(&C::axis_height), kTol);
    // A table without rows is still one fragment, but of size zero.
    EXPECT_TRUE(lay(r, table_of(r.styles.chain, {})).frame.size == Size{});
}

// One column with two rows is laid out in both ways. With segments "W", "x" over "x", "W", the
// second segments share an x, the width of the widest first segment. With one segment per cell,
// the narrower letter moves in by half the difference of the widths.
TEST(MathTable, AlignmentPointsAlignAColumnAndCentreAlignsTheRest) {
    Rig r;
    const Measure x = measure(r, glyph(r.styles.chain, "x"));
    const Measure w = measure(r, glyph(r.styles.chain, "W"));
    // Points: the second segments start at the widest first segment.
    const FrameFragment& pointed = lay(r, table_of(r.styles.chain, {{{"W", "x"}}, {{"x", "W"}}}, std::nullopt, 0));
    std::vector<Leaf> glyphs = texts(pointed.frame);
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_NEAR(glyphs[1].x, std::max(w.w, x.w), kTol);
    EXPECT_NEAR(glyphs[3].x, std::max(w.w, x.w), kTol);
    // No points: the narrow cell is centred.
    const FrameFragment& centred = lay(r, table_of(r.styles.chain, {{{"W"}}, {{"x"}}}));
    glyphs = texts(centred.frame);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_NEAR(glyphs[1].x - glyphs[0].x, (w.w - x.w) / 2, kTol);
}

// An offset counts the columns to the left of the line, and a negative one counts from the right:
// with three columns, -1 is the same line as 2. Lines on the outer edges (0 and 3) make the table
// one gap wider, inner ones do not.
TEST(MathTable, VerticalLinesLieMidGap) {
    Rig r;
    const double xw = measure(r, glyph(r.styles.chain, "x")).w;
    const std::vector<std::vector<std::vector<const char*>>> row = {{{"x"}, {"x"}, {"x"}}};
    struct Case {
        int64_t offset;
        double line_x, width;
    };
    const double hx = kColGap / 2;
    // With letters 6 wide and gaps of 5, offset 2 puts the line at 12 + 5 + 2.5 = 19.5 in a width
    // of 28. Offset 3 puts it at 18 + 10 + 2.5 = 30.5 in a width of 33.
    const Case cases[] = {
        {2, 2 * xw + kColGap + hx, 3 * xw + 2 * kColGap},
        {-1, 2 * xw + kColGap + hx, 3 * xw + 2 * kColGap},
        {3, 3 * xw + 2 * kColGap + hx, 3 * xw + 3 * kColGap},
        {0, hx, 3 * xw + 3 * kColGap},
    };
    for (const Case& k : cases) {
        const FrameFragment& f = lay(r, table_of(r.styles.chain, row, augment_of({}, {k.offset})));
        const std::vector<Leaf> lines = shapes(f.frame);
        ASSERT_EQ(lines.size(), 1u) << k.offset;
        EXPECT_NEAR(lines[0].x, k.line_x, kTol) << k.offset;
        EXPECT_NEAR(lines[0].y, 0, kTol);
        // The line starts at the top and spans the full height, so its length is read from y.
        EXPECT_NEAR(std::get<LineGeometry>(shape_of(lines[0]).geometry).to.y.to_pt(), pt(f.frame.size.height), kTol);
        EXPECT_NEAR(pt(f.frame.size.width), k.width, kTol) << k.offset;
    }
}

// A line above the first row needs a gap of its own, and that gap pushes the rows and the other
// lines down by 3 pt. The line between the rows uses the gap that is already there, so two lines
// add only one gap.
TEST(MathTable, HorizontalLinesFollowTheRowsDownWhenOneLiesOnTop) {
    Rig r;
    const double plain = pt(lay(r, table_of(r.styles.chain, {{{"1"}, {"1"}}, {{"1"}, {"1"}}})).frame.size.height);
    // One gap is taken off the plain height and the rest halved to get a row, which works because
    // the padding gives both rows the same height.
    const double row = (plain - kRowGap) / 2; // both rows are padded alike
    const FrameFragment& f =
        lay(r, table_of(r.styles.chain, {{{"1"}, {"1"}}, {{"1"}, {"1"}}}, augment_of({0, 1}, {})));
    EXPECT_NEAR(pt(f.frame.size.height), plain + kRowGap, kTol);
    const std::vector<Leaf> lines = shapes(f.frame);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].y, kRowGap / 2, kTol);                    // the middle of the top gap
    EXPECT_NEAR(lines[1].y, kRowGap + row + kRowGap / 2, kTol);    // the middle of the gap between the rows
    EXPECT_NEAR(std::get<LineGeometry>(shape_of(lines[1]).geometry).to.x.to_pt(), pt(f.frame.size.width), kTol);
    // The first row's glyphs start one gap lower.
    const std::vector<Leaf> glyphs = texts(f.frame);
    const FrameFragment& g = lay(r, table_of(r.styles.chain, {{{"1"}, {"1"}}, {{"1"}, {"1"}}}));
    // `f` has been replaced by the layout of `g` at this point; `glyphs` still serves because the
    // y values are copies.
    EXPECT_NEAR(glyphs[0].y - texts(g.frame)[0].y, kRowGap, kTol);

    // A line on the bottom edge adds a gap below, the line in its middle.
    const FrameFragment& bottom =
        lay(r, table_of(r.styles.chain, {{{"1"}, {"1"}}, {{"1"}, {"1"}}}, augment_of({2}, {})));
    EXPECT_NEAR(pt(bottom.frame.size.height), plain + kRowGap, kTol);
    ASSERT_EQ(shapes(bottom.frame).size(), 1u);
    EXPECT_NEAR(shapes(bottom.frame)[0].y, plain + kRowGap / 2, kTol);
}

// No stroke is given, so the layouter's own choice shows: 0.05 em thick, which is 0.5 pt at 10 pt,
// with square caps and the text's colour, black under the plain chain.
TEST(MathTable, DefaultAugmentationIsThinSquareCappedTextColour) {
    Rig r;
    const FrameFragment& f = lay(r, table_of(r.styles.chain, {{{"1"}, {"2"}}}, augment_of({}, {1})));
    const std::vector<Leaf> lines = shapes(f.frame);
    ASSERT_EQ(lines.size(), 1u);
    const FixedStroke& s = *shape_of(lines[0]).stroke;
    EXPECT_NEAR(pt(s.thickness), 0.05 * kSize, kTol);
    EXPECT_EQ(s.cap, LineCap::Square);
    EXPECT_TRUE(s.paint == Paint::black());
}

} // namespace
} // namespace glyve::math_construct_test

namespace glyve::math_construct_test {
namespace {

// ---------------------------------------------------------------- accents

MathItem accent_of(const StyleChain& chain, MathItem base, MathItem mark, bool below = false, bool extend = false) {
    // `extend` sets the payload's `exact`, the flag that makes `layout_math_accent` widen the
    // frame by the overhangs.
    AccentPayload p;
    p.base = math_item_box(std::move(base));
    p.accent = math_item_box(std::move(mark));
    p.below = below;
    p.exact = extend;
    return item_of(chain, std::move(p));
}
constexpr const char* kHat = "\u0302";

// The accent's height and gap cancel out of its distance from the base: base ascent less min(base
// ascent, accent base height). So a low letter shares its baseline with the hat, and a letter of
// ascent 7 over a height of 4.5 lifts it by 2.5.
TEST(MathAccent, HatSitsOnTheAccentBaseHeight) {
    Rig r;
    const double abh = r.c(&C::accent_base_height);
    for (const char* letter : {"x", "b"}) {
        const Measure base = measure(r, glyph(r.styles.chain, letter));
        const FrameFragment& f =
            lay(r, accent_of(r.styles.chain, glyph(r.styles.chain, letter), stretchy(r.styles.chain, kHat, false)));
        const std::vector<Leaf> glyphs = texts(f.frame);
        ASSERT_EQ(glyphs.size(), 2u);
        // Above a letter taller than the accent base height the accent rises by the excess.
        EXPECT_NEAR(glyphs[0].y - glyphs[1].y, std::max(0.0, base.asc - abh), kTol) << letter;
        EXPECT_NEAR(baseline(f), glyphs[0].y, kTol);
        EXPECT_NEAR(pt(f.frame.size.width), base.w, kTol);
        EXPECT_NEAR(pt(f.base_ascent), base.asc, kTol);
        EXPECT_TRUE(f.text_like);
    }
    // Makes sure that "b" really is taller than the limit, as otherwise both letters would test
    // the zero case.
    ASSERT_GT(measure(r, glyph(r.styles.chain, "b")).asc, abh);
}

// The flag is written into the accent's payload during layout, so it is read from the item
// afterwards and the returned fragment is not needed. The comparison is strict: a base exactly as
// high as the limit does not ask.
TEST(MathAccent, TallBaseAsksForTheFlattenedFormAndSmallOneDoesNot) {
    Rig r;
    const double flat = r.c(&C::flattened_accent_base_height);
    for (const char* letter : {"A", "x"}) {
        MathItem item = accent_of(r.styles.chain, glyph(r.styles.chain, letter), stretchy(r.styles.chain, kHat, false));
        lay(r, item);
        const bool asked = item.component()->get<AccentPayload>()->accent->component()->get<GlyphPayload>()->flattened_accent;
        EXPECT_EQ(asked, measure(r, glyph(r.styles.chain, letter)).asc > flat) << letter;
    }
}

// Covers both ways a width can differ. A wide base hands its width to the accent's request; a wide
// accent that cannot stretch either hangs out of a frame as wide as the base or, with `extend`,
// makes the frame wider.
TEST(MathAccent, WideBaseStretchesTheAccentAndExtendWidensTheFrame) {
    Rig r;
    const auto wide = [&] {
        return group(r.styles.chain, list_of(glyph(r.styles.chain, "x"), glyph(r.styles.chain, "x"),
                                             glyph(r.styles.chain, "x"), glyph(r.styles.chain, "x")));
    };
    const Measure natural = measure(r, stretchy(r.styles.chain, "\u0303", false));
    MathItem tilde = accent_of(r.styles.chain, wide(), stretchy(r.styles.chain, "\u0303", false));
    lay(r, tilde);
    // Refers into `tilde`, not into the context, so it stays valid while other items are laid out.
    const std::optional<StretchRequest>& request =
        tilde.component()->get<AccentPayload>()->accent->component()->get<GlyphPayload>()->horizontal;
    ASSERT_TRUE(request && request->length_a);
    EXPECT_NEAR(request->length_a->abs.to_pt(), measure(r, wide()).w, kTol);
    EXPECT_GT(texts(std::get<FrameFragment>(r.ctx.fragments.back()).frame).size(), 0u);
    (void)natural;

    // A wide accent over a narrow base: clipped to the base's width without
    // extend, the frame grown by both overhangs with it.
    const auto bar_over_i = [&](bool extend) {
        // A plain glyph has no stretch request, so the arrow keeps its natural width and is sure
        // to overhang.
        MathItem mark = glyph(r.styles.chain, "\u2192");
        return accent_of(r.styles.chain, glyph(r.styles.chain, "i"), std::move(mark), false, extend);
    };
    const Measure i = measure(r, glyph(r.styles.chain, "i"));
    const Measure arrow = measure(r, glyph(r.styles.chain, "\u2192"));
    ASSERT_GT(arrow.w, i.w);
    EXPECT_NEAR(pt(lay(r, bar_over_i(false)).frame.size.width), i.w, kTol);
    const FrameFragment& extended = lay(r, bar_over_i(true));
    const std::vector<Leaf> glyphs = texts(extended.frame);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_GT(glyphs[0].x, 0); // the base moved right by the left overhang
    EXPECT_NEAR(glyphs[1].x, 0, kTol);
    // If the arrow overhangs on both sides, the frame is just as wide as the arrow. If it does so
    // only on the left, the frame ends with the base, at its moved x plus its width.
    EXPECT_NEAR(pt(extended.frame.size.width), std::max(arrow.w, glyphs[0].x + i.w), kTol);
}

// Below the base, the accent is moved up by its whole ascent, so its baseline falls on the base's
// bottom edge and only its descent adds to the height. The slanted letter shows that its italics
// correction passes through to the accented fragment.
TEST(MathAccent, BarBelowTouchesTheBaseAndTheFragmentKeepsTheBaseItalics) {
    Rig r;
    const char* f_italic = "\U0001D453";
    const Measure base = measure(r, glyph(r.styles.chain, f_italic));
    const Measure bar = measure(r, glyph(r.styles.chain, "\u0332"));
    const FrameFragment& f =
        lay(r, accent_of(r.styles.chain, glyph(r.styles.chain, f_italic), glyph(r.styles.chain, "\u0332"), true));
    const std::vector<Leaf> glyphs = texts(f.frame);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_NEAR(glyphs[1].y, base.h, kTol); // gap = -A.ascent: the accent's baseline on the base's bottom
    EXPECT_NEAR(pt(f.frame.size.height), base.h + bar.desc, kTol);
    EXPECT_NEAR(pt(f.italics_correction), base.ic, kTol);
    EXPECT_GT(base.ic, 0);
}

// ---------------------------------------------------------------- lines and cancel

MathItem line_of(const StyleChain& chain, MathItem body, bool under) {
    // `under` false gives the overline, so one helper serves both halves of the test that follows.
    LinePayload p;
    p.body = math_item_box(std::move(body));
    p.under = under;
    return item_of(chain, std::move(p));
}

// The same slanted letter is drawn with either rule. Below, the rule is shortened by the italics
// correction and the baseline stays; above, the rule has the full width and the body goes down by
// everything that lies over it.
TEST(MathLine, UnderlineStopsShortByTheItalicsAndOverlineMovesTheBodyDown) {
    Rig r;
    const char* f_italic = "\U0001D453";
    const Measure body = measure(r, glyph(r.styles.chain, f_italic));
    ASSERT_GT(body.ic, 0);
    const FrameFragment& under = lay(r, line_of(r.styles.chain, glyph(r.styles.chain, f_italic), true));
    std::vector<Leaf> rule = shapes(under.frame);
    ASSERT_EQ(rule.size(), 1u);
    const double ut = r.c(&C::underbar_rule_thickness), ug = r.c(&C::underbar_vertical_gap);
    EXPECT_NEAR(line_length(rule[0]), body.w - body.ic, kTol);
    // The leaf's y is the rule's centre line: the body's height, the gap, and half the thickness.
    EXPECT_NEAR(rule[0].y, body.h + ug + ut / 2, kTol);
    EXPECT_NEAR(pt(under.frame.size.height), body.h + r.c(&C::underbar_extra_descender) + ut + ug, kTol);
    EXPECT_NEAR(baseline(under), body.asc, kTol);
    EXPECT_NEAR(pt(under.italics_correction), body.ic, kTol);

    const FrameFragment& over = lay(r, line_of(r.styles.chain, glyph(r.styles.chain, f_italic), false));
    rule = shapes(over.frame);
    ASSERT_EQ(rule.size(), 1u);
    const double ot = r.c(&C::overbar_rule_thickness), sep = r.c(&C::overbar_extra_ascender);
    // Space above the rule, the rule and the gap below it; the body and the baseline both sink by
    // this sum.
    const double extra = sep + ot + r.c(&C::overbar_vertical_gap);
    EXPECT_NEAR(line_length(rule[0]), body.w, kTol);
    EXPECT_NEAR(rule[0].y, sep + ot / 2, kTol);
    EXPECT_NEAR(baseline(over), body.asc + extra, kTol);
    EXPECT_NEAR(texts(over.frame)[0].y, body.asc + extra, kTol);
}

// The underline goes through the same rule drawing as the fraction. Its rectangle starts where the
// band starts, directly after the gap and not half a thickness lower, and it carries the 0.2 pt
// text stroke as its outline.
TEST(MathLine, StrokedTextUnderlineIsARectangleOfTheSameBand) {
    Rig r;
    Stroke outline;
    outline.thickness = Length{Abs::pt(0.2), Em::zero()};
    TextChain stroked(testing::math_families(), kSize,
                      {testing::text_entry(kTextStrokeField, std::optional<Stroke>(outline))});
    const Measure body = measure(r, glyph(r.styles.chain, "x"));
    const FrameFragment& f = lay(r, line_of(stroked.chain, glyph(stroked.chain, "x"), true));
    const std::vector<Leaf> rect = shapes(f.frame);
    ASSERT_FALSE(rect.empty());
    const double t = r.c(&C::underbar_rule_thickness), gap = r.c(&C::underbar_vertical_gap);
    ASSERT_TRUE(std::holds_alternative<Size>(shape_of(rect[0]).geometry));
    EXPECT_NEAR(rect[0].y, body.h + gap, kTol);
    EXPECT_NEAR(std::get<Size>(shape_of(rect[0]).geometry).height.to_pt(), t, kTol);
    EXPECT_NEAR(pt(shape_of(rect[0]).stroke ? shape_of(rect[0]).stroke->thickness : Abs::zero()), 0.2, kTol);
}

// Strokes must not change the body's size, baseline or italics, whether there is one or two. They
// are recognised as the frame's group items, since turning a stroke's frame leaves its line in a
// group.
TEST(MathCancel, CrossDrawsTwoStrokesThroughTheCentreAndKeepsTheBody) {
    Rig r;
    const char* f_italic = "\U0001D453";
    const Measure body = measure(r, glyph(r.styles.chain, f_italic));
    for (const bool cross : {false, true}) {
        CancelPayload p;
        p.body = math_item_box(glyph(r.styles.chain, f_italic));
        // A ratio of 1 makes the stroke as long as the body's diagonal.
        p.length.rel = Ratio{1.0};
        p.cross = cross;
        const FrameFragment& f = lay(r, item_of(r.styles.chain, std::move(p)));
        EXPECT_NEAR(pt(f.frame.size.width), body.w, kTol);
        EXPECT_NEAR(pt(f.frame.size.height), body.h, kTol);
        EXPECT_NEAR(baseline(f), body.asc, kTol);
        EXPECT_NEAR(pt(f.italics_correction), body.ic, kTol);
        EXPECT_TRUE(f.text_like);
        // Each stroke a rotated group at the body's centre.
        std::vector<const PositionedItem*> strokes;
        for (const PositionedItem& item : frame_items(f.frame)) {
            if (std::holds_alternative<GroupItem>(item.second)) strokes.push_back(&item);
        }
        ASSERT_EQ(strokes.size(), cross ? 2u : 1u);
        for (const PositionedItem* s : strokes) {
            // The group's position is the midpoint of its line, so a centred stroke has it at half
            // the width and half the height.
            EXPECT_NEAR(s->first.x.to_pt(), body.w / 2, kTol);
            EXPECT_NEAR(s->first.y.to_pt(), body.h / 2, kTol);
        }
        if (cross) {
            const Transform& a = std::get<GroupItem>(strokes[0]->second).transform;
            const Transform& b = std::get<GroupItem>(strokes[1]->second).transform;
            // Without this check, two strokes that were not turned at all would pass the next one,
            // because 0 equals -0.
            EXPECT_NE(a.kx.get(), 0);
            EXPECT_NEAR(a.kx.get(), -b.kx.get(), 1e-9); // opposite directions
        }
    }
}

} // namespace
} // namespace glyve::math_construct_test

namespace glyve::math_construct_test {
namespace {

// A fraction of fractions as index reaches above the sign, so the ascent comes from the raised
// index and no longer from the root. The part below the baseline is unchanged and still that of
// the plain root.
TEST(MathRadical, IndexTallerThanTheSignSetsTheAscent) {
    Rig r;
    const auto tall = [&] {
        return fraction(r.styles.chain, fraction(r.styles.chain, glyph(r.styles.chain, "b"), glyph(r.styles.chain, "b")),
                        fraction(r.styles.chain, glyph(r.styles.chain, "b"), glyph(r.styles.chain, "b")));
    };
    const FrameFragment& plain = lay(r, root_of(r.styles.chain, glyph(r.styles.chain, "x"),
                                                stretchy(r.styles.chain, "\u221A", true)));
    const double inner_ascent = baseline(plain);
    const double descent = pt(plain.frame.size.height) - inner_ascent;
    const Measure i = measure(r, tall());
    const double shift = r.k().radical_degree_bottom_raise_percent / 100 * (inner_ascent - descent) + i.desc;
    // Guards the premise: were the index lower than the root, the formula for the ascent would be
    // the other one.
    ASSERT_GT(shift + i.asc, inner_ascent);
    const FrameFragment& f = lay(r, root_of(r.styles.chain, glyph(r.styles.chain, "x"),
                                            stretchy(r.styles.chain, "\u221A", true), tall()));
    EXPECT_NEAR(baseline(f), shift + i.asc, kTol);
    EXPECT_NEAR(pt(f.frame.size.height), shift + i.asc + descent, kTol);
}

// The accented letter reaches the scripts as a frame and not as a glyph. The subscript can move in
// under the slant only because the accent's fragment carries the letter's italics correction, and
// the letter's width still applies because the hat does not widen the frame.
TEST(MathScripts, ScriptOnAnAccentedLetterUsesTheLetterItalics) {
    Rig r;
    TextChain script(testing::math_families(), kSize * 0.7);
    const char* f_italic = "\U0001D453";
    const Measure base = measure(r, glyph(r.styles.chain, f_italic));
    const FrameFragment& f = lay(
        r, scripts_of(r.styles.chain,
                      {.base = accent_of(r.styles.chain, glyph(r.styles.chain, f_italic), stretchy(r.styles.chain, kHat, false)),
                       .br = glyph(script.chain, "k")}));
    const std::vector<Leaf> glyphs = texts(f.frame); // letter, hat, subscript
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_NEAR(glyphs[2].x, base.w - base.ic, kTol);
}

} // namespace
} // namespace glyve::math_construct_test
