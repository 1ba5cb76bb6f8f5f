/*
 * Implements the index-based array methods, the `array` constructor and `range` as native
 * functions, on top of helpers that resolve signed indexes. A call enters through the wrapper in a
 * NativeFunc record. The wrappers that work on `self` take it from Args first, then their other
 * arguments, and call args_finish before they look at the items. Bounds are decided in
 * array_locate, so negative indexes mean the same in each method that takes one. Helpers report
 * failure as a plain string, which the wrappers attach to the span of the call. The parameter
 * builders describe the same arguments the wrappers parse, so the two must change together.
 */
#include "glyve-library/src/foundations/array.hpp"

#include <string>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/limits.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"

namespace glyve {

Str array_index_error(int64_t index, std::size_t len) {
    return Str("array index out of bounds (index: " + std::to_string(index) + ", len: " + std::to_string(len) + ")");
}

// Builds on array_index_error so that both messages share one wording. For index -4 and len 3 it
// reads "array index out of bounds (index: -4, len: 3) and no default value was specified".
Str array_index_default_error(int64_t index, std::size_t len) {
    Str message = array_index_error(index, len);
    message.append(" and no default value was specified");
    return message;
}

// Resolves a signed index in two steps: first count a negative one from the back, then check the
// result against the range for `place`. With len 3, -1 gives 2, -3 gives 0 and -4 gives nothing.
std::optional<std::size_t> array_locate(std::size_t len, int64_t index, ArrayPlace place) noexcept {
    // Arrays hold far fewer than 2^63 items, so len + i cannot overflow.
    const auto n = static_cast<int64_t>(len);
    // Only a negative index is added to n. Since n is not negative, the sum has operands of
    // opposite sign and stays in range even for the smallest int64_t.
    const int64_t r = index >= 0 ? index : n + index;
    // This must come before the cast to std::size_t below, which would turn a negative r into a
    // huge index.
    if (r < 0) return std::nullopt;
    // The two places differ only at r == n. With len 3, index 3 is no item, but it is a valid gap
    // after the last one, so an insert there appends and a slice may end there. On an empty array
    // Item accepts nothing and Between accepts just 0.
    if (place == ArrayPlace::Item ? r >= n : r > n) return std::nullopt;
    return static_cast<std::size_t>(r);
}

// The position is resolved before the array is touched, so a failed call leaves it unchanged.
// Because the index names a gap, -1 on three items resolves to 2 and the value lands before the
// last item, while 3 puts it at the end.
Result<void, Str> array_insert_value(Array& array, int64_t index, Value value) {
    const std::optional<std::size_t> at = array_locate(array.size(), index, ArrayPlace::Between);
    if (!at) return err(array_index_error(index, array.size()));
    array.insert(*at, std::move(value));
    return {};
}

// A valid index wins over the fallback, which is then dropped unused. When the index is out of
// bounds the array stays as it was, whether the fallback or an error comes back.
Result<Value, Str> array_remove_or_default(Array& array, int64_t index, std::optional<Value> fallback) {
    const std::optional<std::size_t> at = array_locate(array.size(), index, ArrayPlace::Item);
    if (at) return array.remove(*at);
    if (fallback) return std::move(*fallback);
    return err(array_index_default_error(index, array.size()));
}

namespace {

// Joins the string errors of the index helpers to the span-carrying diagnostics the wrappers must
// return.
Diagnostics array_message_at(Span span, Str message) { return hinted_error_at(span, hinted_from_message(std::move(message))); }

// What the constructor accepts, turned into an array at once.
struct ArrayFrom {
    Array array;
};

// A step of `range`: an integer other than 0.
struct RangeStep {
    // Cast<RangeStep> upholds the nonzero rule, which range_count relies on because it divides by
    // the step's magnitude.
    int64_t step;
};

// An integer end bound of `slice`, or none.
struct SliceEnd {
    // Empty when the script passed an explicit `none`. An omitted argument shows up one level
    // higher, as an empty optional around the SliceEnd.
    std::optional<int64_t> index;
};

} // namespace

template <>
struct Cast<ArrayFrom> {
    // The kinds listed here must match the cases in from_value. This same info feeds both the cast
    // error and the parameter description in array_construct_params.
    static CastInfo info() {
        return cast_info_union({CastInfo::of_kind(ValueKind::Array), CastInfo::of_kind(ValueKind::Bytes),
                                CastInfo::of_kind(ValueKind::Version)});
    }
    static HintedResult<ArrayFrom> from_value(Value v) {
        switch (v.kind()) {
        // The value was passed in by value, so its array can be moved out instead of being copied
        // item by item.
        case ValueKind::Array: return ArrayFrom{std::move(v.array_mut())};
        case ValueKind::Bytes: {
            const std::span<const uint8_t> bytes = v.bytes().data();
            Array out;
            out.reserve(bytes.size());
            // Each byte becomes one integer from 0 to 255, in order, so the bytes 0x01 0xFF give
            // the items 1 and 255.
            for (uint8_t b : bytes) out.push_back(Value::integer(b));
            return ArrayFrom{std::move(out)};
        }
        case ValueKind::Version: {
            Array out;
            out.reserve(v.version().size());
            // Components are unsigned 32-bit numbers, which a signed 64-bit integer holds without
            // any turning negative.
            for (uint32_t c : v.version().components()) out.push_back(Value::integer(c));
            return ArrayFrom{std::move(out)};
        }
        default: return err(cast_info_error(info(), v));
        }
    }
};

template <>
struct Cast<RangeStep> {
    static CastInfo info() { return CastInfo::of_kind(ValueKind::Int); }
    static HintedResult<RangeStep> from_value(Value v) {
        if (!v.is(ValueKind::Int)) return err(cast_info_error(info(), v));
        // Zero has the right kind but no direction and no size, so it gets its own message rather
        // than the kind mismatch error above.
        if (v.as_int() == 0) return err(hinted_from_message("number must not be zero"));
        return RangeStep{v.as_int()};
    }
};

template <>
struct Cast<SliceEnd> {
    static CastInfo info() {
        return cast_info_add(CastInfo::of_kind(ValueKind::Int), CastInfo::of_kind(ValueKind::None));
    }
    static HintedResult<SliceEnd> from_value(Value v) {
        // An explicit `none` is accepted and leaves the index empty, which array_slice_wrapper
        // treats just like an omitted end.
        if (v.is(ValueKind::None)) return SliceEnd{};
        if (v.is(ValueKind::Int)) return SliceEnd{v.as_int()};
        return err(cast_info_error(info(), v));
    }
};

namespace {

// Called before the other arguments are taken, in line with the parameter lists, which put `self`
// first. The name "self" matches the one in array_self_param.
SourceResult<Array> array_take_self(Args& args) { return args_expect<Array>(args, "self"); }

SourceResult<Value> array_construct_wrapper(Engine&, Tracked<Context>, Args& args) {
    ArrayFrom from = TRY(args_expect<ArrayFrom>(args, "value"));
    TRY(args_finish(args));
    return Value::from_array(std::move(from.array));
}

SourceResult<Value> array_len_wrapper(Engine&, Tracked<Context>, Args& args) {
    Array self = TRY(array_take_self(args));
    TRY(args_finish(args));
    return Value::integer(static_cast<int64_t>(self.size()));
}

enum class ArrayEnd : uint8_t { First, Last };

// Shared body of `first` and `last`. The arguments are fully parsed before the emptiness test, so
// a bad argument is reported even when the array has items and the default goes unused.
SourceResult<Value> array_first_or_last(Args& args, ArrayEnd which) {
    const Span call_span = args.span;
    Array self = TRY(array_take_self(args));
    std::optional<Value> fallback = TRY(args_named_value(args, "default"));
    TRY(args_finish(args));
    if (self.empty()) {
        if (fallback) return std::move(*fallback);
        return err(array_message_at(call_span, Str("array is empty")));
    }
    // The empty case has already returned, so there is at least one item to pick. With a single
    // item both ends give the same one.
    return which == ArrayEnd::First ? self.front() : self.back();
}

SourceResult<Value> array_first_wrapper(Engine&, Tracked<Context>, Args& args) { return array_first_or_last(args, ArrayEnd::First); }
SourceResult<Value> array_last_wrapper(Engine&, Tracked<Context>, Args& args) { return array_first_or_last(args, ArrayEnd::Last); }

SourceResult<Value> array_at_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    Array self = TRY(array_take_self(args));
    const int64_t index = TRY(args_expect<int64_t>(args, "index"));
    std::optional<Value> fallback = TRY(args_named_value(args, "default"));
    TRY(args_finish(args));
    // Item access, so an index equal to the length fails: with three items, 2 and -1 both give the
    // last one, while 3 falls through to the default or the error.
    if (const std::optional<std::size_t> at = array_locate(self.size(), index, ArrayPlace::Item)) return self[*at];
    if (fallback) return std::move(*fallback);
    // Passes on the index as written rather than the resolved position, so the message matches
    // what the script says.
    return err(array_message_at(call_span, array_index_default_error(index, self.size())));
}

SourceResult<Value> push_wrapper(Engine&, Tracked<Context>, Args& args) {
    Array self = TRY(array_take_self(args));
    Value value = TRY(args_expect<Value>(args, "value"));
    TRY(args_finish(args));
    self.push_back(std::move(value));
    return Value::none();
}

SourceResult<Value> pop_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    Array self = TRY(array_take_self(args));
    TRY(args_finish(args));
    // An empty array is turned into a diagnostic here, so pop_back runs only when there is an item
    // to take.
    if (self.empty()) return err(array_message_at(call_span, Str("array is empty")));
    return self.pop_back();
}

