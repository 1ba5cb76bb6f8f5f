/*
 * Turns accents and brace-like annotations into items on the resolver's working list. Both paths
 * resolve the base, resolve the mark from a one-character symbol kept in the arenas, and wrap the
 * two in an `AccentPayload` that carries the base's math class. An annotation element first goes
 * through a table giving its delimiter, side and typed accessors, and the same table helps decide
 * the side of a plain accent. The push comes last on both paths, after the steps that can fail.
 */
#include "glyve-library/src/math/ir/resolve/accent.hpp"

#include <array>
#include <mutex>
#include <utility>

#include "glyve-library/src/foundations/accent.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/math/ir/resolve/styles.hpp"
#include "glyve-library/src/math/underover.hpp"
#include "glyve-library/src/text/font/features.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

using Done = SourceResult<std::monostate>;

namespace {

// Canonical combining class of marks placed under their base, such as U+0323, the combining dot
// below.
constexpr uint8_t kCombiningBelow = 220;

// A symbol of one character made in the arenas, so items may borrow it.
const Content& mark_symbol(MathResolver& r, char32_t c, Span span) {
    Content& mark = r.arenas.content.emplace_back(symbol_content_from_char(c));
    mark.set_span(span);
    return mark;
}

// The mark's item made diacritic; a glyph gets `horizontal` as its one
// stretch request.
void make_diacritic(MathItem& item, const StretchRequest& horizontal) {
    MathComponent* c = item.component();
    // An item without a component has no header to change and stays as it is.
    if (!c) return;
    // The class changes for non-glyph marks too; only the stretch request needs a glyph payload.
    c->header.math_class = math_class_byte(MathClass::Diacritic);
    if (GlyphPayload* g = c->get<GlyphPayload>()) {
        g->horizontal = horizontal;
        g->vertical.reset();
    }
}

// The annotation the element holds, else its set rule's, else none: all
// eight share one field list, so only the type differs.
template <class E>
std::optional<Content> annotation_in(const Content& elem, const StyleChain& styles) {
    const OptionContentField& own = content_fields<E>(elem).annotation;
    // An explicit none counts as set: it is returned as no annotation and hides the set rule.
    if (own) return *own;
    // Field id 1 must be the annotation in all eight elements, since `E` alone varies here.
    const std::optional<Content>* set = style_chain_read<std::optional<Content>>(styles, E::kElement, 1);
    return set ? *set : std::nullopt;
}

template <class E>
const Content& body_of(const Content& elem) {
    return content_fields<E>(elem).body;
}

// One element's identity, mark, side and accessors. The function pointers let a single loop read
// fields of eight different types; they may only be called with content whose element is `elem`,
// because each one casts to its own type's fields.
struct AnnotationRow {
    const Element* elem;
    char32_t delimiter;
    bool under;
    const Content& (*body)(const Content&);
    std::optional<Content> (*annotation)(const Content&, const StyleChain&);
};

// Identity and accessors come from the same `E`, so a row cannot pair one element with another's
// fields.
template <class E>
constexpr AnnotationRow annotation_row(char32_t delimiter, bool under) {
    return AnnotationRow{&E::kElement, delimiter, under, &body_of<E>, &annotation_in<E>};
}

constexpr std::array<AnnotationRow, 8> kAnnotations = {{
    annotation_row<UnderbraceElem>(0x23DF, true),
    annotation_row<OverbraceElem>(0x23DE, false),
    annotation_row<UnderbracketElem>(0x23B5, true),
    annotation_row<OverbracketElem>(0x23B4, false),
    annotation_row<UnderparenElem>(0x23DD, true),
    annotation_row<OverparenElem>(0x23DC, false),
    annotation_row<UndershellElem>(0x23E1, true),
    annotation_row<OvershellElem>(0x23E0, false),
}};

// Derived from the table at compile time, so the exposed list follows its rows and their order.
constexpr std::array<const Element*, kAnnotations.size()> annotation_elements() {
    std::array<const Element*, kAnnotations.size()> out{};
    for (std::size_t i = 0; i < kAnnotations.size(); ++i) out[i] = kAnnotations[i].elem;
    return out;
}
constexpr std::array<const Element*, kAnnotations.size()> kAnnotationElements = annotation_elements();

} // namespace

// The table is asked first because the bracket characters are not combining marks, and their class
// alone would put them above. U+23DF matches an under row and goes below; U+23DE has only an over
// row and falls through to the class test, which fails; U+0302 has class 230 and also stays above.
bool math_accent_is_below(char32_t c) noexcept {
    for (const AnnotationRow& row : kAnnotations) {
        if (row.under && row.delimiter == c) return true;
    }
    return canonical_combining_class(c) == kCombiningBelow;
}

