#include "glyve-library/src/introspection/selector_matches.hpp"

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/equality.hpp"

namespace glyve {

namespace {

constexpr uint8_t kLabelField = 255;

bool filter_holds(const FieldFilter& filter, const Content& content) {
    if (filter.field == kLabelField) {
        const std::optional<Label> label = content.header().label_opt();
        return label && value_eq(Value(*label), filter.value);
    }
    const Element& elem = content.elem();
    if (filter.field >= elem.fields.size()) return false;
    const ElementField& field = elem.fields[filter.field];
    if (!field.get) return false;
    const std::optional<Value> value = field.get(content);
    return value && value_eq(*value, filter.value);
}

} // namespace

bool selector_matches(const Selector& selector, const Content& content) {
    if (selector.kind() != SelectorKind::Elem) return false;
    if (content.elem_ptr() != &selector.element()) return false;
    const std::optional<FieldFilters>& filters = selector.filters();
    if (!filters) return true;
    for (std::size_t i = 0; i < filters->size(); ++i) {
        if (!filter_holds((*filters)[i], content)) return false;
    }
    return true;
}

} // namespace glyve
