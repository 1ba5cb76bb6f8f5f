#pragma once
// The invariants every parse result must satisfy, checked in one walk that
// works on trees of any depth. The property test, the fuzz target and the
// `glyve-syntax --check` tool share it.
//
//   - the leaf and error texts in tree order are exactly the input, so every
//     byte lies in exactly one leaf or error;
//   - every inner node's length and descendant count match its children;
//   - when the tree is numbered, numbers increase in tree order.

#include <cstdint>
#include <string>
#include <string_view>

#include "glyve-syntax/src/node.hpp"
#include "glyve-syntax/src/source.hpp"

namespace glyve {

struct TreeCheck {
    bool ok = true;
    uint64_t nodes = 0;   // nodes visited (warnings count as the node they wrap)
    uint64_t offset = 0;  // the first offending byte offset when not ok
    std::string problem;  // what failed, for messages
};

TreeCheck check_tree_invariants(std::string_view text, const SyntaxNode& root);

// On a source: the root carries a numbered span of the source's file, and
// `source_find` answers every node's span with that very node at its offset.
TreeCheck check_source_find(const Source& source);

// How many "maximum parsing depth exceeded" errors the tree holds.
uint64_t count_depth_errors(const SyntaxNode& root);

} // namespace glyve