SourceResult<Value> array_insert_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    Array self = TRY(array_take_self(args));
    const int64_t index = TRY(args_expect<int64_t>(args, "index"));
    Value value = TRY(args_expect<Value>(args, "value"));
    TRY(args_finish(args));
    // The value is moved into the helper, so it cannot be used after this line, not even on
    // failure.
    Result<void, Str> done = array_insert_value(self, index, std::move(value));
    if (!done) return err(array_message_at(call_span, std::move(done).error()));
    return Value::none();
}

SourceResult<Value> array_remove_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    Array self = TRY(array_take_self(args));
    const int64_t index = TRY(args_expect<int64_t>(args, "index"));
    std::optional<Value> fallback = TRY(args_named_value(args, "default"));
    TRY(args_finish(args));
    // A default makes an out-of-bounds index a success, so the error branch below is reached only
    // when the index is bad and no default was given.
    Result<Value, Str> removed = array_remove_or_default(self, index, std::move(fallback));
    if (!removed) return err(array_message_at(call_span, std::move(removed).error()));
    return std::move(removed).value();
}

// Resolves start and end separately to gaps between items, then copies the items between them into
// a new array. With five items, start 1 and end -1 resolve to 1 and 4 and give the items at 1, 2
// and 3.
SourceResult<Value> array_slice_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    Array self = TRY(array_take_self(args));
    const int64_t start = TRY(args_expect<int64_t>(args, "start"));
    std::optional<SliceEnd> end = TRY(args_eat<SliceEnd>(args));
    std::optional<int64_t> count = TRY(args_named<int64_t>(args, "count"));
    TRY(args_finish(args));
    // Folds an omitted end and an explicit `none` into one empty value. As a result `none`
    // together with `count` passes the exclusivity check below.
    const std::optional<int64_t> end_index = end ? end->index : std::nullopt;
    if (end_index && count) return err(array_message_at(call_span, Str("`end` and `count` are mutually exclusive")));
    const std::size_t len = self.size();
    // A start equal to the length is allowed and gives an empty slice, whereas one past it is an
    // error.
    const std::optional<std::size_t> from = array_locate(len, start, ArrayPlace::Between);
    if (!from) return err(array_message_at(call_span, array_index_error(start, len)));
    // With neither an end nor a count, the slice runs to the length, which is a valid gap.
    int64_t to_index = static_cast<int64_t>(len);
    if (end_index) {
        to_index = *end_index;
    } else if (count) {
        // Wrapping sum: signed overflow would be undefined.
        to_index = static_cast<int64_t>(static_cast<uint64_t>(*from) + static_cast<uint64_t>(*count));
    }
    // The end is checked, not clamped: start 1 with count 9 on five items asks for gap 10 and
    // fails. When a count was given, the message shows the computed sum.
    const std::optional<std::size_t> to = array_locate(len, to_index, ArrayPlace::Between);
    if (!to) return err(array_message_at(call_span, array_index_error(to_index, len)));
    // An end at or before the start is not an error. With five items, start 3 and end -3 resolve
    // to 3 and 2 and give an empty array. The test also keeps the unsigned subtraction below from
    // wrapping.
    if (*to <= *from) return Value::from_array(Array());
    return Value::from_array(Array(self.as_span().subspan(*from, *to - *from)));
}

