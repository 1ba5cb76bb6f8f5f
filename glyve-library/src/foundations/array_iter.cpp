// The array methods that walk the items in order, calling a user function
// per item (`fold`, `map`, `filter`, `position`, `find`) or pairing items
// (`enumerate`, `zip`). Each user call gets an argument list whose span and
// items carry the function's span, so errors about the function point at
// it; a failing call ends the method with that call's diagnostics.

#include <string>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"

namespace glyve {

namespace {

// Both values go in as unnamed arguments, `a` ahead of `b`, so the user function receives them as
// its first and second positional arguments. `fold_wrapper` depends on that order to hand over the
// accumulator before the item. The values are moved into the list, so a caller that still needs
// one must pass a copy.
SourceResult<Value> array_iter_call_with(const Func& f, Engine& engine, Tracked<Context> context, Value a, Value b) {
    Args args;
    args.span = f.span();
    args.items.reserve(2);
    args.items.push_back(Arg{std::nullopt, std::move(a), f.span(), f.span()});
    args.items.push_back(Arg{std::nullopt, std::move(b), f.span(), f.span()});
    return func_call(f, engine, context, std::move(args));
}

// A call whose result must be a boolean; anything else fails at the
// function with the boolean cast error.
SourceResult<bool> array_iter_call_test(const Func& f, Engine& engine, Tracked<Context> context, Value item) {
    // A call that fails leaves here with its own diagnostics; the type check below runs only for a
    // call that did return a value. Nothing is converted to a boolean: a result such as `1` or
    // `none` is an error, not a true or false verdict.
    Value verdict = TRY(func_call_with_value(f, engine, context, std::move(item)));
    if (!verdict.is(ValueKind::Bool)) return err(hinted_error_at(f.span(), cast_failure<bool>(verdict)));
    return verdict.as_bool();
}

// Threads one accumulator through the items from left to right. With `init` 0, items (1, 2, 3) and
// an adding folder, `acc` goes 0, 1, 3, 6 and 6 is returned. An empty array makes no call at all
// and returns `init` unchanged.
SourceResult<Value> fold_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    Array self = TRY(args_expect<Array>(args, "self"));
    Value acc = TRY(args_expect<Value>(args, "init"));
    Func folder = TRY(args_expect_func(args, "folder"));
    // Argument handling is finished before the loop, so an argument error ends the method before
    // the user function has run even once.
    TRY(args_finish(args));
    ArrayIntoIter items(std::move(self));
    while (std::optional<Value> item = items.next()) {
        // The old accumulator is moved into the call and the variable is refilled from the result.
        // When the call fails, TRY returns at once, so the moved-from `acc` is never read.
        acc = TRY(array_iter_call_with(folder, engine, context, std::move(acc), std::move(*item)));
    }
    return acc;
}

// Calls the mapper once per item, in order, and stores each result at the position of its item, so
// a successful result has as many items as the input. The first failing call drops the results
// gathered so far.
SourceResult<Value> array_iter_map_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    Array self = TRY(args_expect<Array>(args, "self"));
    Func mapper = TRY(args_expect_func(args, "mapper"));
    TRY(args_finish(args));
    Array out;
    // The size has to be read here, before the next statement moves `self` into the iterator.
    out.reserve(self.size());
    ArrayIntoIter items(std::move(self));
    while (std::optional<Value> item = items.next()) {
        out.push_back(TRY(func_call_with_value(mapper, engine, context, std::move(*item))));
    }
    return Value::from_array(std::move(out));
}

// Keeps the accepted items in their original order. What the test returns only decides about the
// item; the output holds the item itself, not the verdict.
SourceResult<Value> array_iter_filter_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    Array self = TRY(args_expect<Array>(args, "self"));
    Func test = TRY(args_expect_func(args, "test"));
    TRY(args_finish(args));
    Array out;
    // The loop borrows the items instead of consuming the array, because each one is needed twice:
    // a copy goes into the test call, and the item is pushed afterwards if the verdict is true.
    for (const Value& item : self) {
        if (TRY(array_iter_call_test(test, engine, context, item))) out.push_back(item);
    }
    return Value::from_array(std::move(out));
}

