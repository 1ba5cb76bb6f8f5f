/*
 * Backs the dictionary type with an ordered map that is either held directly or built on demand
 * from the offsets of a text search. Matches of one search share a DictMatches, whose slots cache
 * one map per match; threads may race to fill a slot, so slots are read and published atomically.
 * Script calls arrive through NativeFunc records: a wrapper takes its arguments in parameter
 * order, rejects leftovers, and only then works on the map. Writes go through make_mut, which
 * gives the handle a map of its own. Helpers return errors as plain text or hinted strings, and
 * the wrappers attach the source position.
 */
#include "glyve-library/src/foundations/dict.hpp"

#include <memory>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/module.hpp"
#include "glyve-library/src/foundations/repr.hpp"

namespace glyve {

// Callers receive a reference, so the empty map must outlive them. One static map, built on first
// use, serves every call.
const OrderedMap<Value>& Dict::empty_map() noexcept {
    static const OrderedMap<Value> empty;
    return empty;
}

// Each match takes 2 + 2 * groups offsets: its start and end, then a start and end for each group.
// With 2 groups that is 6 offsets, so 12 bounds make 2 matches and 2 null slots. The slot count is
// read from the member bounds after the move, so groups and bounds must be declared before built.
DictMatches::DictMatches(Str text_, uint32_t groups_, std::vector<uint32_t> bounds_)
    : text(std::move(text_)), groups(groups_), bounds(std::move(bounds_)),
      built(bounds.size() / (2 + 2 * std::size_t{groups}), nullptr) {
    // Offsets are stored as uint32_t, so a longer text could not be addressed correctly.
    GLV_ASSERT(text.size() <= kMaxText, "match offsets must fit 32 bits");
    // The division for the slot count rounds down. With no groups, 7 bounds would give 3 slots
    // covering only 6 of them, and this check catches the leftover.
    GLV_ASSERT(bounds.size() == built.size() * (2 + 2 * std::size_t{groups}), "bounds of whole matches");
}

// The slots own their maps through raw pointers. A slot that was never filled, or whose map was
// given away by take_match_body, is null, and deleting null does nothing.
DictMatches::~DictMatches() {
    for (DictBody* body : built) delete body;
}

namespace {

// Keeps a group that took no part in the match apart from one that matched nothing: the first
// gives none, while equal start and end offsets give an empty string.
Value dict_slice_value(std::string_view text, uint32_t start, uint32_t end) {
    if (start == DictMatches::kNoGroup) return Value::none();
    return Value(text.substr(start, end - start));
}

// Builds the map for one match and passes ownership to the caller. It leaves the cache slot alone,
// so match_body can publish the result and take_match_body can keep it private.
DictBody* match_body_new(const DictMatches& matches, uint32_t index) {
    // The key strings are created once, on the first call, and used for every match after that.
    static const Str keys[4] = {Str("start"), Str("end"), Str("text"), Str("captures")};
    const std::string_view text = matches.text.view();
    // Finds the first offset of this match. With 1 group and index 2 it skips 2 * 4 = 8 offsets;
    // at[0] and at[1] are then the whole match, and at[2] and at[3] the group. Widening to size_t
    // first keeps the product from wrapping at 32 bits.
    const uint32_t* at = matches.bounds.data() + std::size_t{index} * (2 + 2 * std::size_t{matches.groups});
    Array captures;
    // Without groups the captures entry is still present, as an empty array, so every match has
    // the same four keys.
    if (matches.groups > 0) {
        captures.reserve(matches.groups);
        for (uint32_t g = 0; g < matches.groups; ++g) captures.push_back(dict_slice_value(text, at[2 + 2 * g], at[3 + 2 * g]));
    }
    // Held by a unique_ptr until the end, so the body is freed if an insertion throws.
    auto body = std::make_unique<DictBody>();
    OrderedMap<Value>& map = body->map;
    map.reserve(4);
    (void)map.insert(keys[0], Value::integer(at[0]));
    (void)map.insert(keys[1], Value::integer(at[1]));
    (void)map.insert(keys[2], dict_slice_value(text, at[0], at[1]));
    (void)map.insert(keys[3], Value::from_array(std::move(captures)));
    return body.release();
}

} // namespace

// Returns the cached map of this match and builds it on first use. The method is const because
// filling the slot does not change the dictionary's contents.
DictBody& Dict::match_body() const {
    std::atomic_ref<DictBody*> slot(matches_->built[index_]);
    // The acquire load pairs with the release in the exchange below, so a thread that sees the
    // pointer also sees the finished map behind it.
    if (DictBody* body = slot.load(std::memory_order_acquire)) return *body;
    // Threads that race here each build a map; the first to publish wins and
    // the others drop theirs.
    std::unique_ptr<DictBody> fresh(match_body_new(*matches_, index_));
    // Only an empty slot may be filled. If another thread got there first, the exchange writes
    // that thread's pointer into expected.
    DictBody* expected = nullptr;
    // The strong form is needed: a weak exchange may fail while the slot is still null, and the
    // return after the branch would then dereference a null pointer.
    if (slot.compare_exchange_strong(expected, fresh.get(), std::memory_order_acq_rel, std::memory_order_acquire)) {
        // The slot owns the map from here on, so the unique_ptr must let go of it.
        return *fresh.release();
    }
    return *expected;
}

// Turns a match dictionary into one with a map of its own and detaches it from the search. The
// local handle keeps the text, offsets and slots alive until the function returns.
IntrusivePtr<DictBody> Dict::take_match_body() {
    // A map handed out by `map()` stays where it is: when no other handle
    // shares the search, this one gives up the map it built.
    IntrusivePtr<DictMatches> matches = std::move(matches_);
    std::atomic_ref<DictBody*> slot(matches->built[index_]);
    if (matches->is_unique()) {
        // Clearing the slot hands the map over; if the pointer stayed there, the DictMatches
        // destructor would delete the same map again.
        if (DictBody* body = slot.exchange(nullptr, std::memory_order_acq_rel)) return IntrusivePtr<DictBody>::adopt(body);
    } else if (const DictBody* body = slot.load(std::memory_order_acquire)) {
        return make_counted<DictBody>(*body);
    }
    // No map was built for this match yet. The new one goes straight to the caller and is not
    // published in the slot.
    return IntrusivePtr<DictBody>::adopt(match_body_new(*matches, index_));
}

// The key is written as a string literal, in the same form as its representation.
Str dict_missing_key_error(std::string_view key) {
    Str message("dictionary does not contain key ");
    message.append(repr_string_literal(key).view());
    return message;
}

// Removes the entry at a position and returns both halves. The key must be read first, because
// after the removal the index no longer refers to this entry. The index must be in range.
std::pair<Str, Value> dict_shift_indices(OrderedMap<Value>& map, std::size_t index) {
    Str key = map.key(index);
    Value value = map.remove_at(index);
    return {std::move(key), std::move(value)};
}

// Extends the plain message for lookups that accept a default, so the reader learns that giving
// one would have avoided the error.
Str dict_missing_key_no_default_error(std::string_view key) {
    Str message = dict_missing_key_error(key);
    message.append(" and no default value was specified");
    return message;
}

// Removes a key and returns its value. An existing key wins over the fallback, which is used only
// when the key is missing; without either, the result is the error text.
Result<Value, Str> dict_remove(Dict& dict, std::string_view key, std::optional<Value> fallback) {
    // Made unique before the lookup, found or not, as the in-place call
    // would: the evaluator's variable then owns its map alone.
    OrderedMap<Value>& map = dict.make_mut();
    if (const std::optional<std::size_t> index = map.index_of(key)) return dict_shift_indices(map, *index).second;
    if (fallback) return std::move(*fallback);
    return err(dict_missing_key_error(key));
}

// Like dict_remove without a fallback, but with a hinted error. Entries taken this way no longer
// count as unexpected if the same dictionary is passed to dict_finish_unexpected_keys afterwards.
HintedResult<Value> dict_take(Dict& dict, std::string_view key) {
    // An empty dictionary cannot contain the key, so the error is returned before make_mut would
    // have to provide a map.
    if (dict.empty()) return err(hinted_from_message(dict_missing_key_error(key)));
    OrderedMap<Value>& map = dict.make_mut();
    const std::optional<std::size_t> index = map.index_of(key);
    if (!index) return err(hinted_from_message(dict_missing_key_error(key)));
    return map.remove_at(*index);
}

namespace {

// Puts each key in double quotes and joins them into one phrase with "and".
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

// Uses the singular for exactly one key. The list of valid keys is added only if the caller
// supplies one.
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

// Meant to run after the known keys have been removed: whatever remains is unexpected. An empty
// remainder is success; otherwise a single error names all remaining keys in map order.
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

// Has the plain function form that build_returns needs, so the same function describes both the
// self parameter and the dictionary results.
CastInfo dict_dict_info() { return Cast<Dict>::info(); }
ParamInfo dict_self_param() { return param_positional("self", "", dict_dict_info()); }

// Calls the mapper once per entry, in order, and stores each result under the unchanged key. The
// first failing call ends the loop, and the partial result is dropped.
SourceResult<Value> dict_map_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    Dict self = TRY(args_expect<Dict>(args, "self"));
    Func mapper = TRY(args_expect_func(args, "mapper"));
    // Leftover arguments are rejected here, before the mapper can run.
    TRY(args_finish(args));
    // Takes the map over if this handle is its only owner and copies it otherwise, so values can
    // be moved out below without affecting other holders.
    OrderedMap<Value> entries = dict_unwrap_or_clone(std::move(self));
    Dict out;
    // Returning early means no map is requested for an empty result.
    if (entries.empty()) return Value(std::move(out));
    OrderedMap<Value>& map = out.make_mut();
    map.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Value mapped = TRY(func_call_with_value(mapper, engine, context, std::move(entries.value_mut(i))));
        dict_map_insert(map, entries.key(i), std::move(mapped));
    }
    return Value(std::move(out));
}

