#pragma once
// `FlatMap<K, V, Hash>`: a hash map held in one array of slots, probed in
// order from the key's home slot. The introspection index inserts a few
// thousand locations and keys every compile pass and seldom erases (an
// index patched after an edit renames a location or two): a node-based map
// took an allocation for each, and its lookups a pointer chase. Keys are engine hashes, already uniform; the hasher's value is
// mixed once more so that its high bits pick the slot. Grows at three
// quarters full; iteration order is the slots' and means nothing.
// `FlatSet<K, Hash>` is the same with no values.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace glyve {

template <class K, class V, class Hash, class Eq = std::equal_to<K>>
class FlatMap {
public:
    using value_type = std::pair<K, V>;

    template <bool Const>
    class Iter {
    public:
        using Map = std::conditional_t<Const, const FlatMap, FlatMap>;
        using Ref = std::conditional_t<Const, const value_type&, value_type&>;
        using Ptr = std::conditional_t<Const, const value_type*, value_type*>;
        Iter(Map* map, std::size_t i) noexcept : map_(map), i_(i) { skip(); }
        Ref operator*() const noexcept { return map_->slots_[i_]; }
        Ptr operator->() const noexcept { return &map_->slots_[i_]; }
        Iter& operator++() noexcept {
            ++i_;
            skip();
            return *this;
        }
        friend bool operator==(const Iter& a, const Iter& b) noexcept { return a.i_ == b.i_; }
        operator Iter<true>() const noexcept { return Iter<true>(map_, i_); }

    private:
        void skip() noexcept {
            while (i_ < map_->used_.size() && !map_->used_[i_]) ++i_;
        }
        Map* map_;
        std::size_t i_;
    };
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    iterator begin() noexcept { return iterator(this, 0); }
    iterator end() noexcept { return iterator(this, used_.size()); }
    const_iterator begin() const noexcept { return const_iterator(this, 0); }
    const_iterator end() const noexcept { return const_iterator(this, used_.size()); }

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }

    // Room for `n` entries without growing.
    void reserve(std::size_t n) {
        std::size_t capacity = kMinCapacity;
        while (3 * capacity < 4 * n) capacity *= 2;
        if (capacity > used_.size()) rehash(capacity);
    }

    iterator find(const K& key) noexcept { return iterator(this, position(key)); }
    const_iterator find(const K& key) const noexcept { return const_iterator(this, position(key)); }
    std::size_t count(const K& key) const noexcept { return position(key) == used_.size() ? 0 : 1; }

    template <class... A>
    std::pair<iterator, bool> try_emplace(const K& key, A&&... args) {
        if (4 * (size_ + 1) > 3 * used_.size()) rehash(used_.empty() ? kMinCapacity : 2 * used_.size());
        const std::size_t mask = used_.size() - 1;
        for (std::size_t i = home(key, mask);; i = (i + 1) & mask) {
            if (!used_[i]) {
                slots_[i] = value_type(key, V(std::forward<A>(args)...));
                used_[i] = 1;
                ++size_;
                return {iterator(this, i), true};
            }
            if (Eq()(slots_[i].first, key)) return {iterator(this, i), false};
        }
    }
    std::pair<iterator, bool> insert(value_type entry) { return try_emplace(entry.first, std::move(entry.second)); }
    template <class M>
    std::pair<iterator, bool> insert_or_assign(const K& key, M&& value) {
        auto placed = try_emplace(key);
        placed.first->second = std::forward<M>(value);
        return placed;
    }
    V& operator[](const K& key) { return try_emplace(key).first->second; }

    // Whether `key` was there. The entries probed past its slot move back
    // into the gap, so that no lookup stops short of them.
    bool erase(const K& key) {
        std::size_t gap = position(key);
        if (gap == used_.size()) return false;
        const std::size_t mask = used_.size() - 1;
        for (std::size_t j = (gap + 1) & mask; used_[j]; j = (j + 1) & mask) {
            // An entry stays when its home lies after the gap, up to it.
            const std::size_t k = home(slots_[j].first, mask);
            const bool stays = gap <= j ? (gap < k && k <= j) : (gap < k || k <= j);
            if (stays) continue;
            slots_[gap] = std::move(slots_[j]);
            gap = j;
        }
        slots_[gap] = value_type();
        used_[gap] = 0;
        --size_;
        return true;
    }

    void clear() noexcept {
        slots_.clear();
        used_.clear();
        size_ = 0;
    }

private:
    static constexpr std::size_t kMinCapacity = 16;

    static std::size_t home(const K& key, std::size_t mask) noexcept {
        const uint64_t h = static_cast<uint64_t>(Hash()(key)) * 0x9e3779b97f4a7c15ULL;
        return static_cast<std::size_t>(h >> 32 ^ h) & mask;
    }

    // The slot holding `key`, or the end.
    std::size_t position(const K& key) const noexcept {
        if (size_ == 0) return used_.size();
        const std::size_t mask = used_.size() - 1;
        for (std::size_t i = home(key, mask);; i = (i + 1) & mask) {
            if (!used_[i]) return used_.size();
            if (Eq()(slots_[i].first, key)) return i;
        }
    }

    void rehash(std::size_t capacity) {
        std::vector<value_type> slots(capacity);
        std::vector<uint8_t> used(capacity, 0);
        const std::size_t mask = capacity - 1;
        for (std::size_t j = 0; j < used_.size(); ++j) {
            if (!used_[j]) continue;
            std::size_t i = home(slots_[j].first, mask);
            while (used[i]) i = (i + 1) & mask;
            slots[i] = std::move(slots_[j]);
            used[i] = 1;
        }
        slots_ = std::move(slots);
        used_ = std::move(used);
    }

    std::vector<value_type> slots_;
    std::vector<uint8_t> used_;
    std::size_t size_ = 0;
};

template <class K, class Hash, class Eq = std::equal_to<K>>
class FlatSet {
public:
    struct Nothing {};
    // Whether `key` is new; it is in the set afterwards.
    std::pair<typename FlatMap<K, Nothing, Hash, Eq>::iterator, bool> insert(const K& key) {
        return map_.try_emplace(key);
    }
    std::size_t count(const K& key) const noexcept { return map_.count(key); }
    std::size_t size() const noexcept { return map_.size(); }
    bool empty() const noexcept { return map_.empty(); }
    void reserve(std::size_t n) { map_.reserve(n); }

private:
    FlatMap<K, Nothing, Hash, Eq> map_;
};

} // namespace glyve
