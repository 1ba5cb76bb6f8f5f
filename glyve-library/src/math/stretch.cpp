/*
 * Builds `stretch` content from a body and an optional named size, and turns the size given to a
 * set rule into a style property. Both paths read `size` with the same helper, so they accept the
 * same input. The fallback of 100% exists only in FieldStyle and is never written into an element
 * or a style here.
 */
#include "glyve-library/src/math/stretch.hpp"

#include <utility>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/lr.hpp"
#include "glyve-library/src/math/elem_fields.hpp"

namespace glyve {


template <>
struct FieldStyle<&StretchElem::Fields::size> {
    static constexpr bool kEnabled = true;
    // Matches the 1 in stretch_set; id 0 is the body.
    static constexpr uint8_t kId = 1;
    static constexpr bool kFolded = false;
    static Rel default_value() { return Rel{Ratio::one(), Length{}}; }
};

GLYVE_ELEMENT_IMPL(StretchElem, GLYVE_STRETCH_FIELDS)

namespace {

SourceResult<Content> stretch_construct(Engine&, Args& args) {
    Content body = TRY(args_expect_content(args, "body"));
    const std::optional<Rel> size = TRY(args_named_rel_length(args, "size"));
    // An omitted size stays empty, which keeps it distinct from an explicit 100%.
    return content_new<StretchElem>({std::move(body), size});
}

SourceResult<Styles> stretch_set(Engine&, Args& args) {
    Styles styles;
    const std::optional<Rel> size = TRY(args_named_rel_length(args, "size"));
    // An explicit 100% is stored as well; only an omitted size adds nothing.
    if (size) styles.push_back(StyleEntry(Property{&StretchElem::kElement, 1, PropertyValue::of(*size), args.span}));
    return styles;
}

GLYVE_MATH_ELEM_DEBUG(stretch_debug, StretchElem, GLYVE_STRETCH_FIELDS)

} // namespace

GLYVE_MATH_ONLY_CAPABILITY(stretch_capability)

constinit const Element StretchElem::kElement = element_descriptor<StretchElem>({
    .name = "stretch",
    .title = "Stretch",
    .docs = "Stretches a glyph.",
    .definition_path = __FILE__,
    .type_name = "StretchElem",
    .construct = &stretch_construct,
    .set = &stretch_set,
    .capability = &stretch_capability,
    .debug = &stretch_debug,
});

} // namespace glyve
