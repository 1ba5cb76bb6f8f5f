#pragma once
// `Dict`: a shared insertion-ordered map from `Str` keys to values. The body
// holds the map and a 128-bit hash slot (filled on first use by hashing,
// cleared by every write). Writers go through `make_mut()`, which writes in
// place when this handle is the only holder and clones the body otherwise.
// The empty dictionary has no body and allocates nothing.

#include <string_view>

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

private:
    static const OrderedMap<Value>& empty_map() noexcept;

    IntrusivePtr<DictBody> body_;
};

inline Value::Value(Dict v) noexcept { emplace(ValueKind::Dict, 0, std::move(v)); }

// "dictionary does not contain key {}", the key as a quoted string literal.
Str dict_missing_key_error(std::string_view key);

} // namespace glyve
