#pragma once
// `Frame`: a laid-out frame: its size, an optional baseline, its kind (soft
// or hard) and a shared list of positioned items with a cached 128-bit hash
// (over the number of items, then each item's position and item). Hashing a
// frame writes its size, its baseline option, the items' cached hash and its
// kind. The item variants (groups, text, shapes, images, links, tags) come
// with the layout subsystem, which fills `FrameItem` in.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "glyve-library/src/foundations/length.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

// One item of a frame. The variants are added by the layout subsystem.
struct FrameItem {
    void hash(Sip13Hasher128&) const noexcept {}
};

struct FrameItems : Counted {
    std::vector<std::pair<Point, FrameItem>> items;
    HashSlot128 hash;

    FrameItems() = default;
    FrameItems(const FrameItems& o) : Counted(), items(o.items), hash(o.hash) {}
};

enum class FrameKind : uint8_t { Soft = 0, Hard = 1 };

struct Frame {
    Size size;
    std::optional<Abs> baseline;
    FrameKind kind = FrameKind::Soft;
    IntrusivePtr<FrameItems> items = make_counted<FrameItems>();
};

// The items' cached hash, computed first when the slot is empty.
Hash128 frame_items_hash(const FrameItems& items);
void frame_hash(const Frame& frame, Sip13Hasher128& h);

} // namespace glyve
