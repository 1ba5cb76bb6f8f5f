/*
 * Implements the dynamic value that wraps a 128-bit location, plus two helpers that produce a
 * derived location and stamp one onto content. Equality and hashing both use the two halves of the
 * location, so equal values hash alike.
 */
#include "glyve-library/src/foundations/location.hpp"

#include <cstdio>

#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/foundations/value.hpp"

namespace glyve {

void LocationObj::debug(DebugFormatter& f) const {
    // The text needs 43 bytes: 9 for the opening word and bracket, 32 zero-padded hex digits, the
    // closing bracket and the terminating NUL.
    char buf[48];
    std::snprintf(buf, sizeof buf, "Location(%016llx%016llx)", static_cast<unsigned long long>(loc_.hi),
                  static_cast<unsigned long long>(loc_.lo));
    f.write(buf);
}

Str LocationObj::repr() const { return Str("location(..)"); }

bool LocationObj::eq(const Value& other) const {
    const auto* o = dyn_cast<LocationObj>(other);
    return o && o->loc_ == loc_;
}

void LocationObj::hash(Sip13Hasher128& h) const {
    h.write_u64(type_id_of<LocationObj>().lo);
    h.write_u64(loc_.lo);
    h.write_u64(loc_.hi);
}

const Type& LocationObj::type() const { return kLocationType; }

Value location_value(Location loc) { return Value(IntrusivePtr<DynObj>(make_counted<LocationObj>(loc))); }

Location location_derive(Location loc) {
    Sip13Hasher128 h;
    h.write_u64(loc.lo);
    h.write_u64(loc.hi);
    // This trailing word is part of the derived identity; another value here would change each
    // location drawn from a given input.
    h.write_u64(1);
    const Hash128 digest = h.finish128();
    return Location{digest.lo, digest.hi};
}

Content content_set_location(Content content, Location loc) {
    BlockHeader& header = content_header_mut(content);
    header.location = loc;
    header.location_present = 1;
    return content;
}

} // namespace glyve
