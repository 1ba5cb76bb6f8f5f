#pragma once
// The math resolver: the one place where equation content is interpreted.
// `math_ir_resolve_equation` realizes the body in math mode (routine 4 with
// the math kind: show rules applied, sequences and styled content
// flattened) and maps every (content, chain) pair to items through a
// dispatch table keyed by the element's descriptor; the pieces of each
// body are then processed into classes, spacing, rows and segments
// (multiline/process.hpp).
//
// The working list is a stack shared by nested bodies: `resolve_item`
// takes back exactly the pieces its body pushed, after success and after
// an error alike, so no body sees another's pieces.
//
// Threads: equations of different pages are resolved at once on the
// page-layout threads. A resolver lives for one call; the dispatch table
// and the shared style lists are built once and only read afterwards.

#include <optional>
#include <vector>

#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/math/ir/item.hpp"
#include "glyve-library/src/math/ir/multiline/process.hpp"
#include "glyve-realize/src/arenas.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

struct MathResolver {
    SplitLocator locator;
    Engine& engine;
    Arenas& arenas;
    std::vector<MathPiece> working;

    MathResolver(Engine& e, const Locator& base, Arenas& a) : locator(base), engine(e), arenas(a) {}

    // A chain extended by `list`, its outer link kept in the arenas.
    StyleChain extend(const StyleChain& outer, const Styles& list);
    // A chain extended by one property, the list kept in the arenas.
    StyleChain extend(const StyleChain& outer, Style style);
};

SourceResult<MathItem> math_ir_resolve_equation(const Content& equation, Engine& engine, const Locator& locator,
                                                StyleChain styles, Arenas& arenas);

// The body resolved into exactly one item.
SourceResult<MathItem> resolve_item(MathResolver& r, const Content& content, StyleChain styles);
// The content realized and its pieces pushed onto the working list.
SourceResult<std::monostate> resolve_content(MathResolver& r, const Content& content, StyleChain styles);

// The pieces from `mark` on, taken off the working list.
std::vector<MathPiece> math_take_pieces(MathResolver& r, std::size_t mark);

// The child locator of the element at `span`: the span's bits hashed with
// the engine's keyed hash, then the split locator's next child for it.
Locator locator_next_for_span(SplitLocator& locator, Span span);

// Whether the resolver's test for default-ignorable characters holds.
bool math_is_default_ignorable(char32_t c) noexcept;

// The text run of a string: a `Number` when it is digits with at most one
// point, else a `Text`.
MathItem resolve_text_run(MathResolver& r, std::string_view text, Span span, const StyleChain& chain,
                          const StyleChain& text_chain);

// For tests: a routine-7 stand-in answering whether content is an HTML
// element with a MathML tag, and its inner content.
struct MathMlQuery {
    bool is_mathml = false;
    std::optional<Content> inner;
};
MathMlQuery math_mathml_query(const Engine& engine, const Content& content, StyleChain styles);

} // namespace glyve
