/*
 * Lays out fractions, either stacked with or without a rule or skewed around a slash, and pushes
 * each to the context as one frame fragment. Both functions first lay their parts out into frames
 * with measured extents, then compute gaps and offsets as raw doubles from the font's math
 * constants, and convert back to lengths when placing. An error in a part is returned at once,
 * before the fraction's own fragment is pushed. The baseline is chosen so that the rule, or the
 * middle of a skewed fraction, lies on the math axis.
 */
#include <algorithm>

#include "glyve-layout/src/math/construct.hpp"
#include "glyve-layout/src/math/fragment/frame_fragment.hpp"

namespace glyve {

namespace {

// A laid-out part with its extents as raw numbers; `asc + desc` equals `h`. The extents stay
// usable after the frame has been moved into the result.
struct FracPart {
    Frame frame;
    double w = 0, h = 0, asc = 0, desc = 0;
};

FracPart frac_part(Frame frame) {
    FracPart p;
    p.w = frame.size.width.to_raw();
    p.h = frame.size.height.to_raw();
    // A frame without a baseline counts as standing on it: the whole height is ascent and the
    // descent is 0.
    p.asc = frame.baseline ? frame.baseline->to_raw() : p.h;
    p.desc = p.h - p.asc;
    p.frame = std::move(frame);
    return p;
}

SourceResult<FracPart> lay_frac_part(MathContext& ctx, const MathItemPtr& item, const StyleChain& styles) {
    // An absent part becomes an empty frame of zero size, so the callers can place it like any
    // other without a special case.
    if (!item) return frac_part(frame_new(Size{}));
    SourceResult<Frame> f = layout_math_part_frame(ctx, *item, styles);
    if (!f) return err(std::move(f).error());
    return frac_part(std::move(f).value());
}

Point frac_at(double x, double y) { return Point{math_abs(x), math_abs(y)}; }

} // namespace

SourceResult<std::monostate> layout_math_fraction(const FractionPayload& frac, MathContext& ctx,
                                                  const StyleChain& styles, const MathComponent& item) {
    SourceResult<FracPart> num = lay_frac_part(ctx, frac.numerator, styles);
    if (!num) return err(std::move(num).error());
    SourceResult<FracPart> den = lay_frac_part(ctx, frac.denominator, styles);
    if (!den) return err(std::move(den).error());
    FracPart n = std::move(num).value();
    FracPart d = std::move(den).value();

    // The flag tells the metrics whether this is a display-size fraction; each `cd` call below
    // names the normal and the display constant to choose from.
    const MathMetrics m = math_metrics_here(ctx, styles, item.header.size == MathSize::Display);
    using C = FontMathConstants;
    const double pad = math_finite(frac.padding.get() * m.size.to_raw());
    // The padding, a multiple of the font size, widens the frame on both sides but not the rule.
    // Parts 10 and 20 wide with padding 1 give width 22, the numerator at 6, the denominator at 1
    // and a rule 20 long from 1.
    const double width = std::max(n.w, d.w) + 2 * pad;
    Frame frame;

    if (frac.line) {
        const double a = m.raw(&C::axis_height);
        const double t = m.raw(&C::fraction_rule_thickness);
        const double up =
            m.cd(&C::fraction_numerator_shift_up, &C::fraction_numerator_display_style_shift_up).to_raw();
        const double down =
            m.cd(&C::fraction_denominator_shift_down, &C::fraction_denominator_display_style_shift_down).to_raw();
        const double nmin = m.cd(&C::fraction_numerator_gap_min, &C::fraction_num_display_style_gap_min).to_raw();
        const double dmin =
            m.cd(&C::fraction_denominator_gap_min, &C::fraction_denom_display_style_gap_min).to_raw();
        // The rule's top edge is a + t/2 above the baseline and the numerator's bottom is up -
        // n.desc, so their difference is the gap the shift gives. With up 6, a 2.5, t 0.4 and
        // descent 2 it is 1.3; a larger minimum wins and pushes the numerator up.
        const double g1 = std::max(nmin, up - (a + t / 2) - n.desc);
        // The mirror image below the rule, whose lower edge is a - t/2 above the baseline while
        // the denominator's top is d.asc - down.
        const double g2 = std::max(dmin, down + (a - t / 2) - d.asc);
        const double length = std::max(n.w, d.w);
        const double height = n.h + g1 + t + g2 + d.h;
        const double rule_y = n.h + g1 + t / 2;
        frame = frame_new(Size{math_abs(width), math_abs(height)});
        // `rule_y` is the middle of the rule, measured from the top of the frame. Putting the
        // baseline `a` below it places the rule on the axis, whatever the two gaps came to.
        frame.baseline = math_abs(rule_y + a);
        const double nx = (width - n.w) / 2, dx = (width - d.w) / 2;
        frame_push_frame(frame, frac_at(nx, 0), std::move(n.frame));
        frame_push_frame(frame, frac_at(dx, height - d.h), std::move(d.frame));
        math_rule(frame, frac_at((width - length) / 2, rule_y), math_abs(length), math_abs(t), styles,
                  item.header.span);
    } else {
        const double up = m.cd(&C::stack_top_shift_up, &C::stack_top_display_style_shift_up).to_raw();
        const double down = m.cd(&C::stack_bottom_shift_down, &C::stack_bottom_display_style_shift_down).to_raw();
        const double gmin = m.cd(&C::stack_gap_min, &C::stack_display_style_gap_min).to_raw();
        // The space the two shifts leave between the parts. It is negative when they would
        // overlap, and the minimum gap then takes over.
        const double natural = (up - n.desc) + (down - d.asc);
        const double gap = std::max(gmin, natural);
        const double height = n.h + gap + d.h;
        // Space missing from the gap is shared equally, so both parts move away from the baseline
        // by the same amount. With a natural gap of 3 and a minimum of 5, each moves by 1.
        const double extra = gmin > natural ? (gmin - natural) / 2 : 0.0;
        frame = frame_new(Size{math_abs(width), math_abs(height)});
        // The numerator's own baseline is n.asc from the top, and the fraction's lies the shift
        // plus that extra below it.
        frame.baseline = math_abs(n.asc + up + extra);
        const double nx = (width - n.w) / 2, dx = (width - d.w) / 2;
        frame_push_frame(frame, frac_at(nx, 0), std::move(n.frame));
        frame_push_frame(frame, frac_at(dx, height - d.h), std::move(d.frame));
    }
    push_frame_fragment(ctx, frame_fragment_new(styles, std::move(frame), item.header.size,
                                                math_header_class(item.header)));
    return std::monostate{};
}

SourceResult<std::monostate> layout_math_skewed_fraction(const SkewedFractionPayload& frac, MathContext& ctx,
                                                         const StyleChain& styles, MathSize math_size,
                                                         std::optional<MathClass> math_class) {
    const MathMetrics m = math_metrics_here(ctx, styles, false);
    using C = FontMathConstants;
    const double vg = m.raw(&C::skewed_fraction_vertical_gap);
    const double hg = m.raw(&C::skewed_fraction_horizontal_gap);
    const double a = m.raw(&C::axis_height);

    SourceResult<FracPart> num = lay_frac_part(ctx, frac.numerator, styles);
    if (!num) return err(std::move(num).error());
    SourceResult<FracPart> den = lay_frac_part(ctx, frac.denominator, styles);
    if (!den) return err(std::move(den).error());
    FracPart n = std::move(num).value();
    FracPart d = std::move(den).value();

    // The height the slash should cover: both parts one above the other with the vertical gap
    // between them.
    const double target = n.h + d.h + vg;
    if (frac.slash) {
        // The request must be written into the glyph before the slash is laid out below, because
        // that layout is what reads it.
        if (GlyphPayload* g = math_writable_glyph(*frac.slash)) math_target_request(g->vertical, math_abs(target));
    }
    SourceResult<FracPart> slash = lay_frac_part(ctx, frac.slash, styles);
    if (!slash) return err(std::move(slash).error());
    FracPart s = std::move(slash).value();

    const double height = std::max(s.h, target);
    // The slash may come out taller than asked. The parts are then centred against it: a slash of
    // 20 for a target of 16 moves both down by 2.
    const double excess = s.h > target ? (s.h - target) / 2 : 0.0;
    // Centres the slash on the middle of the horizontal gap. This is negative when the slash
    // reaches out to the left of the numerator.
    const double xs = n.w + hg / 2 - s.w / 2;
    // Shifts everything right by that overhang so that nothing starts before x = 0. With n.w 4,
    // gap 2, d.w 5 and a slash 14 wide, xs is -2 and k is 2; the width is max(11, 12) + 2 = 14.
    const double k = std::max(0.0, -xs);
    const double width = std::max(n.w + hg + d.w, xs + s.w) + k;

    Frame frame = frame_new(Size{math_abs(width), math_abs(height)});
    // The vertical middle of the frame, which is also the slash's centre, lies on the math axis.
    frame.baseline = math_abs(height / 2 + a);
    const double dx = n.w + hg + k, dy = excess + n.h + vg;
    frame_push_frame(frame, frac_at(k, excess), std::move(n.frame));
    frame_push_frame(frame, frac_at(dx, dy), std::move(d.frame));
    frame_push_frame(frame, frac_at(xs + k, (height - s.h) / 2), std::move(s.frame));
    push_frame_fragment(ctx, frame_fragment_new(styles, std::move(frame), math_size, math_class));
    return std::monostate{};
}

} // namespace glyve
