/*
 * Turns realized pairs into frames: it derives the flow's configuration from styles and regions,
 * collects the children into an arena, then composes region after region until the work is used
 * up. Both public layout functions run through flow_into_regions and differ in flow kind, columns
 * and whether a reusable width is reported. Page flows additionally get line numbers, reuse of
 * earlier regions and an arena that is freed later. The phase timers are process-wide atomic sums,
 * which page flows add to and take_flow_phase_times empties.
 */
#include "glyve-layout/src/flow/flow.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>

#include "glyve-layout/src/flow/collect.hpp"
#include "glyve-layout/src/flow/compose.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-layout/src/flow/flow_lengths.hpp"
#include "glyve-layout/src/flow/layout.hpp"
#include "glyve-layout/src/flow/region_reuse.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/layout/page.hpp"
#include "glyve-library/src/model/footnote.hpp"
#include "glyve-pdf/src/placeholders.hpp"

namespace glyve {

namespace {

// Relaxed ordering is enough for these four: they are independent flags and sums, and no other
// data is published through them.
std::atomic<bool> flow_timing_on{false};
std::atomic<uint64_t> flow_collection_ns{0};
std::atomic<uint64_t> flow_composition_ns{0};
std::atomic<uint64_t> flow_realization_ns{0};

// Times one phase of a page flow into `sum` when timing is on.
class FlowPhaseClock {
public:
    // The switch is read once, here. A null sum_ then stands for "not timed" until destruction, so
    // turning timing on midway cannot make the destructor use a start_ that was never set.
    FlowPhaseClock(FlowKind kind, std::atomic<uint64_t>& sum)
        : sum_(kind == FlowKind::Page && flow_timing_on.load(std::memory_order_relaxed) ? &sum : nullptr) {
        if (sum_) start_ = std::chrono::steady_clock::now();
    }
    // Adds on every way out of the scope, early returns included. Flows running at the same time
    // each add their own span, so a sum can exceed the time that passed.
    ~FlowPhaseClock() {
        if (!sum_) return;
        const auto took = std::chrono::steady_clock::now() - start_;
        sum_->fetch_add(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()),
                        std::memory_order_relaxed);
    }
    // A copy would add the same span a second time.
    FlowPhaseClock(const FlowPhaseClock&) = delete;
    FlowPhaseClock& operator=(const FlowPhaseClock&) = delete;

private:
    std::atomic<uint64_t>* sum_;
    std::chrono::steady_clock::time_point start_;
};

// The fallback is a Length and not an Abs, so that its em part is resolved against the text size
// of the same chain.
Abs flow_length_or(const StyleChain& styles, const Element& elem, uint8_t field, Length fallback) {
    return resolve_length(styles, style_get<Length>(styles, elem, field, fallback));
}

Content flow_footnote_separator(const StyleChain& styles) {
    const Content separator = style_get<Content>(styles, FootnoteEntry::kElement, kFootnoteEntrySeparatorField,
                                                 footnote_entry_separator_default());
    return content_new<ArtifactElem>({std::nullopt, separator});
}

FlowLineNumbers flow_line_numbers(const StyleChain& styles) {
    FlowLineNumbers numbers;
    numbers.scope = style_get<LineNumberingScope>(styles, ParLine::kElement, kParLineNumberingScopeField,
                                                  LineNumberingScope::Document);
    const bool flipped = style_get<bool>(styles, PageElem::kElement, 3, false);
    // The width a page would have: its height when it is turned.
    const PageSize page = flipped
                              ? style_get<PageSize>(styles, PageElem::kElement, 2,
                                                    PageSize::custom(Length{Abs::from_raw(106920), Em::zero()}))
                              : style_get<PageSize>(styles, PageElem::kElement, 1,
                                                    PageSize::custom(Length{Abs::from_raw(75600), Em::zero()}));
    // An automatic width counts as 0, which makes the clamp below choose its lower bound.
    const double width = page.is_custom() ? resolve_length(styles, page.get()).to_raw() : 0.0;
    const double low = std::max(0.0, resolve_em(styles, Em::of(0.75)).to_raw());
    const double high = std::max(0.0, resolve_em(styles, Em::of(2.5)).to_raw());
    // The clearance is 2.6% of the page width, held between 0.75em and 2.5em. At 11pt the bounds
    // are 1047.75 and 3492.5 raw units, and a width of 75600 gives 1965.6, between them.
    // std::clamp is undefined when its lower bound exceeds the upper, which max(low, high) rules
    // out.
    numbers.default_clearance = Abs::from_raw(std::clamp(0.026 * width, low, std::max(low, high)));
    return numbers;
}

} // namespace