SourceResult<Value> array_contains_wrapper(Engine&, Tracked<Context>, Args& args) {
    Array self = TRY(array_take_self(args));
    Value value = TRY(args_expect<Value>(args, "value"));
    TRY(args_finish(args));
    // A linear scan by value_eq that stops at the first match. An empty array runs no iteration
    // and gives false.
    for (const Value& item : self) {
        if (value_eq(item, value)) return Value::boolean(true);
    }
    return Value::boolean(false);
}

// The number of values start, start + step, ... that `range` emits; exact
// in 128 bits. The end bound keeps every value inside the 64-bit range, so
// the walk's stop at the 64-bit edge needs no test of its own.
unsigned __int128 range_count(int64_t start, int64_t end, int64_t step, bool inclusive) {
    // Widened because the results outgrow 64 bits: the inclusive walk from the smallest to the
    // largest int64_t with step 1 has 2^64 values, one more than uint64_t can hold.
    const __int128 s = start;
    const __int128 e = end;
    const __int128 d = step;
    __int128 span;
    if (d > 0) {
        // An end that lies against the direction of the step gives an empty range rather than an
        // error. When start equals end, an inclusive range holds that one value and an exclusive
        // one holds none.
        if (inclusive ? s > e : s >= e) return 0;
        span = e - s;
    } else {
        // The mirror of the test above for a negative step; both branches leave span as a distance
        // that is not negative.
        if (inclusive ? s < e : s <= e) return 0;
        span = s - e;
    }
    // Negated in 128 bits, since the smallest int64_t has no positive counterpart in 64. A step of
    // 0 would reach the divisions below as a zero divisor, so callers must rule it out.
    const __int128 magnitude = d > 0 ? d : -d;
    // Inclusive rounds down and counts the start; exclusive rounds up so that the end itself is
    // left out. From 0 to 9 by 3, inclusive gives 9 / 3 + 1 = 4 values (0, 3, 6, 9) and exclusive
    // gives (9 + 2) / 3 = 3. From 5 to 0 by -2, exclusive gives (5 + 1) / 2 = 3 values (5, 3, 1).
    const __int128 n = inclusive ? span / magnitude + 1 : (span + magnitude - 1) / magnitude;
    return static_cast<unsigned __int128>(n);
}

