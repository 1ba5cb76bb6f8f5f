#pragma once
// `layout_paragraph`: one paragraph laid out into its lines, top to bottom,
// memoised (cache "layout paragraph"). The lines depend on the base size
// (one column's width, the first region's full height), the expansion and
// where the paragraph stands in its flow, never on the space left in a
// region, so flow collection lays a paragraph out once and distributes its
// lines afterwards. The route nests one level deeper with no depth check of
// its own: the fragment layouts around it hold the limit.

#include "glyve-layout/src/inline/layout_inline.hpp"
#include "glyve-layout/src/inline/par_records.hpp"
#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

struct Locator;

SourceResult<Fragment> layout_paragraph(const Content& par, LibraryRef library, Tracked<World> world,
                                        Tracked<Introspector> introspector, Tracked<Traced> traced,
                                        TrackedSink sink, Tracked<Route> route, Tracked<Locator> locator,
                                        StyleChain styles, Size base, bool expand, ParPosition position);

// The paragraph's own settings in front of the chain's, for inline layout.
ParConfigBase paragraph_settings(const Content& par, const StyleChain& styles);

// The two inline layouts flow layout calls: paragraphs, and inline content
// that is no paragraph. Tests and the driver's line mode swap them for
// stand-ins (flow/testing); a null entry is the real one. Swapping while
// layout runs elsewhere is not supported, and the layout caches must be
// cleared around a swap.
struct InlineLayoutFns {
    decltype(&layout_inline) par = nullptr;
    decltype(&layout_inline_entry) entry = nullptr;
};
void set_inline_layout_for_testing(InlineLayoutFns fns);
// The ones in force, never null.
InlineLayoutFns inline_layout_fns() noexcept;

} // namespace glyve
