#include "glyve-layout/src/flow/flow.hpp"

#include <cmath>

#include "glyve-layout/src/flow/collect.hpp"
#include "glyve-layout/src/flow/compose.hpp"
#include "glyve-layout/src/flow/flow_lengths.hpp"
#include "glyve-library/src/introspection/locator.hpp"

namespace glyve {

FlowConfig flow_config(FlowKind kind, StyleChain shared, const Regions& regions, uint64_t columns, RelAbs gutter) {
    const double width = regions.size.width.to_raw();
    FlowConfig config{kind, shared, {}, {}};
    config.columns.count = std::isfinite(width) ? std::max<uint64_t>(columns, 1) : 1;
    config.columns.gutter = Abs::from_raw(gutter.abs.to_raw() + flow_finite_or_zero(gutter.rel.get() * width));
    const double count = static_cast<double>(config.columns.count);
    const double one = (width - config.columns.gutter.to_raw() * (count - 1)) / count;
    config.columns.width = Abs::from_raw(std::isnan(one) ? 0.0 : one);
    return config;
}

SourceResult<Fragment> layout_flow(Engine& engine, std::span<const Pair> children, SplitLocator& locator,
                                   StyleChain shared, const Regions& regions, uint64_t columns, RelAbs gutter,
                                   FlowKind kind) {
    const FlowConfig config = flow_config(kind, shared, regions, columns, gutter);
    FlowArena arena;
    SplitLocator collect_locator(locator.child(flow_unit_key()));
    const FlowCollectInput input{children, Size{config.columns.width, regions.full}, regions.expand.x, kind};
    SourceResult<std::vector<FlowChild>> collected = collect_flow_children(engine, arena, collect_locator, input);
    if (!collected) return err(std::move(collected).error());

    FlowWork work;
    work.children = *collected;
    Regions current = regions;
    Fragment frames;
    for (;;) {
        SourceResult<Frame> frame = compose_region(engine, work, config, locator.child(flow_unit_key()), current);
        if (!frame) return err(std::move(frame).error());
        frames.push_back(std::move(*frame));
        if (work.done() && (!current.expand.y || current.backlog.empty())) break;
        regions_next(current);
    }
    return frames;
}

} // namespace glyve
