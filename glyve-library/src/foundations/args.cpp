/*
 * Implements the taking and checking of call arguments, and the `arguments` type with its methods.
 * Callers remove the items they need from `Args::items`; args_finish then rejects what is left, so
 * it has to run after the last take. The method wrappers follow that path: take self and the other
 * parameters, finish, then work on the values taken out. A value that fails its cast is reported
 * at its own span, a missing argument at the span of the list or of an item wrongly given by name.
 * Constant records tie the wrappers to their names and parameter builders, and args_type_scope
 * registers the methods.
 */
#include "glyve-library/src/foundations/args.hpp"

#include <string>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/repr.hpp"

namespace glyve {

// The one span given fills both span fields, so errors about the argument and errors about its
// value point to the same place.
Arg arg_positional(Value value, Span span) { return Arg{std::nullopt, std::move(value), span, span}; }
Arg arg_named(std::string_view name, Value value, Span span) { return Arg{Str(name), std::move(value), span, span}; }

namespace detail {

// Gives an index rather than a pointer because callers go on to remove the item from the list.
// Named items are passed over: in (x: 1, 2) the result is 1.
std::optional<std::size_t> args_first_positional(const Args& args) noexcept {
    for (std::size_t i = 0; i < args.items.size(); ++i) {
        if (!args.items[i].name) return i;
    }
    return std::nullopt;
}

Diagnostics args_cast_error(Span value_span, HintedString message) {
    return hinted_error_at(value_span, std::move(message));
}

// Splits the list in one pass and keeps the relative order on both sides: (a, x: b, c) returns (a,
// c) and leaves (x: b) in args.
CowVec<Arg> args_take_positional(Args& args) {
    CowVec<Arg> taken;
    CowVec<Arg> kept;
    // The items are moved out one by one, so the old list holds moved-from items until the
    // assignment below replaces it.
    for (Arg& item : args.items.make_mut()) (item.name ? kept : taken).push_back(std::move(item));
    args.items = std::move(kept);
    return taken;
}

} // namespace detail

// Empties the list whether or not it reports an error. With several items left over, the first one
// alone is named: (x: 1, y: 2) gives "unexpected argument: x".
SourceResult<void> args_finish(Args& args) {
    CowVec<Arg> items = std::move(args.items);
    // A moved-from list has no promised content; the clear makes it definitely empty for whoever
    // looks at args next.
    args.items.clear();
    if (items.empty()) return {};
    const Arg& first = items[0];
    Str message("unexpected argument");
    if (first.name) {
        message.append(": ");
        message.append(first.name->view());
    }
    return err(hinted_error_at(first.span, hinted_from_message(std::move(message))));
}

// Looks first for an item that was passed by name although the parameter is positional. For
// `children: (..)` the message is "the argument `children` is positional" with the hint "try
// removing `children:`", placed at that item. Otherwise the plain message is placed at the span of
// the whole list. The list itself is not changed.
Diagnostics args_missing_error(const Args& args, std::string_view what) {
    for (const Arg& item : args.items) {
        if (!item.name || item.name->view() != what) continue;
        Str message("the argument `");
        message.append(what);
        message.append("` is positional");
        Str hint("try removing `");
        hint.append(what);
        hint.append(":`");
        HintedString hinted = hinted_from_message(std::move(message));
        hinted.push_back(std::move(hint));
        return hinted_error_at(item.span, std::move(hinted));
    }
    Str message("missing argument: ");
    message.append(what);
    return hinted_error_at(args.span, hinted_from_message(std::move(message)));
}

// Takes the first positional argument, which must cast to an array, and casts its items to content
// in order. One failing item fails the whole call, and by then the argument is already gone from
// args.
SourceResult<CowVec<Content>> args_expect_children(Args& args) {
    const std::optional<std::size_t> i = detail::args_first_positional(args);
    if (!i) return err(args_missing_error(args, "children"));
    Arg arg = args.items.remove(*i);
    HintedResult<Array> array = Cast<Array>::from_value(std::move(arg.value));
    // The value has been moved into the cast, but the span is a separate field of arg and can
    // still be read.
    if (!array) return err(detail::args_cast_error(arg.value_span, std::move(array).error()));
    CowVec<Content> children;
    children.reserve(array->size());
    ArrayIntoIter items(std::move(array).value());
    while (std::optional<Value> item = items.next()) {
        HintedResult<Content> child = content_from_value(std::move(*item));
        // Array items carry no span of their own here, so a bad child is reported at the span of
        // the whole array value.
        if (!child) return err(detail::args_cast_error(arg.value_span, std::move(child).error()));
        children.push_back(std::move(child).value());
    }
    return children;
}

// None gives an empty optional inside a successful result, which is different from a failed cast.
HintedResult<std::optional<Content>> cast_option_content(Value value) {
    if (value.is(ValueKind::None)) return std::optional<Content>();
    // Tested before the value is moved, because the error needs the value. Leaving the failure to
    // content_from_value would also lose none from the list of accepted types.
    if (!Cast<Content>::castable(value)) {
        return err(cast_info_error(cast_info_add(Cast<Content>::info(), CastInfo::of_kind(ValueKind::None)), value));
    }
    return std::optional<Content>(TRY(content_from_value(std::move(value))));
}

namespace {

// The named form over a caller's cast, a default value when the name is absent.
template <class R, class F>
SourceResult<R> take_named_with(Args& args, std::string_view name, F cast) {
    // An explicit none has already become a present R in the cast, so it is not confused with an
    // absent name, which ends up as R().
    std::optional<R> out = TRY(args_named_with<R>(args, name, std::move(cast)));
    return out ? std::move(*out) : R();
}

HintedResult<OptionContentArg> option_content_arg(Value value) {
    std::optional<Content> content = TRY(cast_option_content(std::move(value)));
    // The content is empty both here and for an explicit auto; readers have to look at the
    // ArgGiven field to tell the cases apart.
    if (!content) return OptionContentArg{ArgGiven::None, std::nullopt};
    return OptionContentArg{ArgGiven::Value, std::move(content)};
}

} // namespace

// Keeps three cases apart: a string, an explicit none, and an absent name. The Str stored next to
// ArgGiven::None is a filler, so check the ArgGiven field before using it.
SourceResult<OptionStrArg> args_named_option_str(Args& args, std::string_view name) {
    return take_named_with<OptionStrArg>(args, name, [](Value value) -> HintedResult<OptionStrArg> {
        if (value.is(ValueKind::None)) return OptionStrArg{ArgGiven::None, Str()};
        if (!Cast<Str>::castable(value)) {
            return err(cast_info_error(cast_info_add(Cast<Str>::info(), CastInfo::of_kind(ValueKind::None)), value));
        }
        return OptionStrArg{ArgGiven::Value, TRY(str_from_value(std::move(value)))};
    });
}

// The outer optional tells whether the name was given, the inner one whether it was a number. An
// absent name leaves the outer one empty, none gives a filled outer one with an empty inner one,
// and 3 gives 3 inside both. Testing the outer one alone therefore does not prove that there is a
// number.
SourceResult<std::optional<std::optional<std::size_t>>> named_opt_nonzero_arg(Args& args, std::string_view name) {
    using Depth = std::optional<std::size_t>;
    return args_named_with<Depth>(args, name, [](Value value) -> HintedResult<Depth> {
        if (value.is(ValueKind::None)) return Depth();
        if (!value.is(ValueKind::Int)) {
            return err(cast_info_error(cast_info_add(CastInfo::of_kind(ValueKind::Int), CastInfo::of_kind(ValueKind::None)),
                                       value));
        }
        // The kind check above has settled that this is an integer, so an error from here concerns
        // its value and not its type.
        return Depth(TRY(nonzero_usize_from_value(std::move(value))));
    });
}

SourceResult<OptionContentArg> args_named_option_content(Args& args, std::string_view name) {
    return take_named_with<OptionContentArg>(args, name, option_content_arg);
}

SourceResult<OptionContentArg> args_named_smart_option_content(Args& args, std::string_view name) {
    return take_named_with<OptionContentArg>(args, name, [](Value value) -> HintedResult<OptionContentArg> {
        // Auto has to be caught first, since option_content_arg accepts just none and content.
        if (value.is(ValueKind::Auto)) return OptionContentArg{ArgGiven::Auto, std::nullopt};
        // Repeats the check of cast_option_content so that the error can list auto among the
        // accepted types.
        if (!value.is(ValueKind::None) && !Cast<Content>::castable(value)) {
            const CastInfo info = cast_info_union({Cast<Content>::info(), CastInfo::of_kind(ValueKind::None),
                                                   CastInfo::of_kind(ValueKind::Auto)});
            return err(cast_info_error(info, value));
        }
        return option_content_arg(std::move(value));
    });
}

// Builds the new list from the span of elements instead of copying the CowVec object.
CowVec<Arg> args_items_clone(const CowVec<Arg>& items) { return CowVec<Arg>(items.as_span()); }

// `additional` counts on top of the present size: with 3 items and 2 additional, room for 5 is
// requested.
void args_items_reserve(CowVec<Arg>& items, std::size_t additional) { items.reserve(items.size() + additional); }

// A `len` at or above the present size changes nothing.
void args_items_truncate(CowVec<Arg>& items, std::size_t len) {
    // Made unique once, then cut from the end (the cut items are released).
    while (items.size() > len) items.pop_back();
}

// Inserts in argument order, so of two items with the same name the later one reaches the map
// last. The values are copied and args stays as it was.
Dict args_named_dict(const Args& args) {
    Dict out;
    for (const Arg& item : args.items) {
        if (item.name) dict_map_insert(out.make_mut(), *item.name, item.value);
    }
    return out;
}

// ---------------------------------------------------------------------------
// The key of `at`

bool Cast<ArgKey>::castable(const Value& v) { return v.is(ValueKind::Int) || Cast<Str>::castable(v); }

// The alternative stored in the key decides how `at` searches: an integer selects by position, a
// string by name.
HintedResult<ArgKey> Cast<ArgKey>::from_value(Value v) {
    if (v.is(ValueKind::Int)) return ArgKey{v.as_int()};
    if (Cast<Str>::castable(v)) return ArgKey{TRY(str_from_value(std::move(v)))};
    return err(cast_info_error(info(), v));
}

CastInfo Cast<ArgKey>::info() { return cast_info_add(CastInfo::of_kind(ValueKind::Int), CastInfo::of_kind(ValueKind::Str)); }

// Index 5 gives "no positional argument at index 5 and no default value was specified". A name is
// written as a string literal, so its bounds stay visible in the message.
Str args_at_missing_error(const ArgKey& key) {
    if (const auto* index = std::get_if<int64_t>(&key.key)) {
        std::string text = "no positional argument at index " + std::to_string(*index) +
                           " and no default value was specified";
        return Str(text);
    }
    Str text("no named argument ");
    text.append(repr_string_literal(std::get<Str>(key.key).view()).view());
    text.append(" and no default value was specified");
    return text;
}

// ---------------------------------------------------------------------------
// The arguments type

namespace {

// Serves both as the type of the self parameter and as the return builder of the methods that give
// back arguments.
CastInfo args_info() { return Cast<Args>::info(); }

ParamInfo args_self_param() { return param_positional("self", "", args_info()); }

// The positional item at `index` (from the end when negative).
const Arg* positional_at(const Args& args, int64_t index) {
    // The count is needed before the search, for the range check and for counting from the end.
    // Named items do not take up an index: in (a, x: b, c) index 1 is c.
    std::size_t count = 0;
    for (const Arg& item : args.items) count += item.name ? 0 : 1;
    std::size_t want;
    if (index >= 0) {
        want = static_cast<std::size_t>(index);
        if (want >= count) return nullptr;
    } else {
        // -1 is the last; computed without negating, so the most negative
        // index is simply out of range.
        const auto back = static_cast<uint64_t>(-(index + 1));
        if (back >= count) return nullptr;
        // With 3 positional items, index -1 gives back 0 and want 2, the last one. Index -3 gives
        // back 2 and want 0, and -4 gives back 3, which the check above turns away.
        want = count - 1 - static_cast<std::size_t>(back);
    }
    // `want` falls by one for each positional item passed, so it reaches 0 at the wanted one.
    for (const Arg& item : args.items) {
        if (item.name) continue;
        if (want == 0) return &item;
        --want;
    }
    return nullptr;
}

// Keeps overwriting the match, so the last item of a repeated name wins: for (x: 1, x: 2) it is
// the item holding 2. The pointer leads into args and is valid no longer than its items.
const Arg* named_last(const Args& args, std::string_view name) {
    const Arg* found = nullptr;
    for (const Arg& item : args.items) {
        if (item.name && item.name->view() == name) found = &item;
    }
    return found;
}

// Takes over the items as they are, positional and named, with their names and spans and without a
// cast. Repeated names stay in the list.
SourceResult<Value> args_construct_wrapper(Engine&, Tracked<Context>, Args& args) {
    // The call's own list, with its span; nothing is left to finish.
    Args out;
    out.span = args.span;
    out.items = std::move(args.items);
    // Leaves args definitely empty, so a later args_finish on it finds nothing to reject.
    args.items.clear();
    return Value::from_args(std::move(out));
}

// Counts items and not distinct names: (1, x: 2, x: 3) has length 3.
SourceResult<Value> args_len_wrapper(Engine&, Tracked<Context>, Args& args) {
    Args self = TRY(args_expect_args(args));
    TRY(args_finish(args));
    return Value::integer(static_cast<int64_t>(self.items.size()));
}

SourceResult<Value> args_at_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    // Self and key are both positional, so they are taken in parameter order; swapping the two
    // would read the key as self.
    Args self = TRY(args_expect_args(args));
    ArgKey key = TRY(args_expect<ArgKey>(args, "key"));
    // Has to be taken before args_finish, which would otherwise report `default` as unexpected.
    std::optional<Value> fallback = TRY(args_named_value(args, "default"));
    TRY(args_finish(args));
    const Arg* found = nullptr;
    if (const auto* index = std::get_if<int64_t>(&key.key)) found = positional_at(self, *index);
    else found = named_last(self, std::get<Str>(key.key).view());
    // The test is on the pointer and not on the value, so an argument that holds none is returned
    // instead of the default. The value is copied out before `self`, which owns it, goes away.
    if (found) return found->value;
    if (fallback) return std::move(*fallback);
    // Points to the whole call, because the requested argument has no place in the source.
    return err(hinted_error_at(call_span, hinted_from_message(args_at_missing_error(key))));
}

// The values keep their relative order and lose their spans, since the array holds values alone.
SourceResult<Value> pos_wrapper(Engine&, Tracked<Context>, Args& args) {
    Args self = TRY(args_expect_args(args));
    TRY(args_finish(args));
    Array out;
    for (const Arg& item : self.items) {
        if (!item.name) out.push_back(item.value);
    }
    return Value::from_array(std::move(out));
}

SourceResult<Value> named_wrapper(Engine&, Tracked<Context>, Args& args) {
    Args self = TRY(args_expect_args(args));
    TRY(args_finish(args));
    return Value(args_named_dict(self));
}

// Calls the test once per item in list order, with the value as its one argument, so the test
// cannot see the name. The first error ends the loop and drops the items collected so far.
SourceResult<Value> args_filter_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    Args self = TRY(args_expect_args(args));
    Func test = TRY(args_expect_func(args, "test"));
    TRY(args_finish(args));
    Args out;
    // The new list is put together here and matches no argument list in the source, so it gets no
    // position.
    out.span = Span::detached();
    for (const Arg& item : self.items) {
        Value verdict = TRY(func_call_with_value(test, engine, context, item.value));
        // There is no truthiness: a result other than a boolean is an error, placed at the test
        // function and not at the argument.
        if (!verdict.is(ValueKind::Bool)) return err(hinted_error_at(test.span(), cast_failure<bool>(verdict)));
        // Copies the whole item, so a kept argument keeps its name and spans.
        if (verdict.as_bool()) out.items.push_back(item);
    }
    return Value::from_args(std::move(out));
}

