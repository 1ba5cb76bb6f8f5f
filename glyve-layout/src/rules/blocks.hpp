#pragma once
// The pieces the paged rules build their results from: one style property
// on content, weak spacing that keeps a list in its paragraph's group, a
// block whose body is a layout callback, and the few contents every rule
// clones instead of building again. Linked content is `rule_content_build`
// (model/reference.hpp), the shared space `shared_space` (text), the
// paragraph break `parbreak_shared` and the term-list separator
// `terms_default_separator`.

#include <cstdint>

#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/layout/container.hpp"

namespace glyve {

// `content` with one property of `elem`'s field `field` set to `value`
// (an existing styled element gains it in front of its own entries).
Content styled_one(Content content, const Element& elem, uint8_t field, PropertyValue value);

// Weak vertical spacing of `amount` with its attach flag set, so that
// realization lets it continue the group in front of it.
Content attached_weak_spacing(Rel amount);

// A block with every field unset but the body, a callback over `elem`; the
// single-region form also sets `breakable: false`. Set rules on block
// style both.
Content callback_block(const Content& elem, BlockMultiFn fn, Span span);
Content callback_block(const Content& elem, BlockSingleFn fn, Span span);

// An inset of `side` on the start side of the text direction in `styles`,
// none elsewhere: where a hanging indent's inset goes.
Sides<Rel> start_side_inset(StyleChain styles, Rel side);

// The line break markup makes (built once by evaluation).
const Content& shared_linebreak();

} // namespace glyve
