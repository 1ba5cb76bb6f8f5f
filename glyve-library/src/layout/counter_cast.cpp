/*
 * Describes what a counter key accepts and converts a markup value into counter levels. An integer
 * gives one level and an array one per element, both through the same unsigned conversion, so
 * negatives fail alike. The length of an array is checked before its elements, so an overlong one
 * fails on length whatever it holds.
 */
#include "glyve-library/src/layout/counter_cast.hpp"

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/selector.hpp"

namespace glyve {

CastInfo counter_key_params() {
    CastInfo info = cast_info_add(CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::Label));
    info = cast_info_add(std::move(info), CastInfo::of_kind(ValueKind::Func));
    return cast_info_add(std::move(info), Cast<LocatableSelector>::info());
}

HintedResult<CounterState> cast_counter_state(Value value) {
    CounterState state;
    if (value.is(ValueKind::Int)) {
        state.push_back(TRY(usize_from_value(std::move(value))));
        return state;
    }
    if (!value.is(ValueKind::Array)) {
        return err(cast_info_error(cast_info_union({CastInfo::of_kind(ValueKind::Int), CastInfo::of_kind(ValueKind::Array)}),
                                   value));
    }
    const Array& items = value.array();
    if (items.size() > kCounterStateMaxLevels) {
        return err(hinted_from_message("counter state must have at most 256 levels"));
    }
    // An empty array passes through here and yields a state without levels, not an error.
    for (const Value& item : items) state.push_back(TRY(usize_from_value(item)));
    return state;
}

} // namespace glyve
