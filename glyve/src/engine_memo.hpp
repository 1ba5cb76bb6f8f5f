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

} // namespace glyve
