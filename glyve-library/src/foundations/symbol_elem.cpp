#include "glyve-library/src/foundations/symbol_elem.hpp"

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/element_def.hpp"

namespace glyve {

namespace {

void symbol_plain_text(const Content& c, Str& out) { out.append(content_fields<SymbolElem>(c).text.view()); }
constexpr PlainTextSource kSymbolElemPlainText{&symbol_plain_text};

const void* symbol_capability(CapabilityId id) {
    if (id == capability_id<PlainTextSource>()) return &kSymbolElemPlainText;
    return nullptr;
}

} // namespace

GLYVE_ELEMENT_IMPL(SymbolElem, GLYVE_SYMBOL_FIELDS)

constinit const Element SymbolElem::kElement = element_descriptor<SymbolElem>({
    .name = "symbol",
    .title = "Symbol",
    .docs = "A single character.",
    .definition_path = __FILE__,
    .type_name = "SymbolElem",
    .capability = &symbol_capability,
});

} // namespace glyve
