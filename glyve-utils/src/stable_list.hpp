#pragma once
// `StableList<T>`: the elements of a `std::deque`, which never move once
// made, so references to them may be handed out, for the stores of one
// realization or one flow. The deque itself is made with the first element:
// a constructed `std::deque` already holds its block map and a first block
// of 512 bytes, and a realization or flow of one short paragraph leaves
// most of its stores empty. Those allocations were a quarter of all that
// laying out a table cell of one word made.

#include <deque>
#include <optional>
#include <utility>

namespace glyve {

template <class T>
class StableList {
public:
    template <class... A>
    T& emplace_back(A&&... args) {
        return items().emplace_back(std::forward<A>(args)...);
    }
    void push_back(const T& value) { items().push_back(value); }
    void push_back(T&& value) { items().push_back(std::move(value)); }

    // The last element; the list must not be empty.
    T& back() { return items_->back(); }
    const T& back() const { return items_->back(); }

    bool empty() const noexcept { return !items_ || items_->empty(); }
    std::size_t size() const noexcept { return items_ ? items_->size() : 0; }

private:
    std::deque<T>& items() {
        if (!items_) items_.emplace();
        return *items_;
    }

    std::optional<std::deque<T>> items_;
};

} // namespace glyve
