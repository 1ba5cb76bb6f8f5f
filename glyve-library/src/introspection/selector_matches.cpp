/*
 * Decides whether one content element satisfies a selector by switching on the selector's kind. Or
 * and And recurse through the inline selector_matches, which turns away elements of another type
 * before the full call, while an Elem selector hands its field filters to filter_holds. The style
 * chain is passed down unchanged along both paths.
 */
#include "glyve-library/src/introspection/selector_matches.hpp"

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/equality.hpp"

namespace glyve {

namespace {

bool filter_holds(const FieldFilter& filter, const Content& content, const StyleChain* chain) {
    if (filter.field == kLabelFieldId) {
        const std::optional<Label> label = content.header().label_opt();
        return label && value_eq(Value(*label), filter.value);
    }
    const Element& elem = content.elem();
    // Field numbers index the element's field table. The label's number is dealt with first
    // because it lies outside that table and would otherwise fail here.
    if (filter.field >= elem.fields.size()) return false;
    const ElementField& field = elem.fields[filter.field];
    std::optional<Value> value;
    // A field with no style-aware getter falls back to its plain getter even when a chain is
    // given. With neither getter the value stays empty and the filter fails.
    if (chain && field.get_with_styles) value = field.get_with_styles(content, *chain);
    else if (field.get) value = field.get(content);
    return value && value_eq(*value, filter.value);
}

} // namespace

bool selector_matches_any(const Selector& selector, const Content& content, const StyleChain* chain) {
    switch (selector.kind()) {
    case SelectorKind::Elem: {
        // Tested again for direct callers, which have not passed through the inline check.
        if (content.elem_ptr() != &selector.element()) return false;
        const std::optional<FieldFilters>& filters = selector.filters();
        if (!filters) return true;
        for (std::size_t i = 0; i < filters->size(); ++i) {
            if (!filter_holds((*filters)[i], content, chain)) return false;
        }
        return true;
    }
    case SelectorKind::Location:
        return content.header().location_present && content.header().location == selector.loc();
    case SelectorKind::Label: {
        const std::optional<Label> label = content.header().label_opt();
        return label && *label == selector.lbl();
    }
    case SelectorKind::Can:
        return element_can(content.elem(), selector.cap());
    case SelectorKind::Or:
        for (const Selector& s : selector.list()) {
            if (selector_matches(s, content, chain)) return true;
        }
        return false;
    case SelectorKind::And:
        for (const Selector& s : selector.list()) {
            if (!selector_matches(s, content, chain)) return false;
        }
        return true;
    case SelectorKind::Regex:
    case SelectorKind::Before:
    case SelectorKind::After:
    case SelectorKind::Within:
        return false;
    }
    return false;
}

} // namespace glyve
