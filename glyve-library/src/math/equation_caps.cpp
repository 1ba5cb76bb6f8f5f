/*
 * Supplies the function tables through which an equation gets its show-set styles, steps its
 * counter and answers references and outlines. `equation_show_set` consults the style chain to
 * tell block from inline, while the counting, reference and outline functions read the element's
 * own fields and so depend on those having been materialised first. Numbering, supplement and
 * counter are shared between the reference and outline tables, so both see the same values.
 * `equation_capabilities` hands out the combined table.
 */
#include "glyve-library/src/math/equation_caps.hpp"

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/counter.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/layout/terms.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/model/supplement.hpp"
#include "glyve-library/src/text/font/family.hpp"
#include "glyve-library/src/text/font/variant.hpp"

namespace glyve {

namespace {

// What both kinds of equation end with: the math font at weight 450.
void push_math_font(Styles& out) {
    style_push(out, TextElem::kElement, kTextWeightField, FontWeight{450});
    style_push(out, TextElem::kElement, kTextFontField,
               FontList{{FontFamily{Str("new computer modern math"), std::nullopt}}});
}

// Built once each and shared: every equation of a kind gets the same list.
const Styles& block_equation_styles() {
    static const Styles* const list = [] {
        auto* out = new Styles();
        // Room for four entries of its own plus the two from `push_math_font`; the inline list
        // reserves 3, one plus two. The list is never freed, so references to it stay valid.
        styles_reserve(*out, 6);
        style_push(*out, AlignElem::kElement, kAlignAlignmentField, Alignment::h(HAlignment::Center));
        style_push(*out, BlockElem::kElement, kBlockBreakableField, false);
        // An empty numbering is pushed as a value, which hides any line numbering set further out.
        style_push(*out, ParLine::kElement, kParLineNumberingField, OptNumbering());
        style_push(*out, EquationElem::kElement, kEquationSizeField, MathSize::Display);
        push_math_font(*out);
        return out;
    }();
    return *list;
}

const Styles& inline_equation_styles() {
    static const Styles* const list = [] {
        auto* out = new Styles();
        styles_reserve(*out, 3);
        style_push(*out, EquationElem::kElement, kEquationSizeField, MathSize::Text);
        push_math_font(*out);
        return out;
    }();
    return *list;
}

// An unset `block` falls back to the chain and then to false, so a plain equation counts as
// inline.
bool equation_is_block(const Content& elem, const StyleChain& styles) {
    const std::optional<bool>& own = content_fields<EquationElem>(elem).block;
    return own ? *own : style_get(styles, EquationElem::kElement, kEquationBlockField, false);
}

Styles equation_show_set(const Content& elem, StyleChain styles) {
    return equation_is_block(elem, styles) ? block_equation_styles() : inline_equation_styles();
}

// The element's own numbering, else the default none: realization has
// materialised a set rule's value into the element by the time these run.
std::optional<Numbering> equation_numbering(const Content& elem) {
    const std::optional<std::optional<Numbering>>& own = content_fields<EquationElem>(elem).numbering;
    // Unset and an explicit none give the same answer here: no numbering.
    return own ? *own : std::nullopt;
}

bool equation_numbered_block(const Content& elem) {
    // Comparing the optional with true is false for an unset `block` too, so the equation then
    // counts as not numbered. The style chain is not consulted.
    return content_fields<EquationElem>(elem).block == true && equation_numbering(elem).has_value();
}

// Inline and unnumbered equations make no update: a numbered block, an inline equation and another
// numbered block step the counter twice, not three times.
std::optional<CounterUpdate> equation_update(const Content& elem) {
    if (!equation_numbered_block(elem)) return std::nullopt;
    return CounterUpdate{std::size_t{1}};
}

// Content after synthesis; before it (auto, none, a function) nothing.
Content equation_supplement(const Content& elem) {
    return supplement_setting_content(content_fields<EquationElem>(elem).supplement);
}

// The key selects by element type, so all equations share one counter.
CounterKey equation_counter(const Content&) { return CounterKey{Selector::elem(EquationElem::kElement)}; }

uint64_t equation_level(const Content&) { return 1; }

Content equation_prefix(const Content& elem, Content number) {
    return supplement_number_prefix(equation_supplement(elem), std::move(number));
}

Content equation_outline_body(const Content&) { return content_empty_static(); }

constinit const ShowSet kEquationShowSet{&equation_show_set};
constinit const Counting kEquationCounting{&equation_update};
constinit const Synthesize kEquationSynthesize{&equation_synthesize};
// The function pointers are positional, so their order has to follow the members of the struct.
// The same holds for the outline table below.
constinit const Referenceable kEquationReferenceable{&equation_supplement, &equation_counter, &equation_numbering};
constinit const Outlinable kEquationOutlinable{&equation_supplement,     &equation_counter, &equation_numbering,
                                               &equation_numbered_block, &equation_level,   &equation_prefix,
                                               &equation_outline_body};
constinit const EquationCapabilities kEquationCapabilities{
    .show_set = &kEquationShowSet,
    .counting = &kEquationCounting,
    .synthesize = &kEquationSynthesize,
    .refable = &kEquationReferenceable,
    .outlinable = &kEquationOutlinable,
};

} // namespace

const EquationCapabilities& equation_capabilities() { return kEquationCapabilities; }

} // namespace glyve
