/*
 * Defines the repeat element's constructor, set rule, style defaults and descriptor, and holds the
 * leader shared by outline entries. The constructor takes the body and then the two named options;
 * the set rule reads the same options and pushes a style for each one given.
 */
#include "glyve-library/src/layout/repeat.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"

namespace glyve {

template <>
struct FieldStyle<&RepeatElem::Fields::gap> {
    static constexpr bool kEnabled = true;
    // Ids count positions in GLYVE_REPEAT_FIELDS, where the body comes first, so the settable
    // fields start at 1. repeat_set repeats these numbers and has to change with them.
    static constexpr uint8_t kId = 1;
    static constexpr bool kFolded = false;
    static Length default_value() { return Length{}; }
};
template <>
struct FieldStyle<&RepeatElem::Fields::justify> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = 2;
    static constexpr bool kFolded = false;
    static bool default_value() { return true; }
};

GLYVE_ELEMENT_IMPL(RepeatElem, GLYVE_REPEAT_FIELDS)

namespace {

SourceResult<Content> repeat_construct(Engine&, Args& args) {
    Content body = TRY(args_expect_content(args, "body"));
    const std::optional<Length> gap = TRY(args_named_length(args, "gap"));
    const std::optional<bool> justify = TRY(args_named_bool(args, "justify"));
    return content_new<RepeatElem>({std::move(body), gap, justify});
}

SourceResult<Styles> repeat_set(Engine&, Args& args) {
    const std::optional<Length> gap = TRY(args_named_length(args, "gap"));
    const std::optional<bool> justify = TRY(args_named_bool(args, "justify"));
    Styles out;
    if (gap) style_push<Length>(out, RepeatElem::kElement, 1, *gap);
    if (justify) style_push<bool>(out, RepeatElem::kElement, 2, *justify);
    return out;
}

const void* repeat_capability(CapabilityId id) {
    return id == capability_id<AlwaysTagged>() ? &kCapabilityMarker : nullptr;
}

} // namespace

constinit const Element RepeatElem::kElement = element_descriptor<RepeatElem>({
    .name = "repeat",
    .title = "Repeat",
    .docs = "Repeats content to the available space.\n\nThis can be useful when implementing a custom index, "
            "reference, or outline.",
    .definition_path = __FILE__,
    .type_name = "RepeatElem",
    .construct = &repeat_construct,
    .set = &repeat_set,
    .capability = &repeat_capability,
});

const Content& repeat_outline_leader() {
    // A function-local static is initialised once even when several threads make the first call.
    // The gap is fixed at 0.15em, or 1.5pt at 10pt text, while `justify` is left unset on the
    // element instead of being stored as true.
    static const Content leader = content_new<RepeatElem>(
        {text_elem_packed(Str(".")), Length{Abs::zero(), Em::of(0.15)}, std::nullopt});
    return leader;
}

} // namespace glyve
