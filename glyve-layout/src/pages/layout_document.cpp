#include "glyve-layout/src/pages/layout_document.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "glyve-layout/src/flow/flow.hpp"
#include "glyve-layout/src/introspect/introspect.hpp"
#include "glyve-layout/src/pages/collect.hpp"
#include "glyve-layout/src/pages/finalize.hpp"
#include "glyve-layout/src/pages/run.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/tag_elem.hpp"
#include "glyve-library/src/model/document.hpp"
#include "glyve-library/src/model/numbering.hpp"
#include "glyve-realize/src/realize.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/parallel.hpp"
#include "glyve-utils/src/stack.hpp"
#include "glyve/src/engine_memo.hpp"

namespace glyve {

namespace {

using RunOutcome = std::pair<SourceResult<std::vector<LaidOutPage>>, Sink>;

// One page run laid out on its own sink, as every run is.
RunOutcome layout_run_apart(const Engine& engine, std::span<const Pair> children, const Locator& locator,
                            StyleChain initial) {
    Sink sink;
    Engine task{engine.world, engine.library, engine.introspector, engine.traced, TrackedSink(sink),
                route_unnested(route_track(engine.route))};
    SourceResult<std::vector<LaidOutPage>> pages = layout_page_run(task, children, locator, initial);
    return RunOutcome(std::move(pages), std::move(sink));
}

// Page runs laid out while the rest of the document is realized. Each run
// that a page break has closed goes to the pool at once, on a copy of its
// children and with the locator collection is going to give it; when
// realization is done, collection cuts the runs again, and a run laid out
// early counts only where it came out the same: the same children under
// the same chains, the same initial chain, the same locator.
class EarlyRuns final : public PageBreakWatch {
public:
    EarlyRuns(const Engine& engine, const SplitLocator& locator) : engine_(engine), locator_(locator) {}

    void begin(StyleChain document_styles) override { state_.initial = document_styles; }

    void at_break(const std::vector<Pair>& realized) override {
        // Realization keeps what stands before a top-level break; should it
        // ever take some of it back, nothing more starts early (collection
        // lays out whatever no early run matches).
        if (stopped_ || realized.size() < seen_) {
            stopped_ = true;
            return;
        }
        pending_.insert(pending_.end(), realized.begin() + static_cast<std::ptrdiff_t>(seen_), realized.end());
        seen_ = realized.size();
        std::span<Pair> rest(pending_.data() + front_, pending_.size() - front_);
        const std::size_t before = rest.size();
        scan_page_items(state_, rest, false, [&](const ScannedPageItem& item) {
            if (item.kind == ScannedPageItem::Kind::Tags) return;
            // Collection asks the split locator once for every run and
            // parity item, in this order.
            const uint64_t ahead = asked_[item.key]++;
            if (item.kind != ScannedPageItem::Kind::Run) return;
            const std::size_t ordinal = runs_seen_++;
            if (item.children.empty()) return;
            start(ordinal, item, locator_.child_ahead(item.key, ahead));
        });
        front_ += before - rest.size();
        if (front_ > 4096 && 2 * front_ > pending_.size()) {
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(front_));
            front_ = 0;
        }
    }

    void settle() noexcept override { tasks_.reset(); }

    // Waits for the early runs; a fault in one is rethrown.
    void finish() {
        if (tasks_) tasks_->wait();
    }

    // Whether the run that collection gave `ordinal` was started early as
    // that run: the same pairs, chains and locator.
    bool started_as(std::size_t ordinal, const PageRunItem& run) const {
        if (ordinal >= early_.size() || !early_[ordinal]) return false;
        const Early& e = *early_[ordinal];
        return e.children.size() == run.children.size() &&
               std::equal(e.children.begin(), e.children.end(), run.children.begin(),
                          [](const Pair& a, const Pair& b) {
                              return a.content == b.content && style_chain_same(a.styles, b.styles);
                          }) &&
               style_chain_same(e.initial, run.initial) && e.locator.local == run.locator.local &&
               e.locator.outer.get() == run.locator.outer.get();
    }

