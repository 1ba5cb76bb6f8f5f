/*
 * Resolves fractions, binomials and roots into items on the working list. Stacked fractions and
 * binomials share `resolve_stacked_fraction`, skewed fractions and roots build one item of their
 * own, and a horizontal fraction pushes its operands and slash as separate items. Operands are
 * resolved under chains derived from `styles`, while added signs use `styles` itself. Contents
 * made along the way go into the arenas, as the items may borrow them.
 */
#include "glyve-library/src/math/ir/resolve/fraction.hpp"

#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/lr.hpp"
#include "glyve-library/src/math/frac.hpp"
#include "glyve-library/src/math/ir/resolve/styles.hpp"
#include "glyve-library/src/math/root.hpp"

namespace glyve {

using Done = SourceResult<std::monostate>;

namespace {

// A symbol of one character made in the arenas, so items may borrow it.
const Content& fraction_sign(MathResolver& r, char32_t c, Span span) {
    Content& sign = r.arenas.content.emplace_back(symbol_content_from_char(c));
    sign.set_span(span);
    return sign;
}

// The constructs carry no math class of their own, unlike accents, which take over the class of
// their base.
MathHeader construct_header(const StyleChain& styles, Span span) {
    return math_header_new(styles, kMathClassNone, span);
}

// An operand the slash syntax took out of its parentheses, put back in an
// `lr` so it shows them again.
const Content& reparenthesized(MathResolver& r, const Content& operand) {
    ContentList children;
    children.push_back(symbol_content_from_char(U'('));
    children.push_back(operand);
    children.push_back(symbol_content_from_char(U')'));
    // The size stays unset, so a set rule on `lr` or its default of 100% applies to the restored
    // parentheses.
    return r.arenas.content.emplace_back(
        content_new<LrElem>({std::nullopt, content_sequence_from_vec(std::move(children))}));
}

Done resolve_horizontal(MathResolver& r, const Content& elem, const StyleChain& styles) {
    const FracElem::Fields& f = content_fields<FracElem>(elem);
    // Both references are held while the slash and possibly a second operand are added to the
    // arena, so its growth must not move existing contents.
    const Content& num = frac_num_deparenthesized(elem, styles) ? reparenthesized(r, f.num) : f.num;
    const Content& denom = frac_denom_deparenthesized(elem, styles) ? reparenthesized(r, f.denom) : f.denom;
    // The three pieces join the surrounding row as neighbours instead of being wrapped, so the
    // row's later spacing sees each of them.
    r.working.emplace_back(TRY(resolve_item(r, num, styles)));
    MathItem slash = TRY(resolve_item(r, fraction_sign(r, U'/', elem.span()), styles));
    if (MathComponent* c = slash.component()) {
        // Binary, but spaced as the operands are: no operator space.
        c->header.math_class = math_class_byte(MathClass::Binary);
        // Zero counts as a set value, unlike an empty optional, and a space the symbol already
        // brought along is kept.
        if (!c->header.lspace) c->header.lspace = 0.0;
        if (!c->header.rspace) c->header.rspace = 0.0;
    }
    r.working.emplace_back(std::move(slash));
    r.working.emplace_back(TRY(resolve_item(r, denom, styles)));
    return std::monostate{};
}

// Numerator and denominator get the same chains as in a stacked fraction; only the slash between
// them stays at the surrounding size.
Done resolve_skewed(MathResolver& r, const Content& elem, const StyleChain& styles) {
    const FracElem::Fields& f = content_fields<FracElem>(elem);
    MathItem num = TRY(resolve_item(r, f.num, math_numerator_chain(r, styles)));
    MathItem denom = TRY(resolve_item(r, f.denom, math_denominator_chain(r, styles)));
    MathItem slash = TRY(math_resolve_stretched_sign(r, U'\u2044', elem.span(), styles, skewed_slash_request()));
    r.working.emplace_back(math_component(construct_header(styles, elem.span()),
                                          SkewedFractionPayload{math_item_box(std::move(num)),
                                                                math_item_box(std::move(denom)),
                                                                math_item_box(std::move(slash))},
                                          styles));
    return std::monostate{};
}

} // namespace

// Resolves first and stretches second, because the request is attached to the resolved item.
SourceResult<MathItem> math_resolve_stretched_sign(MathResolver& r, char32_t c, Span span, const StyleChain& styles,
                                                   const StretchRequest& request) {
    MathItem item = TRY(resolve_item(r, fraction_sign(r, c, span), styles));
    math_glyph_stretch_vertically(item, request);
    return item;
}

Content math_join_denominators(std::span<const Content> denoms, Span span) {
    // A single denominator is returned without a sequence around it, so it resolves exactly as if
    // written alone.
    if (denoms.size() == 1) return denoms[0];
    ContentList children;
    for (std::size_t i = 0; i < denoms.size(); ++i) {
        // Commas go before each entry but the first: denominators k, l and m give the five
        // children k , l , m.
        if (i > 0) {
            Content comma = symbol_content_from_char(U',');
            comma.set_span(span);
            children.push_back(std::move(comma));
        }
        children.push_back(denoms[i]);
    }
    return content_sequence_from_vec(std::move(children));
}

Done resolve_stacked_fraction(MathResolver& r, const StyleChain& styles, const Content& num,
                              std::span<const Content> denoms, bool binom, Span span) {
    MathItem num_item = TRY(resolve_item(r, num, math_numerator_chain(r, styles)));
    // The conditional yields a reference in both cases: the caller's content for one denominator,
    // otherwise the joined sequence kept in the arena. A local sequence would not outlive this
    // call.
    const Content& joined = denoms.size() == 1 ? denoms[0]
                                               : r.arenas.content.emplace_back(math_join_denominators(denoms, span));
    MathItem denom_item = TRY(resolve_item(r, joined, math_denominator_chain(r, styles)));
    // The last payload value switches the fraction line on, so a binomial gets none.
    MathItem fraction = math_component(
        construct_header(styles, span),
        FractionPayload{math_item_box(std::move(num_item)), math_item_box(std::move(denom_item)), Em::of(0.1), !binom},
        styles);
    if (!binom) {
        r.working.emplace_back(std::move(fraction));
        return std::monostate{};
    }
    // Reached only for a binomial; nothing has been pushed yet, so a failing parenthesis leaves no
    // half-built construct behind.
    MathItem open = TRY(math_resolve_stretched_sign(r, U'(', span, styles, binomial_delimiter_request()));
    MathItem close = TRY(math_resolve_stretched_sign(r, U')', span, styles, binomial_delimiter_request()));
    DelimitedPayload delimited;
    delimited.open = math_item_box(std::move(open));
    delimited.close = math_item_box(std::move(close));
    delimited.body = math_item_box(std::move(fraction));
    // Marks these parentheses as the construct's own, where `resolve_lr` sets the flag to true.
    delimited.from_lr = false;
    r.working.emplace_back(math_component(construct_header(styles, span), std::move(delimited), styles));
    return std::monostate{};
}

Done resolve_fraction(MathResolver& r, const Content& elem, StyleChain styles) {
    const FracElem::Fields& f = content_fields<FracElem>(elem);
    // The element's own style wins over a set rule, and vertical applies when neither is given.
    const FracStyle style = f.style ? *f.style : style_get<FracStyle>(styles, FracElem::kElement, 2, FracStyle::Vertical);
    switch (style) {
    case FracStyle::Skewed: return resolve_skewed(r, elem, styles);
    case FracStyle::Horizontal: return resolve_horizontal(r, elem, styles);
    case FracStyle::Vertical: break;
    }
    // The single denominator is viewed as a span of one, which lets it share the binomial's path
    // without a copy.
    return resolve_stacked_fraction(r, styles, f.num, std::span<const Content>(&f.denom, 1), false, elem.span());
}

Done resolve_binom(MathResolver& r, const Content& elem, StyleChain styles) {
    const BinomElem::Fields& f = content_fields<BinomElem>(elem);
    return resolve_stacked_fraction(r, styles, f.upper, f.lower.as_span(), true, elem.span());
}

Done resolve_root(MathResolver& r, const Content& elem, StyleChain styles) {
    const RootElem::Fields& f = content_fields<RootElem>(elem);
    MathItem radicand = TRY(resolve_item(r, f.radicand, r.extend(styles, math_cramped_style().style)));
    if (MathComponent* c = radicand.component()) {
        // A radicand with line breaks sits centred on the axis, as a
        // multi-line text does.
        if (RowsPayload* rows = c->get<RowsPayload>()) rows->axis_centered = true;
    }
    // An unset index falls back to the set rule, while an explicit none gives a non-null pointer
    // to an empty optional and so suppresses it.
    const std::optional<Content>* index = f.index ? &*f.index : nullptr;
    if (!index) index = style_chain_read<std::optional<Content>>(styles, RootElem::kElement, 0);
    MathItemPtr index_item;
    // The first test asks whether a value was found, the second whether it holds content. If
    // either fails, `index_item` stays null and the radical has no index.
    if (index && *index) {
        const StyleChain index_chain = r.extend(styles, math_size_style(MathSize::ScriptScript).style);
        index_item = math_item_box(TRY(resolve_item(r, **index, index_chain)));
    }
    MathItem sign = TRY(math_resolve_stretched_sign(r, U'\u221A', elem.span(), styles, radical_sign_request()));
    r.working.emplace_back(math_component(construct_header(styles, elem.span()),
                                          RadicalPayload{math_item_box(std::move(radicand)),
                                                         math_item_box(std::move(sign)), std::move(index_item)},
                                          styles));
    return std::monostate{};
}

} // namespace glyve
