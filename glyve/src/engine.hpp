#pragma once
// `Engine`: the bundle every evaluation, realization and layout call
// receives. It is made on the stack of whoever starts a piece of work and
// passed down by reference; a nested call builds a new one from the same
// handles with an extended route.
//
// Every slot but the routines is a tracked handle from the start: the
// memoisation layer records the calls made through them, with the handle,
// never in thread-local state.

#include "glyve/src/forward.hpp"
#include "glyve/src/routines.hpp"
#include "glyve-utils/src/tracked.hpp"

namespace glyve {

struct Engine {
    const Routines& routines;
    Tracked<World> world;
    Tracked<Introspector> introspector;
    Tracked<Traced> traced;
    TrackedMut<Sink> sink;
    Tracked<Route> route;
};

} // namespace glyve
