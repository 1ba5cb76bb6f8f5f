// The built-in show rules: `native_rule_map_build` registers the 120 rules
// in a fixed order (the library's own, its two target checks, then layout
// and HTML) and stops at a duplicate, which only a defect of these lists can
// cause. The library's own rule bodies live here; layout and HTML register
// their placeholders until they land.

#include "glyve/src/native_rules_build.hpp"

#include <string>

#include "glyve-html/src/placeholders.hpp"
#include "glyve-layout/src/placeholders.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/raw_elem.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/context_elem.hpp"
#include "glyve-library/src/introspection/placeholders.hpp"
#include "glyve-library/src/layout/placeholders.hpp"
#include "glyve-library/src/math/placeholders.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/text/placeholders.hpp"
#include "glyve-library/src/visualize/curve_elem.hpp"
#include "glyve-library/src/visualize/image/image_elem.hpp"
#include "glyve-library/src/visualize/line.hpp"
#include "glyve-library/src/visualize/polygon.hpp"
#include "glyve-library/src/visualize/shape.hpp"
#include "glyve-pdf/src/placeholders.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

bool native_rule_is_placeholder(const NativeShowRule& rule) noexcept {
    return rule.fn == &layout_rule_placeholder || rule.fn == &html_rule_placeholder;
}

namespace {

Diagnostics error_with_hints(Span span, std::string_view message, std::initializer_list<std::string_view> hints) {
    SourceDiagnostic d = SourceDiagnostic::error(span, Str(message));
    for (std::string_view hint : hints) diag_add_hint(d, Str(hint));
    return diagnostics_from_one(std::move(d));
}

SourceResult<Content> context_rule(const Content& elem, Engine& engine, StyleChain styles) {
    const BlockHeader& header = elem.header();
    std::optional<Location> location;
    if (header.location_present) location = header.location;
    const Context context(location, styles);
    const Func& func = content_fields<ContextElem>(elem).func;
    Args args;
    args.span = func.span();
    Value value = TRY(func_call(func, engine, Tracked<Context>(context), std::move(args)));
    return value_display(std::move(value));
}

SourceResult<Content> ref_rule(const Content& elem, Engine& engine, StyleChain styles) {
    return ref_elem_realize(elem, elem.span(), engine, styles);
}

SourceResult<Content> cite_group_rule(const Content& elem, Engine& engine, StyleChain) {
    std::optional<Location> location;
    if (elem.header().location_present) location = elem.header().location;
    return cite_group_resolve(location, elem.span(), engine);
}

// The body as it is; the PDF export marks what it produced as an artifact.
SourceResult<Content> artifact_rule(const Content& elem, Engine&, StyleChain) {
    return content_fields<ArtifactElem>(elem).body;
}

SourceResult<Content> empty_rule(const Content&, Engine&, StyleChain) { return content_empty_static(); }

SourceResult<Content> asset_rule(const Content& elem, Engine&, StyleChain) {
    return err(error_with_hints(elem.span(), "assets are only supported in the bundle target",
                                {"try enabling the bundle target"}));
}

SourceResult<Content> document_rule(const Content& elem, Engine&, StyleChain) {
    return err(error_with_hints(elem.span(), "constructing a document is only supported in the bundle target",
                                {"try enabling the bundle target",
                                 "or use a `set document(..)` rule to configure metadata"}));
}

void check_fresh(const std::optional<NativeShowRule>& previous, const Element& elem, Target target) {
    if (!previous) return;
    std::string text = "duplicate native show rule for `";
    text += elem.name;
    text += "` on ";
    text += target_debug_name(target);
    text += " target";
    glyve_fault(text);
}

void library(NativeRuleMap& map, const Element& elem, Target target, NativeRuleFn fn) {
    check_fresh(native_rule_map_insert(map, elem, target, fn), elem, target);
}
void paged(NativeRuleMap& map, const Element& elem, NativeRuleFn fn) {
    check_fresh(native_rules_register_paged(map, elem, fn), elem, Target::Paged);
}
void html(NativeRuleMap& map, const Element& elem, Target target, NativeRuleFn fn) {
    check_fresh(native_rules_register_html(map, elem, target, fn), elem, target);
}

} // namespace

void native_rule_map_register(NativeRuleMap& map, const Element& elem, Target target, NativeRuleFn fn) {
    library(map, elem, target, fn);
}

// The lines joined by line breaks; a block is aligned as the element says
// and wrapped in a block with every field unset.
SourceResult<Content> raw_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    const RawElem::Fields& f = content_fields<RawElem>(elem);
    Content joined = content_empty_static();
    if (f.lines) {
        ContentList parts;
        for (std::size_t i = 0; i < f.lines->lines.size(); ++i) {
            if (i) parts.push_back(content_new<LinebreakElem>({}));
            parts.push_back(f.lines->lines[i]);
        }
        if (parts.size() == 1) joined = parts[0];
        else if (!parts.empty()) joined = content_new<SequenceElem>({std::move(parts)});
    }
    if (!raw_block_in(elem, styles)) return joined;
    const HAlignment align = f.align ? *f.align : style_get<HAlignment>(styles, RawElem::kElement, kRawAlignField, HAlignment::Start);
    Content aligned = content_styled(std::move(joined), Property{&AlignElem::kElement, 0,
                                                                 PropertyValue::of(Alignment::h(align)), elem.span()});
    BlockElem::Fields block;
    block.body = BlockBody(BlockInner::of_content(std::move(aligned)));
    Content out = content_new<BlockElem>(std::move(block));
    out.set_span(elem.span());
    return out;
}

