// The array methods that reshape or fold an array (`windows`, `chunks`,
// `intersperse`, `join`, `split`, `rev`, `flatten`, `all`, `any`, `sum`,
// `product`, `reduce`), and those that order, deduplicate or convert it
// (`sorted`, `dedup`, `to-dict`). Outputs that can outgrow the input check
// the item cap before they allocate.

#include <string>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/limits.hpp"
#include "glyve-library/src/foundations/ops.hpp"
#include "glyve-library/src/foundations/sort.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"

namespace glyve {

namespace {

// For errors that come as a bare message; errors that already carry hints go straight to
// `hinted_error_at` instead.
Diagnostics array_transform_message_at(Span span, Str message) { return hinted_error_at(span, hinted_from_message(std::move(message))); }
Diagnostics too_many_items(Span span) { return hinted_error_at(span, size_limit_message("array")); }

SourceResult<Array> array_transform_take_self(Args& args) { return args_expect<Array>(args, "self"); }

// Passes `a` and `b` as the first and second positional arguments, with the span of the function
// on the list and on both items. `reduce` uses it for accumulator and item, `sorted` for the pair
// given to `by`; in both cases swapping the two would change what the user function computes.
SourceResult<Value> call_two(const Func& f, Engine& engine, Tracked<Context> context, Value a, Value b) {
    Args args;
    args.span = f.span();
    args.items.reserve(2);
    args.items.push_back(Arg{std::nullopt, std::move(a), f.span(), f.span()});
    args.items.push_back(Arg{std::nullopt, std::move(b), f.span(), f.span()});
    return func_call(f, engine, context, std::move(args));
}

// Copies `count` items starting at `from` into a new array and leaves `self` as it was. The range
// must lie within the array, since `subspan` does not check it; the callers below work out their
// bounds so that `from + count` stays within the size.
Array clone_range(const Array& self, std::size_t from, std::size_t count) {
    return Array(self.as_span().subspan(from, count));
}

// Makes one window per start position. Five items with a window size of 3 give 5 - 3 + 1 = 3
// windows, starting at 0, 1 and 2, and the last one ends exactly at the last item.
SourceResult<Value> windows_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    Array self = TRY(array_transform_take_self(args));
    const std::size_t n = TRY(args_expect_nonzero_usize(args, "window-size"));
    TRY(args_finish(args));
    const std::size_t len = self.size();
    // An array shorter than the window has no full window and gives an empty result. The test must
    // come before the subtraction, which is unsigned and would wrap round to a huge count.
    if (len < n) return Value::from_array(Array());
    const uint64_t count = len - n + 1;
    // Windows overlap, so the limit applies to the total number of copied items rather than the
    // number of windows. 1000 items with a window size of 500 make 501 windows, but 250500 item
    // slots.
    if (count * n > kMaxCollectionItems) return err(too_many_items(call_span));
    Array out;
    out.reserve(count);
    for (std::size_t start = 0; start < count; ++start) out.push_back(Value::from_array(clone_range(self, start, n)));
    return Value::from_array(std::move(out));
}

SourceResult<Value> chunks_wrapper(Engine&, Tracked<Context>, Args& args) {
    Array self = TRY(array_transform_take_self(args));
    const std::size_t n = TRY(args_expect_nonzero_usize(args, "chunk-size"));
    const bool exact = TRY(args_named_bool(args, "exact")).value_or(false);
    TRY(args_finish(args));
    const std::size_t len = self.size();
    const std::size_t whole = len / n;
    // The condition groups as `(exact || len % n == 0) ? whole : whole + 1`. For 7 items in chunks
    // of 3, `whole` is 2: by default a third chunk holds the one leftover item, while `exact`
    // keeps the 2 full chunks and drops the leftover. An empty array gives no chunks either way.
    const std::size_t count = exact || len % n == 0 ? whole : whole + 1;
    Array out;
    out.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t from = k * n;
        // Only the last chunk can be short. With 7 items and size 3 it starts at 6, and min(3, 7 -
        // 6) limits it to one item. No cap check is needed, as the chunks together never hold more
        // items than the input.
        out.push_back(Value::from_array(clone_range(self, from, std::min(n, len - from))));
    }
    return Value::from_array(std::move(out));
}

