#pragma once
// Dynamic values: the value types without a variant of their own (alignment,
// counter, direction, location, path, regex, selector, spot colorant, state,
// stroke) live behind one shared, type-erased `DynObj` in the dynamic variant.
//
// Each concrete class answers its Debug form, representation, equality with
// another value, hash, markup `Type` and a 128-bit `type_id`. The type id is a
// per-class constant derived at compile time from the class's name
// (`type_id_of<T>()`), so it is the same in every run; `dyn_cast<T>` checks it
// before downcasting, and the selector cast recognises locations by it.
// Hashing a dynamic value writes the type id's low word first.

#include <cstdint>
#include <string_view>

#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

class Value;
class DebugFormatter;
struct Type;

using TypeId128 = Hash128;

namespace detail {
constexpr uint64_t fnv1a64(std::string_view text, uint64_t basis) noexcept {
    uint64_t h = basis;
    for (char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}
template <class T>
constexpr std::string_view type_signature() noexcept {
    return __PRETTY_FUNCTION__;
}
} // namespace detail

// A 128-bit identity for the type T, stable across runs.
template <class T>
constexpr TypeId128 type_id_of() noexcept {
    constexpr std::string_view sig = detail::type_signature<T>();
    return TypeId128{detail::fnv1a64(sig, 0xcbf29ce484222325ULL), detail::fnv1a64(sig, 0x84222325cbf29ce4ULL)};
}

class DynObj : public Counted {
public:
    DynObj() = default;
    constexpr explicit DynObj(Immortal tag) noexcept : Counted(tag) {}
    DynObj(const DynObj&) = delete;
    DynObj& operator=(const DynObj&) = delete;
    virtual ~DynObj() = default;

    virtual void debug(DebugFormatter& f) const = 0;
    virtual Str repr() const = 0;
    // `other` is any value; only a dynamic value of the same concrete type
    // can be equal.
    virtual bool eq(const Value& other) const = 0;
    // Writes the type id's low word, then the fields.
    virtual void hash(Sip13Hasher128& h) const = 0;
    virtual const Type& type() const = 0;
    virtual TypeId128 type_id() const noexcept = 0;
};

// Frees a dynamic object whose last reference was released.
inline void dyn_release(const DynObj* obj) noexcept {
    if (obj && obj->release()) delete obj;
}

} // namespace glyve
