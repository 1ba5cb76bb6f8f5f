#pragma once
// `Array`: a copy-on-write vector of values (the empty array allocates
// nothing), and iteration by value: the items are moved out when the
// storage is not shared and cloned when it is.
//
// Index rules, shared by the methods and the evaluator's in-place forms: a
// negative index counts from the back (len + i); item access accepts
// 0 <= r < len, positions between items 0 <= r <= len. Messages show the
// index as the caller gave it.

#include <cstdint>
#include <optional>
#include <string_view>

#include "glyve-library/src/foundations/value.hpp"
#include "glyve-utils/src/result.hpp"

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

// "array index out of bounds (index: {}, len: {})"
Str array_index_error(int64_t index, std::size_t len);
// The same followed by " and no default value was specified".
Str array_index_default_error(int64_t index, std::size_t len);

enum class ArrayPlace : uint8_t { Item, Between };
// The resolved index, or none when out of bounds.
std::optional<std::size_t> array_locate(std::size_t len, int64_t index, ArrayPlace place) noexcept;

// Inserts `value` before the item at `index` (a position between items);
// on failure drops the value and gives `array_index_error`.
Result<void, Str> array_insert_value(Array& array, int64_t index, Value value);
// Takes the item at `index` out (the later ones move up); out of bounds
// gives the default when there is one, else `array_index_default_error`.
Result<Value, Str> array_remove_or_default(Array& array, int64_t index, std::optional<Value> fallback);

struct NativeFunc;
class Scope;

// The constructor `array`, the native `range` (also bound globally), and
// the array type's scope in its fixed order.
const NativeFunc& array_constructor();
const NativeFunc& array_range_native();
void array_type_scope(Scope& scope);

// The iteration methods, defined in array_iter.cpp.
const NativeFunc& array_fold_native();
const NativeFunc& array_map_native();
const NativeFunc& array_filter_native();
const NativeFunc& array_position_native();
const NativeFunc& array_find_native();
const NativeFunc& array_enumerate_native();
const NativeFunc& array_zip_native();

// The transformations, aggregates, sorting and conversion, defined in
// array_transform.cpp.
const NativeFunc& array_windows_native();
const NativeFunc& array_chunks_native();
const NativeFunc& array_intersperse_native();
const NativeFunc& array_join_native();
const NativeFunc& array_split_native();
const NativeFunc& array_rev_native();
const NativeFunc& array_flatten_native();
const NativeFunc& array_all_native();
const NativeFunc& array_any_native();
const NativeFunc& array_sum_native();
const NativeFunc& array_product_native();
const NativeFunc& array_reduce_native();
const NativeFunc& array_sorted_native();
const NativeFunc& array_dedup_native();
const NativeFunc& array_to_dict_native();

} // namespace glyve