SourceResult<Value> intersperse_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    Array self = TRY(array_transform_take_self(args));
    Value separator = TRY(args_expect<Value>(args, "separator"));
    TRY(args_finish(args));
    // Must precede the size formula: for zero items, `0 * 2 - 1` would wrap round in unsigned
    // arithmetic and be reported as too many items.
    if (self.empty()) return Value::from_array(Array());
    // n items have n - 1 gaps, so the output holds 2n - 1 items: 3 items become 5. The check comes
    // before the allocation.
    if (uint64_t{self.size()} * 2 - 1 > kMaxCollectionItems) return err(too_many_items(call_span));
    Array out;
    out.reserve(self.size() * 2 - 1);
    ArrayIntoIter items(std::move(self));
    bool first = true;
    while (std::optional<Value> item = items.next()) {
        // The separator goes in front of each item but the first, so none appears at either end.
        // It is copied here because the same value is needed for every gap.
        if (!first) out.push_back(separator);
        first = false;
        out.push_back(std::move(*item));
    }
    return Value::from_array(std::move(out));
}

// Joins the items from left to right into one accumulator. Items ("a", "b", "c") with separator ",
// " and `last` " and " grow from "a" to "a, b" to "a, b and c".
SourceResult<Value> join_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    Array self = TRY(array_transform_take_self(args));
    std::optional<Value> separator = TRY(args_eat<Value>(args));
    // An explicit `none` is treated like a missing separator, and the same is done for `default`
    // below. `last` gets no such treatment: once given, even as `none`, it replaces the separator
    // in the final gap.
    if (separator && separator->is(ValueKind::None)) separator.reset();
    std::optional<Value> last = TRY(args_named_value(args, "last"));
    std::optional<Value> fallback = TRY(args_named_value(args, "default"));
    if (fallback && fallback->is(ValueKind::None)) fallback.reset();
    TRY(args_finish(args));
    // The fallback is used just for an empty array. Without one, an empty array skips the loop and
    // returns the initial `acc`.
    if (self.empty() && fallback) return std::move(*fallback);
    // The length is saved before `self` is moved into the iterator, because the loop needs it to
    // recognize the final item.
    const std::size_t len = self.size();
    Value acc;
    ArrayIntoIter items(std::move(self));
    std::size_t index = 0;
    while (std::optional<Value> item = items.next()) {
        if (index >= 1) {
            Value between;
            // `index + 1 == len` holds for the final item alone, so `last` is moved from at most
            // once. The separator can be needed again and is copied. In a two-item array the only
            // gap is the last one, so `last` wins there; a one-item array never gets here.
            if (index + 1 == len && last) between = std::move(*last);
            else if (separator) between = *separator;
            // The separator is joined onto the accumulator first and the item after it, in two
            // steps. Either step can fail when the kinds do not combine, and both report at the
            // method call.
            Result<Value, Str> joined = ops_join(std::move(acc), std::move(between));
            if (!joined) return err(array_transform_message_at(call_span, std::move(joined).error()));
            acc = std::move(joined).value();
        }
        Result<Value, Str> joined = ops_join(std::move(acc), std::move(*item));
        if (!joined) return err(array_transform_message_at(call_span, std::move(joined).error()));
        acc = std::move(joined).value();
        ++index;
    }
    return acc;
}

// Cuts at each item equal to `at` and leaves those items out. Splitting (1, 0, 2, 0) at 0 gives
// ((1,), (2,), ()). Two separators in a row produce an empty part between them.
SourceResult<Value> array_transform_split_wrapper(Engine&, Tracked<Context>, Args& args) {
    Array self = TRY(array_transform_take_self(args));
    Value at = TRY(args_expect<Value>(args, "at"));
    TRY(args_finish(args));
    Array out;
    std::size_t start = 0;
    for (std::size_t k = 0; k < self.size(); ++k) {
        if (value_eq(self[k], at)) {
            out.push_back(Value::from_array(clone_range(self, start, k - start)));
            // The next part begins after the separator. If the separator was the last item,
            // `start` equals the size, and the final range below is empty but still valid.
            start = k + 1;
        }
    }
    // The part after the last separator is always added, so the result has one part more than
    // there were separators. An empty array, or one without a match, gives a single part.
    out.push_back(Value::from_array(clone_range(self, start, self.size() - start)));
    return Value::from_array(std::move(out));
}

SourceResult<Value> array_transform_rev_wrapper(Engine&, Tracked<Context>, Args& args) {
    Array self = TRY(array_transform_take_self(args));
    TRY(args_finish(args));
    // The array is reversed in place through its mutable span, so no second array has to be
    // filled.
    std::span<Value> items = self.make_mut();
    std::reverse(items.begin(), items.end());
    return Value::from_array(std::move(self));
}

