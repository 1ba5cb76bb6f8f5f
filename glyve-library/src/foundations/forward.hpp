#pragma once
// Declarations of the foundations' types, for headers that only pass them on
// (`const Content&`, `Rc<Func>`), and the result type of everything that can
// fail with diagnostics.

#include "glyve-utils/src/cow_vec.hpp"
#include "glyve-utils/src/result.hpp"

namespace glyve {

class Value;
class Content;
class Func;
class Args;
class Styles;
class Dict;
class Array;
class Bytes;
class Version;
class Datetime;
class Decimal;
class Duration;
class Label;
class Context;
class SourceDiagnostic;

// A value, or the error diagnostics that stopped its computation.
template <class T>
using SourceResult = Result<T, CowVec<SourceDiagnostic>>;

} // namespace glyve
