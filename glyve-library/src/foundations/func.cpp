/*
 * Turns callee values into functions, runs calls for the five function kinds, and defines the
 * natives `with`, `type` and `repr`. A callee goes through func_from_value to a Func; func_call
 * then branches on its kind and hands over one Args list. Native wrappers and element constructors
 * take what they use out of that list by reference, and args_finish turns whatever remains into an
 * error. Closures go through a routine in the engine, and partial applications are flattened into
 * one list before func_call runs again on the inner function.
 */
#include "glyve-library/src/foundations/func.hpp"

#include "glyve-library/src/foundations/closure.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/lr.hpp"
#include "glyve-library/src/foundations/plugin.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/foundations/symbol.hpp"
#include "glyve-utils/src/stack.hpp"
#include "glyve/src/engine.hpp"
#include "glyve/src/routines.hpp"

namespace glyve {

// Runs from ~Func when the last reference is released. The pointer was stored as a `Counted*`, so
// it is cast back to that base first and then to the record the kind names; a kind that does not
// match the body would delete the wrong type.
void Func::free_body(FuncKind kind, const void* body) noexcept {
    const auto* counted = static_cast<const Counted*>(body);
    switch (kind) {
    case FuncKind::Closure: delete static_cast<const Closure*>(counted); break;
    case FuncKind::Plugin: delete static_cast<const PluginFuncBody*>(counted); break;
    case FuncKind::With:
        // Partial applications nest (`f.with(1).with(2)...` in a loop), and
        // each body releases the next: every level checks the stack first.
        grow_stack([counted]() noexcept { delete static_cast<const WithBody*>(counted); });
        break;
    // Static descriptions are not counted: is_shared is false for them, so ~Func does not get here
    // with these kinds.
    case FuncKind::Native:
    case FuncKind::Element: break;
    }
}

std::optional<std::string_view> closure_name(const Closure& closure) {
    if (closure.origin != ClosureOrigin::Expression) return std::nullopt;
    const SyntaxNode& node = closure.node;
    if (node.kind() != SyntaxKind::Closure) return std::nullopt;
    // The name is read from the syntax: the identifier has to be the first child of the closure
    // node, and a closure that starts with anything else has no name.
    const auto children = node.children();
    // A warning around the identifier reports the identifier's kind.
    if (children.empty() || children[0].kind() != SyntaxKind::Ident) return std::nullopt;
    return children[0].text();
}

std::optional<std::string_view> func_name(const Func& f) {
    // Walks the chain with a pointer instead of recursing or copying, so a long chain costs
    // neither stack nor reference counts.
    const Func* inner = &f;
    while (inner->kind() == FuncKind::With) inner = &func_as_with(*inner).inner;
    switch (inner->kind()) {
    case FuncKind::Native: return inner->as_native().name;
    case FuncKind::Element: return inner->as_element().name;
    case FuncKind::Closure: return closure_name(func_as_closure(*inner));
    case FuncKind::Plugin: return func_as_plugin(*inner).name.view();
    // The loop above has already stepped past this kind; the case keeps the switch complete.
    case FuncKind::With: break;
    }
    return std::nullopt;
}

const NativeFuncData& native_func_data(const NativeFunc& f) {
    // Threads that ask at the same time wait here until one of them has set `data`, so the read
    // afterwards sees a finished record. A builder must not ask for the data of the function it is
    // building, because the flag is still in progress then.
    std::call_once(f.data_once, [&f] {
        // Built once and kept for the run, like the description itself.
        auto* data = new NativeFuncData();
        // A null builder leaves the member's default: without build_returns the result is
        // CastInfo::any(), without build_params the list is empty.
        if (f.build_params) data->params = f.build_params();
        if (f.build_returns) data->returns = f.build_returns();
        if (f.build_scope) f.build_scope(data->scope);
        f.data = data;
    });
    return *f.data;
}

Result<Bytes, Str> plugin_call(const PluginFuncBody&, std::span<const Bytes>) {
    return err(Str("plugins are not supported yet"));
}

std::string param_identifier(const NativeFunc& f, const ParamInfo& param) {
    // For `with`, which sets no qualified name, the receiver's identifier comes out as
    // "with::self_".
    std::string out(f.qualified_name.empty() ? f.name : f.qualified_name);
    out += "::";
    // Hyphens of markup names are underscores here ("focal-center" is
    // "focal_center"), as in the qualified names.
    for (const char c : param.name) out += c == '-' ? '_' : c;
    // The receiver's identifier keeps the trailing underscore of the
    // documentation's naming, where a bare "self" is reserved.
    if (param.name == "self") out += "_";
    return out;
}

SourceResult<Value> native_not_available(std::string_view name, const Args& args) {
    Str message(name);
    message.append(": not available yet");
    return err(hinted_error_at(args.span, hinted_from_message(std::move(message))));
}

// ---------------------------------------------------------------------------
// Callees

bool Cast<Func>::castable(const Value& v) {
    // Checks the kind alone. The symbol x passes here, while func_from_value still answers it with
    // an error because no function belongs to it.
    return v.is(ValueKind::Func) || v.is(ValueKind::Symbol) || v.is(ValueKind::Type);
}
// Names functions alone, so a failed cast of 1 reads "expected function, found integer", with no
// mention of symbols or types.
CastInfo Cast<Func>::info() { return CastInfo::of_kind(ValueKind::Func); }

// Functions made here from a symbol or a type carry a detached span, the default of Func::native;
// a function value keeps its own.
HintedResult<Func> func_from_value(Value value) {
    switch (value.kind()) {
    case ValueKind::Func: return value.func();
    case ValueKind::Symbol: {
        const std::string_view text = symbol_select_variant(value.symbol());
        if (const NativeFunc* f = symbol_function(text)) return Func::native(*f);
        Str message("symbol ");
        message.append(text);
        message.append(" is not callable");
        return err(hinted_from_message(std::move(message)));
    }
    case ValueKind::Type: {
        const Type& type = value.type();
        if (const NativeFunc* ctor = type_constructor(type)) return Func::native(*ctor);
        Str message("type ");
        message.append(type.long_name);
        message.append(" does not have a constructor");
        return err(hinted_from_message(std::move(message)));
    }
    default: return err(cast_info_error(Cast<Func>::info(), value));
    }
}

// ---------------------------------------------------------------------------
// Calls

namespace {

// The engine is taken apart here: the routine receives its members one by one, and not the Engine
// itself.
SourceResult<Value> call_closure(const Func& f, Engine& engine, Tracked<Context> context, Args args) {
    const Routines& routines = engine.routines();
    // An engine without the routine gives an ordinary error instead of a call through a null
    // pointer.
    if (!routines.call_closure) return native_not_available("closure call", args);
    return routines.call_closure(f, func_as_closure(f), engine.library, engine.world, engine.introspector,
                                 engine.traced, engine.sink, route_track(engine.route), context, std::move(args));
}

SourceResult<Value> call_plugin(const Func& f, Args& args) {
    // Converts before calling, so an argument that is not bytes ends the call here; two integers
    // give two errors.
    CowVec<Bytes> inputs = TRY(args_all_bytes(args));
    Result<Bytes, Str> out = plugin_call(func_as_plugin(f), inputs.as_span());
    if (!out) return err(hinted_error_at(args.span, hinted_from_message(std::move(out).error())));
    // Leftovers are checked after a successful plugin call; when plugin_call fails, its own error
    // is the one reported.
    TRY(args_finish(args));
    return Value(std::move(out).value());
}

// A partial application calls its inner function with the stored items
// followed by the call's; nested ones unfold from the outside in, each
// level taking the inner function's span when the list's is detached.
// Unfolded in one pass, so a chain of any length costs its items once.
SourceResult<Value> func_call_with(const Func& f, Engine& engine, Tracked<Context> context, Args args) {
    // These bodies are borrowed, not retained: `f` holds the outermost one and each holds the
    // next, so `f` has to outlive the call. `callee` ends up pointing into the same chain.
    std::vector<const WithBody*> chain;
    std::size_t total = args.items.size();
    Span span = args.span;
    const Func* callee = &f;
    while (callee->kind() == FuncKind::With) {
        const WithBody& with = func_as_with(*callee);
        chain.push_back(&with);
        total += with.args.items.size();
        if (span.is_detached()) span = with.inner.span();
        callee = &with.inner;
    }
    Args merged;
    merged.span = span;
    merged.items.reserve(total);
    // The chain was collected outermost first, so it is read backwards. For f.with(1).with(2)
    // called with 3, `chain` holds the body storing 2, then the one storing 1, and `merged`
    // becomes 1, 2, 3.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // Copied, not moved: other copies of the function share these stored items and may be
        // called again.
        for (const Arg& item : (*it)->args.items) merged.items.push_back(item);
    }
    for (Arg& item : args.items.make_mut()) merged.items.push_back(std::move(item));
    args.items.clear();
    // `callee` is no longer a partial application here, so func_call does not lead straight back
    // into this function.
    return func_call(*callee, engine, context, std::move(merged));
}

} // namespace

