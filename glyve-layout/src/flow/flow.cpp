#include "glyve-layout/src/flow/flow.hpp"

namespace glyve {

SourceResult<Fragment> layout_flow(Engine&, std::span<const Pair>, SplitLocator&, StyleChain, const Regions& regions,
                                   uint64_t, RelAbs, FlowKind) {
    const Size size{regions.expand.x ? regions.size.width : Abs::zero(),
                    regions.expand.y ? regions.size.height : Abs::zero()};
    return Fragment{frame_new(size)};
}

} // namespace glyve
