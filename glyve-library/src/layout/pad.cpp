/*
 * Turns the arguments of `pad` into four per-side lengths, either as fields of a new element or as
 * style properties. The constructor and the set rule share one reader, so the shorthands resolve
 * the same way in both and only the four sides are stored. A side that no argument covers stays
 * unset: the constructor leaves its field empty and the set rule pushes nothing for it.
 */
#include "glyve-library/src/layout/pad.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/layout/field_traits.hpp"

namespace glyve {

// The ids passed below have to agree with the order of the side fields in the element's list and
// with the ids the set rule pushes. The default is zero padding.
#define GLYVE_PAD_SIDE_STYLE(member, id)                                                           \
    template <>                                                                                    \
    struct FieldStyle<&PadElem::Fields::member> {                                                  \
        static constexpr bool kEnabled = true;                                                     \
        static constexpr uint8_t kId = id;                                                         \
        static constexpr bool kFolded = false;                                                     \
        static Rel default_value() { return Rel{}; }                                               \
    };
GLYVE_PAD_SIDE_STYLE(left, 0)
GLYVE_PAD_SIDE_STYLE(top, 1)
GLYVE_PAD_SIDE_STYLE(right, 2)
GLYVE_PAD_SIDE_STYLE(bottom, 3)
#undef GLYVE_PAD_SIDE_STYLE

template <>
struct ExternalDefault<PadElem, Rel> {
    static constexpr bool kEnabled = true;
    static Value value() { return Value(Rel{}); }
};

GLYVE_ELEMENT_IMPL(PadElem, GLYVE_PAD_FIELDS)

namespace {

struct PadSides {
    std::optional<Rel> left, top, right, bottom;
};

// Every argument but the body, resolved by precedence into the four sides.
SourceResult<PadSides> pad_read_sides(Args& args) {
    const std::optional<Rel> rest = TRY(args_named_rel_length(args, "rest"));
    // Always taken, so that it never ends up as the body.
    const std::optional<Rel> positional = TRY(args_find<Rel>(args));
    const std::optional<Rel> all = rest ? rest : positional;
    const std::optional<Rel> x = TRY(args_named_rel_length(args, "x"));
    const std::optional<Rel> y = TRY(args_named_rel_length(args, "y"));
    const std::optional<Rel> horizontal = x ? x : all;
    const std::optional<Rel> vertical = y ? y : all;
    PadSides s;
    s.left = TRY(args_named_rel_length(args, "left"));
    s.top = TRY(args_named_rel_length(args, "top"));
    s.right = TRY(args_named_rel_length(args, "right"));
    s.bottom = TRY(args_named_rel_length(args, "bottom"));
    // Shorthands fill only the sides that are still unset. `pad(5pt, x: 2pt, left: 1pt)` gives 1pt
    // on the left, 2pt on the right and 5pt at the top and bottom.
    if (!s.left) s.left = horizontal;
    if (!s.right) s.right = horizontal;
    if (!s.top) s.top = vertical;
    if (!s.bottom) s.bottom = vertical;
    return s;
}

SourceResult<Content> pad_construct(Engine&, Args& args) {
    const PadSides s = TRY(pad_read_sides(args));
    // Read after the sides: a positional length has been taken out by then and cannot be mistaken
    // for the body.
    Content body = TRY(args_expect_content(args, "body"));
    return content_new<PadElem>({s.left, s.top, s.right, s.bottom, std::move(body)});
}

void pad_push(Styles& out, uint8_t id, const std::optional<Rel>& v) {
    // Pushing nothing for an absent side lets the value of an outer set rule show through, where a
    // pushed zero would override it.
    if (v) style_push<Rel>(out, PadElem::kElement, id, *v);
}

SourceResult<Styles> pad_set(Engine&, Args& args) {
    const PadSides s = TRY(pad_read_sides(args));
    Styles out;
    pad_push(out, 0, s.left);
    pad_push(out, 1, s.top);
    pad_push(out, 2, s.right);
    pad_push(out, 3, s.bottom);
    return out;
}

} // namespace

constinit const Element PadElem::kElement = element_descriptor<PadElem>({
    .name = "pad",
    .title = "Padding",
    .docs = "Adds spacing around content.\n\nThe spacing can be specified for each side individually, or for all "
            "sides at once by specifying a positional argument.",
    .definition_path = __FILE__,
    .type_name = "PadElem",
    .construct = &pad_construct,
    .set = &pad_set,
});

} // namespace glyve
