// The rules of bullet lists, numbered lists and term lists. Lists hand
// their element to its layouter through a block; a term list is made of
// ordinary content: each item a marked sequence of strong term, separator
// and description, all items in one stack, padded at the start side so that continuation lines hang.

#include "glyve-layout/src/lists/list_layout.hpp"
#include "glyve-layout/src/rules/blocks.hpp"
#include "glyve-layout/src/rules/rules.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/layout/dir.hpp"
#include "glyve-library/src/layout/pad.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/layout/stack.hpp"
#include "glyve-library/src/model/enum.hpp"
#include "glyve-library/src/model/list.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-library/src/model/strong.hpp"
#include "glyve-library/src/model/terms.hpp"
#include "glyve-library/src/foundations/parbreak.hpp"
#include "glyve-library/src/pdf/accessibility/marker_tag.hpp"
#include "glyve-pdf/src/placeholders.hpp"

namespace glyve {

namespace {

// Turns bullet, numbered and term lists into content that can be laid out. Bullet and numbered
// lists share one template that wraps the element in a block with a layouter callback, while a
// term list is assembled here from sequences inside a stack inside a pad. Settings come from the
// element's own field when it is set and otherwise from the style chain. A tight list is returned
// with attached weak spacing in front of it, a loose one without.
Rel rel_of(Length length) { return Rel{Ratio::zero(), length}; }

// A tight list continues the paragraph group in front of it through
// attached spacing of its `spacing`, else the paragraph leading.
template <class E>
SourceResult<Content> list_like_rule(const Content& elem, StyleChain styles, uint8_t tight_field,
                                     uint8_t spacing_field, BlockMultiFn layouter) {
    const typename E::Fields& f = content_fields<E>(elem);
    // A field set on the element wins over the style chain, and true is the default handed to the
    // chain lookup.
    const bool tight = f.tight ? *f.tight : style_get<bool>(styles, E::kElement, tight_field, true);
    Content block = callback_block(elem, layouter, elem.span());
    if (!tight) return block;
    const TermsSpacing spacing =
        f.spacing ? *f.spacing : style_get<TermsSpacing>(styles, E::kElement, spacing_field, TermsSpacing{Smart<Length>::auto_()});
    // Loose lists have already returned, so automatic spacing can only mean the leading here;
    // terms_rule_paged needs its spacing for loose lists too and therefore chooses between leading
    // and paragraph spacing.
    const Length amount = spacing.value.is_custom() ? spacing.value.get() : par_leading_in(styles);
    return content_add(attached_weak_spacing(rel_of(amount)), std::move(block));
}

// A NaN part becomes zero.
Length length_sum(Length a, Length b) {
    // The absolute and em parts are added separately, since an em has no fixed size without a font
    // size: 10pt + 0em and 0pt + 2em give 10pt + 2em. A NaN can arise from infinity plus minus
    // infinity.
    return Length{Abs::from_raw(Scalar(a.abs.to_raw() + b.abs.to_raw()).get()),
                  Em::of(Scalar(a.em.get() + b.em.get()).get())};
}

} // namespace

SourceResult<Content> list_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    return list_like_rule<ListElem>(elem, styles, kListTightField, kListSpacingField, &layout_list_elem);
}

SourceResult<Content> enum_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    return list_like_rule<EnumElem>(elem, styles, kEnumTightField, kEnumSpacingField, &layout_enum_elem);
}