// An explicit stack of arrays being walked: nesting may go deeper than the
// call stack allows, and shared sub-arrays may repeat without bound, so the
// output is checked against the item cap as it grows.
SourceResult<Value> flatten_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    Array self = TRY(array_transform_take_self(args));
    TRY(args_finish(args));
    Array out;
    out.reserve(self.size());
    // Each frame keeps its own position in one array. The top frame is the array being walked;
    // those below wait to resume after the nested array they were interrupted by.
    struct Frame {
        ArrayIntoIter items;
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{ArrayIntoIter(std::move(self))});
    while (!stack.empty()) {
        // The top frame is looked up again on each pass, because pushing onto the vector may move
        // the frames and would leave a kept reference dangling.
        std::optional<Value> item = stack.back().items.next();
        if (!item) {
            // An exhausted array is popped and the walk resumes in its parent, right after the
            // nested array. For (1, (2, (3,)), 4) the stack grows to three frames and the output
            // is (1, 2, 3, 4). Empty nested arrays add nothing.
            stack.pop_back();
            continue;
        }
        if (item->is(ValueKind::Array)) {
            Array inner = std::move(item->array_mut());
            stack.push_back(Frame{ArrayIntoIter(std::move(inner))});
            continue;
        }
        // Tested before each push, because the final size is not known in advance: the reservation
        // above covers just the top-level count.
        if (out.size() >= kMaxCollectionItems) return err(too_many_items(call_span));
        out.push_back(std::move(*item));
    }
    return Value::from_array(std::move(out));
}

SourceResult<bool> array_transform_call_test(const Func& f, Engine& engine, Tracked<Context> context, Value item) {
    // The user call and its result can each fail: a failing call keeps its own diagnostics, and a
    // result that is not a boolean becomes a cast error at the function.
    Value verdict = TRY(func_call_with_value(f, engine, context, std::move(item)));
    if (!verdict.is(ValueKind::Bool)) return err(hinted_error_at(f.span(), cast_failure<bool>(verdict)));
    return verdict.as_bool();
}

// `want` is the verdict that settles the question early. `any` stops at the first true and returns
// true; `all` stops at the first false and returns false. Items after that point are not tested.
SourceResult<Value> all_any(Engine& engine, Tracked<Context> context, Args& args, bool want) {
    Array self = TRY(array_transform_take_self(args));
    Func test = TRY(args_expect_func(args, "test"));
    TRY(args_finish(args));
    ArrayIntoIter items(std::move(self));
    while (std::optional<Value> item = items.next()) {
        if (TRY(array_transform_call_test(test, engine, context, std::move(*item))) == want) return Value::boolean(want);
    }
    // Reached when no item gave the deciding verdict, so the answer is the opposite one. For an
    // empty array this makes `all` true and `any` false.
    return Value::boolean(!want);
}

SourceResult<Value> all_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    return all_any(engine, context, args, false);
}
SourceResult<Value> any_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    return all_any(engine, context, args, true);
}

// Common body of `sum` and `product`: `op` combines the accumulator with each item, from left to
// right. `empty_message` is the error for an empty array when no default was given.
SourceResult<Value> fold_with(Args& args, OpResult (*op)(Value, Value), std::string_view empty_message) {
    const Span call_span = args.span;
    Array self = TRY(array_transform_take_self(args));
    std::optional<Value> fallback = TRY(args_named_value(args, "default"));
    TRY(args_finish(args));
    if (self.empty()) {
        // The default replaces the result of an empty array only; it is not a starting value.
        // Summing (1, 2) with `default` 10 gives 3, not 13.
        if (fallback) return std::move(*fallback);
        return err(array_transform_message_at(call_span, Str(empty_message)));
    }
    ArrayIntoIter items(std::move(self));
    // The first item seeds the accumulator, so no neutral element is needed and the methods work
    // for kinds that have no zero or one. Dereferencing the optional relies on the empty case
    // having returned above. A single item comes back without `op` being called.
    Value acc = std::move(*items.next());
    while (std::optional<Value> item = items.next()) {
        OpResult next = op(std::move(acc), std::move(*item));
        // The operator's error already has the hinted form, so it is passed on as it is, with only
        // the position of the method call added.
        if (!next) return err(hinted_error_at(call_span, std::move(next).error()));
        acc = std::move(next).value();
    }
    return acc;
}

