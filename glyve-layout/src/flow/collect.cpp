#include "glyve-layout/src/flow/collect.hpp"

#include "glyve-layout/src/flow/paragraph.hpp"
#include "glyve-layout/src/inline/layout_inline.hpp"
#include "glyve-layout/src/inline/par_lines.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/tag_elem.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/child_frames.hpp"
#include "glyve-library/src/layout/columns.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/layout/pagebreak.hpp"
#include "glyve-library/src/layout/place.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

namespace {

RelAbs resolve_rel(const StyleChain& styles, const Rel& rel) { return RelAbs{rel.rel, resolve_length(styles, rel.abs)}; }

// The collector `collect_par_lines` pushes into.
struct LineSink {
    FlowArena& arena;
    std::vector<FlowChild>& out;
    void push_spacing(Rel amount, uint8_t weakness) {
        out.push_back(FlowChild::of_spacing(RelAbs{amount.rel, amount.abs.abs}, weakness));
    }
    void push_line(Frame frame, Abs need, Axes<ResolvedAlignment> align) {
        out.push_back(FlowChild::of_line(arena.lines.emplace_back(FlowLine{std::move(frame), align, need})));
    }
};

Abs par_length(const std::optional<Length>& own, Length chain, const StyleChain& styles) {
    return resolve_length(styles, own ? *own : chain);
}

struct Collector {
    Engine& engine;
    FlowArena& arena;
    SplitLocator& locator;
    const FlowCollectInput& in;
    std::vector<FlowChild> out;
    ParPosition position = ParPosition::FirstInContainer;

    SourceResult<std::monostate> par(const Content& content, const StyleChain& styles) {
        Locator child = locator.child(child_span_key(content.span()));
        SourceResult<Fragment> lines =
            layout_paragraph(content, engine.library, engine.world, engine.introspector, engine.traced, engine.sink,
                             route_track(engine.route), Tracked<Locator>(child), styles, in.base, in.expand, position);
        if (!lines) return err(std::move(lines).error());
        const ParElem::Fields& fields = content_fields<ParElem>(content);
        const Abs spacing = par_length(fields.spacing, par_spacing_in(styles), styles);
        const Abs leading = par_length(fields.leading, par_leading_in(styles), styles);
        out.push_back(FlowChild::of_spacing(RelAbs{Ratio::zero(), spacing}, kParSpacing));
        LineSink sink{arena, out};
        collect_par_lines(sink, std::move(*lines), styles, leading);
        out.push_back(FlowChild::of_spacing(RelAbs{Ratio::zero(), spacing}, kParSpacing));
        position = ParPosition::AfterParagraph;
        return std::monostate{};
    }

    // A block side: automatic takes the paragraph spacing of the block's
    // chain (read once per block), a length is level 3, a fraction byte 2.
    void block_side(const Smart<Spacing>& side, const StyleChain& styles, std::optional<Abs>& par_spacing) {
        if (side.is_auto()) {
            if (!par_spacing) par_spacing = resolve_length(styles, par_spacing_in(styles));
            out.push_back(FlowChild::of_spacing(RelAbs{Ratio::zero(), *par_spacing}, kParSpacing));
        } else if (side.get().kind == Spacing::Kind::Fr) {
            out.push_back(FlowChild::of_fr(side.get().fr, kBlockFraction));
        } else {
            out.push_back(FlowChild::of_spacing(resolve_rel(styles, side.get().rel), kBlockSpacing));
        }
    }

