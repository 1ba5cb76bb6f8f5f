// The table element's descriptor, built with the grid folder: the table and
// grid families refuse each other's elements by descriptor, so one target
// holds both (placeholder fields until the table's own work grows it).
#include "glyve-library/src/model/placeholders.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DEF(TableElem, "table")

} // namespace glyve
