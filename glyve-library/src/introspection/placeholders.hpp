#pragma once
// The counter elements (counter.hpp) and the metadata element, which
// exposes a value to queries without producing visible content: the
// descriptors the table of built-in show rules names.

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-library/src/introspection/counter.hpp"
#include "glyve-library/src/introspection/state.hpp"

namespace glyve {

// "metadata": one public field, `value`, found by queries like any element.
struct MetadataElem {
    struct Fields {
        Value value;
    };
    static const Element kElement;
};

} // namespace glyve
