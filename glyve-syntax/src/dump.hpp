#pragma once
// A compact S-expression form of a syntax tree, for tests and debugging:
//
//   (Markup (Text "a") (Space " ") (Strong (Star "*") (Markup) (Star "*")))
//   (Error "}" "unexpected closing brace" (hint "try removing it"))
//   (Warning "message" (Text "x"))
//
// Leaves print their kind and quoted text, inner nodes their kind and
// children, errors their text, message and hints, warnings their message,
// hints and the node they wrap. Spans are not printed. Works on trees of
// any depth.

#include <string>

#include "glyve-syntax/src/node.hpp"

namespace glyve {

std::string syntax_tree_dump(const SyntaxNode& root);

} // namespace glyve
