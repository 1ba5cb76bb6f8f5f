#pragma once
// `Args`: the argument list of a call: its span and a copy-on-write list of
// `Arg` items in source order, positional and named interleaved as written.
//
// A native function never reads the list directly. Its wrapper takes its
// parameters one by one, in declaration order, through the operations
// below, which remove what they take ("positional" means the first item
// without a name; taking it closes the gap, so the rest keep their order);
// then it finishes the list, which fails on the first item nobody took; only
// then does the body run. A list shared with another holder is copied once,
// on the first removal.
//
// Where failures point:
//   - a cast failure: the value span of the item that failed;
//   - "unexpected argument" and "the argument `x` is positional": the span
//     of the whole argument;
//   - "missing argument: x": the span of the argument list.
// The first error ends a wrapper; only `args_all_cast` collects several.

#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-syntax/src/span.hpp"
#include "glyve-utils/src/cow_vec.hpp"

namespace glyve {

struct NativeFunc;
class Scope;

struct Arg {
    std::optional<Str> name; // none for a positional argument
    Value value;
    Span value_span;         // cast failures point here
    Span span;               // the whole argument

    bool is_named() const noexcept { return name.has_value(); }
};

class Args {
public:
    Span span;
    CowVec<Arg> items;
};

inline Value Value::from_args(Args v) noexcept { return make(ValueKind::Args, 0, std::move(v)); }

// A value taken from the arguments with the span of its expression.
template <class T>
struct Spanned {
    T value;
    Span span;
};

// A positional argument built by the engine: both spans are `span`.
Arg arg_positional(Value value, Span span = Span::detached());
Arg arg_named(std::string_view name, Value value, Span span = Span::detached());

// ---------------------------------------------------------------------------
// Taking arguments

namespace detail {
std::optional<std::size_t> args_first_positional(const Args& args) noexcept;
// The cast failure of one item, at its value span.
Diagnostics args_cast_error(Span value_span, HintedString message);
// Takes every positional item out, in order; the named ones stay in theirs.
CowVec<Arg> args_take_positional(Args& args);
} // namespace detail

// "unexpected argument" (": {name}" for a named one) at the first item
// left, if any. The list is released either way.
SourceResult<void> args_finish(Args& args);
// "the argument `{what}` is positional" at a named item called `what`
// (with the hint "try removing `{what}:`"), else "missing argument: {what}"
// at the list's span.
Diagnostics args_missing_error(const Args& args, std::string_view what);

// Removes the first positional item and casts it; none (nothing changed)
// when there is none.
template <class T>
SourceResult<std::optional<Spanned<T>>> args_eat_spanned(Args& args) {
    const std::optional<std::size_t> i = detail::args_first_positional(args);
    if (!i) return std::optional<Spanned<T>>();
    Arg arg = args.items.remove(*i);
    HintedResult<T> cast = Cast<T>::from_value(std::move(arg.value));
    if (!cast) return err(detail::args_cast_error(arg.value_span, std::move(cast).error()));
    return std::optional<Spanned<T>>(Spanned<T>{std::move(cast).value(), arg.value_span});
}

// Removes the first positional item whose value `Cast<T>` accepts, wherever
// it stands, and casts it; the other items keep their order. None (nothing
// changed) when no positional item fits. Constructors that take one
// argument of a telling type from among their components search this way.
template <class T>
SourceResult<std::optional<Spanned<T>>> args_find_spanned(Args& args) {
    for (std::size_t i = 0; i < args.items.size(); ++i) {
        const Arg& item = args.items[i];
        if (item.is_named() || !Cast<T>::castable(item.value)) continue;
        Arg arg = args.items.remove(i);
        HintedResult<T> cast = Cast<T>::from_value(std::move(arg.value));
        if (!cast) return err(detail::args_cast_error(arg.value_span, std::move(cast).error()));
        return std::optional<Spanned<T>>(Spanned<T>{std::move(cast).value(), arg.value_span});
    }
    return std::optional<Spanned<T>>();
}

template <class T>
SourceResult<std::optional<T>> args_find(Args& args) {
    std::optional<Spanned<T>> found = TRY(args_find_spanned<T>(args));
    if (!found) return std::optional<T>();
    return std::optional<T>(std::move(found->value));
}

template <class T>
SourceResult<std::optional<T>> args_eat(Args& args) {
    std::optional<Spanned<T>> taken = TRY(args_eat_spanned<T>(args));
    if (!taken) return std::optional<T>();
    return std::optional<T>(std::move(taken->value));
}

// Like `args_eat`, but a missing item is the error of `args_missing_error`.
template <class T>
SourceResult<Spanned<T>> args_expect_spanned(Args& args, std::string_view what) {
    std::optional<Spanned<T>> taken = TRY(args_eat_spanned<T>(args));
    if (!taken) return err(args_missing_error(args, what));
    return std::move(*taken);
}

template <class T>
SourceResult<T> args_expect(Args& args, std::string_view what) {
    Spanned<T> taken = TRY(args_expect_spanned<T>(args, what));
    return std::move(taken.value);
}

// Removes every named item called `name`, casting each in turn with `cast`
// (a `Value` to a `HintedResult<T>`), and gives the last one's value. The
// first failing cast ends it, at that item's value span, leaving later
// occurrences in the list. This form also gives the last occurrence's value
// span, so that callers can place later range errors at that argument.
template <class T, class F>
SourceResult<std::optional<Spanned<T>>> args_named_spanned_with(Args& args, std::string_view name, F&& cast) {
    std::optional<Spanned<T>> slot;
    std::size_t i = 0;
    while (i < args.items.size()) {
        const Arg& item = args.items[i];
        if (!item.name || item.name->view() != name) {
            ++i;
            continue;
        }
        Arg arg = args.items.remove(i);
        HintedResult<T> one = cast(std::move(arg.value));
        if (!one) return err(detail::args_cast_error(arg.value_span, std::move(one).error()));
        slot = Spanned<T>{std::move(one).value(), arg.value_span};
    }
    return slot;
}

// `args_named_spanned_with` without the span.
template <class T, class F>
SourceResult<std::optional<T>> args_named_with(Args& args, std::string_view name, F&& cast) {
    std::optional<Spanned<T>> spanned = TRY(args_named_spanned_with<T>(args, name, std::forward<F>(cast)));
    if (!spanned) return std::optional<T>();
    return std::optional<T>(std::move(spanned->value));
}

// `args_named_spanned_with` over the type's own cast.
template <class T>
SourceResult<std::optional<Spanned<T>>> args_named_spanned(Args& args, std::string_view name) {
    return args_named_spanned_with<T>(args, name, [](Value value) { return Cast<T>::from_value(std::move(value)); });
}

// `args_named_spanned` without the span.
template <class T>
SourceResult<std::optional<T>> args_named(Args& args, std::string_view name) {
    std::optional<Spanned<T>> spanned = TRY(args_named_spanned<T>(args, name));
    if (!spanned) return std::optional<T>();
    return std::optional<T>(std::move(spanned->value));
}

// Removes every positional item, casting each; named items stay in their
// order. When any cast fails, every failure is returned, in item order.
template <class T>
SourceResult<CowVec<T>> args_all_cast(Args& args) {
    CowVec<Arg> taken = detail::args_take_positional(args);
    CowVec<T> out;
    out.reserve(taken.size());
    Diagnostics errors;
    for (Arg& item : taken.make_mut()) {
        HintedResult<T> cast = Cast<T>::from_value(std::move(item.value));
        if (cast) out.push_back(std::move(cast).value());
        else diagnostics_extend(errors, detail::args_cast_error(item.value_span, std::move(cast).error()));
    }
    if (!errors.empty()) return err(std::move(errors));
    return out;
}

// The members the engine's wrappers use by name.
SourceResult<std::optional<Value>> args_eat_value(Args& args);
SourceResult<std::optional<Content>> args_eat_content(Args& args);
SourceResult<Args> args_expect_args(Args& args, std::string_view what = "self");
SourceResult<Content> args_expect_content(Args& args, std::string_view what = "body");
SourceResult<std::optional<bool>> args_named_bool(Args& args, std::string_view name);
SourceResult<std::optional<Length>> args_named_length(Args& args, std::string_view name);
SourceResult<std::optional<Smart<bool>>> args_named_smart_bool(Args& args, std::string_view name);
SourceResult<std::optional<Smart<Length>>> args_named_smart_length(Args& args, std::string_view name);
SourceResult<std::optional<Rel>> args_named_rel_length(Args& args, std::string_view name);
SourceResult<std::optional<Value>> args_named_value(Args& args, std::string_view name);
SourceResult<CowVec<Content>> args_all_content(Args& args);

// The family by target type. "expect" and "take" are the required
// positional form (`what` names the parameter in "missing argument: {}"),
// "eat" the optional positional one, "named" every occurrence of a name.
SourceResult<Str> args_expect_str(Args& args, std::string_view what);
SourceResult<std::size_t> args_expect_nonzero_usize(Args& args, std::string_view what);
SourceResult<uint32_t> args_expect_u32(Args& args, std::string_view what);
SourceResult<std::optional<Angle>> args_named_angle(Args& args, std::string_view name);
SourceResult<Angle> args_take_angle(Args& args, std::string_view what);
SourceResult<double> args_take_float(Args& args, std::string_view what);
SourceResult<std::optional<int64_t>> args_eat_int(Args& args);
SourceResult<std::optional<Bytes>> args_eat_bytes(Args& args);
SourceResult<std::optional<int64_t>> args_named_i64(Args& args, std::string_view name);
SourceResult<std::optional<std::size_t>> args_named_usize(Args& args, std::string_view name);
SourceResult<std::optional<std::size_t>> args_named_positive_int(Args& args, std::string_view name);
// Every argument called `name` removed in order: none gives none, an
// integer must be at least 1 ("number must be positive"); the last one
// counts, and the first failure ends it, leaving later ones in the list.
SourceResult<std::optional<std::optional<std::size_t>>> named_opt_nonzero_arg(Args& args, std::string_view name);
// The `base` of number conversions, with its span for the range check.
SourceResult<std::optional<Spanned<int64_t>>> args_named_base(Args& args);
// The `message` or `summary` of the assertions: a string or a symbol.
SourceResult<std::optional<Str>> assert_args_take(Args& args, std::string_view name);

// What a named parameter that accepts none (and maybe auto) was given.
enum class ArgGiven : uint8_t { Absent, None, Auto, Value };

struct OptionStrArg {
    ArgGiven given = ArgGiven::Absent; // Absent, None or Value
    Str text;
};

struct OptionContentArg {
    ArgGiven given = ArgGiven::Absent; // any of the four; Auto only for the smart form
    std::optional<Content> content;     // set when `given` is Value
};

// None as none; content, a string or a symbol as content; else the cast
// error naming content and none.
HintedResult<std::optional<Content>> cast_option_content(Value value);

SourceResult<OptionStrArg> args_named_option_str(Args& args, std::string_view name);
SourceResult<OptionContentArg> args_named_option_content(Args& args, std::string_view name);
// Auto as well; the cast error names content, none and auto.
SourceResult<OptionContentArg> args_named_smart_option_content(Args& args, std::string_view name);
SourceResult<CowVec<Bytes>> args_all_bytes(Args& args);

// The children of the sequence constructor: the first positional item,
// required ("children"), an array whose items each cast to content; a bad
// item fails at the array argument.
SourceResult<CowVec<Content>> args_expect_children(Args& args);

// ---------------------------------------------------------------------------
// The item list

// A copy of every item (names, values by their own clone, both spans).
CowVec<Arg> args_items_clone(const CowVec<Arg>& items);
// Room for `additional` more items; a shared list is copied first.
void args_items_reserve(CowVec<Arg>& items, std::size_t additional);
// Cuts the list to `len` items; a shared list is copied first.
void args_items_truncate(CowVec<Arg>& items, std::size_t len);

// The named items as a dictionary: one entry per distinct name, in the
// order of each name's first occurrence, holding its last value.
Dict args_named_dict(const Args& args);

// The key of the arguments method `at`: an index or a name.
struct ArgKey {
    std::variant<int64_t, Str> key;
};

template <>
struct Cast<ArgKey> {
    static bool castable(const Value& value);
    static HintedResult<ArgKey> from_value(Value value);
    static CastInfo info();
};

// "no positional argument at index {} and no default value was specified",
// or "no named argument {} and no default value was specified" (the name
// as a quoted string literal).
Str args_at_missing_error(const ArgKey& key);

// The constructor `arguments`, and the scope of the arguments type.
const NativeFunc& args_constructor();
void args_type_scope(Scope& scope);

} // namespace glyve
