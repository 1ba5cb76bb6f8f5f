#pragma once
// The `direction` type's scope: the four constants, `from` and `to` (called
// on the type with a side), and the methods `start`, `end`, `inv`, `axis`,
// `sign`.

namespace glyve {

class Scope;
void direction_type_scope(Scope& scope);

} // namespace glyve