SourceResult<Value> func_call(const Func& f, Engine& engine, Tracked<Context> context, Args args) {
    switch (f.kind()) {
    case FuncKind::Native: {
        // The wrapper removes what it reads from `args`, which is how the check below can tell
        // what was left over.
        Value out = TRY(f.as_native().wrapper(engine, context, args));
        TRY(args_finish(args));
        return out;
    }
    case FuncKind::Element: {
        Content out = TRY(f.as_element().construct(engine, args));
        TRY(args_finish(args));
        return Value(std::move(out));
    }
    case FuncKind::Closure: return call_closure(f, engine, context, std::move(args));
    case FuncKind::Plugin: return call_plugin(f, args);
    case FuncKind::With: return func_call_with(f, engine, context, std::move(args));
    }
    // Each case above returns, so this is reached only by a kind value outside the enumeration.
    glyve_fault("function of an unknown kind");
}

SourceResult<Value> func_call_with_value(const Func& f, Engine& engine, Tracked<Context> context, Value value) {
    Args args;
    args.span = f.span();
    args.items.push_back(Arg{std::nullopt, std::move(value), f.span(), f.span()});
    return func_call(f, engine, context, std::move(args));
}

Value usize_into_value(uint64_t n) noexcept {
    // INT64_MAX is 2^63 - 1, which stays an integer, while 2^63 becomes 9223372036854775808.0.
    // Beyond that a double cannot hold every integer, so large numbers may be rounded.
    if (n > static_cast<uint64_t>(INT64_MAX)) return Value::float64(static_cast<double>(n));
    return Value::integer(static_cast<int64_t>(n));
}

