#pragma once
// The memo handles of an engine: the tracked parts a memoised call records
// its reads through and replays them against.

#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

inline memo::Handles engine_memo_handles(Engine& engine) {
    memo::Handles handles;
    handles.world = engine.world;
    handles.introspector = engine.introspector;
    handles.traced = engine.traced;
    handles.route = route_track(engine.route);
    handles.sink = engine.sink;
    return handles;
}

// The engine a memoised body works with: the handles it was given, which
// record into its entry, on a route segment of no depth of its own (the
// caller's engine already counted the call's level).
inline Engine engine_of_handles(const memo::Handles& h, LibraryRef library) {
    return Engine{h.world, library, h.introspector, h.traced, h.sink, route_unnested(h.route)};
}

} // namespace glyve
