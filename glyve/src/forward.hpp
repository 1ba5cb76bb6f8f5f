#pragma once
// Declarations of the types the driver's interfaces pass on without needing
// their definitions, from the subsystems that own them.

#include "glyve-library/src/foundations/forward.hpp"
#include "glyve-syntax/src/forward.hpp"

namespace glyve {

class World;
struct Routines;
struct Engine;
class FileError;

// Introspection and realization.
class Introspector;
class Traced;
class Sink;
class Route;

// The evaluator.
class Closure;

} // namespace glyve
