/*
 * Forwards a body with its locator, styles and region to the engine's frame routine.
 */
#include "glyve-library/src/layout/layout_routine.hpp"

#include "glyve/src/engine.hpp"

namespace glyve {

SourceResult<Frame> layout_frame_routine(Engine& engine, const Content& content, Locator& locator,
                                         const StyleChain& styles, const LayoutRegion& region, Span span) {
    // `span` serves only the error for an empty slot; the routine itself does not receive it.
    const LayoutFrameRoutine layout_frame = engine.routines().layout_frame;
    if (!layout_frame) return err(hinted_error_at(span, hinted_from_message("layout: not available yet")));
    return layout_frame(engine, content, locator, styles, region);
}

} // namespace glyve
