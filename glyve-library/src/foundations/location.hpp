#pragma once
// `Location`: the 128-bit identity of a locatable element, assigned during
// realization and layout. As a markup value it is the dynamic type
// "location": its representation is "location(..)", it equals only another
// location with the same 128 bits, and it hashes its type tag, then the bits.

#include <cstdint>

#include "glyve-library/src/foundations/dynamic.hpp"

namespace glyve {

struct Location {
    uint64_t lo = 0;
    uint64_t hi = 0;
    friend constexpr bool operator==(Location, Location) = default;
};

class LocationObj final : public DynObj {
public:
    explicit LocationObj(Location loc) noexcept : loc_(loc) {}
    Location location() const noexcept { return loc_; }

    void debug(DebugFormatter& f) const override;
    Str repr() const override;
    bool eq(const Value& other) const override;
    void hash(Sip13Hasher128& h) const override;
    const Type& type() const override;
    TypeId128 type_id() const noexcept override { return type_id_of<LocationObj>(); }

private:
    Location loc_;
};

Value location_value(Location loc);

class Content;

// A location drawn from another one, the same for the same input: SipHash-1-3
// (zero key, 128-bit) over its sixteen little-endian bytes, then the u64 1.
// A footnote entry takes its footnote's location through it.
Location location_derive(Location loc);
// The content with `loc` as its present location; made unique first, so
// other holders keep theirs.
Content content_set_location(Content content, Location loc);

} // namespace glyve
