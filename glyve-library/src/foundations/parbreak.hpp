#pragma once
// `ParbreakElem` ("parbreak"): a paragraph break. It has no fields, so the
// whole process shares one instance: callers take a clone (a count
// increment) and give it their own span.

#include "glyve-library/src/foundations/element.hpp"

namespace glyve {

#define GLYVE_PARBREAK_FIELDS(F)

struct ParbreakElem {
    struct Fields {};
    static const Element kElement;
};

// A new handle to the one shared paragraph break (detached span), built on
// first use.
Content parbreak_shared();

// Appends the shared paragraph break: a sequence grows in place (copied
// first when another holder shares it), anything else becomes a sequence
// of itself and the break.
void content_append_static_elem(Content& content);

} // namespace glyve
