#pragma once
// `layout_paragraph`: one paragraph laid out into its lines, top to bottom,
// memoised (cache "layout paragraph"). The lines depend on the base size
// (one column's width, the first region's full height), the expansion and
// where the paragraph stands in its flow, never on the space left in a
// region, so flow collection lays a paragraph out once and distributes its
// lines afterwards. The route nests one level deeper with no depth check of
// its own: the fragment layouts around it hold the limit.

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

} // namespace glyve
