#pragma once
// `LinkedNode`: a cursor over a syntax tree that knows its node's parent,
// index among the parent's children, and byte offset from the start of the
// root's text.
//
// A cursor borrows the tree: the root must outlive every cursor made from it.
// Parent links are counted without atomics, so cursors stay on the thread
// that made them. Dropping a cursor releases its chain of parents in a loop,
// so cursors deep inside very deep trees are cheap to drop.

#include <cstdint>
#include <iterator>
#include <optional>
#include <span>

#include "glyve-syntax/src/node.hpp"

namespace glyve {

class LinkedChildren;

class LinkedNode {
public:
    // A root cursor: no parent, index 0, offset 0.
    explicit LinkedNode(const SyntaxNode& root) noexcept : node_(&root) {}

    LinkedNode(const LinkedNode& other) noexcept;
    LinkedNode(LinkedNode&& other) noexcept;
    LinkedNode& operator=(const LinkedNode& other) noexcept;
    LinkedNode& operator=(LinkedNode&& other) noexcept;
    ~LinkedNode();

    const SyntaxNode& node() const noexcept { return *node_; }
    const SyntaxNode* operator->() const noexcept { return node_; }
    SyntaxKind kind() const noexcept { return node_->kind(); }
    Span span() const noexcept { return node_->span(); }
    uint64_t len() const noexcept { return node_->len(); }
    std::size_t index() const noexcept { return index_; }
    uint64_t offset() const noexcept { return offset_; }
    uint64_t end() const noexcept { return offset_ + node_->len(); }
    std::optional<LinkedNode> parent() const;

    friend bool operator==(const LinkedNode& a, const LinkedNode& b) noexcept {
        return a.node_ == b.node_ && a.offset_ == b.offset_;
    }

private:
    friend class LinkedChildren;
    struct ParentLink;

    LinkedNode(const SyntaxNode& node, ParentLink* parent, std::size_t index, uint64_t offset) noexcept;
    static void release(ParentLink* link) noexcept;

    const SyntaxNode* node_;
    ParentLink* parent_ = nullptr;
    std::size_t index_ = 0;
    uint64_t offset_ = 0;
};

// The children of a cursor as cursors, with running index and offset; can
// also be walked from the back.
class LinkedChildren {
public:
    class iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = LinkedNode;
        using difference_type = std::ptrdiff_t;
        using reference = LinkedNode;
        using pointer = void;

        iterator() = default;
        LinkedNode operator*() const;
        iterator& operator++() {
            offset_ += (*kids_)[index_].len();
            ++index_;
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++*this;
            return old;
        }
        iterator& operator--() {
            --index_;
            offset_ -= (*kids_)[index_].len();
            return *this;
        }
        iterator operator--(int) {
            iterator old = *this;
            --*this;
            return old;
        }
        friend bool operator==(const iterator& a, const iterator& b) noexcept { return a.index_ == b.index_; }

    private:
        friend class LinkedChildren;
        const LinkedChildren* owner_ = nullptr;
        const std::span<const SyntaxNode>* kids_ = nullptr;
        std::size_t index_ = 0;
        uint64_t offset_ = 0;
    };
    using reverse_iterator = std::reverse_iterator<iterator>;

    explicit LinkedChildren(const LinkedNode& parent);
    LinkedChildren(const LinkedChildren&) = delete;
    LinkedChildren& operator=(const LinkedChildren&) = delete;
    ~LinkedChildren();

    iterator begin() const;
    iterator end() const;
    reverse_iterator rbegin() const { return reverse_iterator(end()); }
    reverse_iterator rend() const { return reverse_iterator(begin()); }
    std::size_t size() const noexcept { return kids_.size(); }

private:
    LinkedNode::ParentLink* link_;
    std::span<const SyntaxNode> kids_;
    uint64_t offset_;
};

inline LinkedNode linked_node_new(const SyntaxNode& root) noexcept { return LinkedNode(root); }
inline LinkedChildren linked_node_children(const LinkedNode& node) { return LinkedChildren(node); }

// The node whose span has the number of `span` (only the low 48 bits are
// compared; callers check the file).
std::optional<LinkedNode> linked_node_find_span(const LinkedNode& node, Span span);
// The node that covers exactly start..end.
std::optional<LinkedNode> linked_node_find_range(const LinkedNode& node, uint64_t start, uint64_t end);
// The leaf that covers start..end (the byte range a range span encodes).
std::optional<LinkedNode> linked_node_leaf_at(const LinkedNode& root, uint64_t start, uint64_t end);
// The next sibling whose kind is not trivia.
std::optional<LinkedNode> linked_node_next_sibling(const LinkedNode& node);
std::optional<SyntaxKind> linked_node_next_sibling_kind(const LinkedNode& node);
std::optional<LinkedNode> linked_node_leftmost_leaf(const LinkedNode& node);
std::optional<LinkedNode> linked_node_rightmost_leaf(const LinkedNode& node);
std::optional<LinkedNode> linked_node_next_leaf(const LinkedNode& node);
std::optional<LinkedNode> linked_node_prev_leaf(const LinkedNode& node);

} // namespace glyve
