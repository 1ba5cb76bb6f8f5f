/*
 * Holds the growth of the word vector and the emptiness and equality tests, which go by members,
 * not by vector length.
 */
#include "glyve-utils/src/bitset.hpp"

#include <algorithm>

namespace glyve {

void BitSet::grow(std::size_t words) {
    if (words > words_.capacity()) {
        // A first insert of 200 needs 3 words: capacity becomes 4, size 3.
        words_.reserve(std::max({words, 2 * words_.capacity(), std::size_t{4}}));
    }
    words_.resize(words, 0);
}

bool BitSet::empty() const noexcept {
    return inline_ == 0 && std::all_of(words_.begin(), words_.end(), [](uint64_t w) { return w == 0; });
}

bool operator==(const BitSet& a, const BitSet& b) noexcept {
    if (a.inline_ != b.inline_) return false;
    const std::size_t n = std::max(a.words_.size(), b.words_.size());
    for (std::size_t i = 0; i < n; ++i) {
        // A word past the shorter vector's end reads as zero.
        const uint64_t x = i < a.words_.size() ? a.words_[i] : 0;
        const uint64_t y = i < b.words_.size() ? b.words_[i] : 0;
        if (x != y) return false;
    }
    return true;
}

} // namespace glyve