// Marker tags only delimit: the body as it is.
SourceResult<Content> pdf_marker_tag_rule(const Content& elem, Engine&, StyleChain) {
    return content_fields<PdfMarkerTag>(elem).body;
}

// The body of a raw line.
SourceResult<Content> raw_line_rule(const Content& elem, Engine&, StyleChain) {
    return content_fields<RawLine>(elem).body;
}

NativeRuleMap native_rule_map_build() {
    NativeRuleMap map;

    for (Target target : {Target::Paged, Target::Html, Target::Bundle}) {
        library(map, ContextElem::kElement, target, &context_rule);
        library(map, CounterDisplayElem::kElement, target, &counter_display_rule);
        library(map, CounterUpdateElem::kElement, target, &empty_rule);
        library(map, StateUpdateElem::kElement, target, &empty_rule);
        library(map, MetadataElem::kElement, target, &empty_rule);
        library(map, PrefixInfo::kElement, target, &empty_rule);
    }
    for (Target target : {Target::Paged, Target::Html}) {
        library(map, AssetElem::kElement, target, &asset_rule);
        library(map, DocumentElem::kElement, target, &document_rule);
    }

    const NativeRuleFn l = &layout_rule_placeholder;
    for (const Element* e : {
             &StrongElem::kElement,    &EmphElem::kElement,      &ListElem::kElement,         &EnumElem::kElement,
             &TermsElem::kElement,     &LinkMarker::kElement,    &LinkElem::kElement,         &DirectLinkElem::kElement,
             &DividerElem::kElement,   &TitleElem::kElement,     &HeadingElem::kElement,      &FigureElem::kElement,
             &FigureCaption::kElement, &QuoteElem::kElement,     &FootnoteElem::kElement,     &FootnoteEntry::kElement,
             &OutlineElem::kElement,   &OutlineEntry::kElement,
             &BibliographyElem::kElement, &CslLightElem::kElement, &CslIndentElem::kElement,  &TableElem::kElement,
             &TableCell::kElement,     &SubElem::kElement,       &SuperElem::kElement,        &UnderlineElem::kElement,
             &OverlineElem::kElement,  &StrikeElem::kElement,    &HighlightElem::kElement,    &SmallcapsElem::kElement,
             &PadElem::kElement,
             &ColumnsElem::kElement,   &StackElem::kElement,     &GridElem::kElement,         &GridCell::kElement,
             &MoveElem::kElement,      &ScaleElem::kElement,     &RotateElem::kElement,       &SkewElem::kElement,
             &RepeatElem::kElement,    &LayoutElem::kElement,    &ImageElem::kElement,
             &LineElem::kElement,      &RectElem::kElement,      &SquareElem::kElement,       &EllipseElem::kElement,
             &CircleElem::kElement,    &PolygonElem::kElement,   &CurveElem::kElement,        &EquationElem::kElement,
             &PdfAttachElem::kElement,
         })
        paged(map, *e, l);
    paged(map, RefElem::kElement, &ref_rule);
    paged(map, ArtifactElem::kElement, &artifact_rule);
    paged(map, CiteGroup::kElement, &cite_group_rule);
    paged(map, AlignElem::kElement, &align_rule_paged);
    paged(map, RawElem::kElement, &raw_rule_paged);
    paged(map, RawLine::kElement, &raw_line_rule);
    paged(map, HideElem::kElement, &hide_rule);
    paged(map, PdfMarkerTag::kElement, &pdf_marker_tag_rule);

    const NativeRuleFn h = &html_rule_placeholder;
    for (const Element* e : {
             &ParElem::kElement,        &StrongElem::kElement,        &EmphElem::kElement,       &ListElem::kElement,
             &EnumElem::kElement,       &TermsElem::kElement,         &LinkElem::kElement,       &DirectLinkElem::kElement,
             &DividerElem::kElement,    &TitleElem::kElement,         &HeadingElem::kElement,    &FigureElem::kElement,
             &FigureCaption::kElement,  &QuoteElem::kElement,         &FootnoteElem::kElement,   &FootnoteMarker::kElement,
             &FootnoteContainer::kElement, &FootnoteEntry::kElement,  &OutlineElem::kElement,    &OutlineEntry::kElement,
             &BibliographyElem::kElement, &CslLightElem::kElement,
             &CslIndentElem::kElement,  &TableElem::kElement,         &TableCell::kElement,      &SubElem::kElement,
             &SuperElem::kElement,      &UnderlineElem::kElement,     &OverlineElem::kElement,   &StrikeElem::kElement,
             &HighlightElem::kElement,  &SmallcapsElem::kElement,     &RawElem::kElement,        &RawLine::kElement,
             &ImageElem::kElement,      &EquationElem::kElement,
         })
        html(map, *e, Target::Html, h);
    html(map, RefElem::kElement, Target::Html, &ref_rule);
    html(map, CiteGroup::kElement, Target::Html, &cite_group_rule);
    html(map, FrameElem::kElement, Target::Paged, h);

    return map;
}

} // namespace glyve
