#pragma once
// `NodeStack`: the parser's flat list of finished nodes (see parser_impl.hpp).
//
// Its block is laid out like an inner record: room for the record's header,
// then the nodes. At the end of a parse the list becomes the root's children
// in place: a big document's top level holds millions of nodes, and copying
// them out would touch as much fresh memory again. Large blocks are mapped
// for huge pages like the arena's chunks.

#include <cstddef>
#include <span>

#include "glyve-syntax/src/node.hpp"
#include "glyve-utils/src/arena.hpp"

namespace glyve::detail {

class NodeStack {
public:
    // Room for `capacity` nodes to begin with.
    explicit NodeStack(std::size_t capacity);
    NodeStack(const NodeStack&) = delete;
    NodeStack& operator=(const NodeStack&) = delete;
    ~NodeStack();

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    SyntaxNode& operator[](std::size_t i) noexcept { return items_[i]; }
    const SyntaxNode& operator[](std::size_t i) const noexcept { return items_[i]; }
    SyntaxNode& back() noexcept { return items_[size_ - 1]; }
    std::span<SyntaxNode> range(std::size_t from, std::size_t to) noexcept { return {items_ + from, to - from}; }

    void push_back(SyntaxNode&& node) {
        if (size_ == cap_) [[unlikely]]
            grow(size_ + 1);
        new (items_ + size_) SyntaxNode(std::move(node));
        ++size_;
    }
    void push_back(const SyntaxNode& node) { push_back(SyntaxNode(node)); }
    // Shrinks to `n` nodes, or grows with empty leaves.
    void resize(std::size_t n);
    void insert(std::size_t index, SyntaxNode&& node);
    void erase(std::size_t from, std::size_t to);

    // An inner node of `kind` over all the nodes; the stack is empty after.
    SyntaxNode finish(SyntaxKind kind);

private:
    void grow(std::size_t needed);
    static ArenaChunk* block_for(std::size_t capacity);

    ArenaChunk* block_ = nullptr;
    SyntaxNode* items_ = nullptr;
    std::size_t size_ = 0;
    std::size_t cap_ = 0;
};

} // namespace glyve::detail
