#include "glyve-library/src/introspection/queries.hpp"

#include "glyve-library/src/foundations/repr.hpp"

namespace glyve {

std::string selector_description(const Selector& selector, std::string_view noun) {
    const std::string n(noun);
    switch (selector.kind()) {
    case SelectorKind::Elem: {
        const std::string name(selector.element().name);
        return selector.filters() ? "matching " + name + " " + n : name + " " + n;
    }
    case SelectorKind::Label: return n + " labelled `" + repr_label(selector.lbl()).to_string() + "`";
    default: return n + " matching `" + repr_selector(selector).to_string() + "`";
    }
}

} // namespace glyve