    // The result of a run `started_as` it, once `finish` has returned.
    RunOutcome take(std::size_t ordinal) {
        std::optional<RunOutcome>& outcome = early_[ordinal]->outcome;
        if (!outcome) glyve_fault("an early run to have ended");
        return std::move(*outcome);
    }

private:
    struct Early {
        std::vector<Pair> children;
        StyleChain initial;
        Locator locator;
        std::optional<RunOutcome> outcome;
    };

    void start(std::size_t ordinal, const ScannedPageItem& item, Locator locator) {
        auto early = std::make_unique<Early>();
        early->children.assign(item.children.begin(), item.children.end());
        early->initial = item.styles;
        early->locator = std::move(locator);
        Early* run = early.get();
        if (early_.size() <= ordinal) early_.resize(ordinal + 1);
        early_[ordinal] = std::move(early);
        if (!tasks_) tasks_.emplace();
        tasks_->run([this, run] {
            run->outcome.emplace(layout_run_apart(engine_, run->children, run->locator, run->initial));
        });
    }

    const Engine& engine_;
    const SplitLocator& locator_;
    PageScanState state_;
    std::vector<Pair> pending_;
    std::size_t front_ = 0;
    std::size_t seen_ = 0;
    std::size_t runs_seen_ = 0;
    bool stopped_ = false;
    std::unordered_map<Hash128, uint64_t, Hash128Hasher> asked_;
    // By the run's place among collection's runs; none for an empty run.
    std::vector<std::unique_ptr<Early>> early_;
    // Last: destroyed first, waiting for the tasks that read the rest.
    std::optional<PoolTasks> tasks_;
};

// A page to finalise: its physical number and the tags that precede it.
struct PlannedPage {
    LaidOutPage laid;
    std::vector<Tag> tags;
    std::size_t physical;
};

SourceResult<PagedDocumentRef> layout_document_body(const memo::Handles& h, LibraryRef library,
                                                    const Content& content, StyleChain outer_styles) {
    Engine engine{h.world, library, h.introspector, h.traced, h.sink, route_extend(h.route)};
    // The children borrow from the arenas; both outlive every item.
    SplitLocator locator(locator_root());
    const bool timed = flow_phase_timing_on();
    const auto started = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
    EarlyRuns early(engine, locator);
    RealizedDocument realized = TRY(realize_document(engine, locator, content, outer_styles, &early));
    // The early runs read the arenas: they end before the arenas go.
    struct SettleFirst {
        EarlyRuns& early;
        ~SettleFirst() { early.settle(); }
    } settle_first{early};
    if (timed) {
        const auto took = std::chrono::steady_clock::now() - started;
        flow_phase_add_realization(
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()));
    }
    std::vector<Pair>& children = realized.pairs;
    const StyleChain styles = realized.styles;

    std::vector<PageItem> items = collect_page_items(children, locator, styles);

    std::vector<const PageRunItem*> runs;
    for (const PageItem& item : items)
        if (const PageRunItem* run = std::get_if<PageRunItem>(&item)) runs.push_back(run);
    // The runs laid out early are taken where collection cut them the same.
    // The others (the last ones, decided only now) go to the pool before
    // the wait for the early ones, so that the calling thread lays out
    // runs instead of waiting on one.
    std::vector<std::size_t> left;
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (!early.started_as(i, *runs[i])) left.push_back(i);
    std::vector<RunOutcome> laid = run_in_order(left.size(), [&](std::size_t k) {
        const PageRunItem& run = *runs[left[k]];
        return layout_run_apart(engine, run.children, run.locator, run.initial);
    });
    if (laid.size() != left.size()) glyve_fault("a result for every page run");
    early.finish();
    std::vector<std::optional<RunOutcome>> taken(runs.size());
    for (std::size_t k = 0; k < left.size(); ++k) taken[left[k]] = std::move(laid[k]);
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (!taken[i]) taken[i] = early.take(i);
    std::vector<RunOutcome> outcomes;
    outcomes.reserve(runs.size());
    for (std::optional<RunOutcome>& outcome : taken) outcomes.push_back(std::move(*outcome));
    // Every run's warnings count, also when an earlier run failed.
    for (RunOutcome& outcome : outcomes) memo::tracked_sink_join(engine.sink, outcome.second);

