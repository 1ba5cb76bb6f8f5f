#include "glyve-layout/src/flow/layout.hpp"

#include <cmath>

#include "glyve-layout/src/flow/flow.hpp"
#include "glyve-layout/src/inline/collect.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/tag_elem.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-realize/src/arenas.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

std::size_t frame_weight(const Frame& frame) noexcept {
    std::size_t bytes = 0;
    for (const PositionedItem& item : frame_items(frame)) {
        bytes += sizeof(PositionedItem);
        if (const auto* group = std::get_if<GroupItem>(&item.second)) bytes += frame_weight(group->frame);
        else if (const auto* text = std::get_if<TextItem>(&item.second)) bytes += text->glyphs.size() * sizeof(Glyph);
    }
    return bytes;
}

Diagnostics error_at(const Content& content, std::string_view message) {
    return hinted_error_at(content.span(), hinted_from_message(message));
}

struct NaturalFrame {
    Hash128 layout; // the entry of the measuring layout
    double height = 0;
};

// One line of plain text that fits is the same frame in any region at least
// `from` wide and `height` high (exactly that high when it expands), but for
// the frame's width: a table measures a cell for its column's width, then
// lays it out at the column's width.
struct WiderFrame {
    IntrusivePtr<memo::EntryBase> layout; // the measuring layout's entry
    double from = 0;
    double height = 0;
};

// Plain text laid out as one inline flow, with no element located in it:
// its frames read neither the region's height nor the locator.
bool height_free(FragmentKind fragment, std::span<const Pair> pairs) {
    if (fragment != FragmentKind::Inline || !inline_children_plain(pairs)) return false;
    for (const Pair& pair : pairs)
        if (content_is<TagElem>(*pair.content) || par_line_numbering_in(pair.styles)) return false;
    return true;
}

SourceResult<Fragment> layout_fragment_body(const memo::Handles& h, LibraryRef library, const Content& content,
                                            StyleChain styles, const Regions& regions, uint64_t columns,
                                            RelAbs gutter, bool* free_of_height, Abs* width_free_from) {
    // NaN fails the finiteness test as well as infinity does.
    if (!std::isfinite(regions.size.width.to_raw()) && regions.expand.x)
        return err(error_at(content, "cannot expand into infinite width"));
    if (!std::isfinite(regions.size.height.to_raw()) && regions.expand.y)
        return err(error_at(content, "cannot expand into infinite height"));

    SplitLocator locator(locator_linked(h.locator));
    Engine engine{h.world, library, h.introspector, h.traced, h.sink, route_extend(h.route)};
    if (auto depth = route_check_layout_depth(route_track(engine.route), content.span()); !depth)
        return err(std::move(depth).error());

    const RealizeRoutine realize = engine.routines().realize;
    if (!realize) return err(error_at(content, "realize: not available yet"));
    FragmentKind fragment = FragmentKind::Block;
    RealizeKind kind = RealizeKind::of_fragment(fragment);
    Arenas arenas;
    SourceResult<std::vector<Pair>> pairs = realize(kind, engine, locator, arenas, content, styles);
    if (!pairs) return err(std::move(pairs).error());
    const bool free = columns == 1 && height_free(fragment, *pairs);
    if (free_of_height) *free_of_height = free;
    if (free && width_free_from)
        return layout_inline_flow_measured(engine, *pairs, locator, styles, regions, *width_free_from);
    return layout_flow(engine, *pairs, locator, styles, regions, columns, gutter,
                       fragment == FragmentKind::Inline ? FlowKind::Inline : FlowKind::Block);
}

} // namespace

void flow_hash_regions(Sip13Hasher128& h, const Regions& regions) {
    const auto abs = [&h](Abs v) { h.write_f64(v.to_raw()); };
    abs(regions.size.width);
    abs(regions.size.height);
    abs(regions.full);
    h.write_len(regions.backlog.size());
    for (Abs height : regions.backlog) abs(height);
    h.write_bool(regions.last.has_value());
    if (regions.last) abs(*regions.last);
    h.write_bool(regions.expand.x);
    h.write_bool(regions.expand.y);
}

