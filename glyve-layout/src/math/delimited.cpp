/*
 * Lays out a body between an opening and a closing delimiter, either of which may be absent, with
 * both sized to a height measured from the body. Measuring comes first; then the opening
 * delimiter, the body and the closing delimiter are appended to ctx.fragments in that order. A
 * body the group owns is measured alone, while a shared body takes its height from its whole list
 * of segments and keeps it for the other groups that hold it.
 */
#include <algorithm>
#include <atomic>
#include <iterator>

#include "glyve-layout/src/math/construct.hpp"
#include "glyve-layout/src/math/context.hpp"
#include "glyve-layout/src/math/fragment/frame_fragment.hpp"

namespace glyve {

namespace {

std::atomic<std::size_t> delimited_body_layouts{0};

SourceResult<MathRun> lay_body_counted(MathContext& ctx, const MathItem& body, const StyleChain& styles) {
    delimited_body_layouts.fetch_add(1, std::memory_order_relaxed);
    return layout_items_to_fragments(ctx, body, styles);
}

// The maximum starts at from, so calls can be chained over several runs: from 12 with reference
// heights 9 and 15 gives 15, and an empty run gives 12 back.
Abs run_extent(const MathRun& run, bool centered, const MathContext& ctx, const StyleChain& styles, Abs from) {
    for (const MathFragment& f : run) abs_set_max(from, fragment_reference_height(centered, ctx, styles, f));
    return from;
}

SourceResult<std::monostate> lay_delimiter(MathContext& ctx, const MathItemPtr& delimiter, Abs height,
                                           const StyleChain& styles) {
    if (!delimiter) return std::monostate{};
    // The target is set on the item before it is laid out. A delimiter that is not a writable
    // glyph is laid out without one.
    if (GlyphPayload* g = math_writable_glyph(*delimiter)) math_target_request(g->vertical, height);
    const MathComponent* c = delimiter->component();
    SourceResult<MathFragment> f = layout_item_to_fragment(ctx, *delimiter, c ? c->styles : styles);
    if (!f) return err(std::move(f).error());
    ctx.fragments.push_back(std::move(f).value());
    return std::monostate{};
}

} // namespace

std::size_t math_delimited_body_layouts_for_testing() noexcept {
    return delimited_body_layouts.load(std::memory_order_relaxed);
}

SourceResult<std::monostate> layout_math_delimited(const DelimitedPayload& group, MathContext& ctx,
                                                   const StyleChain& styles) {
    const bool centered = group.from_lr;
    const MathItem* body = nullptr;
    std::optional<MathRun> measured;
    Abs height;
    if (const MathItemPtr* own = std::get_if<MathItemPtr>(&group.body)) {
        body = own->get();
        if (body) {
            SourceResult<MathRun> run = lay_body_counted(ctx, *body, styles);
            if (!run) return err(std::move(run).error());
            measured = std::move(run).value();
            height = run_extent(*measured, centered, ctx, styles, Abs::zero());
        }
    } else {
        const LrShare& share = std::get<LrShare>(group.body);
        LrBody* shared = const_cast<LrBody*>(share.body.get());
        if (shared) {
            // The first group to arrive measures every segment and stores the maximum, so segments
            // of 10 and 18 both get delimiters for 18. A failing segment returns before extent is
            // set, so no partial height is cached.
            if (!shared->extent) {
                Abs h;
                for (const MathItem& piece : shared->segments) {
                    SourceResult<MathRun> run = lay_body_counted(ctx, piece, styles);
                    if (!run) return err(std::move(run).error());
                    h = run_extent(run.value(), centered, ctx, styles, h);
                }
                shared->extent = std::make_pair(h, Abs::zero());
            }
            height = shared->extent->first;
            if (share.segment < shared->segments.size()) body = &shared->segments[share.segment];
        }
    }

    bool mid_marked = false;
    if (body) {
        const MathComponent* c = body->component();
        const auto mark = [&](const MathItem& item) {
            GlyphPayload* g = math_writable_glyph(item);
            // A true result means the run measured above was laid out before this target was set,
            // so it can't be reused.
            if (g && g->mid.value_or(false) && math_target_request(g->vertical, height)) mid_marked = true;
        };
        if (c && c->kind() == MathKind::Group) {
            for (const MathItem& child : c->get<GroupPayload>()->items) mark(child);
        } else {
            mark(*body);
        }
    }

    SourceResult<std::monostate> left = lay_delimiter(ctx, group.open, height, styles);
    if (!left) return left;
    // Moving the measured run saves a second layout. A shared body keeps only its height, so its
    // segment is laid out again here.
    if (measured && !mid_marked) {
        std::move(measured->begin(), measured->end(), std::back_inserter(ctx.fragments));
    } else if (body) {
        SourceResult<MathRun> run = lay_body_counted(ctx, *body, styles);
        if (!run) return err(std::move(run).error());
        std::move(run.value().begin(), run.value().end(), std::back_inserter(ctx.fragments));
    }
    return lay_delimiter(ctx, group.close, height, styles);
}

} // namespace glyve
