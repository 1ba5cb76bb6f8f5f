/*
 * Fills plain field structs and packs them into content. A field that a helper does not set stays
 * unset, which leaves it to the styles in force where the content is used.
 */
#include "glyve-layout/src/rules/blocks.hpp"

#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/layout/dir.hpp"
#include "glyve-library/src/layout/spacing.hpp"

namespace glyve {

Content styled_one(Content content, const Element& elem, uint8_t field, PropertyValue value) {
    return content_styled(std::move(content), Property{&elem, field, std::move(value), Span::detached()});
}

Content attached_weak_spacing(Rel amount) {
    VElem::Fields f;
    f.amount = Spacing::of_rel(amount);
    f.weak = true;
    f.attach = true;
    return content_new<VElem>(std::move(f));
}

Content callback_block(const Content& elem, BlockMultiFn fn, Span span) {
    BlockElem::Fields f;
    f.body = BlockBody(BlockInner::of_multi(BlockMultiCallback{elem, fn}));
    return content_new<BlockElem>(std::move(f), span);
}

Content callback_block(const Content& elem, BlockSingleFn fn, Span span) {
    BlockElem::Fields f;
    // The callback is laid out into a single region, so the block around it must not split.
    f.breakable = false;
    f.body = BlockBody(BlockInner::of_single(BlockSingleCallback{elem, fn}));
    return content_new<BlockElem>(std::move(f), span);
}

Sides<Rel> start_side_inset(StyleChain styles, Rel side) {
    Sides<Rel> inset;
    // For a side of 1em, left-to-right text gives a left inset of 1em; the other three sides stay
    // unset, which is not the same as zero.
    switch (text_dir_in_chain(styles)) {
        case Dir::Ltr: inset.left = side; break;
        case Dir::Rtl: inset.right = side; break;
        case Dir::Ttb: inset.top = side; break;
        case Dir::Btt: inset.bottom = side; break;
    }
    return inset;
}

} // namespace glyve
