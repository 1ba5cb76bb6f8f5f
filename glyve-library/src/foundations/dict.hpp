#pragma once
// `Dict`: a shared insertion-ordered map from `Str` keys to values. The body
// holds the map and a 128-bit hash slot (filled on first use by hashing,
// cleared by every write). Writers go through `make_mut()`, which writes in
// place when this handle is the only holder and clones the body otherwise.
// The empty dictionary has no body and allocates nothing.
//
// The match dictionaries of the string methods come by the hundred thousand
// with the same four keys, so they have a second, compact form: a handle on
// `DictMatches`, the bounds of every match of one search beside the shared
// text, and the match's index. It is the same dictionary to everything that
// reads it (size, order, lookups, repr, equality, hashing): a read that asks
// for the map builds it once from the bounds (the text is sliced then),
// publishes it with one atomic exchange and keeps it, so a match shared
// between threads stays immutable to them; the first write turns it into an
// ordinary body. A match kept alive keeps its whole search alive (the bounds
// are a few bytes a match, the text is shared anyway).

#include <atomic>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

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

// The matches of one search: their text and, per match, its start and end
// followed by the start and end of each capture group (`kNoGroup` twice for
// a group that took no part). Offsets fit 32 bits: a search over a longer
// text builds ordinary dictionaries instead.
struct DictMatches : Counted {
    static constexpr uint32_t kNoGroup = UINT32_MAX;
    static constexpr std::size_t kMaxText = UINT32_MAX - 1;

    DictMatches(Str text, uint32_t groups, std::vector<uint32_t> bounds);
    DictMatches(const DictMatches&) = delete;
    DictMatches& operator=(const DictMatches&) = delete;
    ~DictMatches();

    std::size_t count() const noexcept { return built.size(); }

    Str text;
    uint32_t groups;
    std::vector<uint32_t> bounds;
    // The map of each match, built on the first read that needs one;
    // written only through `std::atomic_ref`.
    std::vector<DictBody*> built;
};

class Dict {
public:
    Dict() noexcept = default;

    // The dictionary of match `index` of `matches`: "start", "end", "text"
    // and "captures" (an item per group, none for one that took no part).
    static Dict match(const IntrusivePtr<DictMatches>& matches, uint32_t index) noexcept {
        GLV_ASSERT(index < matches->count(), "match index in range");
        Dict out;
        out.matches_ = matches;
        out.index_ = index;
        return out;
    }

    std::size_t size() const noexcept {
        if (body_) return body_->map.size();
        return matches_ ? 4 : 0;
    }
    bool empty() const noexcept { return size() == 0; }
    // The map for reading (an empty map for the empty dictionary); a
    // match's is built on the first call.
    const OrderedMap<Value>& map() const {
        if (body_) return body_->map;
        return matches_ ? match_body().map : empty_map();
    }
    const Value* get(std::string_view key) const { return map().get(key); }
    const HashSlot128* hash_slot() const {
        if (body_) return &body_->hash;
        return matches_ ? &match_body().hash : nullptr;
    }
    bool is_unique() const noexcept {
        if (body_) return body_->is_unique();
        return !matches_ || matches_->is_unique();
    }
    bool shares_body_with(const Dict& o) const noexcept {
        return (body_ && body_ == o.body_) || (matches_ && matches_ == o.matches_ && index_ == o.index_);
    }

    // The map for writing: the body made unique, its hash cleared.
    OrderedMap<Value>& make_mut() {
        if (matches_) body_ = take_match_body();
        if (!body_) body_ = make_counted<DictBody>();
        DictBody& body = body_.make_unique();
        body.hash.clear();
        return body.map;
    }
    // The map, moved out when this handle is the only holder, else copied.
    OrderedMap<Value> into_map() && {
        if (matches_) body_ = take_match_body();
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
    // The match's body, built and published on first use.
    DictBody& match_body() const;
    // An ordinary body with the match's entries, the match handle dropped.
    IntrusivePtr<DictBody> take_match_body();

    // At most one of the two is set.
    IntrusivePtr<DictBody> body_;
    IntrusivePtr<DictMatches> matches_;
    uint32_t index_ = 0;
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
