/*
 * Puts at most two layers around the body, the pad inside and the alignment style outside, so the
 * alignment applies to the padded whole. A cell that needs neither gets its own body back.
 */
#include "glyve-layout/src/rules/cell_content.hpp"

#include "glyve-layout/src/rules/blocks.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/pad.hpp"

namespace glyve {

namespace {

// Both parts must be zero: 10% + 0pt still pads.
bool cell_side_is_zero(const Rel& r) { return r.rel.is_zero() && r.abs.is_zero(); }

} // namespace

Content show_cell_content(Content body, const Smart<Sides<Rel>>& inset, const Smart<Alignment>& alignment) {
    if (inset.is_custom()) {
        const Sides<Rel>& s = inset.get();
        // An unset side counts as zero.
        const Rel left = s.left.value_or(Rel{});
        const Rel top = s.top.value_or(Rel{});
        const Rel right = s.right.value_or(Rel{});
        const Rel bottom = s.bottom.value_or(Rel{});
        if (!(cell_side_is_zero(left) && cell_side_is_zero(top) && cell_side_is_zero(right) &&
              cell_side_is_zero(bottom))) {
            // Read before the body is moved into the pad's fields, so that the pad keeps the
            // body's source position.
            const Span span = body.span();
            body = content_new<PadElem>(PadElem::Fields{left, top, right, bottom, std::move(body)}, span);
        }
    }
    if (alignment.is_custom())
        body = styled_one(std::move(body), AlignElem::kElement, kAlignAlignmentField,
                          PropertyValue::of(alignment.get()));
    return body;
}

} // namespace glyve