SourceResult<Value> range_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    const bool inclusive = TRY(args_named_bool(args, "inclusive")).value_or(false);
    // Reading the step as RangeStep rejects zero before range_count sees it; the fallback of 1
    // keeps the same rule.
    const int64_t step = TRY(args_named<RangeStep>(args, "step")).value_or(RangeStep{1}).step;
    // The first positional is read as the end, since a lone argument means just that. Only if a
    // second one follows does it turn out to have been the start: `range(5)` runs from 0 to 5,
    // `range(2, 5)` from 2 to 5.
    const int64_t first = TRY(args_expect<int64_t>(args, "end"));
    const std::optional<int64_t> second = TRY(args_eat<int64_t>(args));
    const int64_t start = second ? first : 0;
    const int64_t end = second ? *second : first;
    const unsigned __int128 count = range_count(start, end, step, inclusive);
    // Compared while still 128 bits wide and before anything is stored. Narrowing first could hide
    // an oversized range, as 2^64 would become 0 in a 64-bit size.
    if (count > kMaxCollectionItems) return err(hinted_error_at(call_span, size_limit_message("array")));
    Array out;
    // The k-th value is start + k * step, computed in wrapping unsigned
    // arithmetic: the count keeps every value inside the 64-bit range, so
    // the wrapped result is the exact one and nothing steps past the edge.
    const auto base = static_cast<uint64_t>(start);
    // A negative step becomes a large unsigned number that subtracts by wrapping. With start 5,
    // step -2 and k = 2, the product is -4 modulo 2^64, and the sum wraps to 1.
    const auto stride = static_cast<uint64_t>(step);
    out.extend_with(static_cast<std::size_t>(count),
                    [&](std::size_t k) { return Value::integer(static_cast<int64_t>(base + k * stride)); });
    return Value::from_array(std::move(out));
}

