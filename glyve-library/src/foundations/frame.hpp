#pragma once
// `Frame`: the output of layout. A rectangle of fixed, finite size with an
// optional baseline, a kind (soft frames may be merged into their parent,
// hard ones stay a unit) and a shared list of positioned items in drawing
// order, later items above earlier ones.
//
// The item list is counted and shared: copying a frame or placing it into a
// group copies one reference. It carries a cached 128-bit hash (the number of
// items, then each item's position and item), so memoised layout keyed on
// frames hashes each list once. Every write goes through
// `frame_items_make_mut`, which writes in place when the list is unique and
// otherwise clones every entry into a fresh list, clearing the cached hash
// either way; a frame referenced elsewhere therefore never changes behind
// another holder's back, and shared lists may be read from any thread.
//
// A frame without items holds no list until its first write, so the empty
// frames layout makes in passing cost no allocation.
//
// Hashing a frame writes its size, its baseline option, the items' hash and
// its kind. A non-finite size is a program fault ("assertion failed:
// size.is_finite()"): layouters check their sizes first and report their own
// diagnostics.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/image_format.hpp"
#include "glyve-library/src/foundations/image_kind.hpp"
#include "glyve-library/src/foundations/label.hpp"
#include "glyve-library/src/foundations/lang.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/foundations/stroke.hpp"
#include "glyve-library/src/foundations/url.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/text/font.hpp"
#include "glyve-library/src/visualize/curve.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/cow_vec.hpp"
#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/held.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

class DebugFormatter;
struct FrameItems;

enum class FrameKind : uint8_t { Soft = 0, Hard = 1 };

struct Frame {
    Size size;
    std::optional<Abs> baseline;
    FrameKind kind = FrameKind::Soft;
    // Null while the frame has no items.
    IntrusivePtr<FrameItems> items;
};

// A link from grouped contents to their logical parent element; the flag
// is the caller's and is carried through.
struct GroupParent {
    Location location;
    bool flag = false;
};

// A group's transform: held apart unless it is the identity, which most
// groups have (they only place a frame). Reads as a `const Transform&`.
class GroupTransform {
public:
    GroupTransform() noexcept = default;
    GroupTransform(const Transform& t) { *this = t; } // implicit, as the Transform it stands for
    GroupTransform& operator=(const Transform& t);

    const Transform& get() const noexcept;
    operator const Transform&() const noexcept { return get(); }
    bool is_identity() const noexcept { return !held_; }
    void hash(Sip13Hasher128& h) const noexcept { get().hash(h); }

private:
    HeldOptional<Transform> held_;
};

// The transform, the clip, the parent and the strokes below are held apart:
// they are rare and large, and inline they made every item of every frame
// 216 bytes.
struct GroupItem {
    Frame frame;
    GroupTransform transform;
    HeldOptional<Curve> clip;
    std::optional<Label> label;
    HeldOptional<GroupParent> parent;
};

// One positioned glyph: its id, advances and offsets in ems (justification
// already added), the bytes of the run's text it stands for (relative to the
// text's start, saturated at 65535), and the source span of its first byte
// with the offset inside that span.
struct Glyph {
    uint16_t id = 0;
    Em x_advance;
    Em x_offset;
    Em y_advance;
    Em y_offset;
    uint16_t range_start = 0;
    uint16_t range_end = 0;
    Span span = Span::detached();
    uint16_t span_offset = 0;
};

// A shaped text run in one font instance at one size, filled and optionally
// stroked. The glyphs are shared: a frame placed into another copies its
// items whenever its list is shared (every cached layout's is), and a page's
// glyphs would otherwise be copied again at each level they pass through.
struct TextItem {
    Font font;
    Abs size;
    Paint fill;
    HeldOptional<FixedStroke> stroke;
    Lang lang;
    std::optional<Region> region;
    Str text;
    CowVec<Glyph> glyphs;
};

enum class FillRule : uint8_t { NonZero, EvenOdd };

// A line from the origin to a point, a rectangle of a size at the origin,
// or a curve.
struct LineGeometry {
    Point to;
};
using Geometry = std::variant<LineGeometry, Size, Curve>;

// A drawn shape: its geometry filled and then outlined, and the source
// span it came from (not hashed, like a glyph's).
struct Shape {
    Geometry geometry;
    std::optional<Paint> fill;
    FillRule fill_rule = FillRule::NonZero;
    HeldOptional<FixedStroke> stroke;
    Span span = Span::detached();
};

// A loaded image as frames carry it: shared, never changed after it is
// made. The hash is filled on first use, possibly by several layout
// workers at once, hence the slot.
struct Image : Counted {
    Image(Rc<const ImageKindData> data, std::optional<Str> alt, ImageScaling scaling)
        : data(std::move(data)), alt(std::move(alt)), scaling(scaling) {}

    Rc<const ImageKindData> data;
    std::optional<Str> alt;
    ImageScaling scaling = ImageScaling::Auto;

