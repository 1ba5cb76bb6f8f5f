#pragma once
// Test-only: values built by the evaluator from code, argument lists of
// such values, and the texts of errors, for the grid folder's tests.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "glyve-eval/src/eval.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve::grid_test {

// The value of `code` in code mode with the standard library; a failure
// fails the test and gives none.
inline Value eval(std::string_view code) {
    static const testing::MemoryWorld* world = new testing::MemoryWorld();
    Sink sink;
    const Context context;
    const Route route;
    SourceResult<Value> out = eval_string(Tracked<World>(*world), world->library(), TrackedSink(sink),
                                          Tracked<Introspector>(empty_introspector()), Tracked<Context>(context),
                                          Tracked<Route>(route), Str(code), EvalSpan::single(Span::detached()),
                                          EvalMode::Code, Scope());
    if (!out) {
        ADD_FAILURE() << "evaluating " << code << ": " << out.error()[0].message.to_string();
        return Value::none();
    }
    return std::move(out).value();
}

inline std::string repr(const Value& v) { return repr_value(v).to_string(); }

// The Debug form and the hash of an element.
inline std::string debug_of(const Content& c) {
    DebugFormatter f;
    debug_content(c, f);
    return f.take();
}

inline Hash128 hash_of(const Content& c) {
    Sip13Hasher128 h;
    content_hash(c, h);
    return h.finish128();
}

// Named arguments whose values are evaluated from code; the i-th one's value
// span is `Span::from_raw(i + 1)`.
inline Args named_args(std::initializer_list<std::pair<std::string_view, std::string_view>> items) {
    Args args;
    uint64_t i = 0;
    for (const auto& [name, code] : items) {
        ++i;
        args.items.push_back(Arg{Str(name), eval(code), Span::from_raw(i), Span::detached()});
    }
    return args;
}

template <class T>
std::string message_of(const HintedResult<T>& r) {
    return r ? std::string("ok") : r.error()[0].to_string();
}

template <class T>
std::string message_of(const SourceResult<T>& r) {
    return r ? std::string("ok") : r.error()[0].message.to_string();
}

// Styles that set the text size.
inline Styles text_size_styles(Abs size) {
    Styles list;
    list.push_back(StyleEntry(Style(Property{&TextElem::kElement, kTextSizeField,
                                             PropertyValue::of<TextSize>(TextSize{Length{size, Em::zero()}}),
                                             Span::detached()})));
    return list;
}

} // namespace glyve::grid_test