    void block(const Content& content, const StyleChain& styles) {
        const BlockElem::Fields& f = content_fields<BlockElem>(content);
        Locator child = locator.child(child_span_key(content.span()));
        const Axes<ResolvedAlignment> align = alignment_resolve(
            style_get_alignment(styles, AlignElem::kElement, kAlignAlignmentField, kDefaultAlignment), styles);
        const bool alone = in.pairs.size() == 1;
        const bool sticky = f.sticky ? *f.sticky : style_get<bool>(styles, BlockElem::kElement, kBlockStickyField, false);
        const bool breakable =
            f.breakable ? *f.breakable : style_get<bool>(styles, BlockElem::kElement, kBlockBreakableField, true);
        const Sizing height = f.height ? *f.height : style_get<Sizing>(styles, BlockElem::kElement, 1, Sizing::auto_());
        const auto side = [&](const std::optional<Smart<Spacing>>& own, uint8_t field) {
            return own ? *own : style_get<Smart<Spacing>>(styles, BlockElem::kElement, field, Smart<Spacing>::auto_());
        };
        std::optional<Abs> par_spacing;
        block_side(side(f.above, kBlockAboveField), styles, par_spacing);
        if (!breakable || height.kind == Sizing::Kind::Fr) {
            std::optional<Fraction> fr;
            if (height.kind == Sizing::Kind::Fr) fr = height.fr;
            out.push_back(FlowChild::of_block(
                arena.blocks.emplace_back(FlowBlock{align, sticky, alone, fr, &content, styles, child, {}})));
        } else {
            out.push_back(FlowChild::of_breakable(arena.breakables.emplace_back(
                FlowBreakable{align, sticky, alone, &content, styles, child, {}})));
        }
        block_side(side(f.below, kBlockBelowField), styles, par_spacing);
        position = ParPosition::AfterOther;
    }

    SourceResult<std::monostate> place(const Content& content, const StyleChain& styles) {
        const PlaceElem::Fields& f = content_fields<PlaceElem>(content);
        FlowPlacement p;
        p.alignment = f.alignment ? *f.alignment
                                  : style_get<Smart<Alignment>>(styles, PlaceElem::kElement, 0,
                                                                Smart<Alignment>::custom(Alignment::h(HAlignment::Start)));
        if (p.alignment.is_auto()) {
            p.align_x = ResolvedAlignment::Center;
            p.y_kind = FlowPlacement::YAlign::Auto;
        } else {
            const Alignment a = p.alignment.get();
            const Axes<ResolvedAlignment> resolved =
                alignment_resolve(a.y() ? Alignment::both(a.x().value_or(HAlignment::Start), *a.y()) : a, styles);
            p.align_x = resolved.x;
            if (a.y()) {
                p.y_kind = FlowPlacement::YAlign::Fixed;
                p.align_y = resolved.y;
            }
        }
        p.scope = f.scope ? *f.scope
                          : style_get<PlacementScope>(styles, PlaceElem::kElement, 1, PlacementScope::Column);
        p.float_ = f.float_ ? *f.float_ : style_get<bool>(styles, PlaceElem::kElement, 2, false);
        const auto fail = [&](const char* message, bool hint) -> SourceResult<std::monostate> {
            SourceDiagnostic d = SourceDiagnostic::error(content.span(), Str(message));
            if (hint) diag_add_hint(d, Str("you can enable floating placement with `place(float: true, ..)`"));
            return err(diagnostics_from_one(std::move(d)));
        };
        const bool y_none = p.y_kind == FlowPlacement::YAlign::None;
        const bool y_center = p.y_kind == FlowPlacement::YAlign::Fixed && p.align_y == ResolvedAlignment::Center;
        if (p.float_ && (y_none || y_center))
            return fail("vertical floating placement must be `auto`, `top`, or `bottom`", false);
        if (!p.float_ && p.y_kind == FlowPlacement::YAlign::Auto)
            return fail("automatic positioning is only available for floating placement", true);
        if (!p.float_ && p.scope == PlacementScope::Parent)
            return fail("parent-scoped positioning is currently only available for floating placement", true);
        p.locator = locator.child(child_span_key(content.span()));
        const Length clearance = f.clearance ? *f.clearance
                                             : style_get<Length>(styles, PlaceElem::kElement, 3,
                                                                 Length{Abs::zero(), Em::of(1.5)});
        p.clearance = resolve_length(styles, clearance);
        const Rel zero{};
        const Rel dx = f.dx ? *f.dx : style_get<Rel>(styles, PlaceElem::kElement, 4, zero);
        const Rel dy = f.dy ? *f.dy : style_get<Rel>(styles, PlaceElem::kElement, 5, zero);
        p.delta = Axes<RelAbs>{resolve_rel(styles, dx), resolve_rel(styles, dy)};
        p.elem = &content;
        p.styles = styles;
        out.push_back(FlowChild::of_placement(arena.placements.emplace_back(std::move(p))));
        return std::monostate{};
    }

