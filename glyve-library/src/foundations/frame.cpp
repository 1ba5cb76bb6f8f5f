/*
 * Builds, edits, hashes and prints frames, which are lists of positioned items that copies share
 * until one is written. Edits normally get their list from `frame_items_make_mut`, which clones a
 * shared list and clears its cached hash; a new edit has to do the same or the cache goes stale. A
 * frame nests in another as a group item, so hiding, hashing and printing recurse through groups.
 * Clips, labels, transforms and parents are not stored on the frame itself: each moves the present
 * contents into a new group that carries the one property. Hashing caches the digest of the item
 * list and writes size, baseline and kind afresh.
 */
#include "glyve-library/src/foundations/frame.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

namespace {

// Soft children of at most this many items are merged into a non-empty
// parent instead of nested as a group.
constexpr std::size_t kInlineLimit = 5;

void check_finite(Size size) {
    if (!size.is_finite()) glyve_fault("assertion failed: size.is_finite()");
}

// A zero offset is skipped and not added, because -0.0 + 0.0 is 0.0 and the addition could change
// a coordinate's bits.
void shift(Point& pos, Point by) {
    if (!by.is_zero()) pos = pos + by;
}

// The frame (even an empty one) moved into a group at (0, 0) of a new soft
// frame of the same size and baseline, with `set` choosing the group's one
// field.
template <class F>
void wrap_always(Frame& frame, F&& set) {
    // Size and baseline are read before the frame is moved into the group. At the end the outer
    // frame takes the place of the caller's, so wrapping twice puts the later property on the
    // outside.
    Frame outer = frame_new(frame.size);
    outer.baseline = frame.baseline;
    GroupItem group{std::move(frame), Transform::identity(), std::nullopt, std::nullopt, std::nullopt};
    set(group);
    frame_push(outer, Point::zero(), FrameItem(std::move(group)));
    frame = std::move(outer);
}

// The frame's contents moved into a group at (0, 0) of a new soft frame of
// the same size and baseline, with `set` choosing the group's one field.
template <class F>
void wrap(Frame& frame, F&& set) {
    // An empty frame is left as it was, so the property is dropped and no group without contents
    // appears.
    if (frame_is_empty(frame)) return;
    wrap_always(frame, std::forward<F>(set));
}

} // namespace

// Leaves the tag's own location and key unset: a start tag is identified through its element,
// whose header holds the location.
Tag Tag::start(Content element, bool tagged) {
    Tag t;
    t.kind = Kind::Start;
    t.element = std::move(element);
    t.tagged = tagged;
    return t;
}

// The kind goes first, so the two forms cannot be taken for each other. A start tag is then hashed
// by its element's content, an end tag by its location and key.
void tag_hash(const Tag& tag, Sip13Hasher128& h) {
    h.write_u8(static_cast<uint8_t>(tag.kind));
    if (tag.kind == Tag::Kind::Start) {
        content_hash(*tag.element, h);
    } else {
        h.write_u64(tag.location.lo);
        h.write_u64(tag.location.hi);
        h.write_hash128(tag.key);
    }
    // The flags close both variants: the element's stored layout, in order.
    h.write_bool(tag.introspectable);
    h.write_bool(tag.tagged);
}

// Adds up the glyphs' advances, which are relative to the font size, and multiplies by the size:
// advances of 0.5 and 0.25 at size 12 give 9. A sum that is NaN counts as 0, and so does a product
// that is not finite.
Abs text_item_width(const TextItem& item) noexcept {
    // -0.0 is the neutral start of a sum: adding it to any number leaves that number's bits alone,
    // while 0.0 would turn a -0.0 into 0.0.
    double sum = -0.0;
    for (const Glyph& g : item.glyphs) sum += g.x_advance.get();
    if (std::isnan(sum)) sum = 0;
    const double width = sum * item.size.to_raw();
    return Abs::from_raw(std::isfinite(width) ? width : 0.0);
}

// Copies the items and nothing else. The clone starts with its own reference count and an empty
// hash cache.
FrameItems::FrameItems(const FrameItems& o) : Counted(), items(o.items) {}
FrameItems::~FrameItems() = default;

