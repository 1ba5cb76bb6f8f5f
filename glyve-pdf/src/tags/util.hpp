#pragma once
// Small pieces the tag tree is made of: typed 32-bit ids, the append-only
// arenas they index, and the search for `context` expressions in content
// (a heading whose title is produced by one has no title when it is tagged).
//
// An arena never removes an element, so an id stays valid for the whole
// export; an id past the end is a program fault, not something a document
// can cause.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "glyve-library/src/foundations/content.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve::tags {

// An index into one arena; `Tag` keeps ids of different arenas apart.
template <class Tag>
struct TypedId {
    uint32_t index = 0;
    friend constexpr bool operator==(TypedId, TypedId) = default;
    friend constexpr auto operator<=>(TypedId, TypedId) = default;
};

// The ids of the builder's arenas.
using GroupId = TypedId<struct GroupTag>;
using TagId = TypedId<struct TagRecordTag>;
using BBoxId = TypedId<struct BBoxTag>;
using ListCtxId = TypedId<struct ListCtxTag>;
using OutlineCtxId = TypedId<struct OutlineCtxTag>;
using TableCtxId = TypedId<struct TableCtxTag>;
using GridCtxId = TypedId<struct GridCtxTag>;
using FigureId = TypedId<struct FigureTag>;

// The parent of the root.
inline constexpr GroupId kNoGroup{std::numeric_limits<uint32_t>::max()};

[[noreturn]] void id_out_of_range();

// Elements live in blocks of a fixed size that never grow past it, so that
// an element never moves once pushed: a long document's groups are not moved
// again and again as the arena grows, and a reference to one outlives pushes.
template <class T, class Id>
class IdVec {
    static constexpr std::size_t kBlockBits = 8;
    static constexpr std::size_t kBlock = std::size_t{1} << kBlockBits;

public:
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }

    // Appends and returns the new element's id: the length before.
    Id push(T item) { return emplace(std::move(item)); }
    // The same, the element built in place from `args`.
    template <class... Args>
    Id emplace(Args&&... args) {
        if (size_ >= std::numeric_limits<uint32_t>::max()) id_out_of_range();
        if (blocks_.empty() || blocks_.back().size() == kBlock) blocks_.emplace_back().reserve(kBlock);
        std::vector<T>& block = blocks_.back();
        block.emplace_back(std::forward<Args>(args)...);
        return Id{static_cast<uint32_t>(size_++)};
    }
    // The id the next `push` returns.
    Id next_id() const noexcept { return Id{static_cast<uint32_t>(size_)}; }

    T& operator[](Id id) {
        if (id.index >= size_) id_out_of_range();
        return blocks_[id.index >> kBlockBits][id.index & (kBlock - 1)];
    }
    const T& operator[](Id id) const {
        if (id.index >= size_) id_out_of_range();
        return blocks_[id.index >> kBlockBits][id.index & (kBlock - 1)];
    }

    template <class V, class Vec>
    class Iter {
    public:
        using value_type = std::remove_const_t<V>;
        using difference_type = std::ptrdiff_t;
        Iter() = default;
        Iter(Vec* vec, std::size_t at) : vec_(vec), at_(at) {}
        V& operator*() const { return (*vec_)[Id{static_cast<uint32_t>(at_)}]; }
        V* operator->() const { return &**this; }
        Iter& operator++() {
            ++at_;
            return *this;
        }
        Iter operator++(int) {
            Iter before = *this;
            ++at_;
            return before;
        }
        friend bool operator==(const Iter& a, const Iter& b) { return a.at_ == b.at_; }

    private:
        Vec* vec_ = nullptr;
        std::size_t at_ = 0;
    };

    auto begin() noexcept { return Iter<T, IdVec>(this, 0); }
    auto end() noexcept { return Iter<T, IdVec>(this, size_); }
    auto begin() const noexcept { return Iter<const T, const IdVec>(this, 0); }
    auto end() const noexcept { return Iter<const T, const IdVec>(this, size_); }

private:
    std::vector<std::vector<T>> blocks_;
    std::size_t size_ = 0;
};

// Whether `content` is a context expression or holds one in a field, an
// array in a field, or an array in such an array, at any depth.
// Dictionaries and other values are not looked into.
bool contains_context(const Content& content);

} // namespace glyve::tags
