#include "glyve-library/src/math/placeholders.hpp"

namespace glyve {


} // namespace glyve
