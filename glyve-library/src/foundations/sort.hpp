#pragma once
// A stable merge sort that survives any comparison answers. Library sorts
// may step outside the range when the comparison is inconsistent (or turns
// false after an error); here every index is bounded by the loop that owns
// it, so any answers still give a permutation of the items.
//
// Runs of 16 are sorted by insertion, then merged bottom-up through one
// scratch buffer of half the length: the shorter run of each pair is moved
// out and the merge runs towards the other end.

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace glyve {

template <class T, class Less>
void stable_sort_by(std::span<T> items, Less&& less) {
    const std::size_t n = items.size();
    if (n < 2) return;
    constexpr std::size_t kRun = 16;
    for (std::size_t lo = 0; lo < n; lo += kRun) {
        const std::size_t hi = std::min(n, lo + kRun);
        for (std::size_t i = lo + 1; i < hi; ++i) {
            T moving = std::move(items[i]);
            std::size_t j = i;
            while (j > lo && less(moving, items[j - 1])) {
                items[j] = std::move(items[j - 1]);
                --j;
            }
            items[j] = std::move(moving);
        }
    }
    if (n <= kRun) return;
    std::vector<T> scratch(n / 2 + 1);
    for (std::size_t width = kRun; width < n; width *= 2) {
        for (std::size_t lo = 0; lo + width < n; lo += 2 * width) {
            const std::size_t mid = lo + width;
            const std::size_t hi = std::min(n, mid + width);
            const std::size_t left = mid - lo;
            const std::size_t right = hi - mid;
            if (left <= right) {
                // The left run goes to scratch; merge from the front. An item
                // of the right run goes first only when it is less.
                for (std::size_t k = 0; k < left; ++k) scratch[k] = std::move(items[lo + k]);
                std::size_t i = 0, j = mid, k = lo;
                while (i < left && j < hi) {
                    if (less(items[j], scratch[i])) items[k++] = std::move(items[j++]);
                    else items[k++] = std::move(scratch[i++]);
                }
                while (i < left) items[k++] = std::move(scratch[i++]);
            } else {
                // The right run goes to scratch; merge from the back. An item
                // of the left run goes last only when the right one is less.
                for (std::size_t k = 0; k < right; ++k) scratch[k] = std::move(items[mid + k]);
                std::size_t i = mid, j = right, k = hi;
                while (i > lo && j > 0) {
                    if (less(scratch[j - 1], items[i - 1])) items[--k] = std::move(items[--i]);
                    else items[--k] = std::move(scratch[--j]);
                }
                while (j > 0) items[--k] = std::move(scratch[--j]);
            }
        }
    }
}

} // namespace glyve
