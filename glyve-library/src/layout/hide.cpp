/*
 * Builds hide elements and later swaps each for its body with an internal flag set on it. The
 * constructor stores the body, `hide_rule` puts the flag in the body's styles, and
 * `style_get_concealed` reads it back for whatever lies under those styles. Writer and reader have
 * to agree on the element, the field number and the `bool` type.
 */
#include "glyve-library/src/layout/hide.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/sequence.hpp"

namespace glyve {

GLYVE_ELEMENT_IMPL(HideElem, GLYVE_HIDE_FIELDS)

namespace {

SourceResult<Content> hide_construct(Engine&, Args& args) {
    Content body = TRY(args_expect_content(args, "body"));
    return content_new<HideElem>({std::move(body)});
}

// The non-null pointer is itself the yes; any other capability gets null.
const void* hide_capability(CapabilityId id) {
    return id == capability_id<AlwaysTagged>() ? &kCapabilityMarker : nullptr;
}

// The span is detached because the property comes from the rule and not from a set rule in the
// source.
Property concealed() {
    return Property{&HideElem::kElement, kHideConcealedField, PropertyValue::of(true), Span::detached()};
}

} // namespace

constinit const Element HideElem::kElement = element_descriptor<HideElem>({
    .name = "hide",
    .title = "Hide",
    .docs = "Hides content without affecting layout.",
    .definition_path = __FILE__,
    .type_name = "HideElem",
    .construct = &hide_construct,
    .capability = &hide_capability,
});

// The last argument is the answer when nothing in the chain sets the flag.
bool style_get_concealed(const StyleChain& styles) {
    return style_get<bool>(styles, HideElem::kElement, kHideConcealedField, false);
}

SourceResult<Content> hide_rule(const Content& elem, Engine&, StyleChain) {
    // Takes its own handle on the body, since `elem` is const and must keep its body unchanged.
    Content body = content_fields<HideElem>(elem).body;
    if (content_is<StyledElem>(body)) {
        // A private copy when another holder shares the body; its hash is
        // cleared on the way.
        Styles& styles = content_fields_mut<StyledElem>(body).styles;
        styles_reserve(styles, 1);
        styles.push_back(StyleEntry(Style(concealed())));
        return body;
    }
    Styles styles;
    styles.push_back(StyleEntry(Style(concealed())));
    return content_new<StyledElem>({std::move(body), std::move(styles)});
}

} // namespace glyve
