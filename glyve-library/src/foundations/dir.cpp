/*
 * Gives direction values their dynamic-value behaviour: texts come from the header's tables, and
 * equality and hash both rest on the concrete type plus the direction, so equal values hash alike.
 */
#include "glyve-library/src/foundations/dir.hpp"

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/foundations/value.hpp"

namespace glyve {

void DirObj::debug(DebugFormatter& f) const { f.write(dir_debug_name(dir_)); }

Str DirObj::repr() const { return Str(dir_repr(dir_)); }

bool DirObj::eq(const Value& other) const {
    const auto* o = dyn_cast<DirObj>(other);
    return o && o->dir_ == dir_;
}

void DirObj::hash(Sip13Hasher128& h) const {
    h.write_u64(type_id_of<DirObj>().lo);
    h.write_u64(static_cast<uint64_t>(dir_));
}

const Type& DirObj::type() const { return kDirectionType; }

namespace {
// The order must follow `Dir`, whose number is the index: `Dir::Ttb` is 2, giving the third box.
constinit DirObj kDirBoxes[] = {{Immortal{}, Dir::Ltr}, {Immortal{}, Dir::Rtl}, {Immortal{}, Dir::Ttb},
                                {Immortal{}, Dir::Btt}};
} // namespace

Value dir_value(Dir d) { return Value(IntrusivePtr<DynObj>::share(&kDirBoxes[static_cast<int>(d) & 3])); }

} // namespace glyve