namespace {

struct FragmentCaches {
    memo::Cache<SourceResult<Fragment>> layouts{"layout fragment"};
    // Height-free content laid out in one frame of its natural height is
    // the same frame in a region of exactly that height that expands: a
    // table row measures its cells and then places them at the tallest
    // one's height. Keyed by all but the height, the entry names the
    // measured layout, which is then looked up (and validated) in place of
    // a second layout.
    memo::Cache<NaturalFrame> natural{"layout fragment at its height"};
    memo::Cache<WiderFrame> wider{"layout fragment, wider"};
};

// One set for every way a layout is taken out of them.
FragmentCaches& fragment_caches() {
    static auto* caches = new FragmentCaches();
    return *caches;
}

// The frames' sizes of a layout result.
SourceResult<std::vector<Size>> sizes_of(const SourceResult<Fragment>& r) {
    if (!r) return err(r.error());
    std::vector<Size> sizes;
    sizes.reserve(r->size());
    for (const Frame& frame : *r) sizes.push_back(frame.size);
    return sizes;
}

// The memoised layout: its frames, or with `kSizes` only their sizes, which
// come out of the cache without a frame copied (and, for a measurement
// standing in at a greater width, without a look at its frames at all).
template <bool kSizes>
auto layout_fragment_as(LibraryRef library, Tracked<World> world, Tracked<Introspector> introspector,
                        Tracked<Traced> traced, TrackedSink sink, Tracked<Route> route, const Content& content,
                        Tracked<Locator> locator, StyleChain styles, const Regions& regions, uint64_t columns,
                        RelAbs gutter)
    -> std::conditional_t<kSizes, SourceResult<std::vector<Size>>, SourceResult<Fragment>> {
    const auto take = [](const SourceResult<Fragment>& r) {
        if constexpr (kSizes) return sizes_of(r);
        else return r;
    };
    FragmentCaches& caches = fragment_caches();
    auto* cache = &caches.layouts;
    auto* natural = &caches.natural;
    auto* wider = &caches.wider;
    Sip13Hasher128 common;
    common.write_hash128(library.hash());
    common.write_hash128(content_data_hash(content));
    style_chain_hash(styles, common);
    common.write_u64(columns);
    common.write_f64(gutter.rel.get());
    common.write_f64(gutter.abs.to_raw());
    // The keys are taken when they are needed: a hit mostly needs one.
    const auto width_key = [&common, &regions] {
        Sip13Hasher128 h = common;
        h.write_f64(regions.size.width.to_raw());
        h.write_bool(regions.expand.x);
        return h.finish128();
    };
    std::optional<Hash128> width_free_key;
    const auto width_free = [&]() {
        if (!width_free_key) width_free_key = common.finish128();
        return *width_free_key;
    };
    memo::Handles handles;
    handles.world = world;
    handles.introspector = introspector;
    handles.traced = traced;
    handles.route = route;
    handles.sink = sink;
    handles.locator = locator;
    const bool one_region = regions.backlog.empty() && !regions.last;
    const double width = regions.size.width.to_raw();
    // A cell at its column's width follows its measurement, which had a
    // region of its own that did not expand. (An expanding flow fills
    // every region of a backlog; an unbounded width is an error.)
    if (regions.expand.x && std::isfinite(width) && (!regions.expand.y || one_region)) {
        const double height = regions.size.height.to_raw();
        if (const std::optional<WiderFrame> line = memo::find_pure(*wider, width_free());
            line && width >= line->from && (regions.expand.y ? height == line->height : height >= line->height)) {
            // A measurement is kept only for one frame of that height, so
            // its size is known from the line alone.
            if constexpr (kSizes) {
                const auto valid = [](const SourceResult<Fragment>&) { return true; };
                if (memo::reuse_entry_as(*cache, line->layout, handles, valid))
                    return std::vector<Size>{Size{regions.size.width, Abs::from_raw(line->height)}};
            } else {
                if (std::optional<SourceResult<Fragment>> same = memo::reuse_entry(*cache, line->layout, handles);
                    same && *same && (*same)->size() == 1) {
                    (*same)->front().size.width = regions.size.width;
                    return std::move(*same);
                }
            }
        }
    }
    if (regions.expand.y && one_region) {
        if (const std::optional<NaturalFrame> measured = memo::find_pure(*natural, width_key());
            measured && measured->height == regions.size.height.to_raw()) {
            if (auto same = memo::find_memoized_as(*cache, measured->layout, handles, take)) return std::move(*same);
        }
    }
    Sip13Hasher128 key = common;
    flow_hash_regions(key, regions);
    const Hash128 own = key.finish128();
    bool free_of_height = false;
    Abs from = Abs::from_raw(-1.0);
    IntrusivePtr<memo::EntryBase> entry;
    auto out = memo::memoized_as(
        *cache, own, handles,
        [&](const memo::Handles& h) {
            return layout_fragment_body(h, library, content, styles, regions, columns, gutter, &free_of_height, &from);
        },
        &layout_result_weight, take, &entry);
    if (!entry || regions.expand.y) return out;
    const SourceResult<Fragment>& made = memo::entry_result(*cache, *entry);
    if (!made || made->size() != 1) return out;
    // The first measurement serves: a line that fits by its width and
    // height (kept only for one frame: a measurement reads its size off the
    // line), anything else free of height at this width.
    const auto no_weight = [](const auto&) { return std::size_t{0}; };
    const double made_height = made->front().size.height.to_raw();
    if (from.to_raw() >= 0.0)
        memo::keep_pure_first(*wider, width_free(), WiderFrame{std::move(entry), from.to_raw(), made_height},
                              no_weight);
    else if (free_of_height)
        memo::keep_pure_first(*natural, width_key(), NaturalFrame{own, made_height}, no_weight);
    return out;
}

} // namespace

