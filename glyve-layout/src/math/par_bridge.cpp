/*
 * Gives math layout its two links to paragraph layout: a resolved leading and a single line of
 * text.
 */
#include "glyve-layout/src/math/par_bridge.hpp"

#include <limits>

#include "glyve-layout/src/inline/layout_inline.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/model/par.hpp"

namespace glyve {

Abs math_par_leading(const StyleChain& styles) { return resolve_length(styles, par_leading_in(styles)); }

SourceResult<Frame> math_text_line(Engine& engine, const Str& text, Span span, const Locator& locator,
                                   const StyleChain& styles) {
    Content elem = text_content_new(text);
    elem.set_span(span);
    // child points at elem, so elem must stay alive until layout_inline_entry returns.
    const Pair child{&elem, styles};
    SplitLocator split(locator);
    // Infinite width and height leave no region edge to break the text at, which the one-frame
    // assertion below depends on.
    const double inf = std::numeric_limits<double>::infinity();
    SourceResult<Fragment> laid = layout_inline_entry(engine, std::span<const Pair>(&child, 1), split, styles,
                                                      Size{Abs::from_raw(inf), Abs::from_raw(inf)}, false);
    if (!laid) return err(std::move(laid).error());
    Fragment frames = std::move(laid).value();
    GLV_ASSERT(frames.size() == 1, "expected exactly one frame");
    return std::move(frames[0]);
}

} // namespace glyve