SourceResult<Value> sum_wrapper(Engine&, Tracked<Context>, Args& args) {
    return fold_with(args, &ops_add, "cannot calculate sum of empty array with no default");
}
SourceResult<Value> product_wrapper(Engine&, Tracked<Context>, Args& args) {
    return fold_with(args, &ops_mul, "cannot calculate product of empty array with no default");
}

// Works like `fold` with the first item as the initial value: for (1, 2, 3) the reducer gets (1,
// 2) and then its result together with 3. A single item is returned without a call to the reducer.
SourceResult<Value> reduce_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    Array self = TRY(array_transform_take_self(args));
    Func reducer = TRY(args_expect_func(args, "reducer"));
    TRY(args_finish(args));
    ArrayIntoIter items(std::move(self));
    std::optional<Value> first = items.next();
    // Unlike `sum` and `product`, an empty array is not an error here and gives `none`.
    if (!first) return Value::none();
    Value acc = std::move(*first);
    while (std::optional<Value> item = items.next()) {
        acc = TRY(call_two(reducer, engine, context, std::move(acc), std::move(*item)));
    }
    return acc;
}

// ---------------------------------------------------------------------------
// Sorting, deduplication, conversion

SourceResult<std::optional<Func>> named_func(Args& args, std::string_view name) {
    return args_named<Func>(args, name);
}

// Keeps the first error a comparison met; later ones are dropped.
struct ErrorSlot {
    // A sort comparison can return only a boolean, so it has no way to pass an error up.
    // `sorted_wrapper` parks errors here, lets the sort finish and looks at the slot before it
    // uses the result.
    std::optional<Diagnostics> first;
    void put(Diagnostics d) {
        if (!first) first = std::move(d);
    }
};

// Without a key function the value serves as its own key and is returned as a copy. With one, each
// call runs user code and may fail. Nothing is cached, so asking twice for the key of the same
// item calls the function twice.
SourceResult<Value> key_of(const std::optional<Func>& key, Engine& engine, Tracked<Context> context, const Value& v) {
    if (!key) return v;
    return func_call_with_value(*key, engine, context, v);
}

// An item together with its index in the input, which lets the `by` comparison know which of two
// items came first even after the sort has moved them.
struct Positioned {
    std::size_t pos = 0;
    Value item;
};