// No list is allocated yet; a null `items` stands for an empty frame until the first edit.
Frame frame_new(Size size, FrameKind kind) {
    check_finite(size);
    Frame frame;
    frame.size = size;
    frame.kind = kind;
    return frame;
}

// The span views the shared list and must not be kept across an edit of the frame, which may
// reallocate or replace it.
std::span<const PositionedItem> frame_items(const Frame& frame) noexcept {
    if (!frame.items) return {};
    return frame.items->items;
}

// Both forms of empty count: no list at all, and a list whose items have been removed.
bool frame_is_empty(const Frame& frame) noexcept { return !frame.items || frame.items->items.empty(); }

std::vector<PositionedItem>& frame_items_make_mut(Frame& frame) {
    // No weak observers exist, so a unique list is written in place and a
    // shared one cloned entry by entry (the copy constructor).
    if (!frame.items) frame.items = make_counted<FrameItems>();
    // The hash is cleared after the list is made unique, so a clone does not cost the other owners
    // their cached digest. Callers must be done with the returned reference before the frame is
    // hashed again, since later writes through it would not clear the new digest.
    FrameItems& list = frame.items.make_unique();
    list.hash.clear();
    return list.items;
}

// A copied group still shares its inner frame's item list; that list is cloned when one of the
// copies is edited.
PositionedItem frame_item_clone(const PositionedItem& item) { return item; }

void frame_push(Frame& frame, Point pos, FrameItem item) {
    frame_items_make_mut(frame).emplace_back(pos, std::move(item));
}

// Moves all present items up by one, so the cost grows with the length of the list.
void frame_prepend(Frame& frame, Point pos, FrameItem item) {
    std::vector<PositionedItem>& items = frame_items_make_mut(frame);
    items.emplace(items.begin(), pos, std::move(item));
}

// Merges or nests the child. A soft child of 5 items is merged and one of 6 becomes a group,
// unless the parent is empty, when a soft child of any length is merged. A child that is not soft
// becomes a group in either case. Merging keeps the child's items and drops its size and baseline.
void frame_push_frame(Frame& frame, Point pos, Frame child) {
    if (child.kind == FrameKind::Soft && (frame_is_empty(frame) || frame_items(child).size() <= kInlineLimit)) {
        const std::size_t layer = frame_items(frame).size();
        frame_inline(frame, layer, pos, std::move(child));
        return;
    }
    frame_push(frame, pos,
               FrameItem(GroupItem{std::move(child), Transform::identity(), std::nullopt, std::nullopt, std::nullopt}));
}

// Puts the child's items into the parent's list starting at index `layer`, each shifted by `pos`;
// a layer equal to the parent's length appends. The child's kind is not looked at here, that
// choice is left to the caller. Depending on who owns the lists, the child's list is taken over
// whole, its items are moved, or they are copied.
void frame_inline(Frame& frame, std::size_t layer, Point pos, Frame child) {
    GLV_ASSERT(layer <= frame_items(frame).size(), "an inline layer past the parent's items");
    // Leaving before the list is made mutable keeps the parent's sharing and its cached hash.
    if (frame_is_empty(child)) return;
    // With nothing to shift and nothing to merge with, the child's list becomes the parent's,
    // together with its cached hash and any sharing it has.
    if (pos.is_zero() && frame_is_empty(frame)) {
        frame.items = std::move(child.items);
        return;
    }
    // Must come before the child's list is read. If parent and child share one list, the parent
    // gets its own copy here, so the insertions below do not read from the vector they write to.
    std::vector<PositionedItem>& items = frame_items_make_mut(frame);
    // No one else holds the child's list, so its items can be shifted and moved out. Its cached
    // hash no longer fits afterwards, but the child ends with this call.
    if (child.items.is_unique()) {
        std::vector<PositionedItem>& moved = child.items->items;
        for (PositionedItem& item : moved) shift(item.first, pos);
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(layer), std::make_move_iterator(moved.begin()),
                     std::make_move_iterator(moved.end()));
        return;
    }
    // The copies are made in place at the end, where a frame mostly goes (a
    // page's body onto its page), and turned into their layer otherwise.
    const std::vector<PositionedItem>& shared = child.items->items;
    // The index where the copies begin, needed again for the rotation.
    const std::size_t old = items.size();
    // Grows at least to double the capacity. Reserving just the needed size would reallocate on
    // nearly every call when many frames are added one after another.
    if (items.capacity() < old + shared.size()) items.reserve(std::max(old + shared.size(), items.capacity() * 2));
    for (const PositionedItem& item : shared) {
        Point to = item.first;
        shift(to, pos);
        items.emplace_back(to, item.second);
    }
    // With parent items A B C, layer 1 and child items X Y, the list is A B C X Y before the
    // rotation and A X Y B C after it.
    if (layer != old)
        std::rotate(items.begin() + static_cast<std::ptrdiff_t>(layer),
                    items.begin() + static_cast<std::ptrdiff_t>(old), items.end());
}

