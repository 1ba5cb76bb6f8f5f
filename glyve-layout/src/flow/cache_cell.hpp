#pragma once
// `ChildCache`: the cell of one flow child that remembers its last layout.
// Composition lays the same child out again on every attempt at a region;
// the cell answers an attempt with the input it has already seen by one
// 128-bit compare, and a new input replaces the one entry. A result comes
// out as a copy: frames share their item lists, errors are cloned.
//
// The cell is taken for the duration of a layout; reaching the same cell
// again from inside that layout is a program fault.

#include <optional>
#include <utility>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

template <class T>
struct ChildCache {
    Hash128 key;
    std::optional<SourceResult<T>> result;
    bool busy = false;
};

// The cell's result for `key`, or `compute()`'s, which the cell then keeps.
template <class T, class F>
SourceResult<T> child_cache_get(ChildCache<T>& cell, Hash128 key, F&& compute) {
    if (cell.busy) glyve_fault("flow child cell is already in use");
    if (cell.result && cell.key == key) return *cell.result;
    struct Release {
        bool& busy;
        ~Release() { busy = false; }
    } release{cell.busy};
    cell.busy = true;
    SourceResult<T> result = std::forward<F>(compute)();
    cell.key = key;
    cell.result.emplace(result);
    return result;
}

} // namespace glyve