// There are two ways to sort. Without `by`, the items or their keys are ordered by
// `compare_values`; with it, the user function decides, and the items carry their original
// positions. Both use a stable sort and a comparison that records failures in `slot`.
SourceResult<Value> sorted_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    const Span call_span = args.span;
    Array self = TRY(array_transform_take_self(args));
    const std::optional<Func> key = TRY(named_func(args, "key"));
    const std::optional<Func> by = TRY(named_func(args, "by"));
    TRY(args_finish(args));
    ErrorSlot slot;
    if (!by) {
        // The advice depends on what the script has tried already: when a `key` was given,
        // suggesting one again would not help, so the hint proposes a different key or `by`.
        const char* hint = key ? "consider defining the comparison with `by` or choosing a different `key`"
                               : "consider choosing a `key` or defining the comparison with `by`";
        auto ordered = [&](const Value& ka, const Value& kb) {
            Result<std::strong_ordering, Str> o = compare_values(ka, kb);
            if (!o) {
                HintedString h = hinted_from_message(std::move(o).error());
                h.push_back(Str(hint));
                slot.put(hinted_error_at(call_span, std::move(h)));
                // After an error the pair counts as "not less" so that the sort can run to its
                // end. The order it then produces is meaningless and gets discarded.
                return false;
            }
            return *o == std::strong_ordering::less;
        };
        // Without a key the items are their own keys: no clones needed.
        auto is_less_plain = [&](const Value& a, const Value& b) { return ordered(a, b); };
        auto is_less = [&](const Value& a, const Value& b) {
            // Keys are computed anew for each comparison, so the key function runs more often than
            // once per item. Both calls are made before either result is checked, and an error for
            // `a` is recorded in preference to one for `b`.
            SourceResult<Value> ka = key_of(key, engine, context, a);
            SourceResult<Value> kb = key_of(key, engine, context, b);
            if (!ka) {
                slot.put(std::move(ka).error());
                return false;
            }
            if (!kb) {
                slot.put(std::move(kb).error());
                return false;
            }
            return ordered(*ka, *kb);
        };
        if (key) stable_sort_by(self.make_mut(), is_less);
        else stable_sort_by(self.make_mut(), is_less_plain);
        // Must be checked before `self` is returned: after a failed comparison the array holds an
        // order based on false answers.
        if (slot.first) return err(std::move(*slot.first));
        return Value::from_array(std::move(self));
    }
    // `by` sees the item that came first in `self` first; the answer is
    // turned round when the sort asks about the pair the other way.
    auto in_order = [&](Value x, Value y) -> SourceResult<bool> {
        // If both options are given, `by` compares the keys and not the items. The sorted output
        // still consists of the original items.
        if (key) {
            x = TRY(func_call_with_value(*key, engine, context, std::move(x)));
            y = TRY(func_call_with_value(*key, engine, context, std::move(y)));
        }
        // A true verdict means that `x` may stay in front of `y`. A result that is not a boolean
        // is reported at the method call, whereas errors raised inside the user function keep
        // their own diagnostics.
        Value verdict = TRY(call_two(*by, engine, context, std::move(x), std::move(y)));
        if (!verdict.is(ValueKind::Bool)) {
            return err(array_transform_message_at(call_span, Str("expected boolean from `by` function, got " +
                                                 std::string(value_type(verdict).long_name))));
        }
        return verdict.as_bool();
    };
    auto is_less = [&](const Positioned& p, const Positioned& q) {
        // An item is never less than itself. Answering here keeps `by` from being called with the
        // same item on both sides.
        if (p.pos == q.pos) return false;
        const bool p_first = p.pos < q.pos;
        const Positioned& early = p_first ? p : q;
        const Positioned& late = p_first ? q : p;
        SourceResult<bool> stays = in_order(early.item, late.item);
        if (!stays) {
            slot.put(std::move(stays).error());
            return false;
        }
        // Take 3 at position 0 and 1 at position 1 with a `by` that tests `a <= b`. When the sort
        // asks whether 1 is less than 3, `by` is called with (3, 1) and says false; the question
        // was asked in reverse, so the answer becomes true and 1 moves ahead. For equal items the
        // same `by` says true, and they keep their input order.
        return p_first ? *stays : !*stays;
    };
    // The records are filled in input order, and the size of the vector before each push serves as
    // the position: 0, 1, 2 and so on. The positions are unique, which the equality test in
    // `is_less` relies on.
    std::vector<Positioned> records;
    records.reserve(self.size());
    ArrayIntoIter items(std::move(self));
    while (std::optional<Value> item = items.next()) records.push_back(Positioned{records.size(), std::move(*item)});
    stable_sort_by(std::span<Positioned>(records), is_less);
    if (slot.first) return err(std::move(*slot.first));
    Array out;
    out.reserve(records.size());
    // The positions have done their work, so just the items are moved out, in sorted order.
    for (Positioned& r : records) out.push_back(std::move(r.item));
    return Value::from_array(std::move(out));
}

// Compares each item with those already kept and drops it if the keys are equal, so the first
// occurrence survives and the order is preserved: (3, 1, 3, 2) gives (3, 1, 2). The number of
// comparisons can grow with the square of the length when few items repeat.
SourceResult<Value> dedup_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    Array self = TRY(array_transform_take_self(args));
    const std::optional<Func> key = TRY(named_func(args, "key"));
    TRY(args_finish(args));
    Array out;
    out.reserve(self.size());
    ArrayIntoIter items(std::move(self));
    while (std::optional<Value> x = items.next()) {
        // The key of the new item is computed once and used against all kept items.
        const Value kx = TRY(key_of(key, engine, context, *x));
        bool duplicate = false;
        for (const Value& y : out) {
            // The output stores items, not keys, so the key of a kept item is computed again on
            // each comparison. A costly key function, or one that can fail, is therefore called
            // many times.
            const Value ky = TRY(key_of(key, engine, context, y));
            if (value_eq(kx, ky)) {
                duplicate = true;
                break;
            }
        }
        if (!duplicate) out.push_back(std::move(*x));
    }
    return Value::from_array(std::move(out));
}