// Contents added to the frame later lie outside the group and do not get this parent.
void frame_set_parent(Frame& frame, Location location, bool flag) {
    wrap(frame, [&](GroupItem& g) { g.parent = GroupParent{location, flag}; });
}

// The clip covers what the frame holds at this moment; items pushed afterwards are not clipped by
// it.
void frame_clip(Frame& frame, Curve clip) {
    wrap(frame, [&](GroupItem& g) { g.clip = std::move(clip); });
}

// A label is found by queries even on an empty frame.
void frame_label(Frame& frame, Label label) {
    // The group is made even without contents, since it is the group that carries the label.
    wrap_always(frame, [&](GroupItem& g) { g.label = label; });
}

// The outer frame keeps the old size and baseline, so a scaling or rotation changes how the
// contents lie but not the space the frame takes.
void frame_transform(Frame& frame, const Transform& transform) {
    wrap(frame, [&](GroupItem& g) { g.transform = transform; });
}

// Removes what can be seen and keeps tags, along with the groups that still hold some. Size and
// baseline stay, so the hidden frame takes the same space as before.
void frame_hide(Frame& frame) {
    if (frame_is_empty(frame)) return;
    std::vector<PositionedItem>& items = frame_items_make_mut(frame);
    std::erase_if(items, [](PositionedItem& entry) {
        FrameItem& item = entry.second;
        if (std::holds_alternative<Tag>(item)) return false;
        if (auto* group = std::get_if<GroupItem>(&item)) {
            // The depth of nested groups has no fixed bound here, so the recursion goes through
            // `grow_stack`.
            grow_stack([&] { frame_hide(group->frame); });
            // Asked after the inner frame has been hidden: a group of a text and a tag is kept
            // with just the tag, while a group of one text is now empty and goes.
            return frame_is_empty(group->frame);
        }
        return true;
    });
}

// Moves the contents within an unchanged size. The baseline moves along, even in a frame without
// items, because it is measured in the same coordinates.
void frame_translate(Frame& frame, Point offset) {
    if (offset.is_zero()) return;
    if (frame.baseline) frame.baseline = Abs{frame.baseline->raw + offset.y.raw};
    if (frame_is_empty(frame)) return;
    for (PositionedItem& item : frame_items_make_mut(frame)) item.first = item.first + offset;
}

// Changes the size and places the old contents in the new one by alignment. Going from a width of
// 100 to 160 moves them by 0 for start, 30 for center and 60 for end; shrinking gives negative
// offsets, -20 for center from 100 to 60. The offset is returned so that callers can move other
// positions by the same amount.
Point frame_resize(Frame& frame, Size target, Axes<ResolvedAlignment> align) {
    if (frame.size == target) return Point::zero();
    const auto axis = [](ResolvedAlignment a, Abs current, Abs wanted) {
        const Scalar diff = wanted.raw - current.raw;
        switch (a) {
        case ResolvedAlignment::Start: return Abs::zero();
        case ResolvedAlignment::Center: return Abs{diff / Scalar(2.0)};
        case ResolvedAlignment::End: return Abs{diff};
        }
        return Abs::zero();
    };
    const Point offset{axis(align.x, frame.size.width, target.width), axis(align.y, frame.size.height, target.height)};
    frame.size = target;
    frame_translate(frame, offset);
    return offset;
}

