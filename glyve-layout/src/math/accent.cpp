/*
 * Lays out the base before the accent, because the base's width and ascent decide the accent's
 * stretch target and whether it asks for its flattened form. The two attachment points are then
 * put on one vertical line, and both frames go into a new frame that keeps the base's baseline.
 * What the base tells its neighbours (ascent, descent, italics, text-likeness) is carried over to
 * the result.
 */
#include <algorithm>

#include "glyve-layout/src/math/construct.hpp"
#include "glyve-layout/src/math/fragment/frame_fragment.hpp"

namespace glyve {

SourceResult<std::monostate> layout_math_accent(const AccentPayload& accent, MathContext& ctx,
                                                const StyleChain& styles, MathSize math_size,
                                                std::optional<MathClass> math_class) {
    // With the base or the accent absent, this succeeds and pushes no fragment.
    if (!accent.base || !accent.accent) return std::monostate{};
    SourceResult<MathFragment> base_laid = layout_item_to_fragment(ctx, *accent.base, styles);
    if (!base_laid) return err(std::move(base_laid).error());
    MathFragment base = std::move(base_laid).value();
    const MathComponent* base_item = accent.base->component();
    const MathMetrics m = math_metrics_of(ctx, base, base_item ? base_item->styles : styles, false);
    const AccentAttach base_attach = fragment_accent_attach(base);
    const double b = (accent.below ? base_attach.bottom : base_attach.top).to_raw();
    const double b_w = fragment_width(base).to_raw();
    const double b_h = fragment_height(base).to_raw();
    const double b_asc = fragment_ascent(base).to_raw();

    if (GlyphPayload* g = math_writable_glyph(*accent.accent)) {
        if (!accent.below && b_asc > m.raw(&FontMathConstants::flattened_accent_base_height)) {
            g->flattened_accent = true;
        }
        // The second length, one em at the base's font size, is added only when this call set the
        // first; a target that was already there stays as it is.
        if (math_target_request(g->horizontal, math_abs(b_w)) && !g->horizontal->length_b) {
            g->horizontal->length_b = Length{m.size, Em::zero()};
        }
    }
    SourceResult<MathFragment> accent_laid = layout_item_to_fragment(ctx, *accent.accent, styles);
    if (!accent_laid) return err(std::move(accent_laid).error());
    const double a = fragment_accent_attach(accent_laid.value()).top.to_raw();
    Frame af = fragment_to_frame(std::move(accent_laid).value());
    const double a_w = af.size.width.to_raw(), a_h = af.size.height.to_raw();
    const double a_asc = af.baseline ? af.baseline->to_raw() : a_h;

    // Without `exact` the frame keeps the base's width, so an accent with a = 5 on a base with b =
    // 3 starts at x = -2 and hangs out.
    double width = b_w, base_x = 0, accent_x = b - a;
    if (accent.exact) {
        // Overhang on either side; base 4 wide with b = 2 and accent 10 wide with a = 5 give left
        // 3, right 3 and width 10.
        const double left = a - b;
        const double right = (a_w - a) - (b_w - b);
        width = std::max(left, 0.0) + b_w + std::max(right, 0.0);
        if (left > 0) {
            base_x = left;
            accent_x = 0;
        }
    }
    double gap = 0, accent_y = 0, base_y = 0;
    if (!accent.below) {
        // The negative gap slides the base up under the accent, until their baselines coincide or
        // the base's excess over the accent base height parts them.
        gap = -(a_h - a_asc) - std::min(b_asc, m.raw(&FontMathConstants::accent_base_height));
        base_y = a_h + gap;
    } else {
        gap = -a_asc;
        accent_y = b_h + gap;
    }

    // Read these before `base` is moved into the frame below; `base_frame` points into it.
    const double italics = fragment_italics(base).to_raw();
    const bool text_like = fragment_text_like(base);
    const auto* base_frame = std::get_if<FrameFragment>(&base);
    const Abs base_ascent = base_frame ? base_frame->base_ascent : math_abs(b_asc);
    const Abs base_descent = base_frame ? base_frame->base_descent : math_abs(b_h - b_asc);

    Frame frame = frame_new(Size{math_abs(width), math_abs(a_h + gap + b_h)});
    frame.baseline = math_abs(base_y + b_asc);
    frame_push_frame(frame, Point{math_abs(base_x), math_abs(base_y)}, fragment_to_frame(std::move(base)));
    frame_push_frame(frame, Point{math_abs(accent_x), math_abs(accent_y)}, std::move(af));

    FrameFragment out = frame_fragment_new(styles, std::move(frame), math_size, math_class);
    out.base_ascent = base_ascent;
    out.base_descent = base_descent;
    out.italics_correction = math_abs(italics);
    out.accent_attach = base_attach;
    out.text_like = text_like;
    push_frame_fragment(ctx, std::move(out));
    return std::monostate{};
}

} // namespace glyve
