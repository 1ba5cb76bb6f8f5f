/*
 * Turns an Alignment into markup names, Debug text, hash input and a shared dynamic value. The
 * name tables are indexed by enumerator value, so a reordered enum has to be matched in each of
 * them. AlignmentObj forwards to the free functions here, and its shared values sit in a constant
 * array that box_alignment fills and box_index searches by the same numbering.
 * alignment_into_value hands out a pointer into that array, and alignment_of reads the alignment
 * back.
 */
#include "glyve-library/src/foundations/alignment.hpp"

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/foundations/value.hpp"

namespace glyve {

std::string_view halignment_name(HAlignment x) noexcept {
    static constexpr std::string_view kNames[] = {"start", "left", "center", "right", "end"};
    // The remainder keeps the index inside the table even for a number that is no enumerator.
    return kNames[static_cast<int>(x) % 5];
}

std::string_view valignment_name(VAlignment y) noexcept {
    static constexpr std::string_view kNames[] = {"top", "horizon", "bottom"};
    return kNames[static_cast<int>(y) % 3];
}

Str alignment_repr(Alignment a) {
    Str out;
    if (a.x()) out.append(halignment_name(*a.x()));
    if (a.y() && a.x()) out.append(" + ");
    if (a.y()) out.append(valignment_name(*a.y()));
    return out;
}

std::string_view halignment_debug_name(HAlignment x) noexcept {
    static constexpr std::string_view kNames[] = {"Start", "Left", "Center", "Right", "End"};
    return kNames[static_cast<int>(x) % 5];
}

std::string_view valignment_debug_name(VAlignment y) noexcept {
    static constexpr std::string_view kNames[] = {"Top", "Horizon", "Bottom"};
    return kNames[static_cast<int>(y) % 3];
}

void alignment_debug(Alignment a, DebugFormatter& f) {
    static constexpr std::string_view kKinds[] = {"H", "V", "Both"};
    auto t = f.tuple(kKinds[static_cast<int>(a.kind())]);
    if (a.x()) t.entry([&] { f.write(halignment_debug_name(*a.x())); });
    if (a.y()) t.entry([&] { f.write(valignment_debug_name(*a.y())); });
    t.finish();
}

void alignment_hash(Alignment a, Sip13Hasher128& h) {
    // The kind goes in first to keep the axes apart: Start and Top are both 0, so without it
    // h(Start) and v(Top) would feed the hasher the same input.
    h.write_u64(static_cast<uint64_t>(a.kind()));
    if (a.x()) h.write_u64(static_cast<uint64_t>(*a.x()));
    if (a.y()) h.write_u64(static_cast<uint64_t>(*a.y()));
}

void AlignmentObj::debug(DebugFormatter& f) const { alignment_debug(align_, f); }

Str AlignmentObj::repr() const { return alignment_repr(align_); }

bool AlignmentObj::eq(const Value& other) const {
    const auto* o = dyn_cast<AlignmentObj>(other);
    return o && o->align_ == align_;
}

void AlignmentObj::hash(Sip13Hasher128& h) const {
    // The type id separates an alignment from other dynamic types that might write the same
    // numbers.
    h.write_u64(type_id_of<AlignmentObj>().lo);
    alignment_hash(align_, h);
}

const Type& AlignmentObj::type() const { return kAlignmentType; }

namespace {

// Index: 5 horizontal, then 3 vertical, then 15 two-axis (h × 3 + v).
constexpr int kBoxCount = 5 + 3 + 15;

constexpr Alignment box_alignment(int i) noexcept {
    if (i < 5) return Alignment::h(static_cast<HAlignment>(i));
    if (i < 8) return Alignment::v(static_cast<VAlignment>(i - 5));
    return Alignment::both(static_cast<HAlignment>((i - 8) / 3), static_cast<VAlignment>((i - 8) % 3));
}

// The inverse of box_alignment; the two must change together. Both(Center, Horizon) gives 8 + 2 *
// 3 + 1 = 15, and 15 goes back as (15 - 8) / 3 = 2, Center, and (15 - 8) % 3 = 1, Horizon.
constexpr int box_index(Alignment a) noexcept {
    switch (a.kind()) {
    case Alignment::Kind::H: return static_cast<int>(*a.x());
    case Alignment::Kind::V: return 5 + static_cast<int>(*a.y());
    case Alignment::Kind::Both: return 8 + static_cast<int>(*a.x()) * 3 + static_cast<int>(*a.y());
    }
    return 0;
}

#define GLYVE_ALIGN_BOX(i) AlignmentObj(Immortal{}, box_alignment(i))
// constinit has the boxes built at compile time, so they can be used during the static
// initialisation of other sources.
constinit AlignmentObj kAlignBoxes[kBoxCount] = {
    GLYVE_ALIGN_BOX(0),  GLYVE_ALIGN_BOX(1),  GLYVE_ALIGN_BOX(2),  GLYVE_ALIGN_BOX(3),  GLYVE_ALIGN_BOX(4),
    GLYVE_ALIGN_BOX(5),  GLYVE_ALIGN_BOX(6),  GLYVE_ALIGN_BOX(7),  GLYVE_ALIGN_BOX(8),  GLYVE_ALIGN_BOX(9),
    GLYVE_ALIGN_BOX(10), GLYVE_ALIGN_BOX(11), GLYVE_ALIGN_BOX(12), GLYVE_ALIGN_BOX(13), GLYVE_ALIGN_BOX(14),
    GLYVE_ALIGN_BOX(15), GLYVE_ALIGN_BOX(16), GLYVE_ALIGN_BOX(17), GLYVE_ALIGN_BOX(18), GLYVE_ALIGN_BOX(19),
    GLYVE_ALIGN_BOX(20), GLYVE_ALIGN_BOX(21), GLYVE_ALIGN_BOX(22),
};
#undef GLYVE_ALIGN_BOX

} // namespace

Value alignment_into_value(Alignment a) { return Value(IntrusivePtr<DynObj>::share(&kAlignBoxes[box_index(a)])); }

std::optional<Alignment> alignment_of(const Value& v) noexcept {
    const auto* obj = dyn_cast<AlignmentObj>(v);
    if (!obj) return std::nullopt;
    return obj->alignment();
}

} // namespace glyve
