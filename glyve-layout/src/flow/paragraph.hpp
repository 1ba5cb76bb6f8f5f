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

// `key` is `layout_paragraph_key` of the same arguments, when the caller
// took it already.
SourceResult<Fragment> layout_paragraph(const Content& par, LibraryRef library, Tracked<World> world,
                                        Tracked<Introspector> introspector, Tracked<Traced> traced,
                                        TrackedSink sink, Tracked<Route> route, Tracked<Locator> locator,
                                        StyleChain styles, Size base, bool expand, ParPosition position,
                                        std::optional<Hash128> key = std::nullopt);

// The paragraph's key in its cache, and whether the cache holds an entry
// under it (which may still fail its validation): a flow lays out the
// paragraphs likely to miss first.
Hash128 layout_paragraph_key(const Content& par, LibraryRef library, StyleChain styles, Size base, bool expand,
                             ParPosition position);
bool layout_paragraph_kept(Hash128 key);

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