// The first call fills the cache through a const object and without a lock, so two threads must
// not share one configuration here. The reference returned stays valid as long as settings_read is
// not replaced.
const FlowFootnotes::Settings& FlowFootnotes::settings() const {
    if (!settings_read) {
        Settings s;
        s.separator = flow_footnote_separator(styles);
        s.clearance =
            flow_length_or(styles, FootnoteEntry::kElement, kFootnoteEntryClearanceField, Length{Abs::zero(), Em::of(1)});
        s.gap = flow_length_or(styles, FootnoteEntry::kElement, kFootnoteEntryGapField, Length{Abs::zero(), Em::of(0.5)});
        settings_read = std::move(s);
    }
    return *settings_read;
}

FlowConfig flow_config(FlowKind kind, StyleChain shared, const Regions& regions, uint64_t columns, RelAbs gutter) {
    const double width = regions.size.width.to_raw();
    FlowConfig config{kind, shared, {}, {}, std::nullopt};
    // An infinite width cannot be divided, so it gets one column whatever was asked for; a request
    // for 0 columns also becomes 1.
    config.columns.count = std::isfinite(width) ? std::max<uint64_t>(columns, 1) : 1;
    config.columns.gutter = Abs::from_raw(gutter.abs.to_raw() + flow_finite_or_zero(gutter.rel.get() * width));
    const double count = static_cast<double>(config.columns.count);
    // Gutters lie between columns, one fewer than there are columns. For 100pt, 3 columns and a
    // gutter of 10% + 5pt = 15pt, a column is (100 - 30) / 3 = 23.33pt wide. With one infinite
    // column the result stays infinite; NaN becomes 0.
    const double one = (width - config.columns.gutter.to_raw() * (count - 1)) / count;
    config.columns.width = Abs::from_raw(std::isnan(one) ? 0.0 : one);
    config.columns.dir = text_dir_in_chain(shared);
    config.footnotes.styles = shared;
    config.footnotes.expand = regions.expand.x;
    if (kind == FlowKind::Page) config.line_numbers = flow_line_numbers(shared);
    return config;
}

