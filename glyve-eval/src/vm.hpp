#pragma once
// `Vm`: the evaluation machine of one evaluation (a file, a string, a
// closure call), and `FlowEvent`, the pending break, continue or return it
// carries between evaluator functions.
//
// A flow event is no error: body evaluators stop at it, loops consume break
// and continue, closure calls consume return, and whatever is still pending
// at the end of a file or string becomes its `flow_event_error`.
//
// The machine lives on the stack of the evaluation that owns it and is
// neither copied nor moved: nested route segments point into its engine's
// route. It is single-threaded.

#include <optional>

#include "glyve-eval/src/scopes.hpp"
#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/route.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

struct FlowEvent {
    enum class Kind : uint8_t { Break, Continue, Return };
    Kind kind = Kind::Break;
    Span span;
    // Return only: the value (absent for a bare `return`), and whether the
    // return has passed a conditional or a loop.
    std::optional<Value> value;
    bool conditional = false;

    static FlowEvent break_(Span span) { return {Kind::Break, span, std::nullopt, false}; }
    static FlowEvent continue_(Span span) { return {Kind::Continue, span, std::nullopt, false}; }
    static FlowEvent return_(Span span, std::optional<Value> value) { return {Kind::Return, span, std::move(value), false}; }
};

// "cannot break outside of loop", "cannot continue outside of loop" or
// "cannot return outside of function" at the event's span.
SourceDiagnostic flow_event_error(const FlowEvent& event);

// The surfaces a machine's engine is built from; the route segment is made
// in place under `outer`.
struct EngineParts {
    Tracked<World> world;
    LibraryRef library;
    Tracked<Introspector> introspector;
    Tracked<Traced> traced;
    TrackedSink sink;
    Tracked<Route> outer;
    std::optional<FileId> file;
};

struct Vm {
    // `vm_new`: no pending event; `inspected` is the traced span when it lies
    // in the file of `span` (asked through the engine's traced handle).
    Vm(const EngineParts& parts, Tracked<Context> context, Scopes scopes, Span span);
    Vm(const Vm&) = delete;
    Vm& operator=(const Vm&) = delete;

    std::optional<FlowEvent> flow;
    Scopes scopes;
    Engine engine;
    Tracked<Context> context;
    std::optional<Span> inspected;
};

} // namespace glyve
