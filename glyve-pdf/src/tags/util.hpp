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

template <class T, class Id>
class IdVec {
public:
    std::size_t size() const noexcept { return items_.size(); }
    bool empty() const noexcept { return items_.empty(); }

    // Appends and returns the new element's id: the length before.
    Id push(T item) {
        if (items_.size() >= std::numeric_limits<uint32_t>::max()) id_out_of_range();
        items_.push_back(std::move(item));
        return Id{static_cast<uint32_t>(items_.size() - 1)};
    }
    // The id the next `push` returns.
    Id next_id() const noexcept { return Id{static_cast<uint32_t>(items_.size())}; }

    T& operator[](Id id) {
        if (id.index >= items_.size()) id_out_of_range();
        return items_[id.index];
    }
    const T& operator[](Id id) const {
        if (id.index >= items_.size()) id_out_of_range();
        return items_[id.index];
    }

    auto begin() noexcept { return items_.begin(); }
    auto end() noexcept { return items_.end(); }
    auto begin() const noexcept { return items_.begin(); }
    auto end() const noexcept { return items_.end(); }

private:
    std::vector<T> items_;
};

// Whether `content` is a context expression or holds one in a field, an
// array in a field, or an array in such an array, at any depth.
// Dictionaries and other values are not looked into.
bool contains_context(const Content& content);

} // namespace glyve::tags