namespace {
// One shared identity, so that `get` has something to refer to when no transform is held.
constexpr Transform kIdentityTransform = Transform::identity();
} // namespace

// Only the exact identity goes without a box: a negative zero or any other
// bits that compare equal keep their own, so hashes and dumps stay as the
// transform was.
GroupTransform& GroupTransform::operator=(const Transform& t) {
    if (std::memcmp(&t, &kIdentityTransform, sizeof(Transform)) == 0) held_.reset();
    else held_ = t;
    return *this;
}

// A reference to a held transform may end with the next assignment; the one to the identity lasts
// for the whole run.
const Transform& GroupTransform::get() const noexcept {
    return held_ ? *held_ : kIdentityTransform;
}

// ---------------------------------------------------------------------------
// Hashing

namespace {

// Declared ahead because the functions call each other in a circle: items hash groups, groups hash
// frames, frames hash their lists of items.
void hash_item(const FrameItem& item, Sip13Hasher128& h);

void hash_point(Point p, Sip13Hasher128& h) {
    p.x.hash(h);
    p.y.hash(h);
}

void hash_size(Size s, Sip13Hasher128& h) {
    s.width.hash(h);
    s.height.hash(h);
}

// Both control points are written for every kind of item, even for moves, lines and closes, so
// leftover values in them change the hash. The length goes first to mark where the curve ends.
void hash_curve(const Curve& c, Sip13Hasher128& h) {
    h.write_len(c.items.size());
    for (const CurveItem& item : c.items) {
        h.write_u8(static_cast<uint8_t>(item.kind));
        hash_point(item.control1, h);
        hash_point(item.control2, h);
        hash_point(item.end, h);
    }
}

// The leading byte separates an absent paint from a present one before any of the paint's own
// words follow.
void hash_paint(const std::optional<Paint>& p, Sip13Hasher128& h) {
    h.write_u8(p ? 1 : 0);
    if (p) hash_value(p->value(), h);
}

// The dash pattern is optional and of varying length, so a presence byte and the length go before
// its items and phase.
void hash_fixed_stroke(const FixedStroke& s, Sip13Hasher128& h) {
    hash_value(s.paint.value(), h);
    s.thickness.hash(h);
    h.write_u8(static_cast<uint8_t>(s.cap));
    h.write_u8(static_cast<uint8_t>(s.join));
    h.write_u8(s.dash ? 1 : 0);
    if (s.dash) {
        h.write_len(s.dash->array.size());
        for (const DashItemT<Abs>& item : s.dash->array) item.length.hash(h);
        s.dash->phase.hash(h);
    }
    s.miter_limit.hash(h);
}

// Uses a fresh hasher, so the digest depends on the items alone and can be cached and written into
// any other hash.
Hash128 hash_list(std::span<const PositionedItem> items) {
    Sip13Hasher128 h;
    h.write_len(items.size());
    for (const auto& [pos, item] : items) {
        hash_point(pos, h);
        hash_item(item, h);
    }
    return h.finish128();
}

// A missing list gives the digest of zero items, the same as an allocated but empty list, so both
// forms of an empty frame hash alike.
Hash128 frame_list_hash(const Frame& frame) {
    if (!frame.items) return hash_list({});
    return frame_items_hash(*frame.items);
}

void hash_item(const FrameItem& item, Sip13Hasher128& h) {
    // The item's position in the variant tells the types apart, so reordering the alternatives
    // changes the hashes.
    h.write_u8(static_cast<uint8_t>(item.index()));
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, GroupItem>) {
                // The inner frame adds the cached digest of its list, so a frame shared by many
                // groups has its items hashed once.
                grow_stack([&] { frame_hash(v.frame, h); });
                v.transform.hash(h);
                h.write_u8(v.clip ? 1 : 0);
                if (v.clip) hash_curve(*v.clip, h);
                h.write_u8(v.label ? 1 : 0);
                if (v.label) h.write_u64(v.label->raw());
                h.write_u8(v.parent ? 1 : 0);
                if (v.parent) {
                    h.write_u64(v.parent->location.lo);
                    h.write_u64(v.parent->location.hi);
                    h.write_bool(v.parent->flag);
                }
            } else if constexpr (std::is_same_v<T, TextItem>) {
                // The font is written as its digest, which keeps the cost per text item small.
                h.write_hash128(v.font.hash128());
                v.size.hash(h);
                hash_value(v.fill.value(), h);
                h.write_u8(v.stroke ? 1 : 0);
                if (v.stroke) hash_fixed_stroke(*v.stroke, h);
                h.write_str(v.lang.view());
                h.write_u8(v.region ? 1 : 0);
                if (v.region) h.write_str(v.region->view());
                h.write_str(v.text.view());
                h.write_len(v.glyphs.size());
                for (const Glyph& g : v.glyphs) {
                    h.write_u16(g.id);
                    g.x_advance.hash(h);
                    g.x_offset.hash(h);
                    g.y_advance.hash(h);
                    g.y_offset.hash(h);
                    h.write_u64(g.range_start);
                    h.write_u64(g.range_end);
                }
            } else if constexpr (std::is_same_v<T, Shape>) {
                // At most one of the three tests below succeeds; the index written here says
                // which.
                h.write_u8(static_cast<uint8_t>(v.geometry.index()));
                if (auto* line = std::get_if<LineGeometry>(&v.geometry)) hash_point(line->to, h);
                if (auto* rect = std::get_if<Size>(&v.geometry)) hash_size(*rect, h);
                if (auto* curve = std::get_if<Curve>(&v.geometry)) hash_curve(*curve, h);
                hash_paint(v.fill, h);
                h.write_u8(static_cast<uint8_t>(v.fill_rule));
                h.write_u8(v.stroke ? 1 : 0);
                if (v.stroke) hash_fixed_stroke(*v.stroke, h);
            } else if constexpr (std::is_same_v<T, ImageItem>) {
                // The image brings its own cached digest. The size is added here because it
                // belongs to the placed item, and one image may be placed at several sizes.
                h.write_hash128(v.image->hash());
                hash_size(v.size, h);
            } else if constexpr (std::is_same_v<T, LinkItem>) {
                h.write_u8(static_cast<uint8_t>(v.destination.index()));
                if (auto* url = std::get_if<Url>(&v.destination)) h.write_str(url->view());
                if (auto* pos = std::get_if<PagedPosition>(&v.destination)) {
                    h.write_len(pos->page);
                    hash_point(pos->point, h);
                }
                if (auto* loc = std::get_if<Location>(&v.destination)) {
                    h.write_u64(loc->lo);
                    h.write_u64(loc->hi);
                }
                hash_size(v.size, h);
            } else {
                // The remaining alternative is a tag. A new item type without a branch of its own
                // would end up here and not fit `tag_hash`.
                tag_hash(v, h);
            }
        },
        item);
}

} // namespace

