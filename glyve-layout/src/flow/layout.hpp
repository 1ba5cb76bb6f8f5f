#pragma once
// The layout entry points: every layouter lays nested content out through
// `layout_frame` (one region, one frame; routine 5 of the engine) or
// `layout_fragment` (regions, one frame per region used). Both end in
// `layout_fragment_memoized`, which checks the regions, nests the route one
// level deeper under the layout-depth limit, realizes the content and lays
// the pairs out as a flow. It is memoised (cache "layout fragment") on the
// library, the content, the chain, the regions and the columns; the host,
// introspector, traced span, route, sink and locator are tracked, so a hit
// replays the warnings of the call it stands for.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve/src/engine.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

// Every field of `regions` into a memo key: the layouts memoised over
// regions key them alike.
void flow_hash_regions(Sip13Hasher128& h, const Regions& regions);

struct Locator;

SourceResult<Frame> layout_frame(Engine& engine, const Content& content, Locator& locator, StyleChain styles,
                                 const LayoutRegion& region);
SourceResult<Fragment> layout_fragment(Engine& engine, const Content& content, Locator& locator, StyleChain styles,
                                       const Regions& regions);

SourceResult<Fragment> layout_fragment_memoized(LibraryRef library, Tracked<World> world,
                                                Tracked<Introspector> introspector, Tracked<Traced> traced,
                                                TrackedSink sink, Tracked<Route> route, const Content& content,
                                                Tracked<Locator> locator, StyleChain styles, const Regions& regions,
                                                uint64_t columns, RelAbs gutter);

// The sizes of the frames `layout_fragment` gives, from the same cache:
// a measurement copies no frame out of it.
SourceResult<std::vector<Size>> layout_fragment_sizes(Engine& engine, const Content& content, Locator& locator,
                                                      StyleChain styles, const Regions& regions);

// What a layout result keeps alive, in estimated bytes: every item of its
// frames and of the frames nested in groups, with text runs' glyphs; a
// failure holds its diagnostics only. The layout caches weigh their entries
// with it so that the cache budget holds for layout too.
std::size_t layout_result_weight(const SourceResult<Fragment>& result) noexcept;

} // namespace glyve