// The index of the first item the searcher accepts.
SourceResult<std::optional<std::size_t>> search(Engine& engine, Tracked<Context> context, Args& args, Array& self) {
    // `self` is an output parameter: the array is taken from the arguments here but left with the
    // caller, since `find` must still read the matching item once the index is known.
    self = TRY(args_expect<Array>(args, "self"));
    Func searcher = TRY(args_expect_func(args, "searcher"));
    TRY(args_finish(args));
    for (std::size_t i = 0; i < self.size(); ++i) {
        // Returning inside the loop means that items after the first match are never passed to the
        // searcher. For (4, 7, 9) and a test for odd numbers, the calls are made for 4 and 7, and
        // the result is index 1.
        if (TRY(array_iter_call_test(searcher, engine, context, self[i]))) return std::optional<std::size_t>(i);
    }
    // An empty optional stands for "no match", which also covers an empty array. It is a
    // successful result, distinct from the error a failing searcher call produces.
    return std::optional<std::size_t>();
}

// Turns the outcome of `search` into a value: the zero-based index as an integer, or `none`
// without a match. The array that `search` fills in is not used further here.
SourceResult<Value> array_iter_position_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    Array self;
    const std::optional<std::size_t> i = TRY(search(engine, context, args, self));
    if (!i) return Value::none();
    return Value::integer(static_cast<int64_t>(*i));
}

// Shares the lookup with `position` but returns the item instead of its index. If the matching
// item is itself `none`, the result looks the same as no match; a script that must tell these
// apart needs `position`.
SourceResult<Value> array_iter_find_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    Array self;
    const std::optional<std::size_t> i = TRY(search(engine, context, args, self));
    if (!i) return Value::none();
    // The index came from a loop bounded by the size of this same array, so it is in range.
    return self[*i];
}

// Builds one (index, item) pair per input item, counting up from `start`. Items ("a", "b") with
// `start` 5 give ((5, "a"), (6, "b")). No lower bound is applied here, so a `start` of -1 numbers
// the items -1, 0, 1 and so on.
SourceResult<Value> enumerate_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    Array self = TRY(args_expect<Array>(args, "self"));
    const int64_t start = TRY(args_named<int64_t>(args, "start")).value_or(0);
    TRY(args_finish(args));
    Array out;
    out.reserve(self.size());
    ArrayIntoIter items(std::move(self));
    int64_t index = start;
    // Overflow is recorded when the index is advanced but reported only if another item needs that
    // index. With `start` at the largest 64-bit integer, a one-item array succeeds, while a
    // two-item array fails on its second item.
    bool overflowed = false;
    while (std::optional<Value> item = items.next()) {
        if (overflowed) return err(hinted_error_at(call_span, hinted_from_message("array index is too large")));
        Array pair;
        pair.reserve(2);
        pair.push_back(Value::integer(index));
        pair.push_back(std::move(*item));
        out.push_back(Value::from_array(std::move(pair)));
        // The builtin stores the wrapped result in `index` and returns whether it overflowed. A
        // plain increment would be undefined behaviour at the limit. The wrapped value is never
        // put in a pair, because the flag is tested first on the next pass.
        overflowed = __builtin_add_overflow(index, 1, &index);
    }
    return Value::from_array(std::move(out));
}

Diagnostics length_error(Span span, std::string_view prefix, std::size_t other, std::size_t self) {
    // The caller supplies the subject of the sentence. With prefix "second array", `other` 3 and
    // `self` 2 the text reads "second array has different length (3) from first array (2)".
    std::string text = std::string(prefix) + " has different length (" + std::to_string(other) +
                       ") from first array (" + std::to_string(self) + ")";
    return hinted_error_at(span, hinted_from_message(Str(text)));
}