    ImageKind kind() const noexcept { return data->kind(); }
    double width() const noexcept { return data->width(); }
    double height() const noexcept { return data->height(); }
    std::optional<double> dpi() const noexcept { return data->dpi(); }
    // The kind, the record's hash, the alternative text, the scaling.
    Hash128 hash() const;

private:
    HashSlot128 hash_;
};

struct ImageItem {
    IntrusivePtr<Image> image;
    Size size;
    // The image element's; not hashed, like a shape's.
    Span span = Span::detached();
};

// Where a link leads: a URL, a position on a page, or an element.
using Destination = std::variant<Url, PagedPosition, Location>;

struct LinkItem {
    Destination destination;
    Size size;
};

// An introspection tag: the start of a located element (holding it, with
// its two marks) or its end (holding its location and the element's key).
struct Tag {
    enum class Kind : uint8_t { Start, End };
    Kind kind = Kind::Start;
    std::optional<Content> element; // Start
    bool introspectable = true;     // Start: the first mark
    bool tagged = false;            // Start: set exactly for AlwaysTagged elements
    Location location;              // End
    Hash128 key;                    // End: the element's 128-bit hash

    static Tag start(Content element, bool tagged);
    static Tag end(Location location, Hash128 key) {
        Tag t;
        t.kind = Kind::End;
        t.location = location;
        t.key = key;
        return t;
    }
};

// The tag's words in frame and tag-element hashes.
void tag_hash(const Tag& tag, Sip13Hasher128& h);

// In this order: group, text, shape, image, link, tag.
using FrameItem = std::variant<GroupItem, TextItem, Shape, ImageItem, LinkItem, Tag>;
using PositionedItem = std::pair<Point, FrameItem>;

struct FrameItems : Counted {
    std::vector<PositionedItem> items;
    HashSlot128 hash;

    FrameItems() = default;
    // A clone: every entry copied (`frame_item_clone`), the digest dropped.
    // Out of line, like the destructor: copying and destroying the item
    // variant instantiates every item type's members, which would otherwise
    // be compiled again in each of the hundreds of sources that hold frames.
    FrameItems(const FrameItems& o);
    ~FrameItems();
};

// ---------------------------------------------------------------------------
// Operations

// A frame of a finite size with no items and no baseline.
Frame frame_new(Size size, FrameKind kind = FrameKind::Soft);

// The advances of the glyphs summed in order from -0.0 (a NaN sum counts 0),
// times the size; a result that is not finite is 0.
Abs text_item_width(const TextItem& item) noexcept;
// `a` becomes the larger of the two; lengths are never NaN here.
inline void abs_set_max(Abs& a, Abs b) noexcept {
    if (b.to_raw() > a.to_raw()) a = b;
}
// The items, read-only (empty for a frame that holds no list).
std::span<const PositionedItem> frame_items(const Frame& frame) noexcept;
bool frame_is_empty(const Frame& frame) noexcept;
// Unique, writable access to the list; clears its cached hash.
std::vector<PositionedItem>& frame_items_make_mut(Frame& frame);
// An independent copy of one entry (shared parts counted up).
PositionedItem frame_item_clone(const PositionedItem& item);

// Appends (drawn above all others) / inserts at the front (below all).
void frame_push(Frame& frame, Point pos, FrameItem item);
void frame_prepend(Frame& frame, Point pos, FrameItem item);
// Places a child: a soft child with at most 5 items, or any soft child into
// an empty parent, is inlined; anything else becomes one group.
void frame_push_frame(Frame& frame, Point pos, Frame child);
// Inserts the child's items at `layer` (at most the item count), shifted by
// `pos`; an empty parent at the origin adopts the child's list.
void frame_inline(Frame& frame, std::size_t layer, Point pos, Frame child);

// Wrap the contents into one group at (0, 0) that sets the one field; an
// empty frame stays as it is, except under a label, which queries must
// find wherever it is. Size and baseline never change.
void frame_set_parent(Frame& frame, Location location, bool flag);
void frame_clip(Frame& frame, Curve clip);
void frame_label(Frame& frame, Label label);
void frame_transform(Frame& frame, const Transform& transform);

// Removes everything drawn, keeping introspection tags (and the groups that
// still hold one), in order.
void frame_hide(Frame& frame);
// Moves every item and a set baseline.
void frame_translate(Frame& frame, Point offset);
// Takes `target` and moves the contents by the alignment; the offset.
Point frame_resize(Frame& frame, Size target, Axes<ResolvedAlignment> align);

// The items' cached hash, computed first when the slot is empty.
Hash128 frame_items_hash(const FrameItems& items);
void frame_hash(const Frame& frame, Sip13Hasher128& h);

// "Frame [item, ...]"; positions are not written.
void frame_debug(const Frame& frame, DebugFormatter& f);
void frame_item_debug(const FrameItem& item, DebugFormatter& f);

} // namespace glyve
