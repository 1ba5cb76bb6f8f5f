// The paged target's layout rules, in the order the rule table fixes: the
// map keeps registration order, and realization and the tests read it so.

#include "glyve-html/src/shared_rules.hpp"
#include "glyve-layout/src/placeholders.hpp"
#include "glyve-layout/src/rules/rules.hpp"
#include "glyve-library/src/foundations/raw_elem.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/hide.hpp"
#include "glyve-library/src/layout/placeholders.hpp"
#include "glyve-library/src/math/markup_elems.hpp"
#include "glyve-library/src/model/emph.hpp"
#include "glyve-library/src/model/heading.hpp"
#include "glyve-library/src/model/link.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/model/strong.hpp"
#include "glyve-library/src/text/placeholders.hpp"
#include "glyve-library/src/visualize/curve_elem.hpp"
#include "glyve-library/src/visualize/image/image_elem.hpp"
#include "glyve-library/src/visualize/line.hpp"
#include "glyve-library/src/visualize/polygon.hpp"
#include "glyve-library/src/visualize/shape.hpp"
#include "glyve-pdf/src/attach_elem.hpp"
#include "glyve-pdf/src/placeholders.hpp"

namespace glyve {

// Fills the given map with one show function per element for paged output, walking a local table
// from top to bottom. The rows point to functions from several places: this directory's own rules,
// shared ones such as `ref_rule_shared`, `show_body_rule` and `hide_rule`, and a placeholder for
// elements whose rule is not built. A row's position is part of the contract, because the map
// keeps insertion order and rules_test.cpp compares it name by name. Call it once per map: a
// second call faults on its first row.
void native_rules_register_layout(NativeRuleMap& map) {
    // Rows that use this keep their place in the order while their rule is unbuilt. Replacing
    // `later` with a real function changes no position, whereas adding the row afterwards at the
    // end would.
    const NativeRuleFn later = &layout_rule_placeholder;
    const struct {
        // Held by reference, so the map is handed the `kElement` object itself and not a copy made
        // for this table.
        const Element& elem;
        NativeRuleFn fn;
    } table[] = {
        {StrongElem::kElement, &strong_rule_paged},
        {EmphElem::kElement, &emph_rule_paged},
        {ListElem::kElement, &list_rule_paged},
        {EnumElem::kElement, &enum_rule_paged},
        {TermsElem::kElement, &terms_rule_paged},
        {LinkMarker::kElement, &link_marker_rule_paged},
        {LinkElem::kElement, &link_rule_paged},
        {DirectLinkElem::kElement, &direct_link_rule_paged},
        {DividerElem::kElement, &divider_rule_paged},
        {TitleElem::kElement, &title_rule_paged},
        {HeadingElem::kElement, &heading_rule_paged},
        {FigureElem::kElement, &figure_rule_paged},
        {FigureCaption::kElement, &figure_caption_rule_paged},
        {QuoteElem::kElement, &quote_rule_paged},
        {FootnoteElem::kElement, &footnote_rule_paged},
        {FootnoteEntry::kElement, &footnote_entry_rule_paged},
        {OutlineElem::kElement, &outline_rule_paged},
        {OutlineEntry::kElement, &outline_entry_rule_paged},
        {RefElem::kElement, &ref_rule_shared},
        {CiteGroup::kElement, &cite_group_rule_paged},
        {BibliographyElem::kElement, &bibliography_rule_paged},
        // The light and indented citation parts have no fields until the
        // bibliography grows them: nothing can make one yet.
        {CslLightElem::kElement, later},
        {CslIndentElem::kElement, later},
        {TableElem::kElement, &table_rule_paged},
        {TableCell::kElement, &table_cell_rule_paged},
        {SubElem::kElement, &sub_rule_paged},
        {SuperElem::kElement, &super_rule_paged},
        {UnderlineElem::kElement, &underline_rule_paged},
        {OverlineElem::kElement, &overline_rule_paged},
        {StrikeElem::kElement, &strike_rule_paged},
        {HighlightElem::kElement, &highlight_rule_paged},
        {SmallcapsElem::kElement, &smallcaps_rule_paged},
        {RawElem::kElement, &raw_rule_paged},
        {RawLine::kElement, &show_body_rule},
        {AlignElem::kElement, &align_rule_paged},
        {PadElem::kElement, &pad_rule_paged},
        {ColumnsElem::kElement, &columns_rule_paged},
        {StackElem::kElement, &stack_rule_paged},
        {GridElem::kElement, &grid_rule_paged},
        {GridCell::kElement, &grid_cell_rule_paged},
        {MoveElem::kElement, &move_rule_paged},
        {ScaleElem::kElement, &scale_rule_paged},
        {RotateElem::kElement, &rotate_rule_paged},
        {SkewElem::kElement, &skew_rule_paged},
        {RepeatElem::kElement, &repeat_rule_paged},
        {HideElem::kElement, &hide_rule},
        {LayoutElem::kElement, &layout_rule_paged},
        {ImageElem::kElement, &image_rule_paged},
        {LineElem::kElement, &line_rule_paged},
        {RectElem::kElement, &rect_rule_paged},
        {SquareElem::kElement, &square_rule_paged},
        {EllipseElem::kElement, &ellipse_rule_paged},
        {CircleElem::kElement, &circle_rule_paged},
        {PolygonElem::kElement, &polygon_rule_paged},
        {CurveElem::kElement, &curve_rule_paged},
        {EquationElem::kElement, &equation_rule_paged},
        {PdfAttachElem::kElement, &show_nothing_rule},
        {ArtifactElem::kElement, &show_body_rule},
        {PdfMarkerTag::kElement, &show_body_rule},
    };
    // The array takes its length from its rows, so this catches a row dropped or added by accident
    // at compile time. A deliberate change must update the number here, and the expected size and
    // name list in rules_test.cpp with it.
    static_assert(std::size(table) == 59);
    // Plain front-to-back iteration is what turns row order into registration order; sorting or
    // grouping the rows would move entries that are looked up by index.
    for (const auto& entry : table) {
        // The registration result goes straight into the check, which faults when the element
        // already has a paged rule. The element and target are passed along for the message, as in
        // "duplicate native show rule for `strong` on Paged target". Without the check, an element
        // listed twice would go unnoticed here.
        native_rule_fresh_or_fault(native_rules_register_paged(map, entry.elem, entry.fn), entry.elem, Target::Paged);
    }
}

} // namespace glyve