SourceResult<Value> zip_wrapper(Engine&, Tracked<Context>, Args& args) {
    // `self` is taken off first so that the count of the remaining unnamed arguments below covers
    // just the other arrays.
    Array self = TRY(args_expect<Array>(args, "self"));
    const bool exact = TRY(args_named_bool(args, "exact")).value_or(false);
    std::size_t others = 0;
    // Named arguments are skipped, so `exact` does not count as an array. The count selects one of
    // three paths: none, exactly one, or several other arrays.
    for (const Arg& item : args.items) others += item.name ? 0 : 1;

    Array out;
    // With nothing to pair with, each item is still wrapped in a row of its own: (1, 2) becomes
    // ((1,), (2,)). Callers thus get an array of arrays whatever the number of arguments, and
    // `exact` has no effect here as there is no second length to compare.
    if (others == 0) {
        out.reserve(self.size());
        ArrayIntoIter items(std::move(self));
        while (std::optional<Value> item = items.next()) {
            Array row;
            row.push_back(std::move(*item));
            out.push_back(Value::from_array(std::move(row)));
        }
        return Value::from_array(std::move(out));
    }

    // Every other array with the span of its argument; all failures are
    // reported together.
    CowVec<Array> arrays;
    // Runs parallel to `arrays`: both are pushed together, so `spans[i]` is the place to report a
    // length mismatch of `arrays[i]`.
    CowVec<Span> spans;
    if (others == 1) {
        Spanned<Array> other = TRY(args_expect_spanned<Array>(args, "others"));
        // With a single other array there can be just one mismatch, so it is returned directly and
        // worded as "second array" instead of going through the collecting path.
        if (exact && other.value.size() != self.size()) {
            return err(length_error(other.span, "second array", other.value.size(), self.size()));
        }
        arrays.push_back(std::move(other.value));
        spans.push_back(other.span);
    } else {
        CowVec<Arg> taken = detail::args_take_positional(args);
        Diagnostics errors;
        // Mutable access lets each value be moved out of its argument into the cast. The
        // argument's `value_span` is read separately afterwards and is not affected by that move.
        for (Arg& item : taken.make_mut()) {
            HintedResult<Array> cast = Cast<Array>::from_value(std::move(item.value));
            if (!cast) {
                // Going on after a failed cast lets one run report every argument that is not an
                // array, each at its own position. The failed one is left out of both lists.
                diagnostics_extend(errors, hinted_error_at(item.value_span, std::move(cast).error()));
                continue;
            }
            arrays.push_back(std::move(cast).value());
            spans.push_back(item.value_span);
        }
        // Cast errors end the method before any lengths are compared. This is also what makes the
        // list below complete: past this point each argument has its entry in `arrays`.
        if (!errors.empty()) return err(std::move(errors));
        // Second round of collection: each array whose length differs from that of `self` adds its
        // own error. Without `exact`, differing lengths are accepted and settled by the shortest
        // array below.
        if (exact) {
            for (std::size_t i = 0; i < arrays.size(); ++i) {
                if (arrays[i].size() != self.size()) {
                    diagnostics_extend(errors, length_error(spans[i], "array", arrays[i].size(), self.size()));
                }
            }
            if (!errors.empty()) return err(std::move(errors));
        }
    }

    // The shortest array sets the number of rows, which keeps each index below in range for all
    // arrays. Lengths 3, 2 and 4 give 2 rows, and the surplus items are ignored. After a passed
    // `exact` check the minimum is simply the length of `self`.
    std::size_t rows = self.size();
    for (const Array& a : arrays) rows = std::min(rows, a.size());
    out.reserve(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        Array row;
        // One slot for the item of `self` plus one per other array. The item of `self` comes
        // first, followed by the others in argument order.
        row.reserve(arrays.size() + 1);
        row.push_back(self[i]);
        for (const Array& a : arrays) row.push_back(a[i]);
        out.push_back(Value::from_array(std::move(row)));
    }
    return Value::from_array(std::move(out));
}

CastInfo array_iter_func_info() { return Cast<Func>::info(); }
ParamInfo array_iter_self_param() { return param_positional("self", "", array_info()); }
// `position` returns either an index or `none`, so its declared return type is the union of the
// two kinds.
CastInfo array_iter_option_int_info() {
    return cast_info_add(CastInfo::of_kind(ValueKind::Int), CastInfo::of_kind(ValueKind::None));
}