    // Every page's physical position and the tags before it are known once
    // the runs are done: the pages are planned in item order (blank pages
    // for parity requests laid out here), assembled on the pool, and then
    // numbered in order. Planning stops at the first failed run; the pages
    // before it still meet their counter updates first, as they would one
    // page at a time.
    std::vector<PlannedPage> planned;
    std::optional<SourceResult<Page>> failure;
    std::vector<Tag> pending;
    std::size_t next_run = 0;
    const auto plan = [&](LaidOutPage laid) {
        planned.push_back(PlannedPage{std::move(laid), std::move(pending), planned.size() + 1});
        pending.clear();
    };
    for (const PageItem& item : items) {
        if (std::holds_alternative<PageRunItem>(item)) {
            SourceResult<std::vector<LaidOutPage>>& laid = outcomes[next_run++].first;
            if (!laid) {
                failure = err(std::move(laid).error());
                break;
            }
            for (LaidOutPage& page : *laid) plan(std::move(page));
        } else if (const PageParityItem* parity = std::get_if<PageParityItem>(&item)) {
            if (planned.size() % 2 != (parity->parity == Parity::Odd ? 1u : 0u)) continue;
            SourceResult<std::vector<LaidOutPage>> blank = layout_page_run(engine, {}, parity->locator, parity->styles);
            if (!blank) {
                failure = err(std::move(blank).error());
                break;
            }
            if (blank->empty()) glyve_fault("an empty run to give a page");
            plan(std::move(blank->front()));
        } else {
            for (const Pair& pair : std::get<PageTagsItem>(item).children) {
                if (content_is<TagElem>(*pair.content)) pending.push_back(content_fields<TagElem>(*pair.content).tag);
            }
        }
    }
    std::vector<Page> assembled = run_in_order(planned.size(), [&](std::size_t i) {
        PlannedPage& page = planned[i];
        return assemble_page(page.physical, std::move(page.tags), std::move(page.laid));
    });
    if (assembled.size() != planned.size()) glyve_fault("an assembled page for every planned one");
    PageCounterState counter;
    CowVec<Page> pages;
    for (Page& page : assembled) {
        TRY(number_page(engine, counter, page));
        pages.push_back(std::move(page));
    }
    if (failure) return err(std::move(*failure).error());
    if (pages.empty()) glyve_fault("a document to have a page");
    if (!pending.empty()) {
        Page& last = pages.mut_at(pages.size() - 1);
        std::vector<PositionedItem>& list = frame_items_make_mut(last.frame);
        for (Tag& tag : pending) list.emplace_back(Point{Abs::zero(), last.frame.size.height}, std::move(tag));
    }

    PagedIntrospectorPtr introspector = introspect_pages(pages);
    auto document = make_counted<PagedDocument>(std::move(pages), std::move(introspector));
    document->set_meta(std::move(realized.meta));
    // What borrows from the realized children goes first; the children and
    // their arenas are freed apart, which for a long document takes a while.
    items.clear();
    runs.clear();
    memo::free_value_later(std::move(realized));
    return PagedDocumentRef(std::move(document));
}

} // namespace

SourceResult<RealizedDocument> realize_document(Engine& engine, SplitLocator& locator, const Content& content,
                                                StyleChain outer_styles, PageBreakWatch* breaks) {
    RealizedDocument out{std::make_unique<Arenas>(), {}, {}, {}};
    // One list marked as applying outside any container: page-run layout
    // keeps only such entries for the page-wide styles.
    Styles marked = styles_from_chain(outer_styles, 0);
    styles_mark_all(marked);
    out.arenas->styles.push_back(std::move(marked));
    out.arenas->content.push_back(content);
    out.styles = StyleChain(out.arenas->styles.back(), nullptr);
    const StyleChain styles = out.styles;

    document_info_populate(out.meta, styles);
    document_info_populate_locale(out.meta, styles);

    const RealizeRoutine realize = engine.routines().realize;
    if (!realize) return err(hinted_error_at(content.span(), hinted_from_message("realize: not available yet")));
    RealizeKind kind = RealizeKind::of_document(out.meta);
    kind.breaks = breaks;
    // Work the breaks started reads the arenas: a failure, or a fault
    // thrown through here, waits for it before they go.
    struct Settle {
        PageBreakWatch* breaks;
        ~Settle() {
            if (breaks) breaks->settle();
        }
    } settle{breaks};
    if (breaks) breaks->begin(styles);
    out.pairs = TRY(realize(kind, engine, locator, *out.arenas, out.arenas->content.back(), styles));
    settle.breaks = nullptr;
    return out;
}

