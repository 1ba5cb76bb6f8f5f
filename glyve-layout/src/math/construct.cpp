/*
 * Answers the construct layouters' common questions by testing which alternative a fragment or
 * item holds, with a neutral fallback (zero, false or null) where the alternative has no such
 * value. The metrics chosen here feed the gaps and shifts of the layouters, and the stretch
 * helpers write into the item before it is laid out.
 */
#include "glyve-layout/src/math/construct.hpp"

#include "glyve-layout/src/inline/style_readers.hpp"
#include "glyve-layout/src/shapes/decoration.hpp"
#include "glyve-layout/src/shapes/styled_rect.hpp"
#include "glyve-library/src/layout/font_size.hpp"

namespace glyve {

MathMetrics math_metrics_here(const MathContext& ctx, const StyleChain& styles, bool display) {
    return MathMetrics{ctx.font(), resolve_text_size(styles), display};
}

MathMetrics math_metrics_of(const MathContext& ctx, const MathFragment& part, const StyleChain& styles,
                            bool display) {
    // A glyph may come from another font than the context's current one, so its constants must be
    // read from its own font.
    if (const auto* g = std::get_if<GlyphFragment>(&part)) return MathMetrics{g->item.font, g->item.size, display};
    if (const auto* f = std::get_if<FrameFragment>(&part)) return MathMetrics{ctx.font(), f->font_size, display};
    return math_metrics_here(ctx, styles, display);
}

void math_rule(Frame& frame, Point origin, Abs length, Abs thickness, const StyleChain& styles, Span span) {
    const Paint paint = math_text_fill(styles);
    if (std::optional<Stroke> outline = text_stroke_in(styles)) {
        const FixedStroke stroke = resolve_complete_stroke(std::move(*outline), styles);
        // A rectangle is placed by its top edge, a line by its centre: origin y 10 and thickness 2
        // give a band from 9 to 11, hence the half thickness taken off.
        const Point at{origin.x, math_abs(origin.y.to_raw() - thickness.to_raw() / 2)};
        for (Shape& shape : styled_rect_shapes(Size{length, thickness}, Corners<RelAbs>{}, paint,
                                               Sides<FixedStroke>::splat(stroke))) {
            shape.span = span;
            frame_push(frame, at, FrameItem(std::move(shape)));
        }
        return;
    }
    FixedStroke stroke;
    stroke.paint = paint;
    stroke.thickness = thickness;
    stroke.cap = LineCap::Butt;
    stroke.join = LineJoin::Miter;
    stroke.miter_limit = Scalar(4.0);
    Shape shape;
    shape.geometry = LineGeometry{Point{length, Abs::zero()}};
    shape.stroke = std::move(stroke);
    shape.span = span;
    frame_push(frame, origin, FrameItem(std::move(shape)));
}

// Null when the item is no component or holds another payload, so callers must test the result.
// Writes change the item itself and remain after the layout.
GlyphPayload* math_writable_glyph(const MathItem& item) {
    const MathComponent* c = item.component();
    const GlyphPayload* g = c ? c->get<GlyphPayload>() : nullptr;
    return const_cast<GlyphPayload*>(g);
}

// The first writer wins. False also covers a missing request, so a caller may touch `request`
// again only after true.
bool math_target_request(std::optional<StretchRequest>& request, Abs length) {
    if (!request || request->length_a) return false;
    request->length_a = Length{length, Em::zero()};
    return true;
}

SourceResult<Frame> layout_math_part_frame(MathContext& ctx, const MathItem& item, const StyleChain& styles) {
    SourceResult<MathFragment> f = layout_item_to_fragment(ctx, item, styles);
    if (!f) return err(std::move(f).error());
    return fragment_to_frame(std::move(f).value());
}

Abs fragment_italics(const MathFragment& f) noexcept {
    if (const auto* g = std::get_if<GlyphFragment>(&f)) return g->italics_correction;
    if (const auto* fr = std::get_if<FrameFragment>(&f)) return fr->italics_correction;
    return Abs::zero();
}

bool fragment_text_like(const MathFragment& f) noexcept {
    if (const auto* g = std::get_if<GlyphFragment>(&f)) return !g->extended_shape;
    if (const auto* fr = std::get_if<FrameFragment>(&f)) return fr->text_like;
    return false;
}

} // namespace glyve
