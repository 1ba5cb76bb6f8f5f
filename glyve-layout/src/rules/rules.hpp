#pragma once
// The paged target's built-in show rules, and `native_rules_register_layout`,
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

SourceResult<Content> list_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> enum_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> terms_rule_paged(const Content& elem, Engine& engine, StyleChain styles);

// Layout elements, tables and grids (layout_elems.cpp): callback blocks
// over the element, and cell bodies through `show_cell_content`.
SourceResult<Content> table_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> grid_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> pad_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> columns_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> stack_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> layout_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> move_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> scale_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> rotate_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> skew_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> repeat_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> table_cell_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> grid_cell_rule_paged(const Content& elem, Engine& engine, StyleChain styles);

// Images, shapes and equations (visual.cpp): unbreakable callback blocks,
// sized by the element for images and the closed shapes; a breakable
// callback block for a display equation, an inline element otherwise.
SourceResult<Content> image_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> rect_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> square_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> ellipse_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> circle_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> line_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> polygon_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> curve_rule_paged(const Content& elem, Engine& engine, StyleChain styles);
SourceResult<Content> equation_rule_paged(const Content& elem, Engine& engine, StyleChain styles);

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
