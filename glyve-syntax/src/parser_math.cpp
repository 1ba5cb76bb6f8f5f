// Math expressions.
//
// FIXME(math-grammar): a placeholder until the math grammar lands. It eats
// the current token and returns, so equations, math arguments and
// `parse_math` already run through this one function and stay lossless; the
// math grammar replaces this body and keeps the signature.

#include "glyve-syntax/src/parser_impl.hpp"

namespace glyve::parser {

void Parser::math_expr(uint8_t min_prec, SyntaxSet stop) {
    (void)min_prec;
    (void)stop;
    if (depth_exceeded()) {
        skip_too_deep(true, {});
        return;
    }
    eat();
}

} // namespace glyve::parser
