#pragma once
// Typed reads of an element's settable field in a layouter: the element's
// own value, else the innermost set rule, else the default; a folded field
// folds every rule onto the default and the own value, innermost, onto that.

#include <cstdint>
#include <optional>

#include "glyve-library/src/foundations/styles.hpp"

namespace glyve {

template <class T>
T field_read(const std::optional<T>& own, const StyleChain& chain, const Element& elem, uint8_t field_id,
             const T& fallback) {
    return own ? *own : style_get<T>(chain, elem, field_id, fallback);
}

template <class T>
T field_read_folded(const std::optional<T>& own, const StyleChain& chain, const Element& elem, uint8_t field_id,
                    const T& fallback) {
    T outer = style_get_folded<T>(chain, elem, field_id, fallback);
    return own ? Fold<T>::fold(*own, outer) : outer;
}

} // namespace glyve
