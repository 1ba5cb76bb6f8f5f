#pragma once
// `OrderedMap<V>`: the insertion-ordered map from `Str` keys behind
// dictionaries and scopes.
//
// Entries {hash, key, value} sit in a vector in insertion order. An
// open-addressed table of u32 entry indices (linear probing, power-of-two
// size, at most half full) finds them once the map has more than
// `kLinearLimit` entries; smaller maps are scanned, comparing stored hashes
// first. A map of one entry compares the key without hashing it at all.
//
// Inserting an existing key keeps its position and the key text it was first
// stored with, and hands back the old value. Removing an entry shifts the
// later entries up by one; the table is then rebuilt, which costs no more
// than the shift itself.
//
// Keys are hashed with a fixed, unseeded multiply-and-rotate hash of their
// bytes and a closing 0xFF; nothing observable depends on it. Equality and
// hashing of whole maps belong to their owners (dictionary, scope).

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "glyve-utils/src/str.hpp"

namespace glyve {

inline uint64_t ordered_map_key_hash(std::string_view key) noexcept {
    constexpr uint64_t kMul = 0x517cc1b727220a95ULL;
    uint64_t h = 0x9e3779b97f4a7c15ULL;
    auto mix = [&](uint64_t word) { h = (std::rotl(h, 5) ^ word) * kMul; };
    const char* p = key.data();
    std::size_t n = key.size();
    while (n >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        mix(w);
        p += 8;
        n -= 8;
    }
    // The closing 0xFF joins the last partial word.
    uint64_t w = 0;
    if (n != 0) std::memcpy(&w, p, n);
    mix(w | (uint64_t{0xff} << (8 * n)));
    // The table takes the low bits, which a product alone leaves depending
    // on the low bits of the input only (keys sharing a prefix would all
    // collide): fold the high half in.
    h ^= h >> 32;
    h *= kMul;
    h ^= h >> 29;
    return h;
}

template <class V>
class OrderedMap {
public:
    struct Entry {
        uint64_t hash;
        Str key;
        V value;
    };

    struct Inserted {
        std::size_t index;
        std::optional<V> replaced;
    };

    static constexpr std::size_t kLinearLimit = 8;

    OrderedMap() = default;

    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }
    const Entry* begin() const noexcept { return entries_.data(); }
    const Entry* end() const noexcept { return entries_.data() + entries_.size(); }
    const Entry& entry(std::size_t index) const { return entries_.at(index); }
    const Str& key(std::size_t index) const { return entries_.at(index).key; }
    const V& value(std::size_t index) const { return entries_.at(index).value; }
    V& value_mut(std::size_t index) { return entries_.at(index).value; }

    void reserve(std::size_t n) { entries_.reserve(n); }

    std::optional<std::size_t> index_of(std::string_view key) const {
        if (entries_.empty()) return std::nullopt;
        if (entries_.size() == 1) {
            if (entries_[0].key.view() == key) return 0;
            return std::nullopt;
        }
        return find(ordered_map_key_hash(key), key);
    }

    const V* get(std::string_view key) const {
        auto i = index_of(key);
        return i ? &entries_[*i].value : nullptr;
    }
    V* get_mut(std::string_view key) {
        auto i = index_of(key);
        return i ? &entries_[*i].value : nullptr;
    }
    bool contains(std::string_view key) const { return index_of(key).has_value(); }

    Inserted insert(Str key, V value) {
        const uint64_t hash = ordered_map_key_hash(key.view());
        if (auto i = find(hash, key.view())) {
            std::optional<V> old(std::move(entries_[*i].value));
            entries_[*i].value = std::move(value);
            return Inserted{*i, std::move(old)};
        }
        const std::size_t index = entries_.size();
        entries_.push_back(Entry{hash, std::move(key), std::move(value)});
        if (!table_.empty()) {
            if (2 * entries_.size() > table_.size()) {
                rebuild();
            } else {
                place(hash, static_cast<uint32_t>(index));
            }
        } else if (entries_.size() > kLinearLimit) {
            rebuild();
        }
        return Inserted{index, std::nullopt};
    }

    std::optional<V> remove(std::string_view key) {
        auto i = index_of(key);
        if (!i) return std::nullopt;
        return remove_at(*i);
    }

    V remove_at(std::size_t index) {
        V value(std::move(entries_.at(index).value));
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
        if (!table_.empty()) {
            if (entries_.size() > kLinearLimit) {
                rebuild();
            } else {
                table_.clear();
                table_.shrink_to_fit();
            }
        }
        return value;
    }

    void clear() noexcept {
        entries_.clear();
        table_.clear();
    }

private:
    static constexpr uint32_t kEmptySlot = UINT32_MAX;

    std::optional<std::size_t> find(uint64_t hash, std::string_view key) const {
        if (table_.empty()) {
            for (std::size_t i = 0; i < entries_.size(); ++i) {
                if (entries_[i].hash == hash && entries_[i].key.view() == key) return i;
            }
            return std::nullopt;
        }
        const std::size_t mask = table_.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const uint32_t i = table_[slot];
            if (i == kEmptySlot) return std::nullopt;
            if (entries_[i].hash == hash && entries_[i].key.view() == key) return i;
        }
    }

    void place(uint64_t hash, uint32_t index) {
        const std::size_t mask = table_.size() - 1;
        std::size_t slot = hash & mask;
        while (table_[slot] != kEmptySlot) slot = (slot + 1) & mask;
        table_[slot] = index;
    }

    void rebuild() {
        const std::size_t want = std::bit_ceil(std::max<std::size_t>(2 * entries_.size(), 16));
        table_.assign(want, kEmptySlot);
        for (std::size_t i = 0; i < entries_.size(); ++i) place(entries_[i].hash, static_cast<uint32_t>(i));
    }

    std::vector<Entry> entries_;
    std::vector<uint32_t> table_;
};

} // namespace glyve
