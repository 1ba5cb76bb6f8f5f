/*
 * Converts track arguments into a list of sizings and back, and supplies the list's default, debug
 * form and hash. The cast branches on the value's kind: one sizing gives one track, an integer a
 * run of autos, an array one track per item, and other kinds an error naming what is accepted. The
 * named-argument reader uses the same cast, so both report the same messages.
 */
#include "glyve-library/src/layout/grid/track_sizings.hpp"

#include <mutex>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/limits.hpp"

namespace glyve {

namespace {

// Integers are left out on purpose: they are a count of tracks, not a size, and get their own
// branch in the cast.
bool is_sizing_kind(const Value& v) {
    switch (v.kind()) {
    case ValueKind::Auto:
    case ValueKind::Length:
    case ValueKind::Ratio:
    case ValueKind::Relative:
    case ValueKind::Fraction: return true;
    default: return false;
    }
}

} // namespace

// Built on first use under `call_once`, so concurrent callers get the same record; it is never
// freed, and the reference stays valid.
const CastInfo& track_sizings_cast_info() {
    static std::once_flag once;
    static const CastInfo* info = nullptr;
    std::call_once(once, [] {
        info = new CastInfo(cast_info_union({CastInfo::of_kind(ValueKind::Auto), CastInfo::of_kind(ValueKind::Relative),
                                             CastInfo::of_kind(ValueKind::Fraction), CastInfo::of_kind(ValueKind::Int),
                                             CastInfo::of_kind(ValueKind::Array)}));
    });
    return *info;
}

HintedResult<TrackSizings> track_sizings_from_value(Value value) {
    TrackSizings out;
    if (is_sizing_kind(value)) {
        out.push_back(TRY(cast_sizing(std::move(value))));
        return out;
    }
    if (value.is(ValueKind::Int)) {
        const std::size_t n = TRY(nonzero_usize_from_value(std::move(value)));
        // Checked before the loop, so 1000000000 fails at once instead of growing the list first.
        // Zero and negative counts have already failed in the cast above.
        if (n > kMaxCollectionItems) return err(size_limit_message("track list"));
        for (std::size_t i = 0; i < n; ++i) out.push_back(Sizing::auto_());
        return out;
    }
    if (value.is(ValueKind::Array)) {
        // Items go through the cast for a single sizing, so the first bad one ends the read with a
        // message that does not offer integer or array.
        for (const Value& item : value.array()) out.push_back(TRY(cast_sizing(item)));
        return out;
    }
    return err(cast_info_error(track_sizings_cast_info(), value));
}

SourceResult<std::optional<TrackSizings>> named_track_sizings_arg(Args& args, std::string_view name) {
    return args_named_with<TrackSizings>(args, name, track_sizings_from_value);
}

Value track_sizings_into_value(const TrackSizings& tracks) {
    Array items;
    items.reserve(tracks.size());
    for (const Sizing& s : tracks) items.push_back(sizing_into_value(s));
    return Value::from_array(std::move(items));
}

const TrackSizings& track_sizings_default() {
    static std::once_flag once;
    static const TrackSizings* value = nullptr;
    std::call_once(once, [] { value = new TrackSizings(); });
    return *value;
}

void property_debug(DebugFormatter& f, const TrackSizings& v) {
    f.tuple("TrackSizings").entry([&] {
        auto list = f.list();
        for (const Sizing& s : v) list.entry([&] { debug_sizing(s, f); });
        list.finish();
    }).finish();
}

void property_hash(Sip13Hasher128& h, const TrackSizings& v) {
    // The count goes in ahead of the items, which marks where this list ends when more is written
    // to the same hasher.
    h.write_len(v.size());
    for (const Sizing& s : v) sizing_hash(s, h);
}

} // namespace glyve
