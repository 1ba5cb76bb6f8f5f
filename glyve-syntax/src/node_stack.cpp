/*
 * Keeps the nodes in one arena block at the offset where an inner record expects its children, so
 * `finish` can hand the block to `syntax_node_inner_adopt` without moving a node. Growing moves
 * them to a larger block at the same offset. After `finish` both pointers are null and the
 * capacity is 0, and the next insertion allocates again through `grow`.
 */
#include "glyve-syntax/src/node_stack.hpp"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "glyve-syntax/src/node_access.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve::detail {

namespace {

SyntaxNode* items_of(ArenaChunk* block) noexcept {
    return reinterpret_cast<SyntaxNode*>(block->payload() + sizeof(InnerRecord));
}

} // namespace

ArenaChunk* NodeStack::block_for(std::size_t capacity) {
    // Checked before multiplying, so a huge capacity throws instead of wrapping to a small block.
    if (capacity > (SIZE_MAX - sizeof(InnerRecord) - sizeof(ArenaChunk)) / sizeof(SyntaxNode)) throw std::bad_alloc();
    return arena_block_new(sizeof(InnerRecord) + capacity * sizeof(SyntaxNode));
}

NodeStack::NodeStack(std::size_t capacity) {
    cap_ = std::max<std::size_t>(capacity, 16);
    block_ = block_for(cap_);
    items_ = items_of(block_);
}

NodeStack::~NodeStack() {
    std::destroy_n(items_, size_);
    if (block_) arena_block_leave(block_, 0);
}

void NodeStack::grow(std::size_t needed) {
    // Growth at least doubles: a full list of 16 goes to 32, while `resize(100)` gets 100 at once.
    // The floor of 16 matters after `finish`, when `cap_` is 0.
    const std::size_t cap = std::max({needed, 2 * cap_, std::size_t{16}});
    ArenaChunk* fresh = block_for(cap);
    SyntaxNode* moved = items_of(fresh);
    std::uninitialized_move(items_, items_ + size_, moved);
    std::destroy_n(items_, size_);
    if (block_) arena_block_leave(block_, 0);
    block_ = fresh;
    items_ = moved;
    cap_ = cap;
}

void NodeStack::resize(std::size_t n) {
    if (n <= size_) {
        std::destroy(items_ + n, items_ + size_);
        size_ = n;
        return;
    }
    if (n > cap_) grow(n);
    std::uninitialized_default_construct(items_ + size_, items_ + n);
    size_ = n;
}

void NodeStack::insert(std::size_t index, SyntaxNode&& node) {
    GLV_ASSERT(index <= size_, "insertion inside the node list");
    SyntaxNode item(std::move(node)); // `node` may live in the list
    if (size_ == cap_) grow(size_ + 1);
    if (index == size_) {
        new (items_ + size_) SyntaxNode(std::move(item));
    } else {
        // The slot past the end is raw memory, so it is constructed; the others are assigned.
        new (items_ + size_) SyntaxNode(std::move(items_[size_ - 1]));
        std::move_backward(items_ + index, items_ + size_ - 1, items_ + size_);
        items_[index] = std::move(item);
    }
    ++size_;
}

void NodeStack::erase(std::size_t from, std::size_t to) {
    if (from >= to) return;
    std::move(items_ + to, items_ + size_, items_ + from);
    resize(size_ - (to - from));
}

SyntaxNode NodeStack::finish(SyntaxKind kind) {
    // The block becomes the root's; a later push starts a new one.
    SyntaxNode root = syntax_node_inner_adopt(block_, kind, size_);
    // Without this the destructor would release a block the root now holds.
    block_ = nullptr;
    items_ = nullptr;
    size_ = cap_ = 0;
    return root;
}

} // namespace glyve::detail
