#pragma once
// `Array`: a copy-on-write vector of values (the empty array allocates
// nothing), and iteration by value: the items are moved out when the
// storage is not shared and cloned when it is.

#include <optional>

#include "glyve-library/src/foundations/value.hpp"

namespace glyve {

inline Value Value::from_array(Array v) noexcept { return make(ValueKind::Array, 0, std::move(v)); }

// Iterates an array by value. Dropping the iterator early releases the
// items not yet taken, then the storage.
class ArrayIntoIter {
public:
    explicit ArrayIntoIter(Array array) : array_(std::move(array)), unique_(array_.is_unique()) {}

    std::optional<Value> next() {
        if (pos_ >= array_.size()) return std::nullopt;
        const std::size_t i = pos_++;
        if (unique_) return std::move(array_.make_mut()[i]);
        return array_[i];
    }
    std::size_t remaining() const noexcept { return array_.size() - pos_; }

private:
    Array array_;
    bool unique_;
    std::size_t pos_ = 0;
};

} // namespace glyve