SourceResult<RealizedDocument> realize_document_apart(Engine& engine, const Content& content, StyleChain styles) {
    Sink sink;
    Engine apart{engine.world, engine.library, engine.introspector, engine.traced, TrackedSink(sink),
                 route_extend(route_track(engine.route))};
    SplitLocator locator(locator_root());
    return realize_document(apart, locator, content, styles);
}

namespace {

// What the introspector takes from a page's walk, in two digests: `full`
// covers each start's element (content, location, span and label) and
// where it lands, each end's location and key, the insertions' parents and
// the link targets; `shape` keeps only the kinds of the events in their
// order and each start's label, which an edit inside an element leaves as
// they were (the points of what starts after it on its line move).
struct WalkDigests {
    Hash128 full;
    Hash128 shape;
};

struct WalkedPage {
    IntrospectEvents events;
    WalkDigests digests;
};

// A page's walk digests, kept with the item list they were taken from.
struct WalkDigest {
    IntrusivePtr<FrameItems> items;
    WalkDigests digests;
};

// The list it keeps alive, weighed as a page flow weighs its pages: the
// items' own records, not what they share with other entries.
std::size_t walk_digest_weight(const WalkDigest& kept) noexcept {
    return kept.items ? kept.items->items.capacity() * sizeof(PositionedItem) : 0;
}

WalkDigests introspect_events_digests(const IntrospectEvents& walked) {
    using Kind = IntrospectEvent::Kind;
    Sip13Hasher128 full;
    Sip13Hasher128 shape;
    full.write_len(walked.events.size());
    shape.write_len(walked.events.size());
    for (const IntrospectEvent& e : walked.events) {
        full.write_u8(static_cast<uint8_t>(e.kind));
        shape.write_u8(static_cast<uint8_t>(e.kind));
        switch (e.kind) {
        case Kind::Start:
            content_hash(*e.tag->element, full);
            full.write_f64(e.point.x.to_raw());
            full.write_f64(e.point.y.to_raw());
            shape.write_u64(e.label);
            break;
        case Kind::End:
            full.write_u64(e.location.lo);
            full.write_u64(e.location.hi);
            full.write_hash128(e.key);
            break;
        case Kind::InsertionBegin: break;
        case Kind::InsertionEnd:
        case Kind::Link:
            full.write_u64(e.location.lo);
            full.write_u64(e.location.hi);
            break;
        }
    }
    return WalkDigests{full.finish128(), shape.finish128()};
}

using PageEvents = std::shared_ptr<const std::vector<IntrospectEvent>>;

// A page's events, kept past the frames their tags point into.
PageEvents kept_events(std::vector<IntrospectEvent> events) {
    for (IntrospectEvent& e : events) e.tag = nullptr;
    return std::make_shared<const std::vector<IntrospectEvent>>(std::move(events));
}

// An introspector built for pages of one shape, with each page's full
// digest and events: the pages whose digests differ now are the ones to
// patch it from.
struct ShapedIntrospector {
    PagedIntrospectorPtr introspector;
    std::vector<Hash128> page_digests;
    std::vector<PageEvents> page_events;
};

// The last two introspectors of a shape, the latest first. A compile's two
// passes mostly have one shape but differ on every page that shows a
// counter, while each is close to the same pass of the compile before: the
// closer of the two is patched.
using ShapedIntrospectors = std::vector<std::shared_ptr<const ShapedIntrospector>>;

std::size_t shaped_weight(const ShapedIntrospectors& kept) noexcept {
    std::size_t bytes = 0;
    for (const auto& shaped : kept) {
        bytes += sizeof(ShapedIntrospector) + shaped->page_digests.capacity() * sizeof(Hash128);
        for (const PageEvents& events : shaped->page_events) bytes += events->capacity() * sizeof(IntrospectEvent);
    }
    return bytes;
}

} // namespace