// Each item must be an array of exactly two entries, a string key and a value of any kind. The
// first item that does not fit ends the conversion with an error at the method call; an empty
// array gives an empty dictionary.
SourceResult<Value> to_dict_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    Array self = TRY(array_transform_take_self(args));
    TRY(args_finish(args));
    Dict out;
    ArrayIntoIter items(std::move(self));
    while (std::optional<Value> item = items.next()) {
        if (!item->is(ValueKind::Array)) {
            return err(array_transform_message_at(call_span, Str("expected (str, any) pairs, found " +
                                                 std::string(value_type(*item).long_name))));
        }
        // A reference into `item`, valid until the end of this pass of the loop. The length check
        // has to come before the entries are accessed by index.
        const Array& pair = item->array();
        if (pair.size() != 2) {
            return err(array_transform_message_at(call_span,
                                  Str("expected pairs of length 2, found length " + std::to_string(pair.size()))));
        }
        // The name of the key's type is put into a string before the conversion, ready for the
        // message below, which replaces the error that the conversion itself returns.
        const std::string key_type(value_type(pair[0]).long_name);
        HintedResult<Str> key = str_from_value(pair[0]);
        if (!key) return err(array_transform_message_at(call_span, Str("expected key of type str, found " + key_type)));
        (void)dict_map_insert(out.make_mut(), std::move(key).value(), pair[1]);
    }
    return Value(std::move(out));
}

CastInfo array_transform_func_info() { return CastInfo::of_kind(ValueKind::Func); }
CastInfo array_transform_dict_info() { return CastInfo::of_kind(ValueKind::Dict); }
ParamInfo array_transform_self_param() { return param_positional("self", "", array_info()); }

std::vector<ParamInfo> array_transform_self_params() { return {array_transform_self_param()}; }
std::vector<ParamInfo> windows_params() {
    return {array_transform_self_param(), param_positional("window-size", "How many elements each window will contain.", int_info())};
}
std::vector<ParamInfo> chunks_params() {
    return {array_transform_self_param(), param_positional("chunk-size", "How many elements each chunk may at most contain.", int_info()),
            param_named("exact", "Whether to keep the remainder if its size is less than `chunk-size`.", bool_info(),
                        [] { return Value::boolean(false); })};
}
std::vector<ParamInfo> intersperse_params() {
    return {array_transform_self_param(), param_positional("separator", "The value that will be placed between each adjacent element.",
                                           any_info())};
}
std::vector<ParamInfo> join_params() {
    ParamInfo separator = param_positional("separator", "A value to insert between each item of the array.", any_info());
    // The separator is positional but may be left out, so the parameter is adjusted by hand after
    // it is built. Its default of `none` agrees with `join_wrapper`, which treats `none` as no
    // separator.
    separator.required = false;
    separator.default_value = [] { return Value::none(); };
    return {array_transform_self_param(), std::move(separator),
            param_named("last", "An alternative separator between the last two items.", any_info()),
            param_named("default", "What to return if the array is empty.", any_info(), [] { return Value::none(); })};
}
std::vector<ParamInfo> array_transform_split_params() {
    return {array_transform_self_param(), param_positional("at", "The value to split at.", any_info())};
}
// Used by both `all` and `any`, whose wrappers read their arguments through `all_any`.
std::vector<ParamInfo> test_params() {
    return {array_transform_self_param(), param_positional("test", "The function to apply to each item. Must return a boolean.",
                                           array_transform_func_info())};
}
// Used by `sum` and `product`. The parameter declares no default value, because leaving it out
// matters: `fold_with` then reports an error for an empty array.
std::vector<ParamInfo> array_transform_default_params() {
    return {array_transform_self_param(), param_named("default", "What to return if the array is empty.", any_info())};
}
std::vector<ParamInfo> reduce_params() {
    return {array_transform_self_param(), param_positional("reducer", "The reducing function. Must have two parameters: One for the "
                                                      "accumulated value and one for an item.",
                                           array_transform_func_info())};
}
std::vector<ParamInfo> sorted_params() {
    return {array_transform_self_param(),
            param_named("key", "If given, applies this function to each element to determine the keys to sort by.",
                        array_transform_func_info()),
            param_named("by", "If given, uses this function to compare every two elements.", array_transform_func_info())};
}
std::vector<ParamInfo> dedup_params() {
    return {array_transform_self_param(), param_named("key", "If given, applies this function to each element to determine the keys "
                                             "to deduplicate by.",
                                      array_transform_func_info())};
}

