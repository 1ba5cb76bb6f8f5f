/*
 * Builds a root from a radicand, a stretched sign, a rule and an optional index, and pushes them
 * as one frame. The radicand is laid out first because its height sets the sign's target. The sign
 * then supplies the font metrics for the gaps, and its final height decides how far the radicand
 * sits below the rule. All positions are worked out before the pieces are moved into the frame.
 */
#include <algorithm>

#include "glyve-layout/src/math/construct.hpp"
#include "glyve-layout/src/math/fragment/frame_fragment.hpp"

namespace glyve {

namespace {

// A frame with no baseline counts as sitting on its bottom edge, so its ascent is its full height.
double root_ascent(const Frame& f) { return f.baseline ? f.baseline->to_raw() : f.size.height.to_raw(); }

Abs root_gap(const MathMetrics& m) {
    return m.cd(&FontMathConstants::radical_vertical_gap, &FontMathConstants::radical_display_style_vertical_gap);
}

} // namespace

SourceResult<std::monostate> layout_math_radical(const RadicalPayload& root, MathContext& ctx,
                                                 const StyleChain& styles, const MathComponent& item) {
    SourceResult<Frame> radicand = root.radicand ? layout_math_part_frame(ctx, *root.radicand, styles)
                                                 : SourceResult<Frame>(frame_new(Size{}));
    if (!radicand) return err(std::move(radicand).error());
    Frame rd = std::move(radicand).value();
    const MathComponent* sign_item = root.sign ? root.sign->component() : nullptr;
    const StyleChain& sign_styles = sign_item ? sign_item->styles : styles;
    const bool display = (sign_item ? sign_item->header.size : item.header.size) == MathSize::Display;
    const double rd_h = rd.size.height.to_raw();

    // The probe: only the sign's font and size matter for its target.
    GlyphPayload* glyph = root.sign ? math_writable_glyph(*root.sign) : nullptr;
    // The sign is laid out twice: here unstretched, to learn the thickness and gap of its font,
    // and again below once the target is stored in its payload. A sign that already has length_a
    // keeps that and skips this pass.
    if (glyph && glyph->vertical && !glyph->vertical->length_a) {
        SourceResult<MathFragment> probe = layout_item_to_fragment(ctx, *root.sign, styles);
        if (!probe) return err(std::move(probe).error());
        const MathMetrics pm = math_metrics_of(ctx, probe.value(), sign_styles, display);
        const double t0 = pm.raw(&FontMathConstants::radical_rule_thickness);
        math_target_request(glyph->vertical, math_abs(rd_h + t0 + root_gap(pm).to_raw()));
    }
    SourceResult<MathFragment> sign = root.sign ? layout_item_to_fragment(ctx, *root.sign, styles)
                                                : SourceResult<MathFragment>(MathFragment(SpaceFragment{}));
    if (!sign) return err(std::move(sign).error());
    const MathMetrics m = math_metrics_of(ctx, sign.value(), sign_styles, display);
    Frame s = fragment_to_frame(std::move(sign).value());

    using C = FontMathConstants;
    const double t = m.raw(&C::radical_rule_thickness);
    const double asc_x = m.raw(&C::radical_extra_ascender);
    const double kb = m.raw(&C::radical_kern_before_degree);
    const double ka = m.raw(&C::radical_kern_after_degree);
    const double rp = math_finite(m.font.math_constants().radical_degree_bottom_raise_percent / 100.0);
    const double g = root_gap(m).to_raw();

    std::optional<Frame> index;
    if (root.index) {
        SourceResult<Frame> laid = layout_math_part_frame(ctx, *root.index, styles);
        if (!laid) return err(std::move(laid).error());
        index = std::move(laid).value();
    }

    const double s_h = s.size.height.to_raw();
    // Half of the sign's spare height is added to the gap above the radicand. With s_h 17, t 1,
    // rd_h 10 and g 2 the spare is 4, so clear is 2 + 2 = 4. A sign that is too short falls back
    // to g.
    const double clear = std::max(g, (s_h - t - rd_h + g) / 2);
    const double sign_ascent = root_ascent(rd) + clear + t;
    const double descent = s_h - sign_ascent;
    const double inner_ascent = sign_ascent + asc_x;
    double offset = 0, shift_up = 0, ascent = inner_ascent;
    if (index) {
        const double i_asc = root_ascent(*index);
        offset = kb + index->size.width.to_raw() + ka;
        // Adding the index's own descent puts its bottom edge, not its baseline, at the raised
        // height. With rp 0.6, inner_ascent 14 and descent 4 that edge is 6 above the baseline.
        shift_up = rp * (inner_ascent - descent) + (index->size.height.to_raw() - i_asc);
        ascent = std::max(inner_ascent, shift_up + i_asc);
    }
    const double sign_x = std::max(offset, 0.0);
    const double radicand_x = sign_x + s.size.width.to_raw();
    const double rd_w = rd.size.width.to_raw();
    const double width = radicand_x + rd_w;
    const double radicand_y = ascent - root_ascent(rd);
    // The sign's top is at radicand_y - clear - t, which is also the rule's upper edge, so the two
    // join flush.
    const double rule_y = radicand_y - clear - t / 2;

    Frame frame = frame_new(Size{math_abs(width), math_abs(ascent + descent)});
    frame.baseline = math_abs(ascent);
    if (index) {
        const double iy = ascent - root_ascent(*index) - shift_up;
        // When the kerns outweigh the index width, offset is negative and the index moves right
        // instead of the sign moving left of zero. With kb 3, width 5 and ka -10, offset is -2,
        // the sign stays at 0 and the index starts at 5.
        frame_push_frame(frame, Point{math_abs(kb - std::min(offset, 0.0)), math_abs(iy)}, std::move(*index));
    }
    frame_push_frame(frame, Point{math_abs(sign_x), math_abs(radicand_y - clear - t)}, std::move(s));
    math_rule(frame, Point{math_abs(radicand_x), math_abs(rule_y)}, math_abs(rd_w), math_abs(t), sign_styles,
              item.header.span);
    frame_push_frame(frame, Point{math_abs(radicand_x), math_abs(radicand_y)}, std::move(rd));
    push_frame_fragment(ctx, frame_fragment_new(styles, std::move(frame), item.header.size,
                                                math_header_class(item.header)));
    return std::monostate{};
}

} // namespace glyve