// Gives one item per input item in the same order, positional or named; repeated names are not
// merged.
SourceResult<Value> args_map_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    Args self = TRY(args_expect_args(args));
    Func mapper = TRY(args_expect_func(args, "mapper"));
    TRY(args_finish(args));
    Args out;
    out.span = Span::detached();
    out.items.reserve(self.items.size());
    for (const Arg& item : self.items) {
        Value mapped = TRY(func_call_with_value(mapper, engine, context, item.value));
        // The name is carried over, so named arguments stay named. The mapped value was not
        // written in the source; one of the two spans is detached and the other leads back to the
        // original argument.
        out.items.push_back(Arg{item.name, std::move(mapped), Span::detached(), item.span});
    }
    return Value::from_args(std::move(out));
}

std::vector<ParamInfo> args_construct_params() {
    std::vector<ParamInfo> params;
    ParamInfo all = param_variadic("arguments", "The arguments to construct.", CastInfo::any());
    // A variadic parameter that also accepts names, matching the construct wrapper, which takes
    // every item of the call.
    all.named = true;
    params.push_back(std::move(all));
    return params;
}
std::vector<ParamInfo> args_self_params() { return {args_self_param()}; }
std::vector<ParamInfo> args_at_params() {
    std::vector<ParamInfo> params{args_self_param()};
    // Position in this list has to agree with the order in which args_at_wrapper takes its
    // arguments, and the names with the strings it passes.
    params.push_back(param_positional("key", "The index or name of the argument to get.", Cast<ArgKey>::info()));
    params.push_back(param_named("default", "A default value to return if the key is invalid.", CastInfo::any()));
    return params;
}
std::vector<ParamInfo> args_filter_params() {
    std::vector<ParamInfo> params{args_self_param()};
    params.push_back(param_positional("test", "The function to apply to each value. Must return a boolean.",
                                      Cast<Func>::info()));
    return params;
}
std::vector<ParamInfo> args_map_params() {
    std::vector<ParamInfo> params{args_self_param()};
    params.push_back(param_positional("mapper", "The function to apply to each value.", Cast<Func>::info()));
    return params;
}

