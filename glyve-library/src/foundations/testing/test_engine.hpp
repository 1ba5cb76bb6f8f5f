#pragma once
// Test-only: an `Engine` for calling functions in unit tests. The host is
// absent (the functions under test pass it on without touching it; a call
// to it aborts the test); the
// library holds empty modules and this engine's own routines table, which a
// test may fill; the introspector is the empty one; sink, route, traced span
// and context are real and empty.

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/module.hpp"
#include "glyve-library/src/foundations/plain_text.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/sink.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve/src/engine.hpp"
#include "glyve/src/library.hpp"
#include "glyve/src/routines.hpp"
#include "glyve/src/world.hpp"

namespace glyve::testing {

// The host of a test engine: the functions under test pass it on without
// touching it, so any use of it is a fault of the test, which it stops.
class AbsentWorld final : public World {
public:
    LibraryRef library() const override { absent("library"); }
    const FontBook& book() const override { absent("book"); }
    FileId main() const override { absent("main"); }
    FileResult source(FileId) const override { absent("source"); }
    BytesResult file(FileId) const override { absent("file"); }
    std::optional<Font> font(uint64_t) const override { absent("font"); }
    std::optional<Datetime> today(std::optional<int64_t>) const override { absent("today"); }

private:
    [[noreturn]] static void absent(const char* operation) {
        std::fprintf(stderr, "test engine: the absent host was asked for %s\n", operation);
        std::abort();
    }
};

class TestEngine {
public:
    Routines routines;
    Library library{module_new("global", Scope()), module_new("math", Scope()), Binding(), {}, &routines, {}, {}};
    HashSlot128 library_hash;
    Sink sink;
    Traced traced;
    Context context_value;
    AbsentWorld world;
    Engine engine{Tracked<World>(world),
                  LibraryRef(library, library_hash),
                  Tracked<Introspector>(empty_introspector()),
                  Tracked<Traced>(traced),
                  TrackedSink(sink),
                  Route()};

    Tracked<Context> context() const { return Tracked<Context>(context_value); }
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

// The plain text of content, as a string to compare.
inline std::string plain(const Content& c) {
    Str out;
    content_plain_text_into(c, out);
    return out.to_string();
}

} // namespace glyve::testing
