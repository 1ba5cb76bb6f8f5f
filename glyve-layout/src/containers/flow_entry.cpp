/*
 * Gives container code plain functions over the flow layout, each forwarding its arguments and
 * returning the result unchanged. Two pass the engine on whole; the third takes it apart for the
 * memoised entry.
 */
#include "glyve-layout/src/containers/flow_entry.hpp"

#include "glyve-layout/src/flow/layout.hpp"
#include "glyve-library/src/introspection/locator.hpp"

namespace glyve {

SourceResult<Fragment> flow_layout_fragment(Engine& engine, const Content& content, Locator& locator,
                                            StyleChain styles, const Regions& regions) {
    return layout_fragment(engine, content, locator, styles, regions);
}

SourceResult<std::vector<Size>> flow_fragment_sizes(Engine& engine, const Content& content, Locator& locator,
                                                    StyleChain styles, const Regions& regions) {
    return layout_fragment_sizes(engine, content, locator, styles, regions);
}

SourceResult<Fragment> flow_layout_fragment_memoized(Engine& engine, const Content& content, Locator& locator,
                                                     StyleChain styles, const Regions& regions, uint64_t count,
                                                     RelAbs gutter) {
    // The memoised entry takes the engine's parts separately, with the route and the locator
    // wrapped for tracking; the column count and gutter go last, as given.
    return layout_fragment_memoized(engine.library, engine.world, engine.introspector, engine.traced, engine.sink,
                                    route_track(engine.route), content, Tracked<Locator>(locator), styles, regions,
                                    count, gutter);
}

} // namespace glyve