// Return types are given as functions because the records below store pointers to builders, not
// finished CastInfo values.
CastInfo args_int_returns() { return CastInfo::of_kind(ValueKind::Int); }
// `at` can hand back whatever value was stored or given as the default, so no narrower type would
// be true.
CastInfo args_any_returns() { return CastInfo::any(); }
CastInfo args_array_returns() { return CastInfo::of_kind(ValueKind::Array); }
CastInfo args_dict_returns() { return CastInfo::of_kind(ValueKind::Dict); }

// The parameter list is a vector and cannot be part of a constant, so the record stores the
// function that builds it. All fields are then known at compile time.
constinit const NativeFunc kArgsConstruct{
    .name = "arguments",
    .title = "Construct",
    .docs = "Construct spreadable arguments in place.",
    .wrapper = &args_construct_wrapper,
    .build_params = &args_construct_params,
    .build_returns = &args_info,
};

constinit const NativeFunc kArgsLen{
    .name = "len",
    .title = "Length",
    .docs = "The number of arguments, positional or named.",
    .wrapper = &args_len_wrapper,
    .build_params = &args_self_params,
    .build_returns = &args_int_returns,
};

constinit const NativeFunc kArgsAt{
    .name = "at",
    .title = "At",
    .docs = "Returns the positional argument at the specified index, or the named argument with the specified name.",
    .wrapper = &args_at_wrapper,
    .build_params = &args_at_params,
    .build_returns = &args_any_returns,
};