std::vector<ParamInfo> fold_params() {
    return {array_iter_self_param(), param_positional("init", "The initial value to start with.", any_info()),
            param_positional("folder", "The folding function. Must have two parameters: One for the accumulated "
                                       "value and one for an item.",
                             array_iter_func_info())};
}
std::vector<ParamInfo> array_iter_map_params() {
    return {array_iter_self_param(), param_positional("mapper", "The function to apply to each item.", array_iter_func_info())};
}
std::vector<ParamInfo> array_iter_filter_params() {
    return {array_iter_self_param(),
            param_positional("test", "The function to apply to each item. Must return a boolean.", array_iter_func_info())};
}
// Shared by `position` and `find`, which both read their arguments through `search`; a change to
// the parameters there has to be matched here for both methods.
std::vector<ParamInfo> array_iter_search_params() {
    return {array_iter_self_param(),
            param_positional("searcher", "The function to apply to each item. Must return a boolean.", array_iter_func_info())};
}
std::vector<ParamInfo> enumerate_params() {
    // The default repeats the `value_or(0)` in `enumerate_wrapper`. The two are independent pieces
    // of code, so a new default has to be set in both.
    return {array_iter_self_param(), param_named("start", "The index returned for the first pair of the returned list.",
                                      CastInfo::of_kind(ValueKind::Int), [] { return Value::integer(0); })};
}
std::vector<ParamInfo> zip_params() {
    return {array_iter_self_param(),
            param_named("exact", "Whether all arrays have to have the same length. For example, "
                                 "`{(1, 2).zip((1, 2, 3), exact: true)}` produces an error.",
                        CastInfo::of_kind(ValueKind::Bool), [] { return Value::boolean(false); }),
            param_variadic("others", "The arrays to zip with.", array_info())};
}

// `constinit` demands constant initialization, so the descriptor is ready before any dynamic
// initializer runs. Parameters and return type are therefore given as functions to call later, as
// their vectors and infos are built at run time. The designated initializers must follow the
// declaration order of the fields.
constinit const NativeFunc kFold{.name = "fold",
                                 .title = "Fold",
                                 .docs = "Folds all items into a single value using an accumulator function.",
                                 .wrapper = &fold_wrapper,
                                 .build_params = &fold_params,
                                 .build_returns = &any_info};
constinit const NativeFunc kArrayIterMap{.name = "map",
                                .title = "Map",
                                .docs = "Produces a new array in which all items from the original one were "
                                        "transformed with the given function.",
                                .wrapper = &array_iter_map_wrapper,
                                .build_params = &array_iter_map_params,
                                .build_returns = &array_info};
constinit const NativeFunc kArrayIterFilter{.name = "filter",
                                   .title = "Filter",
                                   .docs = "Produces a new array with only the items from the original one for which "
                                           "the given function returns true.",
                                   .wrapper = &array_iter_filter_wrapper,
                                   .build_params = &array_iter_filter_params,
                                   .build_returns = &array_info};
constinit const NativeFunc kPosition{.name = "position",
                                     .title = "Position",
                                     .docs = "Searches for an item for which the given function returns `{true}` and "
                                             "returns its index. Returns `{none}` if there is no match.",
                                     .wrapper = &array_iter_position_wrapper,
                                     .build_params = &array_iter_search_params,
                                     .build_returns = &array_iter_option_int_info};
// The return type is open because the match can be a value of any kind, or `none`.
constinit const NativeFunc kFind{.name = "find",
                                 .title = "Find",
                                 .docs = "Searches for an item for which the given function returns `{true}` and "
                                         "returns the first match or `{none}` if there is no match.",
                                 .wrapper = &array_iter_find_wrapper,
                                 .build_params = &array_iter_search_params,
                                 .build_returns = &any_info};
constinit const NativeFunc kEnumerate{.name = "enumerate",
                                      .title = "Enumerate",
                                      .docs = "Returns a new array with the values alongside their indices.",
                                      .wrapper = &enumerate_wrapper,
                                      .build_params = &enumerate_params,
                                      .build_returns = &array_info};
constinit const NativeFunc kZip{.name = "zip",
                                .title = "Zip",
                                .docs = "Zips the array with other arrays.",
                                .wrapper = &zip_wrapper,
                                .build_params = &zip_params,
                                .build_returns = &array_info};

} // namespace

// The descriptors have internal linkage, so these accessors are how other translation units reach
// them. Each returns a reference to an object with static storage duration, which callers may keep
// without owning it.
const NativeFunc& array_fold_native() { return kFold; }
const NativeFunc& array_map_native() { return kArrayIterMap; }
const NativeFunc& array_filter_native() { return kArrayIterFilter; }
const NativeFunc& array_position_native() { return kPosition; }
const NativeFunc& array_find_native() { return kFind; }
const NativeFunc& array_enumerate_native() { return kEnumerate; }
const NativeFunc& array_zip_native() { return kZip; }

} // namespace glyve
