/*
 * Hashes a span into a 128-bit key and recursively checks a frame for anything besides tags.
 */
#include "glyve-library/src/layout/child_frames.hpp"

namespace glyve {

Hash128 child_span_key(Span span) {
    Sip13Hasher128 h;
    span.hash(h);
    return h.finish128();
}

// An empty frame gives true, and so does an empty group.
bool frame_holds_only_tags(const Frame& frame) {
    for (const PositionedItem& item : frame_items(frame)) {
        if (std::holds_alternative<Tag>(item.second)) continue;
        const GroupItem* group = std::get_if<GroupItem>(&item.second);
        if (!group || !frame_holds_only_tags(group->frame)) return false;
    }
    return true;
}

} // namespace glyve
