#pragma once
// Equality and hashing of values: the markup language's `==`, and what
// memoisation keys its caches on.

#include "glyve-utils/src/hash.hpp"

namespace glyve {

class Value;
class Func;

bool value_eq(const Value& a, const Value& b);
void hash_value(const Value& value, Sip13Hasher128& h);
// A function without its span.
void func_hash(const Func& func, Sip13Hasher128& h);

} // namespace glyve
