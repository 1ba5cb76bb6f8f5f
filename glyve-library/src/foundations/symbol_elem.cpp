#include "glyve-library/src/foundations/symbol_elem.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"

namespace glyve {

namespace {

void symbol_plain_text(const Content& c, Str& out) { out.append(content_fields<SymbolElem>(c).text.view()); }
constexpr PlainTextSource kSymbolElemPlainText{&symbol_plain_text};

const void* symbol_capability(CapabilityId id) {
    if (id == capability_id<PlainTextSource>()) return &kSymbolElemPlainText;
    return nullptr;
}

// A string, or a symbol's current text. No set rule: nothing is settable.
SourceResult<Content> symbol_construct(Engine&, Args& args) {
    Str text = TRY(args_expect_str(args, "text"));
    return content_new<SymbolElem>({.text = std::move(text)});
}

Str symbol_repr(const Content& c) { return text_bracket_repr(content_fields<SymbolElem>(c).text.view()); }

// The text element's data hash: a symbol and a text of one string hash
// alike.
Hash128 symbol_hash(const Content& c) { return text_data_hash(content_fields<SymbolElem>(c).text.view()); }

} // namespace

GLYVE_ELEMENT_IMPL(SymbolElem, GLYVE_SYMBOL_FIELDS)

constinit const Element SymbolElem::kElement = element_descriptor<SymbolElem>({
    .name = "symbol",
    .title = "Symbol",
    .docs = "A single character.",
    .definition_path = __FILE__,
    .type_name = "SymbolElem",
    .construct = &symbol_construct,
    .capability = &symbol_capability,
    .hash = &symbol_hash,
    .repr = &symbol_repr,
});

} // namespace glyve