// The digest sits on the list and not on the frame, so frames that share a list share it too, even
// with different sizes. `frame_items_make_mut` clears it.
Hash128 frame_items_hash(const FrameItems& items) {
    return items.hash.get_or_compute([&] { return hash_list(items.items); });
}

// Size, baseline and kind are written directly and not cached, because they can change while the
// list stays as it is: a resize with start alignment changes just the size.
void frame_hash(const Frame& frame, Sip13Hasher128& h) {
    hash_size(frame.size, h);
    h.write_u64(frame.baseline ? 1 : 0);
    if (frame.baseline) frame.baseline->hash(h);
    h.write_hash128(frame_list_hash(frame));
    h.write_u64(static_cast<uint64_t>(frame.kind));
}

// ---------------------------------------------------------------------------
// Debug forms

namespace {

// The pretty form prints the whole 128-bit location in decimal, the plain form just its lowest 16
// bits, so different locations can look alike there. A low half of 0x12345 prints as 9029, which
// is 0x2345.
void debug_location(Location loc, DebugFormatter& f) {
    std::string out = "Location(";
    if (f.pretty()) {
        const unsigned __int128 whole = (static_cast<unsigned __int128>(loc.hi) << 64) | loc.lo;
        std::string digits;
        unsigned __int128 rest = whole;
        // `std::to_string` has no 128-bit form, so the digits are made by hand. Remainders come
        // lowest digit first and are put in front: 305 gives 5, then 05, then 305. The test stands
        // at the end so that zero still prints one digit.
        do {
            digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(rest % 10)));
            rest /= 10;
        } while (rest != 0);
        out += digits;
    } else {
        out += std::to_string(loc.lo & 0xffff);
    }
    out += ")";
    f.write(out);
}

