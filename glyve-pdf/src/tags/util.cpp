#include "glyve-pdf/src/tags/util.hpp"

#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/introspection/context_elem.hpp"
#include "glyve-library/src/introspection/first_match.hpp"

namespace glyve::tags {

void id_out_of_range() { glyve_fault("tag tree id out of range"); }

bool contains_context(const Content& content) {
    // The first-match walk looks into exactly content and arrays, one
    // `grow_stack` level per content and an explicit stack for arrays.
    static const Selector* const context = new Selector(Selector::elem(ContextElem::kElement));
    return content_find_first_match(content, *context).has_value();
}

} // namespace glyve::tags
