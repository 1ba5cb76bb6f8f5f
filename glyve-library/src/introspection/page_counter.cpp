#include "glyve-library/src/introspection/page_counter.hpp"

#include "glyve-library/src/introspection/counter.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

SourceResult<void> page_counter_apply_updates(PageCounter& counter, Engine& engine, const Frame& frame) {
    return grow_stack([&]() -> SourceResult<void> {
        for (const PositionedItem& item : frame_items(frame)) {
            if (const GroupItem* group = std::get_if<GroupItem>(&item.second)) {
                TRY(page_counter_apply_updates(counter, engine, group->frame));
                continue;
            }
            const Tag* tag = std::get_if<Tag>(&item.second);
            if (!tag || tag->kind != Tag::Kind::Start || !tag->element) continue;
            if (!content_is<CounterUpdateElem>(*tag->element)) continue;
            const CounterUpdateElem::Fields& update = content_fields<CounterUpdateElem>(*tag->element);
            if (!update.key.is_page()) continue;
            CounterState state;
            state.push_back(counter.logical);
            TRY(counter_state_update(state, engine, update.update));
            counter.logical = state.empty() ? 1 : static_cast<std::size_t>(state[0]);
        }
        return {};
    });
}

} // namespace glyve
