#pragma once
// `Dict`: a shared insertion-ordered map from `Str` keys to values. The body
// holds the map and a 128-bit hash slot (filled on first use by hashing,
// cleared by every write). Writers go through `make_mut()`, which writes in
// place when this handle is the only holder and clones the body otherwise.
// The empty dictionary has no body and allocates nothing.

#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "glyve-library/src/diag/diag.hpp"

#include "glyve-library/src/foundations/value.hpp"
#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/ordered_map.hpp"

namespace glyve {

struct DictBody : Counted {
    OrderedMap<Value> map;
    HashSlot128 hash;

    DictBody() = default;
    DictBody(const DictBody& o) : Counted(), map(o.map), hash(o.hash) {}
};

class Dict {
public:
    Dict() noexcept = default;

    std::size_t size() const noexcept { return body_ ? body_->map.size() : 0; }
    bool empty() const noexcept { return size() == 0; }
    // The map for reading (an empty map for the empty dictionary).
    const OrderedMap<Value>& map() const noexcept { return body_ ? body_->map : empty_map(); }
    const Value* get(std::string_view key) const { return body_ ? body_->map.get(key) : nullptr; }
    const HashSlot128* hash_slot() const noexcept { return body_ ? &body_->hash : nullptr; }
    bool is_unique() const noexcept { return !body_ || body_->is_unique(); }
    bool shares_body_with(const Dict& o) const noexcept { return body_ && body_ == o.body_; }

    // The map for writing: the body made unique, its hash cleared.
    OrderedMap<Value>& make_mut() {
        if (!body_) body_ = make_counted<DictBody>();
        DictBody& body = body_.make_unique();
        body.hash.clear();
        return body.map;
    }
    // The map, moved out when this handle is the only holder, else copied.
    OrderedMap<Value> into_map() && {
        if (!body_) return OrderedMap<Value>();
        if (body_->is_unique()) {
            OrderedMap<Value> map = std::move(body_.make_unique().map);
            body_ = IntrusivePtr<DictBody>();
            return map;
        }
        OrderedMap<Value> copy = body_->map;
        body_ = IntrusivePtr<DictBody>();
        return copy;
    }

private:
    static const OrderedMap<Value>& empty_map() noexcept;

    IntrusivePtr<DictBody> body_;
};

inline Value::Value(Dict v) noexcept { emplace(ValueKind::Dict, 0, std::move(v)); }

// "dictionary does not contain key {}", the key as a quoted string literal.
Str dict_missing_key_error(std::string_view key);
// The same followed by " and no default value was specified" (only `at`
// could have been given a default).
Str dict_missing_key_no_default_error(std::string_view key);

// The operations the engine's own code uses on dictionaries.

// The value under `key`, or null (a one-entry map compares without hashing).
inline const Value* dict_get(const OrderedMap<Value>& map, std::string_view key) { return map.get(key); }
// Inserts or replaces: an existing key keeps its position and stored key and
// hands back the old value; a new key is appended.
inline OrderedMap<Value>::Inserted dict_map_insert(OrderedMap<Value>& map, Str key, Value value) {
    return map.insert(std::move(key), std::move(value));
}
// The map for writing (copied first when shared).
inline OrderedMap<Value>& dict_make_mut(Dict& dict) { return dict.make_mut(); }
// Takes the entry at `index` out; the later entries move up by one.
std::pair<Str, Value> dict_shift_indices(OrderedMap<Value>& map, std::size_t index);
// The entries, moved out when the dictionary is not shared.
inline OrderedMap<Value> dict_unwrap_or_clone(Dict dict) { return std::move(dict).into_map(); }
// Removes `key` and gives its value, the later entries moving up; a missing
// key gives the default when there is one, else `dict_missing_key_error`.
// The map is made unique first either way. The native `remove` and the
// evaluator's in-place call share it.
Result<Value, Str> dict_remove(Dict& dict, std::string_view key, std::optional<Value> fallback);
// Removes `key` and gives its value (the others keep their order), or fails
// with `dict_missing_key_error`.
HintedResult<Value> dict_take(Dict& dict, std::string_view key);

// "unexpected key(s) {}" and, when the accepted keys are given,
// ", valid keys are {}": every key in double quotes, joined with "and".
Str unexpected_keys_error(std::span<const Str> keys, std::optional<std::span<const std::string_view>> accepted);
// Succeeds when the cast that took its keys left nothing over.
Result<void, HintedString> dict_finish_unexpected_keys(
    const Dict& remaining, std::optional<std::span<const std::string_view>> accepted = std::nullopt);

struct NativeFunc;
class Scope;

// The constructor and scope of the dictionary type.
const NativeFunc& dict_constructor();
void dict_type_scope(Scope& scope);

} // namespace glyve