PagedIntrospectorPtr introspect_pages(const CowVec<Page>& pages) {
    // A compile's second pass mostly meets what its first met: the same
    // elements at the same places (the body flow found in the memo, the
    // footers differing in their text alone). The introspector built from
    // them then serves again, instead of a registration of every element.
    // Its key is a digest of each page's walk; a page assembled before
    // (its item list the same, which the digest's entry holds on to, so
    // that the address is never another list's) gives its digest without
    // a walk. After an edit inside an element (a word changed in a
    // paragraph), the pages have the shape of the last compile's, and its
    // introspector is patched from the pages that changed.
    static auto* cache = new memo::Cache<PagedIntrospectorPtr>("paged introspector");
    static auto* shaped = new memo::Cache<ShapedIntrospectors>("paged introspector by shape");
    static auto* digests = new memo::Cache<WalkDigest>("page walk digest");
    const auto items_key = [](const Page& page) {
        return Hash128{reinterpret_cast<uintptr_t>(page.frame.items.get()), 0x7061676577616c6bULL};
    };
    std::vector<Hash128> page_digests(pages.size());
    std::vector<Hash128> page_shapes(pages.size());
    std::vector<std::size_t> unknown;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::optional<WalkDigest> known =
            pages[i].frame.items ? memo::find_pure(*digests, items_key(pages[i])) : std::nullopt;
        if (known) {
            page_digests[i] = known->digests.full;
            page_shapes[i] = known->digests.shape;
        } else {
            unknown.push_back(i);
        }
    }
    const auto introspector_key = [&](const std::vector<Hash128>& page_keys) {
        Sip13Hasher128 key;
        key.write_len(pages.size());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            key.write_hash128(page_keys[i]);
            property_hash(key, pages[i].numbering);
            key.write_hash128(content_data_hash(pages[i].supplement));
        }
        return key.finish128();
    };

    // The frames are walked page by page, side by side when there is
    // enough to walk (a couple of thousand items, or a few dozen pages, pay
    // for the pool's hand-out); the indexer takes what they met in page
    // order, so the result is the serial walk's either way. A page's top
    // level alone says little: a converted document's pages hold a handful
    // of groups each, with thousands of items inside. The pages without a
    // digest are walked first, for the key; the others only when they are
    // needed: for a patch, those that changed.
    std::vector<WalkedPage> walked(pages.size());
    std::vector<char> is_walked(pages.size(), 0);
    const auto walk_pages = [&](const std::vector<std::size_t>& which) {
        constexpr std::size_t kItemsApart = 2048;
        constexpr std::size_t kPagesApart = 24;
        std::size_t items = 0;
        for (std::size_t i : which) items += frame_items(pages[i].frame).size();
        auto walk = [&](std::size_t k) {
            WalkedPage& page = walked[which[k]];
            introspect_frame_events(pages[which[k]].frame, Transform::identity(), page.events);
            page.digests = introspect_events_digests(page.events);
        };
        if (items >= kItemsApart || which.size() >= kPagesApart) {
            run_in_order(which.size(), walk);
        } else {
            for (std::size_t k = 0; k < which.size(); ++k) walk(k);
        }
        for (std::size_t i : which) is_walked[i] = 1;
    };
    const auto walk_rest = [&](const auto& wanted) {
        std::vector<std::size_t> rest;
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (!is_walked[i] && wanted(i)) rest.push_back(i);
        walk_pages(rest);
    };
    walk_pages(unknown);
    for (std::size_t i : unknown) {
        page_digests[i] = walked[i].digests.full;
        page_shapes[i] = walked[i].digests.shape;
        if (pages[i].frame.items)
            memo::keep_pure_first(*digests, items_key(pages[i]), WalkDigest{pages[i].frame.items, walked[i].digests},
                                  &walk_digest_weight);
    }
    const Hash128 k = introspector_key(page_digests);
    // The walk's lists hold an element a start and are long for a long
    // document: letting go of them is left to the freeing thread.
    if (std::optional<PagedIntrospectorPtr> kept = memo::find_pure(*cache, k)) {
        if (!unknown.empty()) memo::free_value_later(std::move(walked));
        return std::move(*kept);
    }
    const Hash128 shape_key = introspector_key(page_shapes);
    const std::optional<ShapedIntrospectors> earlier = memo::find_pure(*shaped, shape_key);
    const auto keep = [&](PagedIntrospectorPtr built, std::vector<PageEvents> page_events) {
        memo::keep_pure(*cache, k, built, [](const PagedIntrospectorPtr& kept) {
            return kept->elements().size() * sizeof(PagedElement);
        });
        ShapedIntrospectors two{std::make_shared<const ShapedIntrospector>(
            ShapedIntrospector{built, std::move(page_digests), std::move(page_events)})};
        if (earlier && !earlier->empty()) two.push_back(earlier->front());
        memo::keep_pure_latest(*shaped, shape_key, std::move(two), &shaped_weight);
        memo::free_value_later(std::move(walked));
        return built;
    };

    // The closer of the two, when it is close: a patch compares every event
    // of a changed page and copies the tables, and past half the pages a
    // registration of every element does as well.
    const ShapedIntrospector* same = nullptr;
    std::size_t fewest = pages.size() / 2 + 1;
    if (earlier) {
        for (const auto& candidate : *earlier) {
            if (candidate->page_digests.size() != pages.size()) continue;
            std::size_t changed = 0;
            for (std::size_t i = 0; i < pages.size(); ++i) changed += page_digests[i] != candidate->page_digests[i];
            if (changed < fewest) {
                fewest = changed;
                same = candidate.get();
            }
        }
    }
    if (same) {
        const auto differs = [&](std::size_t i) { return page_digests[i] != same->page_digests[i]; };
        walk_rest(differs);
        std::vector<PatchPage> patch(pages.size());
        for (std::size_t i = 0; i < pages.size(); ++i)
            patch[i] = PatchPage{same->page_events[i].get(), differs(i) ? &walked[i].events : nullptr};
        if (std::optional<PagedIntrospectorPtr> patched = introspect_patch(*same->introspector, patch)) {
            std::vector<PageEvents> page_events = same->page_events;
            for (std::size_t i = 0; i < pages.size(); ++i)
                if (differs(i)) page_events[i] = kept_events(std::move(walked[i].events.events));
            return keep(std::move(*patched), std::move(page_events));
        }
    }
    walk_rest([](std::size_t) { return true; });

    // Sized once: growing the entry list and the tables tag by tag moves
    // large blocks and, on a fresh heap, faults in every copy.
    std::size_t starts = 0;
    std::size_t ends = 0;
    for (const WalkedPage& page : walked) {
        starts += page.events.starts;
        ends += page.events.ends;
    }
    IntrospectionIndexer indexer;
    indexer.current.reserve(starts + ends);
    indexer.seen.reserve(starts);
    indexer.keys.reserve(ends);
    std::vector<std::optional<Numbering>> numberings;
    std::vector<Content> supplements;
    numberings.reserve(pages.size());
    supplements.reserve(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        numberings.push_back(pages[i].numbering);
        supplements.push_back(pages[i].supplement);
        introspect_replay(indexer, walked[i].events, i + 1);
    }
    PagedIntrospectorPtr built = introspect_build(std::move(indexer), std::move(numberings), std::move(supplements));
    std::vector<PageEvents> page_events;
    page_events.reserve(pages.size());
    for (WalkedPage& page : walked) page_events.push_back(kept_events(std::move(page.events.events)));
    return keep(std::move(built), std::move(page_events));
}

SourceResult<PagedDocumentRef> layout_document(Engine& engine, const Content& content, StyleChain styles) {
    static auto* cache = new memo::Cache<SourceResult<PagedDocumentRef>>("layout document");
    Sip13Hasher128 key;
    key.write_hash128(engine.library.hash());
    key.write_hash128(content_data_hash(content));
    style_chain_hash(styles, key);
    memo::Handles handles = engine_memo_handles(engine);
    return memo::memoized(*cache, key.finish128(), handles, [&](const memo::Handles& h) {
        return layout_document_body(h, engine.library, content, styles);
    });
}

} // namespace glyve
