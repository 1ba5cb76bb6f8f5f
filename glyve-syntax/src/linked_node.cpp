/*
 * Moves cursors through a syntax tree and searches it by span number, by byte range and by leaf. A
 * LinkedChildren stores a copy of its parent cursor in one counted link, and the child cursors it
 * hands out share that link, so a child keeps its chain of ancestors alive after the
 * LinkedChildren is gone. Offsets come from adding up sibling lengths on the way. The searches
 * descend through LinkedChildren, and the sibling and leaf steps climb through parent() first.
 */
#include "glyve-syntax/src/linked_node.hpp"

#include "glyve-utils/src/stack.hpp"

namespace glyve {

// A parent cursor shared by its children. The count covers the LinkedChildren that made the link
// and each live child cursor. The node inside holds a reference to the next link up, which forms
// the chain to the root.
struct LinkedNode::ParentLink {
    std::size_t count;
    LinkedNode node;
};

LinkedNode::LinkedNode(const SyntaxNode& node, ParentLink* parent, std::size_t index, uint64_t offset) noexcept
    : node_(&node), parent_(parent), index_(index), offset_(offset) {
    if (parent_) ++parent_->count;
}

LinkedNode::LinkedNode(const LinkedNode& other) noexcept
    : node_(other.node_), parent_(other.parent_), index_(other.index_), offset_(other.offset_) {
    if (parent_) ++parent_->count;
}

// Takes over the reference without touching the count. The source keeps its node, index and offset
// but has no parent afterwards.
LinkedNode::LinkedNode(LinkedNode&& other) noexcept
    : node_(other.node_), parent_(std::exchange(other.parent_, nullptr)), index_(other.index_), offset_(other.offset_) {}

LinkedNode& LinkedNode::operator=(const LinkedNode& other) noexcept {
    if (this != &other) {
        // The copy takes its reference before the old link is released, so assigning from a cursor
        // stored in this cursor's own chain works.
        LinkedNode copy(other);
        *this = std::move(copy);
    }
    return *this;
}

LinkedNode& LinkedNode::operator=(LinkedNode&& other) noexcept {
    if (this != &other) {
        ParentLink* old = parent_;
        node_ = other.node_;
        parent_ = std::exchange(other.parent_, nullptr);
        index_ = other.index_;
        offset_ = other.offset_;
        // Released last: other may itself live in a link that this call frees, so its fields must
        // have been read by now.
        release(old);
    }
    return *this;
}

LinkedNode::~LinkedNode() { release(parent_); }

void LinkedNode::release(ParentLink* link) noexcept {
    while (link && --link->count == 0) {
        // Detaches the next link before the delete. Otherwise the destructor of link->node would
        // release it in turn and recurse one frame per tree level. The loop now owns that
        // reference and drops it in the next round, stopping at the first link still in use.
        ParentLink* next = std::exchange(link->node.parent_, nullptr);
        delete link;
        link = next;
    }
}

std::optional<LinkedNode> LinkedNode::parent() const {
    if (!parent_) return std::nullopt;
    return parent_->node;
}

// The count starts at 1 for this object's own reference. The first child begins where the parent
// does, so the parent's offset is the starting offset.
LinkedChildren::LinkedChildren(const LinkedNode& parent)
    : link_(new LinkedNode::ParentLink{1, parent}), kids_(parent.node().children()), offset_(parent.offset()) {}

LinkedChildren::~LinkedChildren() { LinkedNode::release(link_); }

LinkedChildren::iterator LinkedChildren::begin() const {
    iterator it;
    it.owner_ = this;
    it.kids_ = &kids_;
    it.index_ = 0;
    it.offset_ = offset_;
    return it;
}

LinkedChildren::iterator LinkedChildren::end() const {
    iterator it;
    it.owner_ = this;
    it.kids_ = &kids_;
    it.index_ = kids_.size();
    // Stepping back from here subtracts child lengths, which gives right offsets because the
    // parent's length is the sum of its children's.
    it.offset_ = offset_ + link_->node.len();
    return it;
}

LinkedNode LinkedChildren::iterator::operator*() const {
    // The new cursor adds its own reference to the link, so it may outlive the LinkedChildren. The
    // iterator may not, as it points into it.
    return LinkedNode((*kids_)[index_], owner_->link_, index_, offset_);
}

namespace {

bool is_non_trivia_leaf(const SyntaxNode& node) {
    return node.inner_form() == SyntaxForm::Leaf && !is_trivia(node.kind());
}

std::optional<LinkedNode> find_span(const LinkedNode& cursor, uint64_t target) {
    if (cursor.span().number() == target) return cursor;
    const std::span<const SyntaxNode> kids = cursor.node().children();
    // A node's number is lower than those of its descendants, so nothing below a node numbered at
    // or past the target can match.
    if (kids.empty() || cursor.span().number() >= target) return std::nullopt;
    LinkedChildren children(cursor);
    std::size_t i = 0;
    // With children numbered 10, 20 and 30 and target 25, 10 is passed over because 20 is not
    // beyond 25, then 20 is searched. If that fails, 30 returns at once.
    for (auto it = children.begin(); it != children.end(); ++it, ++i) {
        // Numbers increase in tree order: a child can hold the target only
        // when the next sibling's number is beyond it.
        if (i + 1 < kids.size() && kids[i + 1].span().number() <= target) continue;
        const LinkedNode child = *it;
        // The search recurses once per tree level, so each step goes through grow_stack to cope
        // with deep trees.
        if (auto hit = grow_stack([&] { return find_span(child, target); })) return hit;
    }
    return std::nullopt;
}

// Tries the children in order until one yields a leaf. Trivia and childless inner nodes yield
// nothing, so the result may lie beyond the first child, and a subtree with nothing but trivia
// gives no result.
std::optional<LinkedNode> leftmost_leaf(const LinkedNode& cursor) {
    if (is_non_trivia_leaf(cursor.node())) return cursor;
    LinkedChildren children(cursor);
    for (LinkedNode child : children) {
        if (auto leaf = grow_stack([&] { return leftmost_leaf(child); })) return leaf;
    }
    return std::nullopt;
}

std::optional<LinkedNode> rightmost_leaf(const LinkedNode& cursor) {
    if (is_non_trivia_leaf(cursor.node())) return cursor;
    LinkedChildren children(cursor);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const LinkedNode child = *it;
        if (auto leaf = grow_stack([&] { return rightmost_leaf(child); })) return leaf;
    }
    return std::nullopt;
}

} // namespace