// List 0 holds the cramped setting alone, list 1 adds the font feature, and `dotless` picks
// between them. `call_once` makes concurrent first callers wait for one build, and the lists are
// never freed, so the returned reference holds until the program ends.
const Styles& math_top_accent_base_styles(bool dotless) {
    static std::once_flag once;
    static const std::array<Styles, 2>* shared = nullptr;
    std::call_once(once, [] {
        auto* lists = new std::array<Styles, 2>();
        for (Styles& list : *lists) list.push_back(StyleEntry(equation_style_property(kEquationCrampedField, true)));
        FontFeatures dtls;
        dtls.items.push_back(FontFeature{FontTag{{'d', 't', 'l', 's'}}, 1});
        (*lists)[1].push_back(StyleEntry(Style(
            Property{&TextElem::kElement, kTextFeaturesField, PropertyValue::of(std::move(dtls)), Span::detached()})));
        shared = lists;
    });
    return (*shared)[dotless ? 1 : 0];
}

Done resolve_accent(MathResolver& r, const Content& elem, StyleChain styles) {
    const AccentElem::Fields& f = content_fields<AccentElem>(elem);
    const char32_t c = f.accent.c;
    const bool below = math_accent_is_below(c);
    const bool dotless = f.dotless ? *f.dotless : style_get<bool>(styles, AccentElem::kElement, 3, true);
    const StyleChain base_chain = below ? styles : r.extend(styles, math_top_accent_base_styles(dotless));
    MathItem base = TRY(resolve_item(r, f.base, base_chain));

    // The mark resolves under `styles`, not `base_chain`, which keeps cramping and the dotless
    // feature confined to the base.
    MathItem mark = TRY(resolve_item(r, mark_symbol(r, c, elem.span()), styles));
    const Rel size = f.size ? *f.size : style_get<Rel>(styles, AccentElem::kElement, 2, Rel{Ratio::one(), {}});
    // A size of 150% + 2pt, for instance, is passed as the ratio 1.5 and an absolute part of 2pt.
    make_diacritic(mark, StretchRequest::plain(size.rel.get(), math_absolute_part(styles, size.abs), 0.5, true));

    // The class has to be read before `base` is moved into the payload below.
    const MathHeader header = math_header_new(styles, math_class_from_item(base), Span::detached());
    r.working.emplace_back(math_component(
        header, AccentPayload{math_item_box(std::move(base)), math_item_box(std::move(mark)), below, dotless, false},
        styles));
    return std::monostate{};
}

Done resolve_under_over(MathResolver& r, const StyleChain& styles, const Content& body,
                        const std::optional<Content>& annotation, char32_t c, bool under, Span span) {
    MathItem base = TRY(resolve_item(r, body, styles));
    MathItem mark = TRY(resolve_item(r, mark_symbol(r, c, span), styles));
    make_diacritic(mark, StretchRequest::plain(1.0, Abs::zero(), 0.0, true));
    // Kept in a variable because the base is moved away next, while both the accent and a
    // `Scripts` around it need the class.
    const uint8_t base_class = math_class_from_item(base);
    MathItem accent = math_component(
        math_header_new(styles, base_class, Span::detached()),
        AccentPayload{math_item_box(std::move(base)), math_item_box(std::move(mark)), under, false, true}, styles);
    if (!annotation) {
        r.working.emplace_back(std::move(accent));
        return std::monostate{};
    }
    const StyleChain chain = under ? math_chain_with(r, styles, {math_size_script_style(styles), math_cramped_style()})
                                   : math_chain_with(r, styles, {math_size_script_style(styles)});
    MathItem note = TRY(resolve_item(r, *annotation, chain));
    ScriptsPayload scripts;
    scripts.base = math_item_box(std::move(accent));
    (under ? scripts.b : scripts.t) = math_item_box(std::move(note));
    r.working.emplace_back(
        math_component(math_header_new(styles, base_class, Span::detached()), std::move(scripts), styles));
    return std::monostate{};
}

Done resolve_annotation(MathResolver& r, const Content& elem, StyleChain styles) {
    for (const AnnotationRow& row : kAnnotations) {
        if (row.elem != elem.elem_ptr()) continue;
        return resolve_under_over(r, styles, row.body(elem), row.annotation(elem, styles), row.delimiter, row.under,
                                  elem.span());
    }
    // Reached only when the caller hands over an element outside `math_annotation_elements`, which
    // is a programming error and not a source error.
    glyve_fault("annotation resolver: element without a delimiter row");
}

std::span<const Element* const> math_annotation_elements() noexcept { return kAnnotationElements; }

} // namespace glyve
