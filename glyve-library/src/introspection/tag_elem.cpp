#include "glyve-library/src/introspection/tag_elem.hpp"

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/element_def.hpp"

namespace glyve {

GLYVE_ELEMENT_IMPL(TagElem, GLYVE_TAG_FIELDS)

namespace {

const void* tag_capability(CapabilityId id) {
    if (id == capability_id<LabelTransparent>()) return &kCapabilityMarker;
    return nullptr;
}

} // namespace

constinit const Element TagElem::kElement = element_descriptor<TagElem>({
    .name = "tag",
    .title = "Tag",
    .docs = "Marks the start or end of a located element.",
    .definition_path = __FILE__,
    .type_name = "TagElem",
    .capability = &tag_capability,
});

} // namespace glyve
