#pragma once
// Placeholder descriptors of the layout elements, for the table of
// built-in show rules until their own work grows them in place
// (glyve-library/src/foundations/placeholder_elem.hpp). The elements that
// have landed are included from their own headers.

#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/placeholder_elem.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/columns.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/grid/grid.hpp"
#include "glyve-library/src/layout/hide.hpp"
#include "glyve-library/src/layout/layout.hpp"
#include "glyve-library/src/layout/measure.hpp"
#include "glyve-library/src/layout/pad.hpp"
#include "glyve-library/src/layout/page.hpp"
#include "glyve-library/src/layout/pagebreak.hpp"
#include "glyve-library/src/layout/place.hpp"
#include "glyve-library/src/layout/repeat.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/layout/stack.hpp"
#include "glyve-library/src/layout/transform_elems.hpp"
