/*
 * Connects the strong element to constructor calls, set rules and the style chain. A delta given
 * to the constructor is kept on the element as an optional, while one given to a set rule becomes
 * a style entry under the field's id. The readers look at the element first and turn to the chain
 * when it holds no delta.
 */
#include "glyve-library/src/model/strong.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/element_def.hpp"

namespace glyve {

template <>
struct FieldStyle<&StrongElem::Fields::delta> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kStrongDeltaField;
    // Not folded: with 300 set outside and 200 inside, a read gives 200, not 500.
    static constexpr bool kFolded = false;
    static int64_t default_value() { return kStrongDefaultDelta; }
};

GLYVE_ELEMENT_IMPL(StrongElem, GLYVE_STRONG_FIELDS)

int64_t strong_delta_in(const StyleChain& chain) {
    return style_get<int64_t>(chain, StrongElem::kElement, kStrongDeltaField, kStrongDefaultDelta);
}

int64_t strong_delta_of(const Content& strong, const StyleChain& chain) {
    const std::optional<int64_t>& own = content_fields<StrongElem>(strong).delta;
    // The optional is tested, not the number, so an explicit delta of 0 still wins over the chain.
    return own ? *own : strong_delta_in(chain);
}

namespace {

SourceResult<Content> strong_construct(Engine&, Args& args) {
    // An absent delta stays unset instead of becoming 300 here, so a set rule can still supply it.
    std::optional<int64_t> delta = TRY(args_named_i64(args, "delta"));
    Content body = TRY(args_expect_content(args, "body"));
    return content_new<StrongElem>({delta, std::move(body)});
}

SourceResult<Styles> strong_set(Engine&, Args& args) {
    std::optional<int64_t> delta = TRY(args_named_i64(args, "delta"));
    Styles out;
    // Without a delta the styles stay empty, so an outer rule's value remains in force.
    if (delta) style_push(out, StrongElem::kElement, kStrongDeltaField, *delta);
    return out;
}

const void* strong_capability(CapabilityId id) {
    if (id == capability_id<Locatable>() || id == capability_id<Tagged>()) return &kCapabilityMarker;
    return nullptr;
}

void strong_debug(const Content& c, DebugFormatter& f) { content_debug_type_fields(c, f); }

} // namespace

constinit const Element StrongElem::kElement = element_descriptor<StrongElem>({
    .name = "strong",
    .title = "Strong Emphasis",
    .docs = "Strongly emphasizes content by increasing the font weight.",
    .definition_path = __FILE__,
    .type_name = "StrongElem",
    .construct = &strong_construct,
    .set = &strong_set,
    .capability = &strong_capability,
    .debug = &strong_debug,
});

} // namespace glyve
