#include "glyve-library/src/foundations/alignment.hpp"

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/foundations/value.hpp"

namespace glyve {

std::string_view halignment_name(HAlignment x) noexcept {
    switch (x) {
    case HAlignment::Start: return "start";
    case HAlignment::Left: return "left";
    case HAlignment::Center: return "center";
    case HAlignment::Right: return "right";
    case HAlignment::End: return "end";
    }
    return "start";
}

std::string_view valignment_name(VAlignment y) noexcept {
    switch (y) {
    case VAlignment::Top: return "top";
    case VAlignment::Horizon: return "horizon";
    case VAlignment::Bottom: return "bottom";
    }
    return "top";
}

namespace {

// "top + left" for two components, the single name otherwise.
Str alignment_text(Alignment a) {
    Str out;
    if (a.y()) out.append(valignment_name(*a.y()));
    if (a.y() && a.x()) out.append(" + ");
    if (a.x()) out.append(halignment_name(*a.x()));
    return out;
}

} // namespace

void AlignmentObj::debug(DebugFormatter& f) const { f.write(alignment_text(align_).view()); }

Str AlignmentObj::repr() const { return alignment_text(align_); }

bool AlignmentObj::eq(const Value& other) const {
    const auto* o = dyn_cast<AlignmentObj>(other);
    return o && o->align_ == align_;
}

void AlignmentObj::hash(Sip13Hasher128& h) const {
    h.write_u64(type_id_of<AlignmentObj>().lo);
    h.write_u64(align_.x() ? static_cast<uint64_t>(*align_.x()) + 1 : 0);
    h.write_u64(align_.y() ? static_cast<uint64_t>(*align_.y()) + 1 : 0);
}

const Type& AlignmentObj::type() const { return kAlignmentType; }

Value alignment_into_value(Alignment a) { return Value(IntrusivePtr<DynObj>(make_counted<AlignmentObj>(a))); }

std::optional<Alignment> alignment_of(const Value& v) noexcept {
    const auto* obj = dyn_cast<AlignmentObj>(v);
    if (!obj) return std::nullopt;
    return obj->alignment();
}

} // namespace glyve
