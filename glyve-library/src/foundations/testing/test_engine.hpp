#pragma once
// Test-only: an `Engine` whose hosts are absent, for calling functions in
// unit tests. The world, introspector, traced span, route and context are
// handles to objects no test reaches (the functions under test pass them on
// without touching them), so they point at inert storage; the sink is real.
// The closure routine can be set per test.

#include <cstddef>

#include "glyve-library/src/diag/sink.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve/src/engine.hpp"
#include "glyve/src/routines.hpp"

namespace glyve::testing {

// A handle target that is never read.
template <class T>
const T& absent_host() {
    alignas(64) static const unsigned char storage[256] = {};
    return *reinterpret_cast<const T*>(static_cast<const void*>(storage));
}

class TestEngine {
public:
    Routines routines;
    Sink sink;
    Engine engine{routines,
                  Tracked<World>(absent_host<World>()),
                  Tracked<Introspector>(absent_host<Introspector>()),
                  Tracked<Traced>(absent_host<Traced>()),
                  TrackedMut<Sink>(sink),
                  Tracked<Route>(absent_host<Route>())};

    Tracked<Context> context() const { return Tracked<Context>(absent_host<Context>()); }
    SourceResult<Value> call(const Func& f, Args args) { return func_call(f, engine, context(), std::move(args)); }
};

// An argument list built from items, with the list's span.
inline Args args_of(std::initializer_list<Arg> items, Span span = Span::detached()) {
    Args args;
    args.span = span;
    for (const Arg& item : items) args.items.push_back(item);
    return args;
}

// The message of the only error of a failed result.
template <class T>
std::string only_error(const SourceResult<T>& r) {
    if (r) return "<no error>";
    if (r.error().size() != 1) return "<" + std::to_string(r.error().size()) + " errors>";
    return r.error()[0].message.to_string();
}

} // namespace glyve::testing
