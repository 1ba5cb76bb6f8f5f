#pragma once
// `realize`: turns content under a style chain into the flat list of pairs
// that a layouter or the math resolver consumes. On the way it applies show
// rules (user recipes of the chain, then the library's built-in rules for
// the export target), gives located elements their location and start and
// end tags, unfolds sequences and styled elements, applies text show rules
// to runs of text, groups inline material into paragraphs and items into
// lists and citation groups, and drops what has no meaning at block level.
//
// The pairs borrow from `arenas` and from `content`: both must outlive the
// list. Errors of user and built-in show rules are delayed into the sink
// and the element shows as nothing; errors of preparation, text rules and
// set-rule checks end the realization, and nothing it pushed survives.
// Reached through slot 4 of the routines table.

#include <vector>

#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-realize/src/arenas.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

SourceResult<std::vector<Pair>> realize(RealizeKind& kind, Engine& engine, SplitLocator& locator, Arenas& arenas,
                                        const Content& content, StyleChain styles);

// A text show rule's match in a text: the leftmost match of the chain's
// regular-expression recipes, the innermost recipe on a tie, revoked ones
// skipped.
struct TextRuleMatch {
    std::size_t offset = 0;
    Str text;
    const Recipe* recipe = nullptr;
    uint64_t index = 0;
    StyleChain styles;
};
std::optional<TextRuleMatch> find_text_rule_match(std::string_view text, StyleChain styles);

// The two page breaks top-level page set rules put around their content.
const Content& realize_leading_break();
const Content& realize_boundary_break();


} // namespace glyve
