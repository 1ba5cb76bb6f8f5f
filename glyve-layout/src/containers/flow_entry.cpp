#include "glyve-layout/src/containers/flow_entry.hpp"

namespace glyve {

namespace {
Diagnostics flow_pending(const Content& content) {
    return hinted_error_at(content.span(), hinted_from_message("layout: not available yet"));
}
} // namespace

SourceResult<Fragment> flow_layout_fragment(Engine&, const Content& content, Locator&, StyleChain, const Regions&) {
    return err(flow_pending(content));
}

SourceResult<Fragment> flow_layout_fragment_memoized(Engine&, const Content& content, Locator&, StyleChain,
                                                     const Regions&, uint64_t, RelAbs) {
    return err(flow_pending(content));
}

} // namespace glyve
