#pragma once
// Resolving a locatable selector to the one location it stands for, for
// the natives that act on one element (`locate`, `query`-like lookups).

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-utils/src/tracked.hpp"

namespace glyve {

struct Engine;
class Context;

// A location selector gives its location, with no context and no record;
// any other selector needs a known context and must match exactly one
// element through the introspector, and logs a `QueryUniqueIntrospection`
// whether it matched or not. Errors sit at `span`, without hints.
SourceResult<Location> locatable_selector_resolve_unique(const LocatableSelector& selector, Engine& engine,
                                                         Tracked<Context> context, Span span);

} // namespace glyve