ParamInfo array_self_param() { return param_positional("self", "", array_info()); }

// Takes its type description from the cast itself, so the two agree when an accepted kind is
// added.
std::vector<ParamInfo> array_construct_params() {
    return {param_positional("value", "The value that should be converted to an array.", Cast<ArrayFrom>::info())};
}
std::vector<ParamInfo> array_self_params() { return {array_self_param()}; }
// Serves both `first` and `last`, whose arguments are parsed by the same function.
std::vector<ParamInfo> array_default_params() {
    return {array_self_param(), param_named("default", "A default value to return if the array is empty.", any_info())};
}
std::vector<ParamInfo> array_at_params() {
    return {array_self_param(), param_positional("index", "The index at which to retrieve the item. If negative, indexes "
                                                    "from the back.",
                                           int_info()),
            param_named("default", "A default value to return if the index is out of bounds.", any_info())};
}
std::vector<ParamInfo> push_params() {
    return {array_self_param(), param_positional("value", "The value to insert at the end of the array.", any_info())};
}
std::vector<ParamInfo> array_insert_params() {
    return {array_self_param(), param_positional("index", "The index at which to insert the item. If negative, indexes "
                                                    "from the back.",
                                           int_info()),
            param_positional("value", "The value to insert into the array.", any_info())};
}
std::vector<ParamInfo> array_remove_params() {
    return {array_self_param(), param_positional("index", "The index at which to remove the item. If negative, indexes "
                                                    "from the back.",
                                           int_info()),
            param_named("default", "A default value to return if the index is out of bounds.", any_info())};
}
// Marks `end` as optional with a default of `none`, which matches what SliceEnd accepts. The rule
// that `end` and `count` exclude each other appears here only as text; the wrapper enforces it.
std::vector<ParamInfo> array_slice_params() {
    ParamInfo end = param_positional("end", "The end index (exclusive). If omitted, the whole slice until the end of "
                                            "the array is extracted. If negative, indexes from the back.",
                                     Cast<SliceEnd>::info());
    end.required = false;
    end.default_value = [] { return Value::none(); };
    return {array_self_param(),
            param_positional("start", "The start index (inclusive). If negative, indexes from the back.", int_info()),
            std::move(end),
            param_named("count", "The number of items to extract. This is equivalent to passing `start + count` as "
                                 "the `end` position. Mutually exclusive with `end`.",
                        int_info())};
}
std::vector<ParamInfo> contains_params() {
    return {array_self_param(), param_positional("value", "The value to search for.", any_info())};
}
// Lists `start` before `end`, the order of the two-argument form. The defaults 0, false and 1 are
// repeated from range_wrapper, which applies its own, so a change must be made in both places.
std::vector<ParamInfo> range_params() {
    ParamInfo start = param_positional("start", "The start of the range (inclusive).", int_info());
    start.required = false;
    start.default_value = [] { return Value::integer(0); };
    return {std::move(start), param_positional("end", "The end of the range (exclusive).", int_info()),
            param_named("inclusive", "Whether to include the end value in the range.", bool_info(),
                        [] { return Value::boolean(false); }),
            param_named("step", "The distance between the generated numbers.", int_info(),
                        [] { return Value::integer(1); })};
}

// These records hold only literals and function addresses, and constinit requires them to be
// initialized at compile time, so they are ready before any dynamic initialization runs. Parameter
// and return descriptions are given as functions, which are called to build them.
constinit const NativeFunc kArrayConstruct{.name = "array",
                                      .title = "Construct",
                                      .docs = "Converts a value to an array.",
                                      .wrapper = &array_construct_wrapper,
                                      .build_params = &array_construct_params,
                                      .build_returns = &array_info};
constinit const NativeFunc kArrayLen{.name = "len",
                                .title = "Length",
                                .docs = "The number of values in the array.",
                                .wrapper = &array_len_wrapper,
                                .build_params = &array_self_params,
                                .build_returns = &int_info};
