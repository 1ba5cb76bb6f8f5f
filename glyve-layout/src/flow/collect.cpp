#include "glyve-layout/src/flow/collect.hpp"

#include <algorithm>

#include "glyve-layout/src/flow/layout.hpp"
#include "glyve-layout/src/flow/paragraph.hpp"
#include "glyve-layout/src/inline/collect.hpp"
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
#include "glyve-utils/src/parallel.hpp"
#include "glyve/src/engine.hpp"
#include "glyve/src/engine_memo.hpp"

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

SourceResult<FlowPlacement> placement_of(const Content& content, const StyleChain& styles) {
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
    const auto fail = [&](const char* message, bool hint) -> SourceResult<FlowPlacement> {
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
    return p;
}

// What the parallel path settles before the lines are laid out: each
// pair's child locator (for those that take one) and, for paragraphs, the
// index of its line task.
struct PlannedPair {
    std::optional<Locator> locator;
    std::size_t par = SIZE_MAX;
};

// A paragraph laid out on its own, with the sink its warnings went to.
struct ParTask {
    std::optional<SourceResult<Fragment>> lines;
    Sink sink;
};

struct Collector {
    Engine& engine;
    FlowArena& arena;
    SplitLocator& locator;
    const FlowCollectInput& in;
    std::vector<FlowChild> out;
    ParPosition position = ParPosition::FirstInContainer;
    // Set on the parallel path, with the index of the pair being collected.
    const std::vector<PlannedPair>* plan = nullptr;
    std::vector<ParTask>* tasks = nullptr;
    std::size_t index = 0;

    Locator child_of(const Content& content) {
        if (plan && index < plan->size() && (*plan)[index].locator) return *(*plan)[index].locator;
        return locator.child(child_span_key(content.span()));
    }

    // The lines of the paragraph at `index`: laid out now, or taken from its
    // task, whose warnings join the flow's sink here, in pair order.
    SourceResult<Fragment> lines_of(const Content& content, const StyleChain& styles) {
        if (plan && index < plan->size() && (*plan)[index].par != SIZE_MAX) {
            ParTask& task = (*tasks)[(*plan)[index].par];
            memo::tracked_sink_join(engine.sink, task.sink);
            return std::move(*task.lines);
        }
        Locator child = child_of(content);
        return layout_paragraph(content, engine.library, engine.world, engine.introspector, engine.traced, engine.sink,
                                route_track(engine.route), Tracked<Locator>(child), styles, in.base, in.expand,
                                position);
    }

    // What the last paragraph's chain gave: the paragraphs of a flow mostly
    // share one chain, and each read walks all of it.
    struct ParChainReads {
        StyleChain chain;
        Abs spacing;
        Abs leading;
        ParLineStyle line;
    };
    std::optional<ParChainReads> par_reads;

    const ParChainReads& par_chain_reads(const StyleChain& styles) {
        if (!par_reads || !style_chain_same(par_reads->chain, styles)) {
            par_reads = ParChainReads{styles, resolve_length(styles, par_spacing_in(styles)),
                                      resolve_length(styles, par_leading_in(styles)), par_line_style(styles)};
        }
        return *par_reads;
    }

    SourceResult<std::monostate> par(const Content& content, const StyleChain& styles) {
        SourceResult<Fragment> lines = lines_of(content, styles);
        if (!lines) return err(std::move(lines).error());
        const ParElem::Fields& fields = content_fields<ParElem>(content);
        const ParChainReads& reads = par_chain_reads(styles);
        const Abs spacing = fields.spacing ? resolve_length(styles, *fields.spacing) : reads.spacing;
        const Abs leading = fields.leading ? resolve_length(styles, *fields.leading) : reads.leading;
        out.push_back(FlowChild::of_spacing(RelAbs{Ratio::zero(), spacing}, kParSpacing));
        LineSink sink{arena, out};
        collect_par_lines(sink, std::move(*lines), reads.line, leading);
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
        Locator child = child_of(content);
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
        SourceResult<FlowPlacement> p = placement_of(content, styles);
        if (!p) return err(std::move(p).error());
        p->locator = child_of(content);
        out.push_back(FlowChild::of_placement(arena.placements.emplace_back(std::move(*p))));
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

// The plan of the parallel path: every child locator in the order the one
// pass takes them, each paragraph's position, up to the first pair that
// collection rejects.
struct FlowPlan {
    std::vector<PlannedPair> pairs;
    std::vector<std::size_t> pars; // pair index of each paragraph
    std::vector<ParPosition> positions;
};

FlowPlan plan_flow(SplitLocator& locator, std::span<const Pair> pairs) {
    FlowPlan plan;
    plan.pairs.reserve(pairs.size());
    // The pairs that take a child locator; their locators come in order
    // once their number is known.
    std::vector<std::size_t> located;
    ParPosition position = ParPosition::FirstInContainer;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const Content& content = *pairs[i].content;
        PlannedPair planned;
        if (content_is<ParElem>(content)) {
            located.push_back(i);
            planned.par = plan.pars.size();
            plan.pars.push_back(i);
            plan.positions.push_back(position);
            position = ParPosition::AfterParagraph;
        } else if (content_is<BlockElem>(content)) {
            located.push_back(i);
            position = ParPosition::AfterOther;
        } else if (content_is<PlaceElem>(content)) {
            if (!placement_of(content, pairs[i].styles)) break;
            located.push_back(i);
        } else if (content_is<ColbreakElem>(content)) {
            position = ParPosition::FirstInContainer;
        } else if (content_is<PagebreakElem>(content)) {
            break;
        }
        plan.pairs.push_back(std::move(planned));
    }
    locator.reserve(located.size());
    for (std::size_t i : located) plan.pairs[i].locator = locator.child(child_span_key(pairs[i].content->span()));
    return plan;
}

// The lines of an inline flow. Plain text (inline_children_plain) in an
// expanding region is memoised under the width alone: a table lays each
// cell out to measure its row and again at the row's height, and both get
// the same lines. A region that does not expand (a cell measured for its
// column's width) is seldom laid out again at that width; numbered lines
// draw their markers' locations, so they are laid out each time. With
// `width_free_from`, plain text without spacing learns from a layout it
// computes whether every wider region repeats its one line.
SourceResult<Fragment> layout_inline_run(Engine& engine, std::span<const Pair> inner, SplitLocator& locator,
                                         const StyleChain& styles, Size base, bool expand, Abs* width_free_from) {
    const InlineLayoutFns fns = inline_layout_fns();
    if (fns.entry != &layout_inline_entry || !inline_children_plain(inner) || par_line_numbering_in(styles))
        return fns.entry(engine, inner, locator, styles, base, expand);
    // Relative spacing is resolved against the region's width.
    if (width_free_from && std::any_of(inner.begin(), inner.end(), [](const Pair& p) {
            return content_is<HElem>(*p.content);
        }))
        width_free_from = nullptr;
    const auto lay_out = [&](Engine& e) {
        if (!width_free_from) return layout_inline_entry(e, inner, locator, styles, base, expand);
        return layout_inline_entry_measured(e, inner, locator, styles, base, expand, *width_free_from);
    };
    if (!expand) return lay_out(engine);
    static auto* cache = new memo::Cache<SourceResult<Fragment>>("layout inline text");
    Sip13Hasher128 key;
    key.write_hash128(engine.library.hash());
    key.write_len(inner.size());
    const StyleChain* last = nullptr;
    for (const Pair& child : inner) {
        key.write_hash128(content_data_hash(*child.content));
        // Neighbours mostly share one chain; a repeat is hashed as a flag.
        const bool same = last && style_chain_same(*last, child.styles);
        key.write_bool(same);
        if (!same) style_chain_hash(child.styles, key);
        last = &child.styles;
    }
    style_chain_hash(styles, key);
    key.write_f64(base.width.to_raw());
    const LibraryRef library = engine.library;
    return memo::memoized(
        *cache, key.finish128(), engine_memo_handles(engine),
        [&](const memo::Handles& h) {
            Engine inner_engine = engine_of_handles(h, library);
            return lay_out(inner_engine);
        },
        &layout_result_weight);
}

bool collect_in_parallel(const FlowCollectInput& in) {
    if (in.kind != FlowKind::Page) return false;
    std::size_t pars = 0;
    for (const Pair& p : in.pairs)
        if (content_is<ParElem>(*p.content) && ++pars >= kParallelParagraphs) return true;
    return false;
}

// Enough tasks a thread for paragraphs of uneven cost to even out.
constexpr std::size_t kParagraphChunksPerThread = 8;
// Misses laid out apart, at most one for this many tasks.
constexpr std::size_t kMissesApartPerChunks = 4;
// Paragraphs a task takes the keys of.
constexpr std::size_t kKeyStretch = 64;

SourceResult<std::vector<FlowChild>> collect_planned(Collector& c) {
    Engine& engine = c.engine;
    const FlowCollectInput& in = c.in;
    const FlowPlan plan = plan_flow(c.locator, in.pairs);
    // Each paragraph on its own sink and a route segment of no depth under
    // the flow's; the host, introspector and traced span record into the
    // caller's recording, which takes calls from several threads.
    const std::size_t count = plan.pars.size();
    // The paragraphs' keys, when they were taken beforehand.
    std::vector<Hash128> keys;
    const auto lay_out = [&](std::size_t j, ParTask& task, const Engine& reads) {
        const Pair& pair = in.pairs[plan.pars[j]];
        Route segment = route_unnested(route_track(engine.route));
        // Borrowed: every child shares the flow's link, whose count all
        // the threads would otherwise take turns at.
        const Locator& child = *plan.pairs[plan.pars[j]].locator;
        task.lines.emplace(layout_paragraph(*pair.content, engine.library, reads.world, reads.introspector,
                                            reads.traced, TrackedSink(task.sink), route_track(segment),
                                            Tracked<Locator>(child), pair.styles, in.base, in.expand,
                                            plan.positions[j],
                                            keys.empty() ? std::nullopt : std::optional<Hash128>(keys[j])));
    };
    // A few paragraphs a task: most are memo hits of a microsecond, which
    // one task each would spend on handing them out. Each task records its
    // paragraphs' reads first, so that the caller's recording takes a
    // task's few distinct reads, not every paragraph's, from many threads.
    // A task then turns its stretch of pairs into children, in a store and
    // onto a sink of its own; the stretches are joined in pair order, and
    // so are their sinks, up to the first that failed.
    // One task at least: the pairs before a rejected one may hold none.
    const std::size_t chunks = std::max<std::size_t>(1, std::min(count, parallel_threads() * kParagraphChunksPerThread));
    const auto chunk_begin = [&](std::size_t k) { return k * count / chunks; };
    std::vector<ParTask> tasks(count);
    struct Stretch {
        std::unique_ptr<FlowArena> arena = std::make_unique<FlowArena>();
        std::vector<FlowChild> out;
        Sink sink;
        std::optional<Diagnostics> error;
    };
    std::vector<Stretch> stretches(chunks);
    // Pairs [first_pair(k), first_pair(k + 1)) hold the paragraphs of task k.
    const auto first_pair = [&](std::size_t k) -> std::size_t {
        if (k == 0) return 0;
        if (k == chunks) return plan.pairs.size();
        return plan.pars[chunk_begin(k)];
    };
    const memo::Handles outer = engine_memo_handles(engine);
    const auto lay_out_recorded = [&](std::size_t from, std::size_t to, const std::vector<char>* apart) {
        memo::Recording recording(outer.parents());
        const memo::Handles inner = outer.recording_into(&recording);
        const Engine reads{inner.world, engine.library, inner.introspector, inner.traced, engine.sink,
                           route_unnested(route_track(engine.route))};
        for (std::size_t j = from; j < to; ++j)
            if (!apart || !(*apart)[j]) lay_out(j, tasks[j], reads);
    };
    const auto convert = [&](std::size_t k) {
        Stretch& stretch = stretches[k];
        Engine own{engine.world, engine.library, engine.introspector, engine.traced, TrackedSink(stretch.sink),
                   route_unnested(route_track(engine.route))};
        Collector part{own, *stretch.arena, c.locator, in, {}};
        part.plan = &plan.pairs;
        part.tasks = &tasks;
        const std::size_t end = first_pair(k + 1);
        std::size_t children = end - first_pair(k);
        for (std::size_t j = chunk_begin(k); j < chunk_begin(k + 1); ++j)
            if (tasks[j].lines && *tasks[j].lines) children += 2 * (*tasks[j].lines)->size() + 1;
        part.out.reserve(children);
        for (part.index = first_pair(k); part.index < end; ++part.index) {
            if (auto r = part.pair(in.pairs[part.index]); !r) {
                stretch.error = std::move(r).error();
                break;
            }
        }
        stretch.out = std::move(part.out);
    };

    // After an edit, a paragraph or two miss among a thousand hits, and a
    // miss takes as long as a few hundred hits: met where it stands in its
    // task's stretch, it started after half the hits had gone and the flow
    // waited on it alone. The keys are taken first, side by side, and a
    // paragraph the cache holds nothing for is laid out as a task of its
    // own ahead of the stretches (which convert their pairs once it is
    // done). Many misses (a cold layout) keep the stretches as they are.
    std::vector<std::size_t> misses;
    std::vector<char> apart;
    std::vector<char> waits;
    if (chunks > 1 && memo::enabled()) {
        keys.resize(count);
        // Fewer and longer tasks than the layouts': a key is a fraction of
        // a hit.
        const std::vector<std::vector<std::size_t>> found =
            run_in_stretches(count, kKeyStretch, [&](std::size_t first, std::size_t end) {
                std::vector<std::size_t> missing;
                for (std::size_t j = first; j < end; ++j) {
                    const Pair& pair = in.pairs[plan.pars[j]];
                    keys[j] = layout_paragraph_key(*pair.content, engine.library, pair.styles, in.base, in.expand,
                                                   plan.positions[j]);
                    if (!layout_paragraph_kept(keys[j])) missing.push_back(j);
                }
                return missing;
            });
        std::size_t total = 0;
        for (const auto& part : found) total += part.size();
        if (total > 0 && total <= chunks / kMissesApartPerChunks) {
            apart.assign(count, 0);
            waits.assign(chunks, 0);
            std::size_t k = 0;
            for (const auto& part : found) {
                for (std::size_t j : part) {
                    misses.push_back(j);
                    apart[j] = 1;
                    while (chunk_begin(k + 1) <= j) ++k;
                    waits[k] = 1;
                }
            }
        }
    }
    if (misses.empty()) {
        run_in_order(chunks, [&](std::size_t k) {
            lay_out_recorded(chunk_begin(k), chunk_begin(k + 1), nullptr);
            convert(k);
        });
    } else {
        run_in_order(misses.size() + chunks, [&](std::size_t t) {
            if (t < misses.size()) {
                lay_out_recorded(misses[t], misses[t] + 1, nullptr);
                return;
            }
            const std::size_t k = t - misses.size();
            lay_out_recorded(chunk_begin(k), chunk_begin(k + 1), &apart);
            if (!waits[k]) convert(k);
        });
        std::vector<std::size_t> waiting;
        for (std::size_t k = 0; k < chunks; ++k)
            if (waits[k]) waiting.push_back(k);
        if (waiting.size() == 1) convert(waiting.front());
        else run_in_order(waiting.size(), [&](std::size_t i) { convert(waiting[i]); });
    }
    std::size_t children = in.pairs.size() - plan.pairs.size();
    for (const Stretch& stretch : stretches) children += stretch.out.size();
    c.out.reserve(children);
    for (Stretch& stretch : stretches) {
        memo::tracked_sink_join(engine.sink, stretch.sink);
        if (stretch.error) return err(std::move(*stretch.error));
        c.out.insert(c.out.end(), stretch.out.begin(), stretch.out.end());
        c.arena.parts.push_back(std::move(stretch.arena));
    }
    // The pairs past the plan (from the one collection rejects) one by one.
    c.plan = &plan.pairs;
    c.tasks = &tasks;
    for (c.index = plan.pairs.size(); c.index < in.pairs.size(); ++c.index)
        if (auto r = c.pair(in.pairs[c.index]); !r) return err(std::move(r).error());
    return std::move(c.out);
}

} // namespace

SourceResult<std::vector<FlowChild>> collect_flow_children(Engine& engine, FlowArena& arena, SplitLocator& locator,
                                                           const FlowCollectInput& in) {
    Collector c{engine, arena, locator, in, {}};
    c.out.reserve(in.pairs.size());
    if (collect_in_parallel(in)) return collect_planned(c);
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
    const bool untagged = lead == 0 && end == in.pairs.size();
    SourceResult<Fragment> lines = layout_inline_run(engine, inner, locator, styles, in.base, in.expand,
                                                     untagged ? in.width_free_from : nullptr);
    if (!lines) return err(std::move(lines).error());
    for (const Pair& p : in.pairs.first(lead)) c.out.push_back(FlowChild::of_tag(content_fields<TagElem>(*p.content).tag));
    LineSink sink{arena, c.out};
    collect_par_lines(sink, std::move(*lines), styles, resolve_length(styles, par_leading_in(styles)));
    for (const Pair& p : in.pairs.subspan(end))
        c.out.push_back(FlowChild::of_tag(content_fields<TagElem>(*p.content).tag));
    return std::move(c.out);
}

} // namespace glyve