// Unlike the hash, this prints just the points an item's kind uses, so curves that print alike may
// still hash differently.
void debug_curve(const Curve& curve, DebugFormatter& f) {
    auto list = f.list();
    for (const CurveItem& item : curve.items) {
        list.entry([&] {
            switch (item.kind) {
            case CurveItemKind::Move: {
                auto t = f.tuple("Move");
                t.entry([&] { debug_point(item.end, f); });
                t.finish();
                break;
            }
            case CurveItemKind::Line: {
                auto t = f.tuple("Line");
                t.entry([&] { debug_point(item.end, f); });
                t.finish();
                break;
            }
            case CurveItemKind::Cubic: {
                auto t = f.tuple("Cubic");
                t.entry([&] { debug_point(item.control1, f); });
                t.entry([&] { debug_point(item.control2, f); });
                t.entry([&] { debug_point(item.end, f); });
                t.finish();
                break;
            }
            case CurveItemKind::Close: f.write("Close"); break;
            }
        });
    }
    list.finish();
}

void debug_option_paint(const std::optional<Paint>& p, DebugFormatter& f) {
    if (!p) {
        f.write("None");
        return;
    }
    auto t = f.tuple("Some");
    t.entry([&] { debug_value(p->value(), f); });
    t.finish();
}

void debug_shape(const Shape& shape, DebugFormatter& f) {
    auto s = f.struct_("Shape");
    s.field("geometry", [&] {
        if (auto* line = std::get_if<LineGeometry>(&shape.geometry)) {
            auto t = f.tuple("Line");
            t.entry([&] { debug_point(line->to, f); });
            t.finish();
        } else if (auto* rect = std::get_if<Size>(&shape.geometry)) {
            auto t = f.tuple("Rect");
            t.entry([&] { debug_size(*rect, f); });
            t.finish();
        } else {
            // The remaining alternative is a curve; `std::get` would throw on another one.
            auto t = f.tuple("Curve");
            t.entry([&] { debug_curve(std::get<Curve>(shape.geometry), f); });
            t.finish();
        }
    });
    s.field("fill", [&] { debug_option_paint(shape.fill, f); });
    s.field("fill_rule", [&] { f.write(shape.fill_rule == FillRule::NonZero ? "NonZero" : "EvenOdd"); });
    s.field("stroke", [&] {
        if (!shape.stroke) {
            f.write("None");
            return;
        }
        auto t = f.tuple("Some");
        t.entry([&] { debug_fixed_stroke(*shape.stroke, f); });
        t.finish();
    });
    s.finish();
}

void debug_image(const Image& image, DebugFormatter& f) {
    // Indexed by the number of the image's kind, so the names must stay in the order of that
    // enumeration.
    static constexpr std::string_view kKinds[] = {"Raster", "Svg", "Pdf"};
    auto s = f.struct_("Image");
    s.field("kind", [&] { f.write(kKinds[static_cast<int>(image.kind())]); });
    const auto number = [&](double v) {
        std::string out;
        append_number(out, v, true);
        f.write(out);
    };
    s.field("width", [&] { number(image.width()); });
    s.field("height", [&] { number(image.height()); });
    s.field("alt", [&] {
        if (!image.alt) {
            f.write("None");
            return;
        }
        auto t = f.tuple("Some");
        t.entry([&] { f.write_quoted(image.alt->view()); });
        t.finish();
    });
    // Auto stands alone, while the other settings are wrapped as Custom(..). Anything but Auto and
    // Smooth prints as Pixelated.
    s.field("scaling", [&] {
        if (image.scaling == ImageScaling::Auto) {
            f.write("Auto");
            return;
        }
        auto t = f.tuple("Custom");
        t.entry([&] { f.write(image.scaling == ImageScaling::Smooth ? "Smooth" : "Pixelated"); });
        t.finish();
    });
    s.finish();
}