SourceResult<Value> dict_filter_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    Dict self = TRY(args_expect<Dict>(args, "self"));
    Func test = TRY(args_expect_func(args, "test"));
    TRY(args_finish(args));
    OrderedMap<Value> entries = dict_unwrap_or_clone(std::move(self));
    Dict out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The test receives a copy, because the original value is still needed if the entry is
        // kept.
        Value verdict = TRY(func_call_with_value(test, engine, context, entries.value(i)));
        // The result must be an actual boolean; other kinds are not converted. The error points at
        // the test function, not at the call to filter.
        if (!verdict.is(ValueKind::Bool)) return err(hinted_error_at(test.span(), cast_failure<bool>(verdict)));
        // The map is requested only once an entry passes, so a filter that keeps nothing returns
        // the untouched empty dictionary. Moving the value is fine because each position is
        // visited once.
        if (verdict.as_bool()) dict_map_insert(out.make_mut(), entries.key(i), std::move(entries.value_mut(i)));
    }
    return Value(std::move(out));
}

// Builds a new two-element array for each entry, key first, so (a: 1, b: 2) becomes (("a", 1),
// ("b", 2)). Keys and values are copied, since the map may be shared with other handles.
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

// Parameter lists name the arguments in the order in which the matching wrapper takes them, so a
// change to one needs the same change in the other.
std::vector<ParamInfo> dict_map_params() {
    return {dict_self_param(), param_positional("mapper", "The function to apply to each value.", Cast<Func>::info())};
}
std::vector<ParamInfo> dict_filter_params() {
    return {dict_self_param(), param_positional("test", "The function to apply to each value. Must return a boolean.",
                                           Cast<Func>::info())};
}
std::vector<ParamInfo> dict_self_params() { return {dict_self_param()}; }
CastInfo dict_array_returns() { return CastInfo::of_kind(ValueKind::Array); }

