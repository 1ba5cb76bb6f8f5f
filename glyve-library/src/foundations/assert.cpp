/*
 * Provides native functions that check a condition, compare two values, abort with a message or
 * report a location in the document. A wrapper first takes its arguments out of `Args` and calls
 * `args_finish`, and only then decides on none, a location or an error placed at the call's span.
 * Error texts that include user data are built up under the string size cap. Constant descriptors
 * join each wrapper to its documentation and parameter builders, and the accessors at the end hand
 * out references to those descriptors.
 */
#include "glyve-library/src/foundations/assert.hpp"

#include <string>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/limits.hpp"
#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/resolve.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"

namespace glyve {

namespace {

Diagnostics assert_at(Span span, HintedString message) { return hinted_error_at(span, std::move(message)); }
Diagnostics assert_at(Span span, std::string_view message) { return assert_at(span, hinted_from_message(message)); }

// Appends text under the string cap; false (and nothing written) past it.
bool append_capped(std::string& out, std::string_view text) {
    // A text that lands exactly on the cap is still accepted. The test comes before the append, so
    // a refused piece leaves `out` as it was.
    if (out.size() + text.size() > kMaxStringBytes) return false;
    out += text;
    return true;
}

// The repr of `value` appended; the failure's message when it cannot be.
Result<void, HintedString> append_repr(std::string& out, const Value& value) {
    // There are two ways to fail: the value's repr cannot be produced, or it does not fit. Either
    // way only a message is returned, and the caller adds the span.
    Result<Str, Str> repr = try_repr_value(value);
    if (!repr) return err(hinted_from_message(std::move(repr).error()));
    if (!append_capped(out, repr->view())) return err(size_limit_message("string"));
    return {};
}

enum class Expect : uint8_t { Equal, NotEqual };

// Shared body of `eq` and `ne`, which differ only in the outcome that passes and in the wording.
SourceResult<Value> compare_assertion(Args& args, Expect expect) {
    const Span call_span = args.span;
    Value left = TRY(args_expect<Value>(args, "left"));
    Value right = TRY(args_expect<Value>(args, "right"));
    std::optional<Str> message = TRY(assert_args_take(args, "message"));
    TRY(args_finish(args));
    // Passes when the outcome of the comparison matches the wanted one. With 1 and 2, `ne` has
    // false == false and returns none, while `eq` has false == true and goes on to build the
    // error.
    if (value_eq(left, right) == (expect == Expect::Equal)) return Value::none();

    std::string text = expect == Expect::Equal ? "equality assertion failed: " : "inequality assertion failed: ";
    // A custom message replaces the two representations, so neither value's repr is computed on
    // this path.
    if (message) {
        if (!append_capped(text, message->view())) return err(assert_at(call_span, size_limit_message("string")));
        return err(assert_at(call_span, text));
    }
    // The fixed words are added without a check, but the capped append that follows counts them,
    // so a finished text stays within the limit. Comparing 1 and 2 gives "equality assertion
    // failed: value 1 was not equal to 2".
    text += "value ";
    if (auto r = append_repr(text, left); !r) return err(assert_at(call_span, std::move(r).error()));
    text += expect == Expect::Equal ? " was not equal to " : " was equal to ";
    if (auto r = append_repr(text, right); !r) return err(assert_at(call_span, std::move(r).error()));
    return err(assert_at(call_span, text));
}

SourceResult<Value> eq_wrapper(Engine&, Tracked<Context>, Args& args) { return compare_assertion(args, Expect::Equal); }
SourceResult<Value> ne_wrapper(Engine&, Tracked<Context>, Args& args) {
    return compare_assertion(args, Expect::NotEqual);
}

SourceResult<Value> assert_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    const bool condition = TRY(args_expect<bool>(args, "condition"));
    std::optional<Str> message = TRY(assert_args_take(args, "message"));
    // Runs before the condition is looked at, so a wrong argument is reported even when the
    // assertion would hold.
    TRY(args_finish(args));
    if (condition) return Value::none();
    if (!message) return err(assert_at(call_span, "assertion failed"));
    std::string text = "assertion failed: ";
    if (!append_capped(text, message->view())) return err(assert_at(call_span, size_limit_message("string")));
    return err(assert_at(call_span, text));
}

// Ends in an error on every path. With no values the text is just "panicked"; with the string a
// and the integer 1 it is "panicked with: a, 1".
SourceResult<Value> panic_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    CowVec<Value> values = TRY(args_all_cast<Value>(args));
    TRY(args_finish(args));
    std::string text = "panicked";
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += i == 0 ? " with: " : ", ";
        const Value& v = values[i];
        // Strings go in as they are, without the quotes a repr would add; other kinds go through
        // their repr.
        if (v.is(ValueKind::Str)) {
            if (!append_capped(text, v.str().view())) return err(assert_at(call_span, size_limit_message("string")));
        } else if (auto r = append_repr(text, v); !r) {
            return err(assert_at(call_span, std::move(r).error()));
        }
    }
    return err(assert_at(call_span, text));
}

