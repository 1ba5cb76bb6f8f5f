/*
 * Turns laid-out frames into math fragments and answers two geometric queries about fragments. An
 * inline box and other embedded content go through a layouter, then frame_fragment_new takes the
 * metrics, and push_frame_fragment appends the result to the context's list. A layout error is
 * returned before anything is appended, so the list holds finished fragments only. The metrics are
 * a snapshot of the frame, so its baseline must be settled before the fragment is made.
 */
#include "glyve-layout/src/math/fragment/frame_fragment.hpp"

#include <algorithm>

#include "glyve-layout/src/inline/style_readers.hpp"
#include "glyve-layout/src/math/fragment/raw_length.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/layout/layout_routine.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

FrameFragment frame_fragment_new(const StyleChain& styles, Frame frame, MathSize math_size,
                                 std::optional<MathClass> math_class) {
    const FrameModifiers modifiers = link_current_in(styles);
    // Only the link: hiding is the frame builder's business.
    if (modifiers.dest) frame_add_active_link(frame, FrameModifiers{modifiers.dest, false});
    FrameFragment f;
    f.font_size = resolve_text_size(styles);
    // A frame without a baseline stands wholly above it: height 10 gives ascent 10 and descent 0,
    // while baseline 7 gives 7 and 3.
    const double height = frame.size.height.to_raw();
    const double ascent = frame.baseline ? frame.baseline->to_raw() : height;
    f.base_ascent = math_abs(ascent);
    f.base_descent = math_abs(height - ascent);
    f.italics_correction = Abs::zero();
    const Abs half = math_abs(frame.size.width.to_raw() / 2);
    f.accent_attach = AccentAttach{half, half};
    f.text_like = false;
    f.math_size = math_size;
    f.math_class = math_class.value_or(MathClass::Normal);
    // The move comes last because the height, baseline and width are read from the frame above.
    f.frame = std::move(frame);
    return f;
}

void push_frame_fragment(MathContext& ctx, FrameFragment fragment) {
    // Index 1 is FrameFragment's place in the MathFragment variant, so reordering the variant's
    // alternatives must change this too.
    ctx.fragments.emplace_back(std::in_place_index<1>, std::move(fragment));
}

SourceResult<Frame> math_box_layout(Engine&, const Content& box, Locator&, const StyleChain&, Size) {
    return err(hinted_error_at(box.span(), hinted_from_message("layout: not available yet")));
}

SourceResult<std::monostate> layout_math_box_item(const BoxPayload& box, MathContext& ctx, const StyleChain& styles,
                                                  MathSize math_size, std::optional<MathClass> math_class,
                                                  MathBoxLayoutFn layout) {
    // The layouter takes a mutable locator and the item is const, so it works on a copy and the
    // item's own locator stays as it was.
    Locator locator = box.locator;
    SourceResult<Frame> frame = layout(ctx.engine, box.content, locator, styles, ctx.region.size);
    if (!frame) return err(std::move(frame).error());
    push_frame_fragment(ctx, frame_fragment_new(styles, std::move(frame).value(), math_size, math_class));
    return std::monostate{};
}

SourceResult<std::monostate> layout_math_content_item(const ExternalPayload& content, MathContext& ctx,
                                                      const StyleChain& styles, MathSize math_size,
                                                      std::optional<MathClass> math_class) {
    Locator locator = content.locator;
    SourceResult<Frame> laid =
        layout_frame_routine(ctx.engine, content.content, locator, styles, ctx.region, content.content.span());
    if (!laid) return err(std::move(laid).error());
    Frame frame = std::move(laid).value();
    // Height 10 with an axis 2.5 above the baseline gives 5 + 2.5 = 7.5 above and 2.5 below, which
    // puts the frame's middle on the axis. A baseline that layout did set is kept.
    if (!frame.baseline) {
        const double x = math_finite(ctx.font().math_constants().axis_height * resolve_text_size(styles).to_raw());
        frame.baseline = math_abs(frame.size.height.to_raw() / 2 + x);
    }
    push_frame_fragment(ctx, frame_fragment_new(styles, std::move(frame), math_size, math_class));
    return std::monostate{};
}

void warn_mathml_item(Span span, Engine& engine) {
    memo::tracked_sink_warn(engine.sink, SourceDiagnostic::warning(span, Str("MathML element was ignored during paged export")));
}

AccentAttach fragment_accent_attach(const MathFragment& fragment) {
    if (const auto* g = std::get_if<GlyphFragment>(&fragment)) return g->accent_attach;
    if (const auto* f = std::get_if<FrameFragment>(&fragment)) return f->accent_attach;
    if (const auto* s = std::get_if<SpaceFragment>(&fragment)) {
        // A space is attached at its middle, so a width of 6 gives 3 at top and bottom.
        const Abs half = math_abs(s->width.to_raw() / 2);
        return AccentAttach{half, half};
    }
    return AccentAttach{};
}

Abs fragment_reference_height(bool centered, const MathContext& ctx, const StyleChain& styles,
                              const MathFragment& fragment) {
    if (!centered) return fragment_height(fragment);
    double x = 0;
    if (const auto* g = std::get_if<GlyphFragment>(&fragment)) {
        // The axis height scales with the fragment's own text: a glyph brings its font and size, a
        // frame only the size it was made at, and the rest take the size of the current styles.
        x = g->item.font.math_constants().axis_height * g->item.size.to_raw();
    } else if (const auto* f = std::get_if<FrameFragment>(&fragment)) {
        x = ctx.font().math_constants().axis_height * f->font_size.to_raw();
    } else {
        x = ctx.font().math_constants().axis_height * resolve_text_size(styles).to_raw();
    }
    x = math_finite(x);
    const double ascent = fragment_ascent(fragment).to_raw();
    const double descent = fragment_descent(fragment).to_raw();
    // The two arguments are the reach above and below the axis. Doubling the larger gives a height
    // that covers both sides when centred there: ascent 8, descent 2 and axis 2.5 give 2 ×
    // max(5.5, 4.5) = 11.
    return math_abs(2 * std::max(ascent - x, descent + x));
}

} // namespace glyve