constinit const NativeFunc kArrayFirst{.name = "first",
                                  .title = "First",
                                  .docs = "Returns the first item in the array. May be used on the left-hand side of "
                                          "an assignment.",
                                  .wrapper = &array_first_wrapper,
                                  .build_params = &array_default_params,
                                  .build_returns = &any_info};
constinit const NativeFunc kArrayLast{.name = "last",
                                 .title = "Last",
                                 .docs = "Returns the last item in the array. May be used on the left-hand side of an "
                                         "assignment.",
                                 .wrapper = &array_last_wrapper,
                                 .build_params = &array_default_params,
                                 .build_returns = &any_info};
constinit const NativeFunc kArrayAt{.name = "at",
                               .title = "At",
                               .docs = "Returns the item at the specified index in the array. May be used on the "
                                       "left-hand side of an assignment.",
                               .wrapper = &array_at_wrapper,
                               .build_params = &array_at_params,
                               .build_returns = &any_info};
constinit const NativeFunc kPush{.name = "push",
                                 .title = "Push",
                                 .docs = "Adds a value to the end of the array.",
                                 .wrapper = &push_wrapper,
                                 .build_params = &push_params,
                                 .build_returns = &none_info};
constinit const NativeFunc kPop{.name = "pop",
                                .title = "Pop",
                                .docs = "Removes the last item from the array and returns it.",
                                .wrapper = &pop_wrapper,
                                .build_params = &array_self_params,
                                .build_returns = &any_info};
constinit const NativeFunc kArrayInsert{.name = "insert",
                                   .title = "Insert",
                                   .docs = "Inserts a value into the array at the specified index, shifting all "
                                           "subsequent elements to the right.",
                                   .wrapper = &array_insert_wrapper,
                                   .build_params = &array_insert_params,
                                   .build_returns = &none_info};
constinit const NativeFunc kArrayRemove{.name = "remove",
                                   .title = "Remove",
                                   .docs = "Removes the value at the specified index from the array and return it.",
                                   .wrapper = &array_remove_wrapper,
                                   .build_params = &array_remove_params,
                                   .build_returns = &any_info};
constinit const NativeFunc kArraySlice{.name = "slice",
                                  .title = "Slice",
                                  .docs = "Extracts a subslice of the array.",
                                  .wrapper = &array_slice_wrapper,
                                  .build_params = &array_slice_params,
                                  .build_returns = &array_info};
constinit const NativeFunc kContains{.name = "contains",
                                     .title = "Contains",
                                     .docs = "Whether the array contains the specified value.",
                                     .wrapper = &array_contains_wrapper,
                                     .build_params = &contains_params,
                                     .build_returns = &bool_info};
constinit const NativeFunc kRange{.name = "range",
                                  .title = "Range",
                                  .docs = "Create an array consisting of a sequence of numbers.",
                                  .wrapper = &range_wrapper,
                                  .build_params = &range_params,
                                  .build_returns = &array_info};


} // namespace

// The records have internal linkage, so these accessors are how other source files reach them. The
// references stay valid for the whole program.
const NativeFunc& array_constructor() { return kArrayConstruct; }
const NativeFunc& array_range_native() { return kRange; }

void array_type_scope(Scope& scope) {
    // The order of this list is the order in which the scope receives its definitions. `range`
    // belongs to the type's scope although it takes no `self`.
    const NativeFunc* methods[] = {
        &kArrayLen,     &kArrayFirst,   &kArrayLast,      &kArrayAt,      &kPush,          &kPop,
        &kArrayInsert,  &kArrayRemove,  &kArraySlice,     &kContains, &array_find_native(), &array_position_native(),
        &kRange,   &array_filter_native(), &array_map_native(), &array_enumerate_native(), &array_zip_native(),
        &array_fold_native(), &array_sum_native(), &array_product_native(), &array_any_native(),
        &array_all_native(), &array_flatten_native(), &array_rev_native(), &array_split_native(),
        &array_join_native(), &array_intersperse_native(), &array_chunks_native(), &array_windows_native(),
        &array_sorted_native(), &array_dedup_native(), &array_to_dict_native(), &array_reduce_native(),
    };
    // Each method is bound under the name in its own record, so a rename there changes the binding
    // without any edit here.
    for (const NativeFunc* f : methods) scope_define(scope, f->name, Value(Func::native(*f)));
}

} // namespace glyve
