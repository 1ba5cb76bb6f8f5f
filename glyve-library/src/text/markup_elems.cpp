#include "glyve-library/src/text/markup_elems.hpp"

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/element_def.hpp"

namespace glyve {

template <>
struct ElementImpl<SmartQuoteElem> {
    static constexpr ElementField kTable[] = {
        detail::field_entry<SmartQuoteElem, std::optional<bool>, &SmartQuoteElem::Fields::double_>(
            "double", "Whether the quote is a double quote.", "SmartQuoteElem::double", kFieldSettable, __FILE__)};
    static constexpr std::span<const ElementField> fields() { return kTable; }
    static std::optional<uint8_t> field_id(std::string_view name) {
        if (name == "double") return 0;
        return std::nullopt;
    }
    static Hash128 hash(const Content& c) {
        Sip13Hasher128 h;
        field_hash(h, content_fields<SmartQuoteElem>(c).double_);
        return h.finish128();
    }
};

GLYVE_ELEMENT_IMPL(SpaceElem, GLYVE_SPACE_FIELDS)
GLYVE_ELEMENT_IMPL(LinebreakElem, GLYVE_LINEBREAK_FIELDS)

namespace {

const void* space_capability(CapabilityId id) {
    if (id == capability_id<LabelTransparent>()) return &kCapabilityMarker;
    return nullptr;
}

} // namespace

constinit const Element SpaceElem::kElement = element_descriptor<SpaceElem>({
    .name = "space",
    .title = "Space",
    .docs = "A text space.",
    .definition_path = __FILE__,
    .type_name = "SpaceElem",
    .capability = &space_capability,
});

constinit const Element LinebreakElem::kElement = element_descriptor<LinebreakElem>({
    .name = "linebreak",
    .title = "Line Break",
    .docs = "Inserts a line break.",
    .definition_path = __FILE__,
    .type_name = "LinebreakElem",
});

constinit const Element SmartQuoteElem::kElement = element_descriptor<SmartQuoteElem>({
    .name = "smartquote",
    .title = "Smart Quote",
    .docs = "A language-aware quote that reacts to its context.",
    .definition_path = __FILE__,
    .type_name = "SmartQuoteElem",
});

} // namespace glyve
