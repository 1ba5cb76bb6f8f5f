/*
 * Defines an element without fields whose look comes entirely from styles handed out through the
 * `ShowSet` capability. The capability lookup returns a table whose function forwards to
 * `divider_show_set`. That function ignores both the element and the chain, so its result is the
 * same four entries for each divider.
 */
#include "glyve-library/src/model/divider.hpp"

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/visualize/line.hpp"

namespace glyve {

GLYVE_ELEMENT_IMPL(DividerElem, GLYVE_DIVIDER_FIELDS)

namespace {

SourceResult<Content> divider_construct(Engine&, Args&) { return content_new<DividerElem>({}); }

Styles divider_show_set_op(const Content& elem, StyleChain styles) { return divider_show_set(elem, styles); }
constinit const ShowSet kDividerShowSet{&divider_show_set_op};

const void* divider_capability(CapabilityId id) {
    if (id == capability_id<ShowSet>()) return &kDividerShowSet;
    return nullptr;
}

} // namespace

Styles divider_show_set(const Content&, StyleChain) {
    // Both lengths are in em and follow the font size: at 10pt, the space is 20pt on either side
    // and the line is 0.5pt thick.
    const Smart<Spacing> two_em =
        Smart<Spacing>::custom(Spacing::of_rel(Rel{Ratio::zero(), Length{Abs::zero(), Em::of(2.0)}}));
    Stroke stroke;
    stroke.thickness = Length{Abs::zero(), Em::of(0.05)};
    Styles out;
    // Matches the four pushes below; keep the number in step when adding one.
    styles_reserve(out, 4);
    style_push(out, BlockElem::kElement, kBlockAboveField, two_em);
    style_push(out, BlockElem::kElement, kBlockBelowField, two_em);
    style_push(out, LineElem::kElement, kLineLengthField, Rel{Ratio::one(), Length{}});
    style_push(out, LineElem::kElement, kLineStrokeField, std::move(stroke));
    return out;
}

constinit const Element DividerElem::kElement = element_descriptor<DividerElem>({
    .name = "divider",
    .title = "Divider",
    .docs = "A thematic break between sections.",
    .definition_path = __FILE__,
    .type_name = "DividerElem",
    .construct = &divider_construct,
    .capability = &divider_capability,
});

} // namespace glyve