SourceResult<Fragment> layout_fragment_memoized(LibraryRef library, Tracked<World> world,
                                                Tracked<Introspector> introspector, Tracked<Traced> traced,
                                                TrackedSink sink, Tracked<Route> route, const Content& content,
                                                Tracked<Locator> locator, StyleChain styles, const Regions& regions,
                                                uint64_t columns, RelAbs gutter) {
    return layout_fragment_as<false>(library, world, introspector, traced, sink, route, content, locator, styles,
                                     regions, columns, gutter);
}

SourceResult<std::vector<Size>> layout_fragment_sizes(Engine& engine, const Content& content, Locator& locator,
                                                      StyleChain styles, const Regions& regions) {
    return layout_fragment_as<true>(engine.library, engine.world, engine.introspector, engine.traced, engine.sink,
                                    route_track(engine.route), content, Tracked<Locator>(locator), styles, regions, 1,
                                    RelAbs{});
}

std::size_t layout_result_weight(const SourceResult<Fragment>& result) noexcept {
    if (!result) return result.error().size() * sizeof(SourceDiagnostic);
    std::size_t bytes = result->capacity() * sizeof(Frame);
    for (const Frame& frame : *result) bytes += frame_weight(frame);
    return bytes;
}

SourceResult<Fragment> layout_fragment(Engine& engine, const Content& content, Locator& locator, StyleChain styles,
                                       const Regions& regions) {
    return layout_fragment_memoized(engine.library, engine.world, engine.introspector, engine.traced, engine.sink,
                                    route_track(engine.route), content, Tracked<Locator>(locator), styles, regions,
                                    1, RelAbs{});
}

SourceResult<Frame> layout_frame(Engine& engine, const Content& content, Locator& locator, StyleChain styles,
                                 const LayoutRegion& region) {
    SourceResult<Fragment> fragment =
        layout_fragment(engine, content, locator, styles, Regions::one(region.size, region.expand));
    if (!fragment) return err(std::move(fragment).error());
    // A single region always gives one frame: composition finishes all
    // remaining work in a region that cannot progress.
    if (fragment->size() != 1) glyve_fault("expected exactly one frame");
    return std::move(fragment->front());
}

} // namespace glyve