constinit const NativeFunc kPos{
    .name = "pos",
    .title = "Positional",
    .docs = "Returns the captured positional arguments as an array.",
    .wrapper = &pos_wrapper,
    .build_params = &args_self_params,
    .build_returns = &args_array_returns,
};

constinit const NativeFunc kNamed{
    .name = "named",
    .title = "Named",
    .docs = "Returns the captured named arguments as a dictionary.",
    .wrapper = &named_wrapper,
    .build_params = &args_self_params,
    .build_returns = &args_dict_returns,
};

constinit const NativeFunc kArgsFilter{
    .name = "filter",
    .title = "Filter",
    .docs = "Produces a new arguments value with only the arguments whose value passes the test.",
    .wrapper = &args_filter_wrapper,
    .build_params = &args_filter_params,
    .build_returns = &args_info,
};

constinit const NativeFunc kArgsMap{
    .name = "map",
    .title = "Map",
    .docs = "Produces a new arguments value by transforming each argument value with the passed function.",
    .wrapper = &args_map_wrapper,
    .build_params = &args_map_params,
    .build_returns = &args_info,
};

} // namespace

// The constructor is handed out separately and is not among the names that args_type_scope
// defines.
const NativeFunc& args_constructor() { return kArgsConstruct; }

// Defines each method under the name in its own record, so that name is written in one place. The
// records have static storage, so the functions made from them can refer to them for the whole
// run.
void args_type_scope(Scope& scope) {
    for (const NativeFunc* f : {&kArgsLen, &kArgsAt, &kPos, &kNamed, &kArgsFilter, &kArgsMap}) {
        scope_define(scope, f->name, Value(Func::native(*f)));
    }
}


