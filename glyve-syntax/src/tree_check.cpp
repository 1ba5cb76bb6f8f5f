/*
 * Walks syntax trees with an explicit stack instead of recursion, so deep trees cannot exhaust the
 * call stack. One walk compares the tree with its input text, one looks up each node through its
 * source, and one counts depth errors. The first two stop at the first problem and report its byte
 * offset.
 */
#include "glyve-syntax/src/tree_check.hpp"

#include <vector>

namespace glyve {

namespace {

// A node still to visit and the byte offset where it should begin. The pointer borrows from the
// tree, which must stay unchanged during the walk.
struct Frame {
    const SyntaxNode* node;
    uint64_t offset;
};

} // namespace

TreeCheck check_tree_invariants(std::string_view text, const SyntaxNode& root) {
    TreeCheck out;
    // The root alone decides whether numbers are checked at all.
    const bool numbered = !root.span().is_detached();
    uint64_t last_number = 0;
    uint64_t pos = 0; // bytes of the input matched so far
    std::vector<Frame> stack{{&root, 0}};
    const auto fail = [&](uint64_t at, std::string problem) {
        out.ok = false;
        out.offset = at;
        out.problem = std::move(problem);
    };
    while (!stack.empty()) {
        const Frame f = stack.back();
        stack.pop_back();
        const SyntaxNode& node = *f.node;
        ++out.nodes;
        if (numbered) {
            const uint64_t number = node.span().number();
            // Equal numbers fail too, since a lookup by number could not tell the two nodes apart.
            if (number <= last_number) {
                fail(f.offset, "span numbers do not increase in tree order");
                return out;
            }
            last_number = number;
        }
        if (node.inner_form() == SyntaxForm::Inner) {
            // A node counts itself among its descendants, hence the start at 1.
            uint64_t len = 0, descendants = 1;
            for (const SyntaxNode& child : node.children()) {
                len += child.len();
                descendants += child.descendants();
            }
            if (len != node.len() || descendants != node.descendants()) {
                fail(f.offset, "inner node length or descendant count disagrees with its children");
                return out;
            }
            const auto children = node.children();
            // Children are pushed last to first so that they pop in text order. With lengths 2 and
            // 3 at offset 10, the count starts at 15, pushing the second child at 12 and then the
            // first at 10.
            uint64_t child_offset = f.offset + len;
            for (std::size_t i = children.size(); i-- > 0;) {
                child_offset -= children[i].len();
                stack.push_back({&children[i], child_offset});
            }
            continue;
        }
        const std::string_view piece = node.text();
        // `f.offset` comes from summed lengths and `pos` from the texts themselves; they part when
        // a leaf's length differs from its text.
        if (f.offset != pos) {
            fail(pos, "node offsets disagree with the texts before them");
            return out;
        }
        const std::string_view expected = text.substr(std::min<uint64_t>(pos, text.size()), piece.size());
        // `expected` is cut at the end of the input, so a leaf running past it fails here.
        if (piece != expected) {
            uint64_t i = 0;
            while (i < expected.size() && piece[i] == expected[i]) ++i;
            fail(pos + i, "leaf text differs from the input");
            return out;
        }
        pos += piece.size();
    }
    if (pos != text.size()) fail(pos, pos < text.size() ? "the tree ends before the input" : "the tree is longer than the input");
    return out;
}

TreeCheck check_source_find(const Source& source) {
    TreeCheck out;
    const SyntaxNode& root = source.root();
    // The lookup compares numbers only, so file and form have to be checked beforehand.
    if (root.span().file() != source.id() || root.span().form() != SpanForm::Numbered) {
        out.ok = false;
        out.problem = "the root lacks a numbered span of the source's file";
        return out;
    }
    std::vector<Frame> stack{{&root, 0}};
    while (!stack.empty()) {
        const Frame f = stack.back();
        stack.pop_back();
        ++out.nodes;
        const std::optional<LinkedNode> found = source_find(source, f.node->span());
        // Compares addresses: an equal node elsewhere in the tree does not pass.
        if (!found || &found->node() != f.node || found->offset() != f.offset) {
            out.ok = false;
            out.offset = f.offset;
            out.problem = "source_find does not give the node back";
            return out;
        }
        const auto children = f.node->children();
        uint64_t child_offset = f.offset + f.node->len();
        for (std::size_t i = children.size(); i-- > 0;) {
            child_offset -= children[i].len();
            stack.push_back({&children[i], child_offset});
        }
    }
    return out;
}

uint64_t count_depth_errors(const SyntaxNode& root) {
    uint64_t count = 0;
    std::vector<const SyntaxNode*> stack{&root};
    while (!stack.empty()) {
        const SyntaxNode* node = stack.back();
        stack.pop_back();
        // The text must match the parser's message exactly, or the count stays 0.
        if (node->is_error() && node->message() == "maximum parsing depth exceeded") ++count;
        // Only nodes flagged erroneous are opened, so the count relies on that flag being set on
        // every ancestor of an error.
        if (node->erroneous())
            for (const SyntaxNode& child : node->children()) stack.push_back(&child);
    }
    return count;
}

} // namespace glyve
