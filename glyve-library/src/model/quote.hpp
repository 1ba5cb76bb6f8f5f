#pragma once
// The quote element's nesting depth and the wrapping of a quote's body in
// quotation marks. The depth is a hidden property of `QuoteElem` (field 4,
// after `block`, `quotes`, `attribution` and `body`) that no user sets: each
// wrapped body adds 1 to it, and chain reads sum every entry, so a quote
// inside a quote finds an odd depth and takes the single pair, the next one
// the double pair again. The quote rules of the paged and HTML targets call
// `smartquote_select`.

#include <cstdint>

#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/styles.hpp"

namespace glyve {

inline constexpr uint8_t kQuoteDepthProperty = 4;

// One level of quote nesting ("Depth(n)" in Debug forms; hashed as its type
// identity, then n).
struct QuoteDepth {
    uint64_t value = 0;
    friend bool operator==(const QuoteDepth&, const QuoteDepth&) = default;
};
template <>
struct Fold<QuoteDepth> {
    static QuoteDepth fold(QuoteDepth inner, const QuoteDepth& outer) { return QuoteDepth{inner.value + outer.value}; }
};
void property_debug(DebugFormatter& f, const QuoteDepth& v);
void property_hash(Sip13Hasher128& h, const QuoteDepth& v);

// The nesting depth at a point of the chain: every entry summed, 0 without.
uint64_t quote_depth_in(const StyleChain& styles);

// The body between the opening and closing marks of the quotes in effect
// (the double pair at an even depth, the single pair at an odd one), as a
// sequence of text, body, text styled with one more level of depth. The
// marks, the sequence and the depth entry carry detached spans.
Content smartquote_select(const Content& body, StyleChain styles);

} // namespace glyve
