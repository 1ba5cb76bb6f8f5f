#pragma once
// `Func`: a function value, in one of five kinds:
//
//   0 native    a static `NativeFunc` description, never counted
//   1 element   a static element descriptor
//   2 closure   a shared `Closure` record (closure.hpp)
//   3 plugin    a shared `PluginFuncBody` (plugin.hpp)
//   4 with      a shared `WithBody`: an inner function and stored arguments
//
// plus the span of the expression that made it (detached for functions the
// engine makes). 24 bytes: the pointer, the span, the kind; a value holds it
// whole. Copying shares the body of kinds 2-4.
//
// A native function's description is static: name, title, documentation and
// the wrapper that takes the arguments and runs the body. Its parameter
// list, result description and scope are built on first use, once.

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-syntax/src/span.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/tracked.hpp"

namespace glyve {

struct Element;
struct Engine;
class Context;

using NativeWrapper = SourceResult<Value> (*)(Engine& engine, Tracked<Context> context, Args& args);

// One parameter of a native function.
struct ParamInfo {
    std::string_view name;
    std::string_view docs;
    CastInfo input = CastInfo::any();
    Value (*default_value)() = nullptr;
    bool positional = false;
    bool named = false;
    bool variadic = false;
    bool required = false;
    bool settable = false;
};

using ParamRecord = ParamInfo;

struct NativeFuncData {
    std::vector<ParamInfo> params;
    CastInfo returns = CastInfo::any();
    Scope scope;
};

struct NativeFunc {
    std::string_view name;
    std::string_view title;
    std::string_view docs;
    // Search words beside the name; empty for most.
    std::span<const std::string_view> keywords;
    // "Type::method" for a method or constructor, else the markup name;
    // parameter identifiers are built from it (`param_identifier`).
    std::string_view qualified_name;
    // The source file of the defining module, relative to the source tree.
    std::string_view definition_path;
    // Whether the function needs a known context.
    bool contextual = false;
    NativeWrapper wrapper = nullptr;
    // Builders of the parts made on first use; null ones give empty parts.
    std::vector<ParamInfo> (*build_params)() = nullptr;
    CastInfo (*build_returns)() = nullptr;
    void (*build_scope)(Scope& scope) = nullptr;

    mutable std::once_flag data_once;
    mutable const NativeFuncData* data = nullptr;
};

using NativeFuncRecord = NativeFunc;

enum class FuncKind : uint8_t { Native = 0, Element = 1, Closure = 2, Plugin = 3, With = 4 };

class Func {
public:
    static Func native(const NativeFunc& f, Span span = Span::detached()) noexcept {
        return Func(FuncKind::Native, &f, span);
    }
    static Func element(const Element& e, Span span = Span::detached()) noexcept {
        return Func(FuncKind::Element, &e, span);
    }
    // Takes over one reference to a body of kind 2, 3 or 4.
    static Func shared(FuncKind kind, const Counted* body, Span span) noexcept { return Func(kind, body, span); }

    Func(const Func& o) noexcept : ptr_(o.ptr_), span_(o.span_), kind_(o.kind_) {
        if (is_shared()) static_cast<const Counted*>(ptr_)->retain();
    }
    Func(Func&& o) noexcept : ptr_(std::exchange(o.ptr_, nullptr)), span_(o.span_), kind_(o.kind_) {
        o.kind_ = FuncKind::Native;
    }
    Func& operator=(Func o) noexcept {
        std::swap(ptr_, o.ptr_);
        std::swap(span_, o.span_);
        std::swap(kind_, o.kind_);
        return *this;
    }
    ~Func() {
        if (is_shared() && static_cast<const Counted*>(ptr_)->release()) free_body(kind_, ptr_);
    }

    FuncKind kind() const noexcept { return kind_; }
    Span span() const noexcept { return span_; }
    Func spanned(Span span) const {
        Func f(*this);
        f.span_ = span;
        return f;
    }
    bool is_shared() const noexcept { return kind_ >= FuncKind::Closure && ptr_ != nullptr; }
    const NativeFunc& as_native() const noexcept { return *static_cast<const NativeFunc*>(ptr_); }
    const Element& as_element() const noexcept { return *static_cast<const Element*>(ptr_); }
    // The shared body of kinds 2-4, as its `Counted` base.
    const Counted* body() const noexcept { return static_cast<const Counted*>(ptr_); }
    const void* identity() const noexcept { return ptr_; }

private:
    Func(FuncKind kind, const void* ptr, Span span) noexcept : ptr_(ptr), span_(span), kind_(kind) {}
    static void free_body(FuncKind kind, const void* body) noexcept;