SourceResult<Content> terms_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    const TermsElem::Fields& f = content_fields<TermsElem>(elem);
    const bool tight = f.tight ? *f.tight : style_get<bool>(styles, TermsElem::kElement, kTermsTightField, true);
    const Content separator =
        f.separator ? *f.separator
                    : style_get<Content>(styles, TermsElem::kElement, kTermsSeparatorField, terms_default_separator());
    const Length indent = f.indent ? *f.indent : style_get<Length>(styles, TermsElem::kElement, kTermsIndentField, Length{});
    const Length hanging = f.hanging_indent ? *f.hanging_indent
                                            : style_get<Length>(styles, TermsElem::kElement, kTermsHangingIndentField,
                                                                Length{Abs::zero(), Em::of(2.0)});
    const TermsSpacing spacing =
        f.spacing ? *f.spacing : style_get<TermsSpacing>(styles, TermsElem::kElement, kTermsSpacingField, TermsSpacing{Smart<Length>::auto_()});
    // This length is used twice: between the items of the stack and, for a tight list, in front of
    // the whole list.
    const Length s = spacing.value.is_custom() ? spacing.value.get()
                     : tight                   ? par_leading_in(styles)
                                               : par_spacing_in(styles);

    // Negative space that cancels the hanging part of the padding on an item's first line. With an
    // indent of 1em and a hanging indent of 2em, the padding is 3em, the first line starts at 3em
    // - 2em = 1em and continuation lines start at 3em. A zero hanging indent needs no such piece.
    std::optional<Content> unhang;
    if (!hanging.is_zero()) {
        unhang = content_new<HElem>(
            {.amount = Spacing::of_rel(rel_of(Length{Abs::from_raw(-hanging.abs.to_raw()), Em::of(-hanging.em.get())})),
             .weak = std::nullopt});
    }

    StackChildren children;
    for (const Content& child : f.children) {
        const TermItem::Fields& item = content_fields<TermItem>(child);
        ContentList pieces;
        if (unhang) pieces.push_back(*unhang);
        pieces.push_back(pdf_marker_tag_new(content_new<StrongElem>({std::nullopt, item.term}, item.term.span()),
                                            PdfMarkerKind::of(PdfMarkerKind::Variant::TermsItemLabel),
                                            item.term.span()));
        // The separator is wrapped as an artifact, which keeps it out of the logical content of a
        // tagged PDF; only term and description count.
        pieces.push_back(content_new<ArtifactElem>({.kind = ArtifactKind::Other, .body = separator}, separator.span()));
        pieces.push_back(item.description);
        // The break goes inside the item's own sequence, after the description, so it belongs to
        // the item and not to the stack between items.
        if (!tight) pieces.push_back(parbreak_shared());
        Content sequence = content_new<SequenceElem>({std::move(pieces)});
        // The new sequence borrows the item's span so that it can still be traced to the source; a
        // span it already has is kept.
        if (sequence.span().is_detached()) sequence.set_span(child.span());
        children.push_back(StackChild::of_block(
            pdf_marker_tag_new(std::move(sequence), PdfMarkerKind::of(PdfMarkerKind::Variant::TermsItemBody),
                               Span::detached())));
    }
    StackElem::Fields stack;
    stack.spacing = StackSpacing(Spacing::of_rel(rel_of(s)));
    stack.children = std::move(children);

    // Both indents are padded together; the unhang piece of each item takes back only the hanging
    // part, never the indent.
    const Rel total = rel_of(length_sum(indent, hanging));
    const Rel zero = rel_of(Length{});
    PadElem::Fields pad{zero, zero, zero, zero, content_new<StackElem>(std::move(stack))};
    // Exactly one side is padded, the one where text starts: left for left-to-right, right for
    // right-to-left. The other three stay zero.
    switch (text_dir_in_chain(styles)) {
        case Dir::Ltr: pad.left = total; break;
        case Dir::Rtl: pad.right = total; break;
        case Dir::Ttb: pad.top = total; break;
        case Dir::Btt: pad.bottom = total; break;
    }
    // The property is set on the padded list, so everything nested in its items can see through
    // the style chain that it is inside a term list.
    Content padded = styled_one(content_new<PadElem>(std::move(pad), elem.span()), TermsElem::kElement,
                                kTermsWithinProperty, PropertyValue::of(true));
    if (!tight) return padded;
    return content_add(attached_weak_spacing(rel_of(s)), std::move(padded));
}

} // namespace glyve
