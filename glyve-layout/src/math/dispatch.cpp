/*
 * Turns one resolved math item into fragments appended to ctx.fragments. Spacing, spaces and tags
 * are handled directly and return early; what remains must be a component, which is sent by its
 * kind to the matching layout routine with its own left and right space around it. Groups and rows
 * are built here and pushed as single frame fragments, and the other kinds are passed on. Errors
 * travel back unchanged, and fragments pushed before an error stay in the context.
 */
#include "glyve-layout/src/math/construct.hpp"
#include "glyve-layout/src/math/context.hpp"
#include "glyve-layout/src/math/fragment/frame_fragment.hpp"
#include "glyve-layout/src/math/fragment/glyph_item.hpp"
#include "glyve-layout/src/math/fragment/raw_length.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

namespace {

// Here em is a multiple of the text size in styles: 0.5 at a size of 10 gives a space of 5.
void push_em_space(MathContext& ctx, double em, const StyleChain& styles) {
    ctx.fragments.emplace_back(SpaceFragment{math_abs(em * resolve_text_size(styles).to_raw())});
}

SourceResult<std::monostate> layout_group_item(MathContext& ctx, const MathItem& item, const MathComponent& c,
                                               const StyleChain& styles) {
    SourceResult<MathFragment> laid = layout_item_to_fragment(ctx, item, styles);
    if (!laid) return err(std::move(laid).error());
    MathFragment fragment = std::move(laid).value();
    // Italics correction and accent attachment are read now because turning the fragment into a
    // frame consumes it. They are put back on the new frame fragment below, so scripts and accents
    // around the group can still use them. Fragments that are neither glyph nor frame keep the
    // default correction.
    Abs italics;
    if (const auto* g = std::get_if<GlyphFragment>(&fragment)) italics = g->italics_correction;
    else if (const auto* f = std::get_if<FrameFragment>(&fragment)) italics = f->italics_correction;
    const AccentAttach attach = fragment_accent_attach(fragment);
    FrameFragment out =
        frame_fragment_new(styles, fragment_to_frame(std::move(fragment)), c.header.size, math_header_class(c.header));
    out.italics_correction = italics;
    out.accent_attach = attach;
    push_frame_fragment(ctx, std::move(out));
    return std::monostate{};
}

SourceResult<std::monostate> layout_rows_item(MathContext& ctx, const RowsPayload& rows, const MathComponent& c,
                                              const StyleChain& styles) {
    SourceResult<MathFrameBuilder> builder = layout_multiline(ctx, rows.rows, styles);
    if (!builder) return err(std::move(builder).error());
    Frame frame = math_frame_builder_finish(std::move(builder).value(), false);
    // Centres the rows on the math axis by moving the baseline, not the content. With a height of
    // 20, an axis height of 0.25 and a text size of 10, the baseline lies 10 + 2.5 = 12.5 below
    // the top, which puts the middle 2.5 above it.
    if (rows.axis_centered) {
        const double axis = ctx.font().math_constants().axis_height * resolve_text_size(styles).to_raw();
        frame.baseline = math_abs(frame.size.height.to_raw() / 2 + math_finite(axis));
    }
    push_frame_fragment(ctx, frame_fragment_new(styles, std::move(frame), c.header.size, math_header_class(c.header)));
    return std::monostate{};
}

// The payload pointer is dereferenced unchecked in each case, so a case must ask for the payload
// type that belongs to its kind. Routines that return no result are followed by an explicit
// success value. There is no default label, and the return after the switch covers a kind that
// matches no case.
SourceResult<std::monostate> layout_component(MathContext& ctx, const MathItem& item, const MathComponent& c,
                                              const StyleChain& styles) {
    switch (c.kind()) {

    case MathKind::Group: return layout_group_item(ctx, item, c, styles);
    case MathKind::Rows: return layout_rows_item(ctx, *c.get<RowsPayload>(), c, styles);
    case MathKind::Delimited: return layout_math_delimited(*c.get<DelimitedPayload>(), ctx, styles);
    case MathKind::Radical: return layout_math_radical(*c.get<RadicalPayload>(), ctx, styles, c);
    case MathKind::Fraction: return layout_math_fraction(*c.get<FractionPayload>(), ctx, styles, c);
    case MathKind::SkewedFraction:
        return layout_math_skewed_fraction(*c.get<SkewedFractionPayload>(), ctx, styles, c.header.size,
                                           math_header_class(c.header));
    case MathKind::Table: return layout_math_table(*c.get<TablePayload>(), ctx, styles, c);
    case MathKind::Scripts:
        return layout_math_scripts(*c.get<ScriptsPayload>(), ctx, styles, c.header.size, math_header_class(c.header));
    case MathKind::Accent:
        return layout_math_accent(*c.get<AccentPayload>(), ctx, styles, c.header.size, math_header_class(c.header));
    case MathKind::Cancel: return layout_math_cancel(*c.get<CancelPayload>(), ctx, styles, c);
    case MathKind::Line: return layout_math_line(*c.get<LinePayload>(), ctx, styles, c);
    case MathKind::Primes: layout_math_primes(c.get<PrimesPayload>()->count, ctx, styles, c); return std::monostate{};
    case MathKind::Text: return layout_math_text(*c.get<TextPayload>(), ctx, styles, c);
    case MathKind::Number: layout_math_glyph_run(*c.get<NumberPayload>(), ctx, styles, c); return std::monostate{};
    case MathKind::Glyph: stretch_glyph_memoized(ctx, *c.get<GlyphPayload>(), styles, c); return std::monostate{};
    case MathKind::Box:
        return layout_math_box_item(*c.get<BoxPayload>(), ctx, styles, c.header.size, math_header_class(c.header));
    case MathKind::MathMlElement: warn_mathml_item(c.header.span, ctx.engine); return std::monostate{};
    case MathKind::External:
        return layout_math_content_item(*c.get<ExternalPayload>(), ctx, styles, c.header.size,
                                        math_header_class(c.header));
    }
    return std::monostate{};
}

} // namespace

