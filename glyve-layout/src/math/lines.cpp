/*
 * Draws lines over, under or through a laid-out math body and pushes the result to the context as
 * one frame fragment. Both functions lay the body out first and return without pushing when there
 * is no body or a layout fails. They read the measures they need from the body fragment before it
 * is moved into a frame. An overline or underline builds a new, taller frame around the body,
 * while cancel strokes go onto the body's own frame.
 */
#include "glyve-layout/src/math/cancel/cancel.hpp"
#include "glyve-layout/src/math/construct.hpp"
#include "glyve-layout/src/math/fragment/frame_fragment.hpp"

namespace glyve {

SourceResult<std::monostate> layout_math_line(const LinePayload& line, MathContext& ctx, const StyleChain& styles,
                                              const MathComponent& item) {
    if (!line.body) return std::monostate{};
    SourceResult<MathFragment> laid = layout_item_to_fragment(ctx, *line.body, styles);
    if (!laid) return err(std::move(laid).error());
    MathFragment body = std::move(laid).value();
    const MathComponent* body_item = line.body->component();
    // The body's own styles are preferred over the line's, so thickness and gaps follow the size
    // the body was set at.
    const MathMetrics m = math_metrics_of(ctx, body, body_item ? body_item->styles : styles, false);
    const double w = fragment_width(body).to_raw();
    const double h = fragment_height(body).to_raw();
    const double ascent = fragment_ascent(body).to_raw();
    const Abs italics = fragment_italics(body);
    const bool text_like = fragment_text_like(body);

    using C = FontMathConstants;
    double t = 0, extra = 0, rule_y = 0, baseline = 0, body_y = 0, length = w;
    if (line.under) {
        t = m.raw(&C::underbar_rule_thickness);
        const double gap = m.raw(&C::underbar_vertical_gap);
        extra = m.raw(&C::underbar_extra_descender) + t + gap;
        // rule_y is the middle of the rule, hence t / 2. With h 10, gap 2, t 1 and a descender of
        // 1, extra is 4, the rule covers 12 to 13 and 1 stays free below it.
        rule_y = h + gap + t / 2;
        baseline = ascent;
        // The underline stops short by the italics correction; the overline keeps the full width
        // w.
        length = w - italics.to_raw();
    } else {
        t = m.raw(&C::overbar_rule_thickness);
        const double sep = m.raw(&C::overbar_extra_ascender);
        extra = sep + t + m.raw(&C::overbar_vertical_gap);
        // The body moves down by everything above it, so the baseline has to grow by the same
        // extra.
        body_y = extra;
        rule_y = sep + t / 2;
        baseline = ascent + extra;
    }
    Frame frame = frame_new(Size{math_abs(w), math_abs(h + extra)});
    frame.baseline = math_abs(baseline);
    frame_push_frame(frame, Point{Abs::zero(), math_abs(body_y)}, fragment_to_frame(std::move(body)));
    math_rule(frame, Point{Abs::zero(), math_abs(rule_y)}, math_abs(length), math_abs(t), styles, item.header.span);

    FrameFragment out = frame_fragment_new(styles, std::move(frame), item.header.size, math_header_class(item.header));
    out.italics_correction = italics;
    out.text_like = text_like;
    push_frame_fragment(ctx, std::move(out));
    return std::monostate{};
}

SourceResult<std::monostate> layout_math_cancel(const CancelPayload& cancel, MathContext& ctx,
                                                const StyleChain& styles, const MathComponent& item) {
    if (!cancel.body) return std::monostate{};
    SourceResult<MathFragment> laid = layout_item_to_fragment(ctx, *cancel.body, styles);
    if (!laid) return err(std::move(laid).error());
    MathFragment body = std::move(laid).value();
    const Abs italics = fragment_italics(body);
    const AccentAttach attach = fragment_accent_attach(body);
    const bool text_like = fragment_text_like(body);
    Frame frame = fragment_to_frame(std::move(body));
    const Size size = frame.size;
    const Point centre{math_abs(size.width.to_raw() / 2), math_abs(size.height.to_raw() / 2)};

    for (int stroke = 0; stroke < (cancel.cross ? 2 : 1); ++stroke) {
        // A second stroke is always inverted, so a cross gets one stroke of each kind when
        // cancel.inverted is false.
        const bool invert = stroke == 0 ? cancel.inverted : true;
        SourceResult<Frame> line = draw_cancel_line(ctx.engine, cancel.stroke, invert, cancel.angle, styles,
                                                    item.header.span, cancel.length, size);
        if (!line) return err(std::move(line).error());
        frame_push_frame(frame, centre, std::move(line).value());
    }

    FrameFragment out = frame_fragment_new(styles, std::move(frame), item.header.size, math_header_class(item.header));
    out.italics_correction = italics;
    out.accent_attach = attach;
    out.text_like = text_like;
    push_frame_fragment(ctx, std::move(out));
    return std::monostate{};
}

} // namespace glyve