namespace {

SourceResult<Fragment> flow_into_regions(Engine& engine, std::span<const Pair> children, SplitLocator& locator,
                                         StyleChain shared, const Regions& regions, uint64_t columns, RelAbs gutter,
                                         FlowKind kind, Abs* width_free_from) {
    const FlowConfig config = flow_config(kind, shared, regions, columns, gutter);
    FlowArena arena;
    // A page flow's store holds a line for every line of the document, each
    // sharing its frame with the memo's copy: letting go of them is a walk
    // the caller need not wait for. Declared before every other local, so
    // that nothing borrowing from the store outlives the hand-over.
    struct FreedApart {
        FlowArena& arena;
        bool apart;
        // Runs while arena still exists, since arena was declared earlier and is destroyed later.
        // For flows that are not page flows nothing is moved and the arena is freed in place.
        ~FreedApart() {
            if (apart) memo::free_value_later(std::move(arena));
        }
    } freed_apart{arena, kind == FlowKind::Page};
    SplitLocator collect_locator(locator.child(flow_unit_key()));
    // Negative means that collection reported no width; the value is passed on only when it is 0
    // or more.
    Abs line_free_from = Abs::from_raw(-1.0);
    const FlowCollectInput input{children, Size{config.columns.width, regions.full}, regions.expand.x, kind,
                                 width_free_from ? &line_free_from : nullptr};
    std::optional<FlowPhaseClock> clock(std::in_place, kind, flow_collection_ns);
    SourceResult<std::vector<FlowChild>> collected = collect_flow_children(engine, arena, collect_locator, input);
    // Stops the collection time before the error check, so a failed collection is counted too and
    // composition starts a span of its own.
    clock.reset();
    if (!collected) return err(std::move(collected).error());

    FlowWork work;
    work.children = *collected;
    Regions current = regions;
    Fragment frames;
    clock.emplace(kind, flow_composition_ns);
    // A page flow is long and is composed again after every edit: the
    // regions the edit left alone come from its last composition.
    std::optional<RegionReuse> reuse;
    if (kind == FlowKind::Page && memo::enabled()) {
        // The key takes in the library and everything the configuration is built from except the
        // kind, which is Page here in any case. An input added to flow_config has to be hashed
        // here as well, or regions composed under the old value could be taken again. The children
        // are handed over separately.
        Sip13Hasher128 key;
        key.write_hash128(engine.library.hash());
        style_chain_hash(shared, key);
        flow_hash_regions(key, regions);
        key.write_u64(columns);
        key.write_f64(gutter.rel.get());
        key.write_f64(gutter.abs.to_raw());
        reuse.emplace(key.finish128(), *collected);
    }
    for (;;) {
        const Locator region_locator = locator.child(flow_unit_key());
        SourceResult<Frame> frame = reuse ? reuse->compose(engine, work, config, region_locator, current)
                                          : compose_region(engine, work, config, region_locator, current);
        if (!frame) return err(std::move(frame).error());
        frames.push_back(std::move(*frame));
        // Tested after composing, so an empty flow still yields one frame. An expanding flow goes
        // on through its backlog: an empty one with 50pt and a backlog of 60 and 70 gives three
        // frames. The repeated last height is not consulted, which lets the loop end.
        if (work.done() && (!current.expand.y || current.backlog.empty())) break;
        regions_next(current);
    }
    // Reached only when no region failed; an error returns earlier and keeps nothing.
    if (reuse) reuse->keep();
    // The one line is the flow's one frame, at its left and top edges in a
    // frame as wide as the line (or the region, when it expands) and as high.
    if (width_free_from && line_free_from.to_raw() >= 0.0 && collected->size() == 1 && frames.size() == 1)
        *width_free_from = line_free_from;
    return frames;
}

} // namespace

SourceResult<Fragment> layout_flow(Engine& engine, std::span<const Pair> children, SplitLocator& locator,
                                   StyleChain shared, const Regions& regions, uint64_t columns, RelAbs gutter,
                                   FlowKind kind) {
    return flow_into_regions(engine, children, locator, shared, regions, columns, gutter, kind, nullptr);
}

SourceResult<Fragment> layout_inline_flow_measured(Engine& engine, std::span<const Pair> children,
                                                   SplitLocator& locator, StyleChain shared, const Regions& regions,
                                                   Abs& width_free_from) {
    return flow_into_regions(engine, children, locator, shared, regions, 1, RelAbs{}, FlowKind::Inline,
                             &width_free_from);
}

void set_flow_phase_timing(bool on) { flow_timing_on.store(on, std::memory_order_relaxed); }

bool flow_phase_timing_on() noexcept { return flow_timing_on.load(std::memory_order_relaxed); }

void flow_phase_add_realization(uint64_t ns) noexcept { flow_realization_ns.fetch_add(ns, std::memory_order_relaxed); }

// Each sum is read and zeroed in one step, so a concurrent addition lands either in this result or
// in the next. The three are not taken at one common moment.
FlowPhaseTimes take_flow_phase_times() {
    return FlowPhaseTimes{flow_collection_ns.exchange(0, std::memory_order_relaxed),
                          flow_composition_ns.exchange(0, std::memory_order_relaxed),
                          flow_realization_ns.exchange(0, std::memory_order_relaxed)};
}

} // namespace glyve
