// The built-in show rules: `native_rule_map_build` registers the 120 rules
// in a fixed order (the library's own, its two target checks, then layout
// and HTML) and stops at a duplicate, which only a defect of these lists can
// cause. The library's own rule bodies live here; the layout rules come
// from `native_rules_register_layout`, and HTML registers its placeholders
// until it lands.

#include "glyve/src/native_rules_build.hpp"

#include <string>

#include "glyve-html/src/placeholders.hpp"
#include "glyve-html/src/shared_rules.hpp"
#include "glyve-layout/src/rules/rules.hpp"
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
#include "glyve-library/src/math/markup_elems.hpp"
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

// Compares function addresses, so the answer depends on which function was registered and not on
// the element or target. Once a real rule is registered in place of a placeholder, the entry stops
// counting as one with no change here.
bool native_rule_is_placeholder(const NativeShowRule& rule) noexcept {
    return rule.fn == &layout_rule_placeholder || rule.fn == &html_rule_placeholder;
}

namespace {

// Builds a single error that carries all the hints in the order given, and returns it as a list of
// one. The hints are therefore part of the error and not diagnostics of their own.
Diagnostics error_with_hints(Span span, std::string_view message, std::initializer_list<std::string_view> hints) {
    SourceDiagnostic d = SourceDiagnostic::error(span, Str(message));
    for (std::string_view hint : hints) diag_add_hint(d, Str(hint));
    return diagnostics_from_one(std::move(d));
}

// Calls the element's function with a context made from the element's location and the styles in
// force, then shows whatever value comes back. If the call fails, `TRY` returns its diagnostics
// and nothing is displayed.
SourceResult<Content> context_rule(const Content& elem, Engine& engine, StyleChain styles) {
    const BlockHeader& header = elem.header();
    // The header's location counts only when its flag is set. Otherwise the optional stays empty,
    // so the context can tell "no location" from a location that merely has default contents.
    std::optional<Location> location;
    if (header.location_present) location = header.location;
    const Context context(location, styles);
    const Func& func = content_fields<ContextElem>(elem).func;
    Args args;
    // The function gets no arguments. The list carries the function's own span, which gives an
    // error about the arguments a place in the source.
    args.span = func.span();
    Value value = TRY(func_call(func, engine, Tracked<Context>(context), std::move(args)));
    // The function may return any kind of value, while a show rule must give content. A returned
    // string such as "seen" becomes a text element.
    return value_display(std::move(value));
}

// Fails without looking at the engine or the styles. It is registered for the paged and HTML
// targets, so a lookup for the bundle target never reaches it.
SourceResult<Content> asset_rule(const Content& elem, Engine&, StyleChain) {
    return err(error_with_hints(elem.span(), "assets are only supported in the bundle target",
                                {"try enabling the bundle target"}));
}

SourceResult<Content> document_rule(const Content& elem, Engine&, StyleChain) {
    return err(error_with_hints(elem.span(), "constructing a document is only supported in the bundle target",
                                {"try enabling the bundle target",
                                 "or use a `set document(..)` rule to configure metadata"}));
}

// The insertion runs first and reports the rule it replaced, and that report is what reveals a
// duplicate. When the fault is raised, the map therefore already holds the newer rule.
void library(NativeRuleMap& map, const Element& elem, Target target, NativeRuleFn fn) {
    native_rule_fresh_or_fault(native_rule_map_insert(map, elem, target, fn), elem, target);
}
// Makes the same check as `library`, through the HTML entry point. The target is still a parameter
// because one of its registrations, `FrameElem`, is for the paged target.
void html(NativeRuleMap& map, const Element& elem, Target target, NativeRuleFn fn) {
    native_rule_fresh_or_fault(native_rules_register_html(map, elem, target, fn), elem, target);
}

} // namespace

void native_rule_map_register(NativeRuleMap& map, const Element& elem, Target target, NativeRuleFn fn) {
    library(map, elem, target, fn);
}

// The total of 120 is made up of 6 × 3 + 2 × 2 = 22 rules of the library, 59 from the layout call,
// and 36 + 3 = 39 registered through `html`. Callers can rely on the order, since the map keeps
// its entries as they were registered.
NativeRuleMap native_rule_map_build() {
    NativeRuleMap map;

    // The target is the outer loop, so entries 0 to 5 are paged, 6 to 11 HTML and 12 to 17 bundle.
    // Swapping the loops would keep the same keys but move the entries.
    for (Target target : {Target::Paged, Target::Html, Target::Bundle}) {
        library(map, ContextElem::kElement, target, &context_rule);
        library(map, CounterDisplayElem::kElement, target, &counter_display_rule);
        library(map, CounterUpdateElem::kElement, target, &show_nothing_rule);
        library(map, StateUpdateElem::kElement, target, &show_nothing_rule);
        library(map, MetadataElem::kElement, target, &show_nothing_rule);
        library(map, PrefixInfo::kElement, target, &show_nothing_rule);
    }
    // Bundle is left out because these two rules do nothing but report that another target is
    // needed. They take entries 18 to 21.
    for (Target target : {Target::Paged, Target::Html}) {
        library(map, AssetElem::kElement, target, &asset_rule);
        library(map, DocumentElem::kElement, target, &document_rule);
    }

    native_rules_register_layout(map);

    const NativeRuleFn h = &html_rule_placeholder;
    // The list holds addresses because the map identifies an element by the address of its
    // descriptor. Copies of the descriptors would be stored under keys that no lookup uses.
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
    // These two have working rules and are kept out of the list above, so
    // `native_rule_is_placeholder` is false for them. The citation group uses the paged function
    // for HTML as well.
    html(map, RefElem::kElement, Target::Html, &ref_rule_shared);
    html(map, CiteGroup::kElement, Target::Html, &cite_group_rule_paged);
    // A frame gets its placeholder for the paged target and has no HTML entry, unlike the elements
    // in the list.
    html(map, FrameElem::kElement, Target::Paged, h);

    return map;
}

} // namespace glyve
