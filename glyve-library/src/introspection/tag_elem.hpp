#pragma once
// `TagElem` ("tag"): the start or end marker realization places around a
// located element, carried through realization and layout to the
// introspector of the next pass. Its one field, the `Tag`, is internal: the
// field table is empty, so markup can neither construct it ("cannot be
// constructed manually") nor read or set the tag.

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/frame.hpp"

namespace glyve {

struct TagElem {
    struct Fields {
        Tag tag;
    };
    static const Element kElement;
};

// A tag element with a detached span, already prepared.
Content tag_elem_new(Tag tag);

// The location a tag names: its element's for a start, its own for an end.
Location tag_location(const Tag& tag);

} // namespace glyve