// The record is initialized at compile time, so it is ready before any dynamic initialization
// runs. Parameter and return descriptions need run-time objects and are therefore stored as
// functions to call later.
constinit const NativeFunc kDictMap{
    .name = "map",
    .title = "Map",
    .docs = "Produces a new dictionary by transforming each value with the given function.",
    .wrapper = &dict_map_wrapper,
    .build_params = &dict_map_params,
    .build_returns = &dict_dict_info,
};

constinit const NativeFunc kDictFilter{
    .name = "filter",
    .title = "Filter",
    .docs = "Produces a new dictionary with only the entries whose value passes the test.",
    .wrapper = &dict_filter_wrapper,
    .build_params = &dict_filter_params,
    .build_returns = &dict_dict_info,
};

constinit const NativeFunc kPairs{
    .name = "pairs",
    .title = "Pairs",
    .docs = "Returns the keys and values of the dictionary as an array of pairs. Each pair is represented as an array "
            "of length two.",
    .wrapper = &pairs_wrapper,
    .build_params = &dict_self_params,
    .build_returns = &dict_array_returns,
};

// Gives a plain message a source position, turning it into the diagnostics a wrapper must return.
Diagnostics dict_message_at(Span span, Str message) { return hinted_error_at(span, hinted_from_message(std::move(message))); }

