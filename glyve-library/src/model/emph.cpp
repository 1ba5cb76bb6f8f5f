/*
 * Defines the emphasis element: its constructor takes the required body, and the static descriptor
 * ties that constructor, the capability lookup and the debug printer to the name "emph".
 */
#include "glyve-library/src/model/emph.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/element_def.hpp"

namespace glyve {

GLYVE_ELEMENT_IMPL(EmphElem, GLYVE_EMPH_FIELDS)

namespace {

SourceResult<Content> emph_construct(Engine&, Args& args) {
    Content body = TRY(args_expect_content(args, "body"));
    return content_new<EmphElem>({std::move(body)});
}

const void* emph_capability(CapabilityId id) {
    // The returned pointer only answers yes or no: the shared marker means the capability is
    // present, null that it is not.
    if (id == capability_id<Locatable>() || id == capability_id<Tagged>()) return &kCapabilityMarker;
    return nullptr;
}

void emph_debug(const Content& c, DebugFormatter& f) { content_debug_type_fields(c, f); }

} // namespace

constinit const Element EmphElem::kElement = element_descriptor<EmphElem>({
    .name = "emph",
    .title = "Emphasis",
    .docs = "Emphasizes content by toggling italics.",
    .definition_path = __FILE__,
    .type_name = "EmphElem",
    .construct = &emph_construct,
    .capability = &emph_capability,
    .debug = &emph_debug,
});

} // namespace glyve
