#pragma once
// Placeholder descriptors of the text elements, for the table of
// built-in show rules until their own work grows them in place
// (glyve-library/src/foundations/placeholder_elem.hpp).

#include "glyve-library/src/foundations/placeholder_elem.hpp"
#include "glyve-library/src/foundations/raw_elem.hpp"
#include "glyve-library/src/text/case.hpp"
#include "glyve-library/src/text/lorem.hpp"
#include "glyve-library/src/text/deco/deco.hpp"
#include "glyve-library/src/text/markup_elems.hpp"
#include "glyve-library/src/text/shift/shift.hpp"

namespace glyve {


} // namespace glyve
