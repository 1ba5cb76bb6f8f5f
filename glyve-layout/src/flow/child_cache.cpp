/*
 * Answers layout requests for block and placed children. An entry point hashes the region into a
 * key and asks the child's cell; on a miss it adjusts region and chain, lays the child out, and
 * finally applies the link or hiding, so the cell keeps the finished result. Blocks pass through a
 * memo cache on the way, while placed elements go straight to layout_frame. The memo holds block
 * frames as they were before that final step.
 */
#include "glyve-layout/src/flow/child_cache.hpp"

#include "glyve-layout/src/flow/block.hpp"
#include "glyve-layout/src/flow/layout.hpp"
#include "glyve-layout/src/inline/style_readers.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/place.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve/src/engine.hpp"
#include "glyve/src/engine_memo.hpp"

namespace glyve {

namespace {

void cell_hash_abs(Sip13Hasher128& h, Abs v) { h.write_f64(v.to_raw()); }

// The expansion flags belong in the key: the same size gives a different frame with and without
// expansion.
void cell_hash_region(Sip13Hasher128& h, const LayoutRegion& region) {
    cell_hash_abs(h, region.size.width);
    cell_hash_abs(h, region.size.height);
    h.write_bool(region.expand.x);
    h.write_bool(region.expand.y);
}

// The one entry that clears the active link, built once.
const Styles& link_cleared_styles() {
    // Static storage, because chains made by chain_unlinked refer to these styles after this call
    // has returned.
    static const Styles styles = [] {
        Styles s;
        s.push_back(link_cleared_entry());
        return s;
    }();
    return styles;
}

memo::Handles block_handles(Engine& engine, Locator& locator) {
    memo::Handles handles = engine_memo_handles(engine);
    handles.locator = Tracked<Locator>(locator);
    return handles;
}

// Returned unfinished: the callers still add their region or regions before finish128. The locator
// stays out of the key and goes into the handles, where its reads are tracked.
Sip13Hasher128 block_key(const Engine& engine, const Content& elem, const StyleChain& styles) {
    Sip13Hasher128 key;
    key.write_hash128(engine.library.hash());
    content_hash(elem, key);
    style_chain_hash(styles, key);
    return key;
}

SourceResult<Frame> layout_single_block_cached(Engine& outer, const Content& elem, Locator& locator,
                                               const StyleChain& styles, const LayoutRegion& region) {
    static auto* cache = new memo::Cache<SourceResult<Frame>>("layout single block");
    Sip13Hasher128 key = block_key(outer, elem, styles);
    cell_hash_region(key, region);
    const LibraryRef library = outer.library;
    return memo::memoized(*cache, key.finish128(), block_handles(outer, locator), [&](const memo::Handles& h) {
        Locator inner = locator_linked(h.locator);
        // Rebuilt from the handles so that reads made during layout are recorded for the memo
        // entry; going through `outer` would bypass that. The library is passed separately, its
        // hash being part of the key.
        Engine engine = engine_of_handles(h, library);
        return layout_single_block(elem, engine, inner, styles, region);
    });
}

SourceResult<Fragment> layout_multi_block_cached(Engine& outer, const Content& elem, Locator& locator,
                                                 const StyleChain& styles, const Regions& regions) {
    static auto* cache = new memo::Cache<SourceResult<Fragment>>("layout multi block");
    Sip13Hasher128 key = block_key(outer, elem, styles);
    flow_hash_regions(key, regions);
    const LibraryRef library = outer.library;
    return memo::memoized(*cache, key.finish128(), block_handles(outer, locator), [&](const memo::Handles& h) {
        Locator inner = locator_linked(h.locator);
        Engine engine = engine_of_handles(h, library);
        return layout_multi_block(elem, engine, inner, styles, regions);
    });
}

// Hiding counts as well as a destination, so a block that is hidden but not linked still reaches
// frame_add_active_link.
bool link_modifies(const FrameModifiers& m) noexcept { return m.dest.has_value() || m.hidden; }

// The chain a child is laid out under: its own, with the active link
// cleared when there is one.
StyleChain chain_unlinked(const StyleChain& styles, const FrameModifiers& m) {
    return m.dest ? styles.chain(link_cleared_styles()) : styles;
}

} // namespace

// The cell's key is the region alone, so the child's element, chain and `alone` flag must not
// change once the cell is filled. It is taken before the expansion is adjusted: a child that is
// not alone, asked for 100 by 300 with and then without vertical expansion, misses its cell the
// second time, but the memo key is the same.
SourceResult<Frame> layout_single_block_memoized(FlowBlock& child, Engine& engine, const LayoutRegion& region) {
    Sip13Hasher128 h;
    cell_hash_region(h, region);
    return child_cache_get(child.cell, h.finish128(), [&]() -> SourceResult<Frame> {
        LayoutRegion pod = region;
        // Being alone only preserves an expansion the region already has; it never switches one
        // on. The horizontal flag passes through unchanged.
        pod.expand.y = pod.expand.y && child.alone;
        const FrameModifiers m = link_current_in(child.styles);
        const StyleChain styles = chain_unlinked(child.styles, m);
        Frame frame = TRY(layout_single_block_cached(engine, *child.elem, child.locator, styles, pod));
        if (link_modifies(m)) frame_add_active_link(frame, m);
        return frame;
    });
}

SourceResult<Fragment> layout_multi_block_memoized(FlowBreakable& child, Engine& engine, const Regions& regions) {
    Sip13Hasher128 h;
    flow_hash_regions(h, regions);
    return child_cache_get(child.cell, h.finish128(), [&]() -> SourceResult<Fragment> {
        Regions pod = regions;
        pod.expand.y = pod.expand.y && child.alone;
        const FrameModifiers m = link_current_in(child.styles);
        const StyleChain styles = chain_unlinked(child.styles, m);
        Fragment fragment = TRY(layout_multi_block_cached(engine, *child.elem, child.locator, styles, pod));
        if (link_modifies(m)) {
            // A block broken over three regions gets three overlays, one for each frame.
            for (Frame& frame : fragment) frame_add_active_link(frame, m);
        }
        return fragment;
    });
}

// Only the base size is hashed, because expansion is fixed to off below and the other inputs
// belong to the child.
SourceResult<Frame> layout_placed_child(FlowPlacement& child, Engine& engine, Size base) {
    Sip13Hasher128 h;
    cell_hash_abs(h, base.width);
    cell_hash_abs(h, base.height);
    return child_cache_get(child.cell, h.finish128(), [&]() -> SourceResult<Frame> {
        const Alignment align = child.alignment.is_auto() ? Alignment::h(HAlignment::Center) : child.alignment.get();
        Styles aligned;
        aligned.push_back(
            StyleEntry(Property{&AlignElem::kElement, kAlignAlignmentField, PropertyValue::of(align), Span::detached()}));
        // Chains link outward by pointer, so `aligned` and `with_align` are named locals that
        // outlive the layout call. The new entry is the innermost one and takes precedence over an
        // alignment set further out.
        const StyleChain with_align = child.styles.chain(aligned);
        const FrameModifiers m = link_current_in(with_align);
        const StyleChain styles = chain_unlinked(with_align, m);
        // A copy, since layout_frame takes the locator by mutable reference; a later layout for
        // another base then starts from the same locator.
        Locator locator = child.locator;
        Frame frame = TRY(layout_frame(engine, content_fields<PlaceElem>(*child.elem).body, locator, styles,
                                       LayoutRegion{base, Axes<bool>{false, false}}));
        if (link_modifies(m)) frame_add_active_link(frame, m);
        if (child.float_) {
            const BlockHeader& header = child.elem->header();
            if (!header.location_present) glyve_fault("a floating placed element without location");
            frame_set_parent(frame, header.location, false);
        }
        return frame;
    });
}

} // namespace glyve
