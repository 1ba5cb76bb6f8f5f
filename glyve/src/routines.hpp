#pragma once
// `Routines`: the table of eight engine routines through which the
// evaluator, realization, layout and the HTML target call each other instead
// of linking to each other. One process-wide table, built on first use.
//
// Only the closure call is typed so far; every other slot is an empty,
// untyped placeholder until the subsystem that implements it gives it its
// type.

#include "glyve/src/forward.hpp"
#include "glyve-utils/src/tracked.hpp"

namespace glyve {

using UntypedRoutine = void (*)();

// Binds the arguments to the closure's parameters and evaluates its body.
using CallClosureRoutine = SourceResult<Value> (*)(const Func& func, const Closure& closure, const Routines& routines,
                                                   Tracked<World> world, Tracked<Introspector> introspector,
                                                   Tracked<Traced> traced, TrackedMut<Sink> sink, Tracked<Route> route,
                                                   Tracked<Context> context, Args args);

struct Routines {
    UntypedRoutine native_rule_map_build = nullptr; // 1
    UntypedRoutine eval_string = nullptr;           // 2
    CallClosureRoutine call_closure = nullptr;      // 3
    UntypedRoutine realize = nullptr;               // 4
    UntypedRoutine layout_frame = nullptr;          // 5
    UntypedRoutine html_module_scope = nullptr;     // 6
    UntypedRoutine html_elem_tag_in_set = nullptr;  // 7
    UntypedRoutine html_styled_color_elem = nullptr; // 8
};

} // namespace glyve