std::optional<LinkedNode> linked_node_find_span(const LinkedNode& node, Span span) {
    return find_span(node, span.number());
}

std::optional<LinkedNode> linked_node_find_range(const LinkedNode& node, uint64_t start, uint64_t end) {
    LinkedNode cursor = node;
    while (true) {
        // Tested before descending, so of several nested nodes with the same range the outermost
        // is returned.
        if (cursor.offset() == start && cursor.end() == end) return cursor;
        std::optional<LinkedNode> next;
        LinkedChildren children(cursor);
        for (LinkedNode child : children) {
            // Siblings do not overlap, so at most one child can cover a range that is not empty,
            // and no backtracking is needed.
            if (child.offset() <= start && child.end() >= end) {
                next = std::move(child);
                break;
            }
        }
        if (!next) return std::nullopt;
        // The child's link holds a copy of the old cursor, so overwriting it here does not lose
        // the path to the root.
        cursor = std::move(*next);
    }
}

std::optional<LinkedNode> linked_node_leaf_at(const LinkedNode& root, uint64_t start, uint64_t end) {
    // Needed for a childless root, which the loop would return for whatever range was asked.
    if (root.offset() > start || root.end() < end) return std::nullopt;
    LinkedNode cursor = root;
    while (true) {
        std::optional<LinkedNode> next;
        bool leaf = true;
        {
            LinkedChildren children(cursor);
            for (LinkedNode child : children) {
                leaf = false;
                // A child that is empty covers nothing, not even an empty range.
                if (child.offset() <= start && child.end() >= end && child.end() > child.offset()) {
                    // The first match wins, so an empty range on a border goes to the earlier
                    // child: 2..2 picks a child at 1..2 over one at 2..7.
                    next = std::move(child);
                    break;
                }
            }
        }
        if (leaf) return cursor;
        // There are children but none covers the range, which means that it crosses a border
        // between them.
        if (!next) return std::nullopt;
        cursor = std::move(*next);
    }
}

std::optional<LinkedNode> linked_node_next_sibling(const LinkedNode& node) {
    auto parent = node.parent();
    if (!parent) return std::nullopt;
    LinkedChildren siblings(*parent);
    auto it = siblings.begin();
    // Advances one child at a time, which keeps the running offset right. For the last child this
    // lands on end(), and the loop does not run.
    std::advance(it, static_cast<std::ptrdiff_t>(node.index() + 1));
    for (; it != siblings.end(); ++it) {
        LinkedNode sibling = *it;
        if (!is_trivia(sibling.kind())) return sibling;
    }
    return std::nullopt;
}

std::optional<SyntaxKind> linked_node_next_sibling_kind(const LinkedNode& node) {
    if (auto sibling = linked_node_next_sibling(node)) return sibling->kind();
    return std::nullopt;
}

std::optional<LinkedNode> linked_node_leftmost_leaf(const LinkedNode& node) { return leftmost_leaf(node); }

std::optional<LinkedNode> linked_node_rightmost_leaf(const LinkedNode& node) { return rightmost_leaf(node); }

// Looks to the right of the node, not below it. When the later siblings hold no leaf, it climbs to
// the parent and goes on with the siblings after that, until the root has no parent.
std::optional<LinkedNode> linked_node_next_leaf(const LinkedNode& node) {
    LinkedNode cursor = node;
    while (true) {
        auto parent = cursor.parent();
        if (!parent) return std::nullopt;
        LinkedChildren siblings(*parent);
        auto it = siblings.begin();
        std::advance(it, static_cast<std::ptrdiff_t>(cursor.index() + 1));
        for (; it != siblings.end(); ++it) {
            const LinkedNode sibling = *it;
            if (is_trivia(sibling.kind())) continue;
            if (auto leaf = leftmost_leaf(sibling)) return leaf;
        }
        cursor = std::move(*parent);
    }
}

std::optional<LinkedNode> linked_node_prev_leaf(const LinkedNode& node) {
    LinkedNode cursor = node;
    while (true) {
        auto parent = cursor.parent();
        if (!parent) return std::nullopt;
        LinkedChildren siblings(*parent);
        auto it = siblings.begin();
        std::advance(it, static_cast<std::ptrdiff_t>(cursor.index()));
        // The iterator starts on the cursor itself and is moved back before it is read, so the
        // cursor's own subtree is not searched.
        while (it != siblings.begin()) {
            --it;
            const LinkedNode sibling = *it;
            if (is_trivia(sibling.kind())) continue;
            if (auto leaf = rightmost_leaf(sibling)) return leaf;
        }
        cursor = std::move(*parent);
    }
}

} // namespace glyve
