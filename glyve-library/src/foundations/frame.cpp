#include "glyve-library/src/foundations/frame.hpp"

namespace glyve {

Hash128 frame_items_hash(const FrameItems& items) {
    return items.hash.get_or_compute([&] {
        Sip13Hasher128 h;
        h.write_len(items.items.size());
        for (const auto& [pos, item] : items.items) {
            pos.x.hash(h);
            pos.y.hash(h);
            item.hash(h);
        }
        return h.finish128();
    });
}

void frame_hash(const Frame& frame, Sip13Hasher128& h) {
    frame.size.width.hash(h);
    frame.size.height.hash(h);
    h.write_u64(frame.baseline ? 1 : 0);
    if (frame.baseline) frame.baseline->hash(h);
    h.write_hash128(frame_items_hash(*frame.items));
    h.write_u64(static_cast<uint64_t>(frame.kind));
}

} // namespace glyve
