#pragma once
// The methods of angles: their value in radians and in degrees.

namespace glyve {

class Scope;

// rad, deg.
void angle_type_scope(Scope& scope);

} // namespace glyve