    SourceResult<std::monostate> pair(const Pair& p) {
        const Content& content = *p.content;
        const StyleChain& styles = p.styles;
        if (content_is<TagElem>(content)) {
            out.push_back(FlowChild::of_tag(content_fields<TagElem>(content).tag));
        } else if (content_is<VElem>(content)) {
            const VElem::Fields& v = content_fields<VElem>(content);
            const bool weak = v.weak ? *v.weak : style_get<bool>(styles, VElem::kElement, 1, false);
            if (v.amount.kind == Spacing::Kind::Fr) out.push_back(FlowChild::of_fr(v.amount.fr, weak ? 1 : 0));
            else out.push_back(FlowChild::of_spacing(resolve_rel(styles, v.amount.rel), weak ? kVWeak : kVStrong));
        } else if (content_is<ParElem>(content)) {
            return par(content, styles);
        } else if (content_is<BlockElem>(content)) {
            block(content, styles);
        } else if (content_is<PlaceElem>(content)) {
            return place(content, styles);
        } else if (content_is<FlushElem>(content)) {
            out.push_back(FlowChild::of_flush());
        } else if (content_is<ColbreakElem>(content)) {
            const ColbreakElem::Fields& c = content_fields<ColbreakElem>(content);
            out.push_back(
                FlowChild::of_colbreak(c.weak ? *c.weak : style_get<bool>(styles, ColbreakElem::kElement, 0, false)));
            position = ParPosition::FirstInContainer;
        } else if (content_is<PagebreakElem>(content)) {
            SourceDiagnostic d =
                SourceDiagnostic::error(content.span(), Str("pagebreaks are not allowed inside of containers"));
            diag_add_hint(d, Str("try using a `#colbreak()` instead"));
            return err(diagnostics_from_one(std::move(d)));
        } else {
            const std::string message = std::string(content.elem().name) + " was ignored during paged export";
            memo::tracked_sink_warn(engine.sink, SourceDiagnostic::warning(content.span(), Str(message)));
        }
        return std::monostate{};
    }
};

// The chain the inner pairs share: the first one's, without the links the
// others do not share.
StyleChain shared_chain(std::span<const Pair> inner) {
    if (inner.empty()) return StyleChain();
    std::size_t shared = SIZE_MAX;
    for (const Pair& p : inner) shared = std::min(shared, style_chain_shared_prefix(inner.front().styles, p.styles));
    std::size_t links = 0;
    for (const StyleChain* c = &inner.front().styles; c && (c->entries || c->outer); c = c->outer) ++links;
    if (shared == 0) return StyleChain();
    StyleChain chain = inner.front().styles;
    for (std::size_t drop = links > shared ? links - shared : 0; drop > 0 && chain.outer; --drop) chain = *chain.outer;
    return chain;
}

} // namespace

SourceResult<std::vector<FlowChild>> collect_flow_children(Engine& engine, FlowArena& arena, SplitLocator& locator,
                                                           const FlowCollectInput& in) {
    Collector c{engine, arena, locator, in, {}};
    c.out.reserve(in.pairs.size());
    if (in.kind != FlowKind::Inline) {
        for (const Pair& p : in.pairs)
            if (auto r = c.pair(p); !r) return err(std::move(r).error());
        return std::move(c.out);
    }
    const auto is_tag = [](const Pair& p) { return content_is<TagElem>(*p.content); };
    std::size_t lead = 0;
    while (lead < in.pairs.size() && is_tag(in.pairs[lead])) ++lead;
    std::size_t end = in.pairs.size();
    while (end > lead && is_tag(in.pairs[end - 1])) --end;
    const std::span<const Pair> inner = in.pairs.subspan(lead, end - lead);
    const StyleChain styles = shared_chain(inner);
    SourceResult<Fragment> lines = layout_inline_entry(engine, inner, locator, styles, in.base, in.expand);
    if (!lines) return err(std::move(lines).error());
    for (const Pair& p : in.pairs.first(lead)) c.out.push_back(FlowChild::of_tag(content_fields<TagElem>(*p.content).tag));
    LineSink sink{arena, c.out};
    collect_par_lines(sink, std::move(*lines), styles, resolve_length(styles, par_leading_in(styles)));
    for (const Pair& p : in.pairs.subspan(end))
        c.out.push_back(FlowChild::of_tag(content_fields<TagElem>(*p.content).tag));
    return std::move(c.out);
}

} // namespace glyve
