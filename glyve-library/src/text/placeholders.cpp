#include "glyve-library/src/text/placeholders.hpp"

namespace glyve {


} // namespace glyve
