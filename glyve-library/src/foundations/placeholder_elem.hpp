#pragma once
// Placeholder element descriptors: the markup name and type name of an
// element whose subsystem has not landed, so that tables keyed by element
// identity (the built-in show rules) can name it. The owning work grows the
// descriptor in place (fields, operations); it never makes a second one.
// No instance of a placeholder element can be made.

#include "glyve-library/src/foundations/element.hpp"

#define GLYVE_PLACEHOLDER_ELEM_DECL(E)                                                             \
    struct E {                                                                                     \
        static const ::glyve::Element kElement;                                                    \
    };
#define GLYVE_PLACEHOLDER_ELEM_DEF(E, markup)                                                      \
    constinit const ::glyve::Element E::kElement{.name = markup, .type_name = #E};
