#pragma once
// Entry points of the parser: source text in, lossless syntax tree out.
//
// Parsing never fails. Every problem becomes an error node (or, for a few
// constructs, a warning wrapped around a node) inside the tree, and the
// tree's leaf and error texts concatenated are exactly the input. Each call
// owns its parser and lexer and shares nothing, so calls may run on several
// threads at once.

#include <cstddef>
#include <string_view>

#include "glyve-syntax/src/node.hpp"

namespace glyve {

// Markup (a `.glv` file): a `Markup` root.
SyntaxNode parse(std::string_view text);
// Code statements: a `Code` root.
SyntaxNode parse_code(std::string_view text);
// Math: a `Math` root.
SyntaxNode parse_math(std::string_view text);

// How often parenthesized groups were parsed (first parses and re-parses as
// parameters or destructuring together); for the test that nesting cannot
// make parsing exponential.
struct ParseStatsForTesting {
    std::size_t paren_group_parses = 0;
};
SyntaxNode parse_for_testing(std::string_view text, ParseStatsForTesting& stats);

} // namespace glyve