    const void* ptr_;
    Span span_;
    FuncKind kind_;
};

static_assert(sizeof(Func) == 24);

inline Value::Value(Func v) noexcept { emplace(ValueKind::Func, static_cast<uint8_t>(v.kind()), std::move(v)); }

// A partially applied function: the inner function and the stored arguments.
struct WithBody : Counted {
    Func inner;
    Args args;

    WithBody(Func f, Args a) noexcept : inner(std::move(f)), args(std::move(a)) {}
};

inline Func func_with(IntrusivePtr<WithBody> body, Span span) noexcept {
    return Func::shared(FuncKind::With, body.leak(), span);
}
inline const WithBody& func_as_with(const Func& f) noexcept { return *static_cast<const WithBody*>(f.body()); }

// The name messages and Debug forms give a function: partial applications
// are looked through; a native or element function has its static name, a
// plugin function its exported name, a closure the name of its definition.
// None for a closure without one.
std::optional<std::string_view> func_name(const Func& f);

// The parts of a native function built on first use.
const NativeFuncData& native_func_data(const NativeFunc& f);

// Parameter records for the natives' parameter lists.
inline ParamInfo param_positional(std::string_view name, std::string_view docs, CastInfo input) {
    ParamInfo p{.name = name, .docs = docs, .input = std::move(input)};
    p.positional = true;
    p.required = true;
    return p;
}
inline ParamInfo param_variadic(std::string_view name, std::string_view docs, CastInfo input) {
    ParamInfo p{.name = name, .docs = docs, .input = std::move(input)};
    p.positional = true;
    p.variadic = true;
    return p;
}
inline ParamInfo param_named(std::string_view name, std::string_view docs, CastInfo input,
                             Value (*default_value)() = nullptr) {
    ParamInfo p{.name = name, .docs = docs, .input = std::move(input), .default_value = default_value};
    p.named = true;
    return p;
}

// "{qualified name}::{parameter}", such as "assert::eq::message" (the
// markup name stands in for a function without a qualified name); the
// receiver is "self_", as in "Angle::to_deg::self_"; hyphens become
// underscores ("Gradient::radial::focal_center").
std::string param_identifier(const NativeFunc& f, const ParamInfo& param);

// The answer of a native whose body a later part of the engine brings: the
// ordinary error "{name}: not available yet" at the call's span.
SourceResult<Value> native_not_available(std::string_view name, const Args& args);

// Turns a callee into a function: functions as they are; symbols through
// the accent and delimiter tables (⌈ is `ceil`, ⌊ is `floor`); types through
// their constructor; anything else fails expecting a function.
HintedResult<Func> func_from_value(Value value);

template <>
struct Cast<Func> {
    static bool castable(const Value& value);
    static HintedResult<Func> from_value(Value value) { return func_from_value(std::move(value)); }
    static CastInfo info();
};

SourceResult<Func> args_expect_func(Args& args, std::string_view what);

// Calls a function. Natives and element constructors finish the arguments
// afterwards too: a call that leaves arguments over fails with "unexpected
// argument" even when the function succeeded (its result is released).
SourceResult<Value> func_call(const Func& f, Engine& engine, Tracked<Context> context, Args args);

// Calls `f` with one positional argument; its spans are the function's.
SourceResult<Value> func_call_with_value(const Func& f, Engine& engine, Tracked<Context> context, Value value);

// An unsigned number as a markup value: an integer below 2^63, else a float
// (markup integers are signed 64-bit).
Value usize_into_value(uint64_t n) noexcept;
// Calls `f` with `n` (`usize_into_value`) as its one positional argument,
// spanned with the function's span.
SourceResult<Value> call_func_with_usize(Engine& engine, Tracked<Context> context, const Func& f, uint64_t n);

// The native `with`: a function with arguments applied ahead of the call's.
const NativeFunc& func_with_native();
// The constructor of the type `type`, and the markup function `repr`.
const NativeFunc& type_constructor_native();
const NativeFunc& repr_native();
// The scope of the function type: `with`, `where`.
void func_type_scope(Scope& scope);

} // namespace glyve
