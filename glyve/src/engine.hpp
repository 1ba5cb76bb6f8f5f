#pragma once
// `Engine`: the bundle every evaluation, realization and layout call
// receives: the host, the library (whose `routines` table joins the
// subsystems), the introspector, the traced span, the sink and the current
// route segment. It is made on the stack of whoever starts a piece of work
// and passed down by reference; a call that nests builds a new one from the
// same handles with a route segment extended under this one
// (`engine_nested`). Since the segment is borrowed by everything nested
// inside, an engine is neither copied nor moved.
//
// Every slot but the library and the route is a tracked handle from the
// start: the memoisation layer records the calls made through them with the
// handle, never in thread-local state.

#include "glyve/src/forward.hpp"
#include "glyve/src/library.hpp"
#include "glyve/src/routines.hpp"
#include "glyve-library/src/introspection/route.hpp"
#include "glyve-library/src/introspection/sink.hpp"
#include "glyve-utils/src/tracked.hpp"

namespace glyve {

struct Engine {
    Tracked<World> world;
    LibraryRef library;
    Tracked<Introspector> introspector;
    Tracked<Traced> traced;
    TrackedSink sink;
    Route route;

    const Routines& routines() const noexcept { return library.routines(); }
};

// The engine of a nested call: the same handles, a segment under this one.
inline Engine engine_nested(const Engine& engine) noexcept {
    return Engine{engine.world,  engine.library, engine.introspector,
                  engine.traced, engine.sink,    route_extend(route_track(engine.route))};
}

} // namespace glyve
