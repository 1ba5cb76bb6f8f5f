#pragma once
// `BitSet`: a set of small unsigned integers. One inline word holds 0-63
// without heap memory; word i of the vector holds 64 + 64*i to 127 + 64*i.
// The vector only grows: at least doubling its capacity, and at least four
// words when it first grows.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace glyve {

class BitSet {
public:
    BitSet() = default;

    void insert(std::size_t n) {
        if (n < 64) {
            inline_ |= uint64_t{1} << n;
            return;
        }
        const std::size_t word = (n - 64) / 64;
        if (word >= words_.size()) grow(word + 1);
        words_[word] |= uint64_t{1} << (n % 64);
    }

    bool contains(std::size_t n) const noexcept {
        if (n < 64) return (inline_ >> n) & 1;
        const std::size_t word = (n - 64) / 64;
        return word < words_.size() && ((words_[word] >> (n % 64)) & 1);
    }

    bool empty() const noexcept;
    // The word for 0-63 and the words above it, for hashing.
    uint64_t inline_word() const noexcept { return inline_; }
    std::span<const uint64_t> heap_words() const noexcept { return words_; }
    std::size_t heap_words_for_testing() const noexcept { return words_.size(); }
    uint64_t heap_word_for_testing(std::size_t i) const { return words_.at(i); }

    friend bool operator==(const BitSet& a, const BitSet& b) noexcept;

private:
    void grow(std::size_t words);

    uint64_t inline_ = 0;
    std::vector<uint64_t> words_;
};

inline void bitset_insert(BitSet& set, std::size_t n) { set.insert(n); }

} // namespace glyve
