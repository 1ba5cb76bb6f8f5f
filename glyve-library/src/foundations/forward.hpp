#pragma once
// Declarations of the foundations' types, for headers that only pass them on
// (`const Content&`, `Rc<Func>`), and the result type of everything that can
// fail with diagnostics.

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-utils/src/cow_vec.hpp"

namespace glyve {

class Value;
// Arrays keep a cached hash of their items (equality.hpp), so hashing a value
// that shares sub-arrays costs each array once. Declared here, with the
// first mention of `Array`, so that no vector of values is ever made
// without it.
template <>
struct CowVecHashSlot<Value> : std::true_type {};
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
