#include "glyve-library/src/foundations/symbol_elem.hpp"

#include "glyve-library/src/foundations/element_def.hpp"

namespace glyve {

GLYVE_ELEMENT_IMPL(SymbolElem, GLYVE_SYMBOL_FIELDS)

constinit const Element SymbolElem::kElement = element_descriptor<SymbolElem>({
    .name = "symbol",
    .title = "Symbol",
    .docs = "A single character.",
    .definition_path = __FILE__,
    .type_name = "SymbolElem",
});

} // namespace glyve