// Web addresses are quoted, positions give page and point, and the remaining alternative is a
// location in the document.
void debug_destination(const Destination& d, DebugFormatter& f) {
    if (auto* url = std::get_if<Url>(&d)) {
        auto t = f.tuple("Url");
        t.entry([&] { f.write_quoted(url->view()); });
        t.finish();
    } else if (auto* pos = std::get_if<PagedPosition>(&d)) {
        auto t = f.tuple("Position");
        t.entry([&] {
            auto s = f.struct_("PagedPosition");
            s.field("page", [&] { f.write(std::to_string(pos->page)); });
            s.field("point", [&] { debug_point(pos->point, f); });
            s.finish();
        });
        t.finish();
    } else {
        auto t = f.tuple("Location");
        t.entry([&] { debug_location(std::get<Location>(d), f); });
        t.finish();
    }
}

// An end tag prints its own location but not its key.
void debug_tag(const Tag& tag, DebugFormatter& f) {
    if (tag.kind == Tag::Kind::End) {
        auto t = f.tuple("End");
        t.entry([&] { debug_location(tag.location, f); });
        t.finish();
        return;
    }
    // A start tag's location is read from the element's header, as `Tag::start` does not fill in
    // the tag's own. An element without one cannot be printed and faults.
    const BlockHeader& header = tag.element->header();
    if (!header.location_present) glyve_fault("a start tag's element has no location");
    auto t = f.tuple("Start");
    t.entry([&] { f.write(tag.element->elem().name); });
    t.entry([&] { debug_location(header.location, f); });
    t.finish();
}

} // namespace

// A short form and not a full dump: positions are left out, a text shows just its string, and a
// group shows its frame without transform, clip, label or parent.
void frame_item_debug(const FrameItem& item, DebugFormatter& f) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, GroupItem>) {
                f.write("Group ");
                frame_debug(v.frame, f);
            } else if constexpr (std::is_same_v<T, TextItem>) {
                auto t = f.tuple("Text");
                t.entry([&] { f.write_quoted(v.text.view()); });
                t.finish();
            } else if constexpr (std::is_same_v<T, Shape>) {
                debug_shape(v, f);
            } else if constexpr (std::is_same_v<T, ImageItem>) {
                debug_image(*v.image, f);
            } else if constexpr (std::is_same_v<T, LinkItem>) {
                auto t = f.tuple("Link");
                t.entry([&] { debug_destination(v.destination, f); });
                t.finish();
            } else {
                debug_tag(v, f);
            }
        },
        item);
}

// Prints the items in list order and leaves out size and baseline, so equal output does not mean
// equal frames. Groups lead back here through `frame_item_debug`.
void frame_debug(const Frame& frame, DebugFormatter& f) {
    f.write("Frame ");
    auto list = f.list();
    for (const PositionedItem& entry : frame_items(frame)) list.entry([&] { frame_item_debug(entry.second, f); });
    list.finish();
}

// Computed on the first call and then kept. Nothing here clears it, so the alternative text and
// the scaling must be settled before the image is first hashed.
Hash128 Image::hash() const {
    return hash_.get_or_compute([&] {
        Sip13Hasher128 h;
        h.write_u8(static_cast<uint8_t>(kind()));
        h.write_hash128(data->hash128());
        h.write_u8(alt ? 1 : 0);
        if (alt) h.write_str(alt->view());
        h.write_u8(static_cast<uint8_t>(scaling));
        return h.finish128();
    });
}

} // namespace glyve
