/*
 * Defines the `align` element: how its arguments are parsed, how a set rule stores its alignment,
 * and how the paged show rule turns it into a style on the body. Construction and set rules keep a
 * partial alignment as given; folding it with the surrounding one waits until the style chain is
 * known, in `align_rule_paged`.
 */
#include "glyve-library/src/layout/align.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/field_traits.hpp"

namespace glyve {

// Has to be declared before anything instantiates `FieldStyle` for this member, hence its place
// above the element macro.
template <>
struct FieldStyle<&AlignElem::Fields::alignment> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kAlignAlignmentField;
    static constexpr bool kFolded = true;
    static Alignment default_value() { return kDefaultAlignment; }
};

GLYVE_ELEMENT_IMPL(AlignElem, GLYVE_ALIGN_FIELDS)

namespace {

SourceResult<Content> align_construct(Engine&, Args& args) {
    const std::optional<Alignment> alignment = TRY(args_find<Alignment>(args));
    Content body = TRY(args_expect_content(args, "body"));
    // A missing alignment stays empty here, which the show rule reads as "keep the one in effect".
    return content_new<AlignElem>({alignment, std::move(body)});
}

SourceResult<Styles> align_set(Engine&, Args& args) {
    Styles styles;
    const std::optional<Alignment> alignment = TRY(args_find<Alignment>(args));
    // Without an alignment the set rule yields empty styles and leaves the chain's value alone.
    if (alignment) {
        styles.push_back(StyleEntry(
            Property{&AlignElem::kElement, kAlignAlignmentField, PropertyValue::of(*alignment), Span::detached()}));
    }
    return styles;
}

// "AlignElem { alignment: Some(Both(Center, Horizon)), body: ... }".
void align_debug(const Content& elem, DebugFormatter& f) {
    const AlignElem::Fields& fields = content_fields<AlignElem>(elem);
    auto s = f.struct_("AlignElem");
    s.field("alignment", [&] {
        if (!fields.alignment) {
            f.write("None");
            return;
        }
        auto t = f.tuple("Some");
        t.entry([&] { alignment_debug(*fields.alignment, f); });
        t.finish();
    });
    s.field("body", [&] { debug_content(fields.body, f); });
    s.finish();
}

} // namespace

constinit const Element AlignElem::kElement = element_descriptor<AlignElem>({
    .name = "align",
    .title = "Align",
    .docs = "Aligns content horizontally and vertically.",
    .definition_path = __FILE__,
    .type_name = "AlignElem",
    .construct = &align_construct,
    .set = &align_set,
    .debug = &align_debug,
});

SourceResult<Content> align_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    const AlignElem::Fields& fields = content_fields<AlignElem>(elem);
    const Alignment outer = style_get_alignment(styles, AlignElem::kElement, kAlignAlignmentField, kDefaultAlignment);
    // With nothing set, `outer` is `start + top`, so `center` becomes `center + top`. An
    // `align(bottom)` nested in that body then sees `center + top` as its outer value and gets
    // `center + bottom`.
    const Alignment alignment = fields.alignment ? alignment_fold(*fields.alignment, outer) : outer;
    return content_styled(fields.body,
                          Property{&AlignElem::kElement, kAlignAlignmentField, PropertyValue::of(alignment),
                                   Span::detached()});
}

} // namespace glyve
