/*
 * Turns evaluated values into the types that cells and lines work with: an auto-or-integer
 * position, one shared stroke, or strokes for four sides. Each cast tests the kind first, so a
 * wrong kind gets an error naming the accepted ones, while errors of the inner casts pass through
 * unchanged. The single-stroke cast is also what the dictionary helpers apply to each side's
 * value.
 */
#include "glyve-library/src/layout/grid/grid_casts.hpp"

#include <mutex>

#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/layout/sides_dict.hpp"
#include "glyve-library/src/visualize/stroke_cast.hpp"

namespace glyve {

namespace {

const CastInfo& smart_usize_info() {
    // Built on first use and kept for the whole run, so the returned reference stays valid; the
    // flag lets concurrent first calls build it once.
    static std::once_flag once;
    static const CastInfo* info = nullptr;
    std::call_once(once, [] {
        info = new CastInfo(cast_info_union({CastInfo::of_kind(ValueKind::Int), CastInfo::of_kind(ValueKind::Auto)}));
    });
    return *info;
}

HintedResult<Smart<std::size_t>> cast_smart_usize(Value value) {
    if (value.is(ValueKind::Auto)) return Smart<std::size_t>::auto_();
    if (value.is(ValueKind::Int)) return Smart<std::size_t>::custom(TRY(usize_from_value(std::move(value))));
    return err(cast_info_error(smart_usize_info(), value));
}

// The kinds the stroke cast turns into a stroke (none aside).
bool stroke_castable(const Value& value) {
    switch (value.kind()) {
    case ValueKind::Length:
    case ValueKind::Color:
    case ValueKind::Gradient:
    case ValueKind::Tiling:
    case ValueKind::Dict: return true;
    default: return stroke_of(value) != nullptr;
    }
}

} // namespace

SourceResult<std::optional<Smart<std::size_t>>> named_smart_usize_arg(Args& args, std::string_view name) {
    return args_named_with<Smart<std::size_t>>(args, name, cast_smart_usize);
}

HintedResult<OptSharedStroke<Stroke>> opt_shared_stroke_from_value(Value value) {
    if (value.is(ValueKind::None)) return OptSharedStroke<Stroke>();
    if (!stroke_castable(value)) return err(cast_info_error(stroke_input_cast_info(), value));
    return share_stroke(TRY(stroke_from_value(std::move(value))));
}

HintedResult<std::optional<OptSharedStroke<Stroke>>> take_opt_shared_stroke(Dict& dict, std::string_view key) {
    return sides_dict::take<OptSharedStroke<Stroke>>(dict, key, opt_shared_stroke_from_value);
}

HintedResult<StrokeSides> stroke_sides_from_value(Value value) {
    if (value.is(ValueKind::Dict)) {
        if (value.dict().empty()) return StrokeSides{};
        // One side key is enough to make this a per-side dictionary, in which "paint" is then an
        // unexpected key. Without a side key, (paint: red, thickness: 2pt) falls through and is
        // read as a single stroke.
        if (sides_dict::has_any_key(value.dict(), sides_dict::kSideKeys)) {
            Dict dict = std::move(value.dict_mut());
            return sides_dict::sides_from_dict<OptSharedStroke<Stroke>>(dict, opt_shared_stroke_from_value);
        }
    }
    if (!value.is(ValueKind::None) && !stroke_castable(value)) {
        return err(cast_info_error(stroke_input_cast_info(), value));
    }
    // One stroke, four references.
    return StrokeSides::splat(TRY(opt_shared_stroke_from_value(std::move(value))));
}

} // namespace glyve