// Copies the bindings of a module into a new dictionary in scope order. The scope is only borrowed
// from the module, so the module variable must live until the loop ends.
SourceResult<Value> dict_construct_wrapper(Engine&, Tracked<Context>, Args& args) {
    Module module = TRY(args_expect<Module>(args, "value"));
    TRY(args_finish(args));
    const Scope& scope = module.body().scope;
    Dict out;
    if (scope.size() == 0) return Value(std::move(out));
    OrderedMap<Value>& map = out.make_mut();
    map.reserve(scope.size());
    for (const auto& binding : scope) dict_map_insert(map, binding.key, binding.value.value);
    return Value(std::move(out));
}

SourceResult<Value> dict_len_wrapper(Engine&, Tracked<Context>, Args& args) {
    Dict self = TRY(args_expect<Dict>(args, "self"));
    TRY(args_finish(args));
    return Value::integer(static_cast<int64_t>(self.size()));
}

SourceResult<Value> dict_at_wrapper(Engine&, Tracked<Context>, Args& args) {
    // The position of the whole call is saved up front, because a missing key is reported there
    // and not at one of the arguments.
    const Span call_span = args.span;
    Dict self = TRY(args_expect<Dict>(args, "self"));
    Str key = TRY(args_expect_str(args, "key"));
    // The optional tells a missing default apart from a default whose value is none.
    std::optional<Value> fallback = TRY(args_named_value(args, "default"));
    TRY(args_finish(args));
    // The value is copied out, because the pointer leads into a map that the local handle may
    // release on return.
    if (const Value* found = dict_get(self.map(), key.view())) return *found;
    if (fallback) return std::move(*fallback);
    return err(dict_message_at(call_span, dict_missing_key_no_default_error(key.view())));
}

SourceResult<Value> dict_insert_wrapper(Engine&, Tracked<Context>, Args& args) {
    Dict self = TRY(args_expect<Dict>(args, "self"));
    Str key = TRY(args_expect_str(args, "key"));
    Value value = TRY(args_expect<Value>(args, "value"));
    TRY(args_finish(args));
    // If the map is shared, the write goes to a separate copy and the other holders keep their
    // entries. The call itself returns none, not the dictionary.
    dict_map_insert(dict_make_mut(self), std::move(key), std::move(value));
    return Value::none();
}

SourceResult<Value> dict_remove_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    Dict self = TRY(args_expect<Dict>(args, "self"));
    Str key = TRY(args_expect_str(args, "key"));
    std::optional<Value> fallback = TRY(args_named_value(args, "default"));
    TRY(args_finish(args));
    // dict_remove knows nothing of source positions, so its error text is attached to the call
    // here.
    Result<Value, Str> removed = dict_remove(self, key.view(), std::move(fallback));
    if (!removed) return err(dict_message_at(call_span, std::move(removed).error()));
    return std::move(removed).value();
}

// Walks the map in the same order as values_wrapper, so the key and the value at the same index
// belong together.
SourceResult<Value> keys_wrapper(Engine&, Tracked<Context>, Args& args) {
    Dict self = TRY(args_expect<Dict>(args, "self"));
    TRY(args_finish(args));
    Array out;
    out.reserve(self.size());
    for (const auto& entry : self.map()) out.push_back(Value(entry.key));
    return Value::from_array(std::move(out));
}

SourceResult<Value> values_wrapper(Engine&, Tracked<Context>, Args& args) {
    Dict self = TRY(args_expect<Dict>(args, "self"));
    TRY(args_finish(args));
    Array out;
    out.reserve(self.size());
    for (const auto& entry : self.map()) out.push_back(entry.value);
    return Value::from_array(std::move(out));
}