SourceResult<Value> here_wrapper(Engine&, Tracked<Context> context, Args& args) {
    const Span call_span = args.span;
    TRY(args_finish(args));
    // Fails when the context can supply no location; the message and its hints are then attached
    // to this call.
    HintedResult<Location> location = tracked_context_location(context);
    if (!location) return err(assert_at(call_span, std::move(location).error()));
    return location_value(*location);
}

SourceResult<Value> locate_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    const Span call_span = args.span;
    LocatableSelector selector = TRY(args_expect_locatable_selector(args, "selector"));
    TRY(args_finish(args));
    // Resolution already returns full diagnostics, so they are passed on unchanged. The call span
    // is handed over for its use.
    const Location location = TRY(locatable_selector_resolve_unique(selector, engine, context, call_span));
    return location_value(location);
}

CastInfo location_info() { return CastInfo::of_type(kLocationType); }

// Used by both `eq` and `ne`. The names must agree with those that `compare_assertion` asks for,
// since the two lists are kept separately.
std::vector<ParamInfo> compare_params() {
    return {param_positional("left", "The first value to compare.", CastInfo::any()),
            param_positional("right", "The second value to compare.", CastInfo::any()),
            param_named("message", "An optional message to display on error instead of the representations of the "
                                   "compared values.",
                        str_info())};
}
std::vector<ParamInfo> assert_params() {
    return {param_positional("condition", "The condition that must be true for the assertion to pass.",
                             CastInfo::of_kind(ValueKind::Bool)),
            param_named("message", "The error message when the assertion fails.", str_info())};
}
std::vector<ParamInfo> panic_params() {
    return {param_variadic("values", "The values to panic with and display to the user.", CastInfo::any())};
}
std::vector<ParamInfo> locate_params() {
    return {param_positional("selector", "A selector that should match exactly one element.",
                             Cast<LocatableSelector>::info())};
}

// Declared ahead because `kAssert` stores its address, while the body refers to `kAssertEq` and
// `kAssertNe` and is defined after the descriptors.
void assert_scope(Scope& scope);

constinit const NativeFunc kAssertEq{.name = "eq",
                                     .title = "Assert Equal",
                                     .docs = "Ensures that two values are equal.",
                                     .qualified_name = "assert::eq",
                                     .wrapper = &eq_wrapper,
                                     .build_params = &compare_params,
                                     .build_returns = &none_info};
constinit const NativeFunc kAssertNe{.name = "ne",
                                     .title = "Assert Not Equal",
                                     .docs = "Ensures that two values are not equal.",
                                     .qualified_name = "assert::ne",
                                     .wrapper = &ne_wrapper,
                                     .build_params = &compare_params,
                                     .build_returns = &none_info};
// The scope builder is what makes `eq` and `ne` reachable as members of `assert`.
constinit const NativeFunc kAssert{.name = "assert",
                                   .title = "Assert",
                                   .docs = "Ensures that a condition is fulfilled.",
                                   .qualified_name = "assert",
                                   .wrapper = &assert_wrapper,
                                   .build_params = &assert_params,
                                   .build_returns = &none_info,
                                   .build_scope = &assert_scope};
// Sets no return builder, in keeping with a wrapper that never produces a value.
constinit const NativeFunc kPanic{.name = "panic",
                                  .title = "Panic",
                                  .docs = "Fails with an error.",
                                  .qualified_name = "panic",
                                  .wrapper = &panic_wrapper,
                                  .build_params = &panic_params};
// Marked contextual because the wrapper reads the location from its context. It takes no
// arguments, so there is no parameter builder.
constinit const NativeFunc kHere{.name = "here",
                                 .title = "Here",
                                 .docs = "Provides the current location in the document.",
                                 .qualified_name = "here",
                                 .contextual = true,
                                 .wrapper = &here_wrapper,
                                 .build_returns = &location_info};
constinit const NativeFunc kLocate{.name = "locate",
                                   .title = "Locate",
                                   .docs = "Determines the location of an element in the document.",
                                   .qualified_name = "locate",
                                   .contextual = true,
                                   .wrapper = &locate_wrapper,
                                   .build_params = &locate_params,
                                   .build_returns = &location_info};

void assert_scope(Scope& scope) {
    scope_define(scope, "eq", Value(Func::native(kAssertEq)));
    scope_define(scope, "ne", Value(Func::native(kAssertNe)));
}

} // namespace

// The descriptors have internal linkage, so other code reaches them through these accessors. They
// have static storage duration, so the references stay valid for the whole run.
const NativeFunc& assert_native() { return kAssert; }
const NativeFunc& assert_eq_native() { return kAssertEq; }
const NativeFunc& assert_ne_native() { return kAssertNe; }
const NativeFunc& panic_native() { return kPanic; }
const NativeFunc& here_native() { return kHere; }
const NativeFunc& locate_native() { return kLocate; }

} // namespace glyve