SourceResult<Value> call_func_with_usize(Engine& engine, Tracked<Context> context, const Func& f, uint64_t n) {
    return func_call_with_value(f, engine, context, usize_into_value(n));
}

// ---------------------------------------------------------------------------
// `with`, `type`, `repr`

namespace {

SourceResult<Value> with_wrapper(Engine&, Tracked<Context>, Args& args) {
    // Takes the receiver out first, so that what remains is just the arguments to store.
    Func inner = TRY(args_expect_func(args, "self"));
    // Everything else is stored as it is; the call's list is left empty.
    Args stored;
    stored.span = args.span;
    stored.items = std::move(args.items);
    // func_call runs args_finish after this wrapper, and an item still in the list would fail the
    // call.
    args.items.clear();
    // Read before `inner` is moved into the body; the new function carries the span of the one it
    // wraps.
    const Span span = inner.span();
    return Value(func_with(make_counted<WithBody>(std::move(inner), std::move(stored)), span));
}

std::vector<ParamInfo> with_params() {
    std::vector<ParamInfo> params;
    params.push_back(param_positional("self", "", Cast<Func>::info()));
    params.push_back(param_variadic("arguments", "The arguments to apply to the function.", CastInfo::any()));
    return params;
}
CastInfo func_func_returns() { return Cast<Func>::info(); }

// `constinit` has the description ready before any dynamic initialisation runs. Func::native keeps
// its address, so natives can be told apart by comparing addresses.
constinit const NativeFunc kWith{
    .name = "with",
    .title = "With",
    .docs = "Returns a new function that has the given arguments pre-applied.",
    .wrapper = &with_wrapper,
    .build_params = &with_params,
    .build_returns = &func_func_returns,
};

SourceResult<Value> type_wrapper(Engine&, Tracked<Context>, Args& args) {
    Value value = TRY(args_expect<Value>(args, "value"));
    // Finishing before the work makes a call with extra arguments fail early; the second check in
    // func_call then finds an empty list.
    TRY(args_finish(args));
    return Value(value_type(value));
}

std::vector<ParamInfo> type_params() {
    std::vector<ParamInfo> params;
    params.push_back(param_positional("value", "The value whose type's to determine.", CastInfo::any()));
    return params;
}
CastInfo type_returns() { return CastInfo::of_kind(ValueKind::Type); }

constinit const NativeFunc kTypeConstructor{
    .name = "type",
    .title = "Construct",
    .docs = "Determines a value's type.\n\n"
            "```example\n"
            "#type(12) \\\n"
            "#type(14.7) \\\n"
            "#type(\"hello\") \\\n"
            "#type(<glacier>) \\\n"
            "#type([Hi]) \\\n"
            "#type(x => x + 1) \\\n"
            "#type(type)\n"
            "```",
    .wrapper = &type_wrapper,
    .build_params = &type_params,
    .build_returns = &type_returns,
};

SourceResult<Value> repr_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    Value value = TRY(args_expect<Value>(args, "value"));
    TRY(args_finish(args));
    // A value sharing sub-values can represent past the string cap.
    Result<Str, Str> text = try_repr_value(value);
    // The failure concerns the whole result, so it is reported at the call and not at the value.
    if (!text) return err(hinted_error_at(call_span, hinted_from_message(std::move(text).error())));
    return Value(std::move(text).value());
}

std::vector<ParamInfo> repr_params() {
    std::vector<ParamInfo> params;
    params.push_back(param_positional("value", "The value whose string representation to produce.", CastInfo::any()));
    return params;
}
CastInfo str_returns() { return CastInfo::of_kind(ValueKind::Str); }

constinit const NativeFunc kRepr{
    .name = "repr",
    .title = "Representation",
    .docs = "Returns the string representation of a value.",
    .wrapper = &repr_wrapper,
    .build_params = &repr_params,
    .build_returns = &str_returns,
};

} // namespace

const NativeFunc& func_with_native() { return kWith; }
const NativeFunc& type_constructor_native() { return kTypeConstructor; }
const NativeFunc& repr_native() { return kRepr; }

void func_type_scope(Scope& scope) {
    scope_define(scope, "with", Value(Func::native(kWith)));
    scope_define(scope, "where", Value(Func::native(func_where_native())));
}

SourceResult<Func> args_expect_func(Args& args, std::string_view what) { return args_expect<Func>(args, what); }

} // namespace glyve