CastInfo dict_int_returns() { return CastInfo::of_kind(ValueKind::Int); }
CastInfo none_returns() { return CastInfo::of_kind(ValueKind::None); }

// Only modules are listed, in line with the wrapper, which casts its argument to Module.
std::vector<ParamInfo> dict_construct_params() {
    return {param_positional("value", "The value to be converted to a dictionary.",
                             CastInfo::of_kind(ValueKind::Module))};
}
// The default is declared as a named parameter because the wrapper looks it up by name; a third
// positional argument would be left over and rejected.
std::vector<ParamInfo> dict_at_params() {
    return {dict_self_param(), param_positional("key", "The key at which to retrieve the item.", str_info()),
            param_named("default", "A default value to return if the key is not part of the dictionary.",
                        any_info())};
}
std::vector<ParamInfo> dict_insert_params() {
    return {dict_self_param(), param_positional("key", "The key of the pair that should be inserted.", str_info()),
            param_positional("value", "The value of the pair that should be inserted.", any_info())};
}
std::vector<ParamInfo> dict_remove_params() {
    return {dict_self_param(), param_positional("key", "The key of the pair to remove.", str_info()),
            param_named("default", "A default value to return if the key does not exist.", any_info())};
}

constinit const NativeFunc kDictConstruct{.name = "dictionary",
                                      .title = "Construct",
                                      .docs = "Converts a value into a dictionary.",
                                      .wrapper = &dict_construct_wrapper,
                                      .build_params = &dict_construct_params,
                                      .build_returns = &dict_dict_info};
constinit const NativeFunc kDictLen{.name = "len",
                                .title = "Length",
                                .docs = "The number of pairs in the dictionary.",
                                .wrapper = &dict_len_wrapper,
                                .build_params = &dict_self_params,
                                .build_returns = &dict_int_returns};
// The result can be a stored value or the caller's default, so no narrower return type than any
// can be promised.
constinit const NativeFunc kDictAt{.name = "at",
                               .title = "At",
                               .docs = "Returns the value associated with the specified key in the dictionary.",
                               .wrapper = &dict_at_wrapper,
                               .build_params = &dict_at_params,
                               .build_returns = &any_info};
constinit const NativeFunc kDictInsert{.name = "insert",
                                   .title = "Insert",
                                   .docs = "Inserts a new pair into the dictionary.",
                                   .wrapper = &dict_insert_wrapper,
                                   .build_params = &dict_insert_params,
                                   .build_returns = &none_returns};
constinit const NativeFunc kDictRemove{.name = "remove",
                                   .title = "Remove",
                                   .docs = "Removes a pair from the dictionary by key and return the value.",
                                   .wrapper = &dict_remove_wrapper,
                                   .build_params = &dict_remove_params,
                                   .build_returns = &any_info};
constinit const NativeFunc kKeys{.name = "keys",
                                 .title = "Keys",
                                 .docs = "Returns the keys of the dictionary as an array in insertion order.",
                                 .wrapper = &keys_wrapper,
                                 .build_params = &dict_self_params,
                                 .build_returns = &dict_array_returns};
constinit const NativeFunc kValues{.name = "values",
                                   .title = "Values",
                                   .docs = "Returns the values of the dictionary as an array in insertion order.",
                                   .wrapper = &values_wrapper,
                                   .build_params = &dict_self_params,
                                   .build_returns = &dict_array_returns};

} // namespace

// The constructor is handed out separately and is not among the functions that dict_type_scope
// defines.
const NativeFunc& dict_constructor() { return kDictConstruct; }

// Defines each method under the name in its own record, so renaming one takes a change in a single
// place. The records have static storage, so the functions built from them can refer to them for
// the whole run.
void dict_type_scope(Scope& scope) {
    for (const NativeFunc* f : {&kDictLen, &kDictAt, &kDictInsert, &kDictRemove, &kKeys, &kValues, &kPairs, &kDictFilter, &kDictMap}) {
        scope_define(scope, f->name, Value(Func::native(*f)));
    }
}

} // namespace glyve