// Defines one constant descriptor per use. The macro adds the `&` itself, so the wrapper,
// parameter and return arguments must be plain function names. Its expansion already ends in a
// semicolon, which is why the uses below have none.
#define GLYVE_ARRAY_NATIVE(ident, name_, title_, docs_, wrapper_, params_, returns_)                 \
    constinit const NativeFunc ident{.name = name_,                                                \
                                     .title = title_,                                              \
                                     .docs = docs_,                                                \
                                     .wrapper = &wrapper_,                                         \
                                     .build_params = &params_,                                     \
                                     .build_returns = &returns_};

GLYVE_ARRAY_NATIVE(kWindows, "windows", "Windows", "Returns sliding windows of `window-size` elements over an array.",
                   windows_wrapper, windows_params, array_info)
GLYVE_ARRAY_NATIVE(kChunks, "chunks", "Chunks", "Splits an array into non-overlapping chunks.", chunks_wrapper,
                   chunks_params, array_info)
GLYVE_ARRAY_NATIVE(kIntersperse, "intersperse", "Intersperse",
                   "Returns an array with a copy of the separator value placed between adjacent elements.",
                   intersperse_wrapper, intersperse_params, array_info)
GLYVE_ARRAY_NATIVE(kJoin, "join", "Join", "Combine all items in the array into one.", join_wrapper, join_params,
                   any_info)
GLYVE_ARRAY_NATIVE(kSplit, "split", "Split", "Split the array at occurrences of the specified value.", array_transform_split_wrapper,
                   array_transform_split_params, array_info)
GLYVE_ARRAY_NATIVE(kRev, "rev", "Reverse", "Return a new array with the same items, but in reverse order.",
                   array_transform_rev_wrapper, array_transform_self_params, array_info)
GLYVE_ARRAY_NATIVE(kFlatten, "flatten", "Flatten", "Combine all nested arrays into a single flat one.",
                   flatten_wrapper, array_transform_self_params, array_info)
GLYVE_ARRAY_NATIVE(kAll, "all", "All", "Whether the given function returns `true` for all items in the array.",
                   all_wrapper, test_params, bool_info)
GLYVE_ARRAY_NATIVE(kAny, "any", "Any", "Whether the given function returns `true` for any item in the array.",
                   any_wrapper, test_params, bool_info)
GLYVE_ARRAY_NATIVE(kSum, "sum", "Sum", "Sums all items (works for all types that can be added).", sum_wrapper,
                   array_transform_default_params, any_info)
GLYVE_ARRAY_NATIVE(kProduct, "product", "Product",
                   "Calculates the product of all items (works for all types that can be multiplied).",
                   product_wrapper, array_transform_default_params, any_info)
GLYVE_ARRAY_NATIVE(kReduce, "reduce", "Reduce",
                   "Reduces the elements to a single one, by repeatedly applying a reducing operation.",
                   reduce_wrapper, reduce_params, any_info)
GLYVE_ARRAY_NATIVE(kSorted, "sorted", "Sorted", "Return a sorted version of this array, optionally by a given key "
                                                "function.",
                   sorted_wrapper, sorted_params, array_info)
GLYVE_ARRAY_NATIVE(kDedup, "dedup", "Deduplicate", "Deduplicates all items in the array.", dedup_wrapper,
                   dedup_params, array_info)
GLYVE_ARRAY_NATIVE(kToDict, "to-dict", "To Dict", "Converts an array of pairs into a dictionary.", to_dict_wrapper,
                   array_transform_self_params, array_transform_dict_info)

#undef GLYVE_ARRAY_NATIVE

} // namespace

// As the descriptors are local to this translation unit, code elsewhere gets at them through these
// functions. The references stay valid for the whole run of the program.
const NativeFunc& array_windows_native() { return kWindows; }
const NativeFunc& array_chunks_native() { return kChunks; }
const NativeFunc& array_intersperse_native() { return kIntersperse; }
const NativeFunc& array_join_native() { return kJoin; }
const NativeFunc& array_split_native() { return kSplit; }
const NativeFunc& array_rev_native() { return kRev; }
const NativeFunc& array_flatten_native() { return kFlatten; }
const NativeFunc& array_all_native() { return kAll; }
const NativeFunc& array_any_native() { return kAny; }
const NativeFunc& array_sum_native() { return kSum; }
const NativeFunc& array_product_native() { return kProduct; }
const NativeFunc& array_reduce_native() { return kReduce; }
const NativeFunc& array_sorted_native() { return kSorted; }
const NativeFunc& array_dedup_native() { return kDedup; }
const NativeFunc& array_to_dict_native() { return kToDict; }

} // namespace glyve