// The named wrappers of args.hpp, instantiated here once instead of in
// every source that includes the header.
SourceResult<std::optional<Value>> args_eat_value(Args& args) {
    return args_eat<Value>(args);
}

SourceResult<std::optional<Content>> args_eat_content(Args& args) {
    return args_eat<Content>(args);
}

// The method wrappers call this without `what` and get the default given in its declaration.
SourceResult<Args> args_expect_args(Args& args, std::string_view what) {
    return args_expect<Args>(args, what);
}

SourceResult<Content> args_expect_content(Args& args, std::string_view what) {
    return args_expect<Content>(args, what);
}

SourceResult<std::optional<bool>> args_named_bool(Args& args, std::string_view name) {
    return args_named<bool>(args, name);
}

SourceResult<std::optional<Length>> args_named_length(Args& args, std::string_view name) {
    return args_named<Length>(args, name);
}

// The outer optional stands for the name being absent, while auto is a case of the inner Smart.
// The two must not be merged if a caller treats a missing argument differently from auto.
SourceResult<std::optional<Smart<bool>>> args_named_smart_bool(Args& args, std::string_view name) {
    return args_named<Smart<bool>>(args, name);
}

SourceResult<std::optional<Smart<Length>>> args_named_smart_length(Args& args, std::string_view name) {
    return args_named<Smart<Length>>(args, name);
}

