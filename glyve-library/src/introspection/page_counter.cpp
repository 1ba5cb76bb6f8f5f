/*
 * Finds counter updates aimed at the page counter in a frame and applies them to its logical
 * number. Both frame walks descend into nested groups in item order and share one filter for what
 * counts as an update. One walk stops at the first match, while the other changes the counter as
 * it goes.
 */
#include "glyve-library/src/introspection/page_counter.hpp"

#include "glyve-library/src/introspection/counter.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

namespace {

// Null means the item is no page counter update. Accepting start tags alone keeps an element's
// other tags from applying it again.
const CounterUpdateElem::Fields* page_counter_update_of(const PositionedItem& item) {
    const Tag* tag = std::get_if<Tag>(&item.second);
    if (!tag || tag->kind != Tag::Kind::Start || !tag->element) return nullptr;
    if (!content_is<CounterUpdateElem>(*tag->element)) return nullptr;
    const CounterUpdateElem::Fields& update = content_fields<CounterUpdateElem>(*tag->element);
    return update.key.is_page() ? &update : nullptr;
}

} // namespace

bool frame_has_page_counter_updates(const Frame& frame) {
    return grow_stack([&] {
        for (const PositionedItem& item : frame_items(frame)) {
            if (const GroupItem* group = std::get_if<GroupItem>(&item.second)) {
                if (frame_has_page_counter_updates(group->frame)) return true;
            } else if (page_counter_update_of(item)) {
                return true;
            }
        }
        return false;
    });
}

SourceResult<void> page_counter_apply_updates(PageCounter& counter, Engine& engine, const Frame& frame) {
    return grow_stack([&]() -> SourceResult<void> {
        for (const PositionedItem& item : frame_items(frame)) {
            if (const GroupItem* group = std::get_if<GroupItem>(&item.second)) {
                // An error ends the walk here, but updates already applied stay in the counter.
                TRY(page_counter_apply_updates(counter, engine, group->frame));
                continue;
            }
            const CounterUpdateElem::Fields* update = page_counter_update_of(item);
            if (!update) continue;
            CounterState state;
            state.push_back(counter.logical);
            TRY(counter_state_update(state, engine, update->update));
            // Only the first level is kept: a state of 4, 2 stores 4, and an empty one stores 1.
            counter.logical = state.empty() ? 1 : static_cast<std::size_t>(state[0]);
        }
        return {};
    });
}

} // namespace glyve