SourceResult<std::monostate> layout_math_item(MathContext& ctx, const MathItem& item, const StyleChain& styles) {
    if (const auto* spacing = std::get_if<MathSpacing>(&item.value)) {
        // The em part scales with the font size stored in the spacing itself, not with styles. An
        // absolute part of 2 plus 0.5 em at size 10 gives 7.
        const double em = math_finite(spacing->amount.em.get() * spacing->font_size.to_raw());
        ctx.fragments.emplace_back(SpaceFragment{math_abs(spacing->amount.abs.to_raw() + em)});
        return std::monostate{};
    }
    if (item.is_space()) {
        // The width of a plain space comes from the math font, and a font that reports zero still
        // yields a zero-width fragment.
        const double em = ctx.font().math_constants().space_width;
        ctx.fragments.emplace_back(
            SpaceFragment{em == 0 ? Abs::zero() : math_abs(em * resolve_text_size(styles).to_raw())});
        return std::monostate{};
    }
    if (const auto* tag = std::get_if<MathTag>(&item.value)) {
        ctx.fragments.emplace_back(TagFragment{tag->tag});
        return std::monostate{};
    }
    // The dereference relies on the branches above having returned for every item that is not a
    // component.
    const MathComponent& c = *item.component();
    // A component marked after_align gets no left space. A zero amount pushes no fragment at all,
    // so neighbours are not separated by an empty space.
    if (c.header.lspace && !c.header.after_align && *c.header.lspace != 0) push_em_space(ctx, *c.header.lspace, styles);
    // Components can nest, so the layout call runs through grow_stack to keep deep nesting from
    // exhausting the stack.
    SourceResult<std::monostate> laid = grow_stack([&] { return layout_component(ctx, item, c, styles); });
    if (!laid) return laid;
    // Right space is added only once the component has been laid out, which keeps the fragments in
    // reading order.
    if (c.header.rspace && *c.header.rspace != 0) push_em_space(ctx, *c.header.rspace, styles);
    return std::monostate{};
}

} // namespace glyve