SourceResult<std::optional<Rel>> args_named_rel_length(Args& args, std::string_view name) {
    return args_named<Rel>(args, name);
}

SourceResult<std::optional<Value>> args_named_value(Args& args, std::string_view name) {
    return args_named<Value>(args, name);
}

SourceResult<CowVec<Content>> args_all_content(Args& args) {
    return args_all_cast<Content>(args);
}

SourceResult<Str> args_expect_str(Args& args, std::string_view what) {
    return args_expect<Str>(args, what);
}

SourceResult<std::size_t> args_expect_nonzero_usize(Args& args, std::string_view what) {
    // PositiveUsize serves to select the cast; callers get the bare number.
    PositiveUsize n = TRY(args_expect<PositiveUsize>(args, what));
    return n.value;
}

SourceResult<uint32_t> args_expect_u32(Args& args, std::string_view what) {
    return args_expect<uint32_t>(args, what);
}

SourceResult<std::optional<Angle>> args_named_angle(Args& args, std::string_view name) {
    return args_named<Angle>(args, name);
}

// Built on args_expect, so the angle is required and a missing one is an error, unlike in
// args_named_angle.
SourceResult<Angle> args_take_angle(Args& args, std::string_view what) {
    return args_expect<Angle>(args, what);
}

SourceResult<double> args_take_float(Args& args, std::string_view what) {
    return args_expect<double>(args, what);
}

SourceResult<std::optional<int64_t>> args_eat_int(Args& args) {
    return args_eat<int64_t>(args);
}

SourceResult<std::optional<Bytes>> args_eat_bytes(Args& args) {
    return args_eat<Bytes>(args);
}

SourceResult<std::optional<int64_t>> args_named_i64(Args& args, std::string_view name) {
    return args_named<int64_t>(args, name);
}

SourceResult<std::optional<std::size_t>> args_named_usize(Args& args, std::string_view name) {
    std::optional<Usize> n = TRY(args_named<Usize>(args, name));
    // An absent name has no number to unwrap; reading n->value without this test would be
    // undefined behaviour.
    if (!n) return std::optional<std::size_t>();
    return std::optional<std::size_t>(n->value);
}

SourceResult<std::optional<std::size_t>> args_named_positive_int(Args& args, std::string_view name) {
    // Differs from args_named_usize in the cast type alone, and with it in the numbers accepted;
    // the result types are the same.
    std::optional<PositiveUsize> n = TRY(args_named<PositiveUsize>(args, name));
    if (!n) return std::optional<std::size_t>();
    return std::optional<std::size_t>(n->value);
}

SourceResult<std::optional<Spanned<int64_t>>> args_named_base(Args& args) {
    // The name is fixed to "base". The span is kept with the number so that a later check of its
    // value can still point to the argument.
    return args_named_spanned<int64_t>(args, "base");
}

// The name to look for comes from the caller, and the value has to cast to a string.
SourceResult<std::optional<Str>> assert_args_take(Args& args, std::string_view name) {
    return args_named<Str>(args, name);
}

SourceResult<CowVec<Bytes>> args_all_bytes(Args& args) {
    return args_all_cast<Bytes>(args);
}

} // namespace glyve
