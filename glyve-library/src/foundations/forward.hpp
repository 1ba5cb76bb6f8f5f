#pragma once
// Declarations of the foundations' types, for headers that only pass them on
// (`const Content&`, `Rc<Func>`), and the result type of everything that can
// fail with diagnostics.

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-utils/src/cow_vec.hpp"

namespace glyve {

class Value;
class Content;
class Func;
class Args;
struct StyleEntry;
using Styles = CowVec<StyleEntry>;
class Dict;
using Array = CowVec<Value>;
class Bytes;
class Version;
class Datetime;
class Decimal;
class Duration;
class Label;
class Context;
class Closure;
// `SourceResult`, `SourceDiagnostic` and `HintedString`: diag.hpp.

} // namespace glyve
