#include "glyve-library/src/foundations/dict.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/repr.hpp"

namespace glyve {

const OrderedMap<Value>& Dict::empty_map() noexcept {
    static const OrderedMap<Value> empty;
    return empty;
}

Str dict_missing_key_error(std::string_view key) {
    Str message("dictionary does not contain key ");
    message.append(repr_string_literal(key).view());
    return message;
}

std::pair<Str, Value> dict_shift_indices(OrderedMap<Value>& map, std::size_t index) {
    Str key = map.key(index);
    Value value = map.remove_at(index);
    return {std::move(key), std::move(value)};
}

HintedResult<Value> dict_take(Dict& dict, std::string_view key) {
    if (dict.empty()) return err(hinted_from_message(dict_missing_key_error(key)));
    OrderedMap<Value>& map = dict.make_mut();
    const std::optional<std::size_t> index = map.index_of(key);
    if (!index) return err(hinted_from_message(dict_missing_key_error(key)));
    return map.remove_at(*index);
}

namespace {

Str quoted_list(std::span<const Str> keys) {
    CowVec<Str> quoted;
    quoted.reserve(keys.size());
    for (const Str& key : keys) {
        Str q("\"");
        q.append(key.view());
        q.push_back('"');
        quoted.push_back(std::move(q));
    }
    return join_with_conjunction(quoted.as_span(), "and");
}

} // namespace

Str unexpected_keys_error(std::span<const Str> keys, std::optional<std::span<const std::string_view>> accepted) {
    Str message(keys.size() == 1 ? "unexpected key " : "unexpected keys ");
    message.append(quoted_list(keys).view());
    if (accepted) {
        CowVec<Str> valid;
        valid.reserve(accepted->size());
        for (std::string_view key : *accepted) valid.push_back(Str(key));
        message.append(", valid keys are ");
        message.append(quoted_list(valid.as_span()).view());
    }
    return message;
}

Result<void, HintedString> dict_finish_unexpected_keys(const Dict& remaining,
                                                       std::optional<std::span<const std::string_view>> accepted) {
    if (remaining.empty()) return {};
    CowVec<Str> keys;
    keys.reserve(remaining.size());
    for (const auto& entry : remaining.map()) keys.push_back(entry.key);
    return err(hinted_from_message(unexpected_keys_error(keys.as_span(), accepted)));
}

// ---------------------------------------------------------------------------
// The dictionary type

namespace {

CastInfo dict_info() { return Cast<Dict>::info(); }
ParamInfo self_param() { return param_positional("self", "", dict_info()); }

SourceResult<Value> map_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    Dict self = TRY(args_expect<Dict>(args, "self"));
    Func mapper = TRY(args_expect_func(args, "mapper"));
    TRY(args_finish(args));
    Dict out;
    if (self.empty()) return Value(std::move(out));
    OrderedMap<Value>& map = out.make_mut();
    map.reserve(self.size());
    for (const auto& entry : self.map()) {
        Value mapped = TRY(func_call_with_value(mapper, engine, context, entry.value));
        dict_map_insert(map, entry.key, std::move(mapped));
    }
    return Value(std::move(out));
}

SourceResult<Value> filter_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    Dict self = TRY(args_expect<Dict>(args, "self"));
    Func test = TRY(args_expect_func(args, "test"));
    TRY(args_finish(args));
    Dict out;
    for (const auto& entry : self.map()) {
        Value verdict = TRY(func_call_with_value(test, engine, context, entry.value));
        if (!verdict.is(ValueKind::Bool)) return err(hinted_error_at(test.span(), cast_failure<bool>(verdict)));
        if (verdict.as_bool()) dict_map_insert(out.make_mut(), entry.key, entry.value);
    }
    return Value(std::move(out));
}

SourceResult<Value> pairs_wrapper(Engine&, Tracked<Context>, Args& args) {
    Dict self = TRY(args_expect<Dict>(args, "self"));
    TRY(args_finish(args));
    Array out;
    out.reserve(self.size());
    for (const auto& entry : self.map()) {
        Array pair;
        pair.reserve(2);
        pair.push_back(Value(entry.key));
        pair.push_back(entry.value);
        out.push_back(Value::from_array(std::move(pair)));
    }
    return Value::from_array(std::move(out));
}

std::vector<ParamInfo> map_params() {
    return {self_param(), param_positional("mapper", "The function to apply to each value.", Cast<Func>::info())};
}
std::vector<ParamInfo> filter_params() {
    return {self_param(), param_positional("test", "The function to apply to each value. Must return a boolean.",
                                           Cast<Func>::info())};
}
std::vector<ParamInfo> self_params() { return {self_param()}; }
CastInfo array_returns() { return CastInfo::of_kind(ValueKind::Array); }

constinit const NativeFunc kMap{
    .name = "map",
    .title = "Map",
    .docs = "Produces a new dictionary by transforming each value with the given function.",
    .wrapper = &map_wrapper,
    .build_params = &map_params,
    .build_returns = &dict_info,
};

constinit const NativeFunc kFilter{
    .name = "filter",
    .title = "Filter",
    .docs = "Produces a new dictionary with only the entries whose value passes the test.",
    .wrapper = &filter_wrapper,
    .build_params = &filter_params,
    .build_returns = &dict_info,
};

constinit const NativeFunc kPairs{
    .name = "pairs",
    .title = "Pairs",
    .docs = "Returns the keys and values of the dictionary as an array of pairs. Each pair is represented as an array "
            "of length two.",
    .wrapper = &pairs_wrapper,
    .build_params = &self_params,
    .build_returns = &array_returns,
};

// The dictionary's own operations come with the collection methods; their
// descriptions hold their places in the scope until then.
#define GLYVE_DICT_PENDING(ident, name_, title_, docs_)                                            \
    SourceResult<Value> ident##_wrapper(Engine&, Tracked<Context>, Args& args) {                   \
        return native_not_available(name_, args);                                                  \
    }                                                                                              \
    constinit const NativeFunc ident{.name = name_, .title = title_, .docs = docs_, .wrapper = &ident##_wrapper};

GLYVE_DICT_PENDING(kConstruct, "dictionary", "Construct", "Converts a value into a dictionary.")
GLYVE_DICT_PENDING(kLen, "len", "Length", "The number of pairs in the dictionary.")
GLYVE_DICT_PENDING(kAt, "at", "At", "Returns the value associated with the specified key in the dictionary.")
GLYVE_DICT_PENDING(kInsert, "insert", "Insert", "Inserts a new pair into the dictionary.")
GLYVE_DICT_PENDING(kRemove, "remove", "Remove", "Removes a pair from the dictionary by key and return the value.")
GLYVE_DICT_PENDING(kKeys, "keys", "Keys", "Returns the keys of the dictionary as an array in insertion order.")
GLYVE_DICT_PENDING(kValues, "values", "Values", "Returns the values of the dictionary as an array in insertion order.")

#undef GLYVE_DICT_PENDING

} // namespace

const NativeFunc& dict_constructor() { return kConstruct; }

void dict_type_scope(Scope& scope) {
    for (const NativeFunc* f : {&kLen, &kAt, &kInsert, &kRemove, &kKeys, &kValues, &kPairs, &kFilter, &kMap}) {
        scope_define(scope, f->name, Value(Func::native(*f)));
    }
}

} // namespace glyve
