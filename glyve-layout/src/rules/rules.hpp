#pragma once
// The paged target's built-in show rules of text emphasis, links, lists,
// term lists, titles and headings, and `native_rules_register_layout`,
// which registers every layout rule of the paged target in its fixed order
// (a rule not built yet keeps the layout placeholder at its place).

#include "glyve/src/native_rules.hpp"

namespace glyve {

struct Works;

void native_rules_register_layout(NativeRuleMap& map);

SourceResult<Content> strong_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> emph_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> link_marker_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> direct_link_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> divider_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> cite_group_rule_paged(const Content& elem, Engine& engine, StyleChain styles);

// A breakable callback block for a display equation, an inline element
// otherwise; both lay out through math layout.
SourceResult<Content> equation_rule_paged(const Content& elem, Engine& engine, StyleChain styles);

SourceResult<Content> list_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> enum_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> terms_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> stack_rule_paged(const Content& elem, Engine& engine, StyleChain styles);

SourceResult<Content> link_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> title_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> heading_rule_paged(const Content& elem, Engine& engine, StyleChain styles);

SourceResult<Content> raw_rule_paged(const Content& elem, Engine& engine, StyleChain styles);

// Sub- and superscripts, the four decorations and small capitals: the body
// with the one text property the inline layout acts on.
SourceResult<Content> sub_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> super_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> underline_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> overline_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> strike_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> highlight_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> smallcaps_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> figure_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> figure_caption_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> quote_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> footnote_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> footnote_entry_rule_paged(const Content& elem, Engine& engine, StyleChain styles);

SourceResult<Content> outline_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> outline_entry_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> bibliography_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
// The bibliography rule over given works (the rule passes the document's).
SourceResult<Content> bibliography_show_paged(const Content& elem, const Works& works, Engine& engine,
                                              StyleChain styles);

} // namespace glyve
