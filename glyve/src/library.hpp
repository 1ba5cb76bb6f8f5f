#pragma once
// `Library`: everything a document can name without importing, built once
// per process on the host's first request and shared read-only afterwards.
// `LibraryRef` is how the host hands it out: the library and the slot of its
// lazily computed 128-bit hash, which memoised evaluation keys on.

#include <cstdint>

#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/module.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve/src/native_rules.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

struct Routines;

// Optional features: bit 0 html, bit 1 bundle, bit 2 a11y-extras.
struct Features {
    uint8_t bits = 0;
    bool has(unsigned bit) const noexcept { return (bits >> bit) & 1u; }
    friend bool operator==(Features, Features) = default;
};

struct Library {
    Module global;
    Module math;
    Binding std;
    NativeRuleMap rules;
    const Routines* routines = nullptr;
    Styles styles;
    Features features;
};

// The global and math modules, the default styles and the features; the std
// binding is the global module again, and the rules and routines are
// process-wide constants.
inline Hash128 library_hash128(const Library& library) {
    Sip13Hasher128 h;
    hash_value(Value(library.global), h);
    hash_value(Value(library.math), h);
    styles_hash(library.styles, h);
    h.write_u8(library.features.bits);
    return h.finish128();
}

class LibraryRef {
public:
    LibraryRef(const Library& library, const HashSlot128& hash) noexcept : library_(&library), hash_(&hash) {}

    const Library& get() const noexcept { return *library_; }
    const Library* operator->() const noexcept { return library_; }
    const Routines& routines() const noexcept { return *library_->routines; }
    Hash128 hash() const { return hash_->get_or_compute([&] { return library_hash128(*library_); }); }

private:
    const Library* library_;
    const HashSlot128* hash_;
};

} // namespace glyve
