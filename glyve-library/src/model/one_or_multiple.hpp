#pragma once
// `OneOrMultiple<T>`: a setting that markup gives as one value or as an
// array of them (a document's authors and keywords, a bibliography's
// sources), stored as the ordered list either way, so readers never ask
// which form was written. Copies share the list.

#include "glyve-utils/src/cow_vec.hpp"

namespace glyve {

template <class T>
struct OneOrMultiple {
    CowVec<T> items;

    friend bool operator==(const OneOrMultiple& a, const OneOrMultiple& b) { return a.items == b.items; }
};

} // namespace glyve
