/*
 * Places up to six attachments around a math base, and sets runs of primes. Limits above and below
 * are laid out before the base, because a stretchable base takes its target width from them; the
 * corner scripts follow. Vertical shifts are settled next, since corner kerning depends on them,
 * and then the overhang on each side gives the frame its width. The fragments are moved into the
 * frame last, after every measure has been read.
 */
#include <algorithm>
#include <initializer_list>

#include "glyve-layout/src/math/construct.hpp"
#include "glyve-layout/src/math/fragment/frame_fragment.hpp"
#include "glyve-layout/src/math/fragment/kern.hpp"

namespace glyve {

namespace {

// One laid-out attachment; an absent one measures zero.
struct Attached {
    // Empty means the attachment is absent, and callers test this rather than a zero width, since
    // a present fragment may measure zero too.
    std::optional<MathFragment> f;
    double w() const { return f ? fragment_width(*f).to_raw() : 0.0; }
    double asc() const { return f ? fragment_ascent(*f).to_raw() : 0.0; }
    double desc() const { return f ? fragment_descent(*f).to_raw() : 0.0; }
};

// A null item gives an empty Attached and not an error, so callers can pass each optional slot
// straight in.
SourceResult<Attached> lay_attached(MathContext& ctx, const MathItemPtr& item, const StyleChain& styles) {
    if (!item) return Attached{};
    SourceResult<MathFragment> f = layout_item_to_fragment(ctx, *item, styles);
    if (!f) return err(std::move(f).error());
    return Attached{std::move(f).value()};
}

// The kern depends on the height at which the script meets the base, so shift must be the final u
// or v.
double script_kern(const MathFragment& base, const Attached& script, MathCorner corner, double shift) {
    if (!script.f) return 0.0;
    return math_kern(base, *script.f, corner, math_abs(shift)).to_raw();
}

// Moves the fragment out of part, so its measures must not be read afterwards.
void push_attached(Frame& frame, Attached& part, double x, double y) {
    if (!part.f) return;
    frame_push_frame(frame, Point{math_abs(x), math_abs(y)}, fragment_to_frame(std::move(*part.f)));
}

} // namespace

SourceResult<std::monostate> layout_math_scripts(const ScriptsPayload& scripts, MathContext& ctx,
                                                 const StyleChain& styles, MathSize math_size,
                                                 std::optional<MathClass> math_class) {
    SourceResult<Attached> t = lay_attached(ctx, scripts.t, styles);
    if (!t) return err(std::move(t).error());
    SourceResult<Attached> b = lay_attached(ctx, scripts.b, styles);
    if (!b) return err(std::move(b).error());
    if (scripts.base) {
        if (GlyphPayload* g = math_writable_glyph(*scripts.base)) {
            // An absent limit counts as 0 wide. With t 30 and b 20 wide, the base is asked to
            // stretch to 30; the request has to be stored before the base is laid out.
            math_target_request(g->horizontal, math_abs(std::max(t.value().w(), b.value().w())));
        }
    }
    SourceResult<Attached> base_laid = lay_attached(ctx, scripts.base, styles);
    if (!base_laid) return err(std::move(base_laid).error());
    Attached base = std::move(base_laid).value();
    // An empty space stands in for a missing base, so the code below can dereference base.f
    // without a test.
    if (!base.f) base.f = MathFragment(SpaceFragment{});
    SourceResult<Attached> tl = lay_attached(ctx, scripts.tl, styles);
    if (!tl) return err(std::move(tl).error());
    SourceResult<Attached> tr = lay_attached(ctx, scripts.tr, styles);
    if (!tr) return err(std::move(tr).error());
    SourceResult<Attached> bl = lay_attached(ctx, scripts.bl, styles);
    if (!bl) return err(std::move(bl).error());
    SourceResult<Attached> br = lay_attached(ctx, scripts.br, styles);
    if (!br) return err(std::move(br).error());
    Attached& T = t.value();
    Attached& B = b.value();
    Attached& TL = tl.value();
    Attached& TR = tr.value();
    Attached& BL = bl.value();
    Attached& BR = br.value();

    const MathComponent* base_item = scripts.base ? scripts.base->component() : nullptr;
    const StyleChain& base_styles = base_item ? base_item->styles : styles;
    const bool cramped = base_item && base_item->header.cramped;
    const MathFragment& bf = *base.f;
    const MathMetrics m = math_metrics_of(ctx, bf, base_styles, false);
    using C = FontMathConstants;

    const double b_asc = base.asc(), b_desc = base.desc();
    const bool text_like = fragment_text_like(bf);
    const auto* bframe = std::get_if<FrameFragment>(&bf);
    // A frame base can carry a base ascent and descent that differ from its outer ones. Those
    // steer the script drop limits, while the outer b_asc and b_desc still set the limits and the
    // frame bounds.
    const double drop_asc = bframe ? bframe->base_ascent.to_raw() : b_asc;
    const double drop_desc = bframe ? bframe->base_descent.to_raw() : b_desc;

    double u = 0, v = 0;
    if (TL.f || TR.f || BL.f || BR.f) {
        if (TL.f || TR.f) {
            const double bottom_min = m.raw(&C::superscript_bottom_min);
            // Each entry is a lower bound on the raise, and the largest wins. The last two keep a
            // script's bottom at least bottom_min above the baseline. Both upper corners share u,
            // so their baselines line up.
            u = std::max({0.0, m.raw(cramped ? &C::superscript_shift_up_cramped : &C::superscript_shift_up),
                          text_like ? 0.0 : drop_asc - m.raw(&C::superscript_baseline_drop_max),
                          TL.f ? bottom_min + TL.desc() : 0.0, TR.f ? bottom_min + TR.desc() : 0.0});
        }
        if (BL.f || BR.f) {
            const double top_max = m.raw(&C::subscript_top_max);
            // The mirror case: v grows until no subscript top rises more than top_max above the
            // baseline.
            v = std::max({0.0, m.raw(&C::subscript_shift_down),
                          text_like ? 0.0 : drop_desc + m.raw(&C::subscript_baseline_drop_min),
                          BL.f ? BL.asc() - top_max : 0.0, BR.f ? BR.asc() - top_max : 0.0});
        }
        const double gap_min = m.raw(&C::sub_superscript_gap_min);
        const double bottom_max = m.raw(&C::superscript_bottom_max_with_subscript);
        for (auto [sup, sub] : {std::pair<Attached*, Attached*>{&TL, &BL}, {&TR, &BR}}) {
            if (!sup->f || !sub->f) continue;
            const double sup_bottom = u - sup->desc();
            const double gap = sup_bottom - (sub->asc() - v);
            if (gap >= gap_min) continue;
            const double increase = gap_min - gap;
            // The superscript alone moves first, until its bottom reaches bottom_max, and the
            // remainder is split evenly. With gap 1, gap_min 4, sup_bottom 3 and bottom_max 5,
            // increase is 3 and sup_only 2, so u grows by 2.5 and v by 0.5. Shifts only grow, so
            // the right pair cannot undo the gap of the left.
            const double sup_only = std::clamp(bottom_max - sup_bottom, 0.0, increase);
            const double rest = (increase - sup_only) / 2;
            u += sup_only + rest;
            v += rest;
        }
    }

    // ts runs from the base's baseline to that of T. With b_asc 7, rise minimum 1, gap minimum 2
    // and T.desc() 1 it is 10, which leaves T's bottom 2 above the base.
    const double ts = T.f ? b_asc + std::max(m.raw(&C::upper_limit_baseline_rise_min),
                                             m.raw(&C::upper_limit_gap_min) + T.desc())
                          : 0.0;
    const double bs = B.f ? b_desc + std::max(m.raw(&C::lower_limit_baseline_drop_min),
                                              m.raw(&C::lower_limit_gap_min) + B.asc())
                          : 0.0;

    double ascent = b_asc, descent = b_desc;
    if (TR.f) ascent = std::max(ascent, u + TR.asc());
    if (TL.f) ascent = std::max(ascent, u + TL.asc());
    if (T.f) ascent = std::max(ascent, ts + T.asc());
    if (BR.f) descent = std::max(descent, v + BR.desc());
    if (BL.f) descent = std::max(descent, v + BL.desc());
    if (B.f) descent = std::max(descent, bs + B.desc());

    const double w = base.w();
    const double ic = fragment_italics(bf).to_raw();
    const double delta = ic / 2;
    const double after = m.raw(&C::space_after_script);
    const double half_t = (T.w() - w) / 2, half_b = (B.w() - w) / 2;
    // Half the italics correction shifts T right and B left, following the slant. With w 10, T 6
    // wide and ic 2, t_left is -3, so T spans 3 to 9 of the base. Negative values mean no overhang
    // and are cut off by the 0.0 in pre and post.
    const double t_left = T.f ? half_t - delta : 0.0, t_right = T.f ? half_t + delta : 0.0;
    const double b_left = B.f ? half_b + delta : 0.0, b_right = B.f ? half_b - delta : 0.0;
    const double tl_ext = TL.f ? after + TL.w() + script_kern(bf, TL, MathCorner::TopLeft, u) : 0.0;
    const double bl_ext = BL.f ? after + BL.w() + script_kern(bf, BL, MathCorner::BottomLeft, v) : 0.0;
    const double k_tr = script_kern(bf, TR, MathCorner::TopRight, u);
    // A lower right script is tucked in by the italics correction, while the upper right one
    // starts from the full base width.
    const double k_br = script_kern(bf, BR, MathCorner::BottomRight, v) - ic;
    const double tr_ext = TR.f ? after + TR.w() + k_tr : 0.0;
    const double br_ext = BR.f ? after + BR.w() + k_br : 0.0;
    // pre is the widest overhang on the left and becomes the x of the base; every other x is
    // measured from it.
    const double pre = std::max({0.0, t_left, b_left, tl_ext, bl_ext});
    const double post = std::max({0.0, t_right, b_right, tr_ext, br_ext});
    const double width = pre + w + post;

    Frame frame = frame_new(Size{math_abs(width), math_abs(ascent + descent)});
    frame.baseline = math_abs(ascent);
    const double tl_y = ascent - u - TL.asc(), tr_y = ascent - u - TR.asc();
    const double bl_y = ascent + v - BL.asc(), br_y = ascent + v - BR.asc();
    const double t_y = ascent - ts - T.asc(), b_y = ascent + bs - B.asc();
    // bf refers to the fragment inside base, which this call moves away, so nothing below may
    // measure through bf.
    push_attached(frame, base, pre, ascent - b_asc);
    push_attached(frame, TL, pre - tl_ext + after, tl_y);
    push_attached(frame, BL, pre - bl_ext + after, bl_y);
    push_attached(frame, TR, pre + w + k_tr, tr_y);
    push_attached(frame, BR, pre + w + k_br, br_y);
    push_attached(frame, T, pre - t_left, t_y);
    push_attached(frame, B, pre - b_left, b_y);
    push_frame_fragment(ctx, frame_fragment_new(base_styles, std::move(frame), math_size, math_class));
    return std::monostate{};
}

void layout_math_primes(uint64_t count, MathContext& ctx, const StyleChain& styles, const MathComponent& item) {
    std::optional<GlyphFragment> prime = glyph_fragment_from_char(ctx.engine, styles, U'\u2032', item.header.span);
    // Without a glyph for the prime nothing is pushed.
    if (!prime) return;
    Frame p = fragment_to_frame(MathFragment(std::move(*prime)));
    const double pw = p.size.width.to_raw();
    const double n = static_cast<double>(count);
    // Neighbouring primes overlap by half their width. Three primes 4 wide start at 0, 2 and 4 and
    // end at 8, which is 4 * (3 + 1) / 2.
    Frame frame = frame_new(Size{math_abs(pw * (n + 1) / 2), p.size.height});
    frame.baseline = p.baseline ? *p.baseline : p.size.height;
    for (uint64_t i = 0; i < count; ++i) {
        // p is passed without a move because the next pass needs it again.
        frame_push_frame(frame, Point{math_abs(static_cast<double>(i) * pw / 2), Abs::zero()}, p);
    }
    FrameFragment out = frame_fragment_new(styles, std::move(frame), item.header.size, math_header_class(item.header));
    out.text_like = true;
    push_frame_fragment(ctx, std::move(out));
}

} // namespace glyve
