// Frames: item insertion, placing child frames (inlining or grouping),
// wrapping, hiding, moving and resizing, copy on write of shared lists, the
// cached hash across threads, Debug forms; and regions.
#include "glyve-library/src/foundations/frame.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve-utils/src/fault.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::frame_test {
namespace {

Point at(double x, double y) { return Point{Abs::pt(x), Abs::pt(y)}; }
Size size(double w, double h) { return Size{Abs::pt(w), Abs::pt(h)}; }

FrameItem text(std::string_view t) {
    // The run carries no glyphs, so a test tells items apart by their text in the Debug form or by
    // their position.
    return TextItem{Font(Hash128{1, 2}),          Abs::pt(10), *Paint::from_value(Value(Color(ProcessColor::rgb(0, 0, 0)))),
                    std::nullopt,
                    Lang{},    std::nullopt, Str(t), {}};
}

// Makes a start tag for a text element at a chosen location. The id is the location's first word,
// so tags with different ids print differently as long as their low 16 bits differ.
FrameItem start_tag(uint64_t id) {
    Content elem = text_content_new(Str("x"));
    // The location is written into the element's own header, so the content is made unique first;
    // a write through a shared header would reach other holders.
    BlockHeader& header = content_make_unique(elem);
    header.location_present = 1;
    header.location = Location{id, 0};
    return Tag::start(std::move(elem), false);
}

// A frame of `n` text items "0", "1", ... at (i pt, 0).
Frame texts(int n, FrameKind kind = FrameKind::Soft) {
    // The size stays 10 by 10 whatever `n` is, so frames with different counts differ in their
    // items alone. With `n` at 0 nothing is pushed and the frame holds no list, which the
    // empty-parent cases rely on.
    Frame f = frame_new(size(10, 10), kind);
    for (int i = 0; i < n; ++i) frame_push(f, at(i, 0), text(std::to_string(i)));
    return f;
}

std::string debug(const Frame& f) {
    DebugFormatter d;
    frame_debug(f, d);
    return d.take();
}

// Runs the frame through a fresh hasher. This also fills the digest slot of the item list, so a
// later write that failed to clear it would show up as an unchanged hash.
Hash128 hash(const Frame& f) {
    Sip13Hasher128 h;
    frame_hash(f, h);
    return h.finish128();
}

// The x positions in drawing order, so one comparison checks both where the items are and how they
// are layered.
std::vector<double> xs(const Frame& f) {
    std::vector<double> out;
    for (const PositionedItem& item : frame_items(f)) out.push_back(item.first.x.to_pt());
    return out;
}

TEST(Frames, NewFramesAreFiniteEmptyAndAllocateNothing) {
    const Frame f = frame_new(size(1, 2));
    EXPECT_TRUE(frame_is_empty(f));
    EXPECT_FALSE(f.items);
    EXPECT_FALSE(f.baseline);
    EXPECT_EQ(f.kind, FrameKind::Soft);
    try {
        (void)frame_new(Size{Abs::from_raw(INFINITY), Abs::zero()});
        // Reached when nothing was thrown; the fault has to come from `frame_new` itself, before a
        // frame with that size exists.
        FAIL() << "an infinite frame was made";
    } catch (const EngineFault& fault) {
        EXPECT_STREQ(fault.what(), "assertion failed: size.is_finite()");
    }
    // An empty frame hashes like one whose list was emptied.
    Frame emptied = texts(1);
    // After the clear this frame still holds a list, though an empty one, while a new frame holds
    // a null pointer. Both are 10 by 10, so the hashes match only if null and empty lists hash
    // alike.
    frame_items_make_mut(emptied).clear();
    EXPECT_EQ(hash(frame_new(size(10, 10))), hash(emptied));
}

TEST(Frames, PushPrependAndCopyOnWrite) {
    Frame f = texts(2);
    const Hash128 before = hash(f);
    // Taken after the hash was computed, so both frames share a list whose digest is already
    // filled. The prepend below must clone it without that digest; the push then finds the list
    // unique and can write in place.
    const Frame copy = f;
    frame_prepend(f, at(9, 9), text("first"));
    frame_push(f, at(8, 8), text("last"));
    EXPECT_EQ(debug(f), R"(Frame [Text("first"), Text("0"), Text("1"), Text("last")])");
    EXPECT_EQ(debug(copy), R"(Frame [Text("0"), Text("1")])");
    EXPECT_NE(hash(f), before);
    EXPECT_EQ(hash(copy), before);
    EXPECT_FALSE(f.items == copy.items);
}

TEST(Frames, PushFrameInlinesOrGroups) {
    const struct {
        int parent_items;
        int child_items;
        FrameKind kind;
        std::size_t want_items; // in the parent afterwards
        bool grouped;
    } rows[] = {
        {1, 5, FrameKind::Soft, 6, false}, {1, 6, FrameKind::Soft, 2, true}, {0, 6, FrameKind::Soft, 6, false},
        {0, 1, FrameKind::Hard, 1, true},  {2, 1, FrameKind::Hard, 3, true}, {2, 0, FrameKind::Soft, 2, false},
    };
    // The rows sit on both sides of the limit: 5 soft items join 1 to make 6, while 6 become one
    // group beside it, making 2. An empty parent takes all 6, a hard child is grouped even into an
    // empty parent, and an empty soft child adds nothing.
    for (const auto& row : rows) {
        Frame parent = texts(row.parent_items);
        frame_push_frame(parent, at(100, 0), texts(row.child_items, row.kind));
        ASSERT_EQ(frame_items(parent).size(), row.want_items) << row.parent_items << " " << row.child_items;
        // `back()` needs a non-empty list, so a row must expect at least one item; the assertion
        // above stops the test before this if the count is off. For the empty child, the last item
        // is the parent's own text.
        const PositionedItem& last = frame_items(parent).back();
        EXPECT_EQ(std::holds_alternative<GroupItem>(last.second), row.grouped);
        if (row.grouped) {
            EXPECT_EQ(last.first, at(100, 0));
            EXPECT_TRUE(std::get<GroupItem>(last.second).transform.is_identity());
        } else if (row.child_items > 0) {
            // The child's last item sits at x = count - 1, so 5 items pushed at 100 end at 104.
            EXPECT_EQ(last.first.x.to_pt(), 100 + row.child_items - 1); // shifted
        }
    }
}

TEST(Frames, AdoptionThenCopyOnWriteLeavesTheChildAlone) {
    const Frame child = texts(3);
    Frame parent = frame_new(size(10, 10));
    // The child is passed by value and `child` keeps its own reference, so the adopted list has
    // two holders and the next push has to clone it.
    frame_push_frame(parent, Point::zero(), child);
    EXPECT_TRUE(parent.items == child.items);
    frame_push(parent, at(5, 5), text("more"));
    EXPECT_EQ(frame_items(child).size(), 3u);
    EXPECT_EQ(frame_items(parent).size(), 4u);

    // A shared child inlined at a middle layer is cloned, not moved.
    Frame host = texts(2);
    // Layer 1 lies between the host's items at 0 and 1, so the child's 0, 1, 2 land there as 50,
    // 51, 52 and the host's second item moves to the end.
    frame_inline(host, 1, at(50, 0), child);
    EXPECT_EQ(xs(host), (std::vector<double>{0, 50, 51, 52, 1}));
    EXPECT_EQ(xs(child), (std::vector<double>{0, 1, 2}));

    // Inlining an empty child keeps the parent's cached hash.
    const Hash128 h = frame_items_hash(*host.items);
    frame_inline(host, 0, at(1, 1), frame_new(size(1, 1)));
    // Reads the slot itself: calling `frame_items_hash` would recompute the same value and hide
    // that the digest had been dropped.
    EXPECT_EQ(host.items->hash.get(), std::optional<Hash128>(h));
}

TEST(Frames, Wrapping) {
    Frame empty = frame_new(size(4, 4));
    frame_transform(empty, Transform::scale(Ratio::of(2), Ratio::of(2)));
    frame_clip(empty, Curve{});
    frame_set_parent(empty, Location{1, 1}, true);
    EXPECT_TRUE(frame_is_empty(empty));
    // A label wraps even an empty frame.
    frame_label(empty, Label::intern("x"));
    ASSERT_EQ(frame_items(empty).size(), 1u);
    EXPECT_EQ(std::get<GroupItem>(frame_items(empty)[0].second).label, std::optional<Label>(Label::intern("x")));
    EXPECT_EQ(empty.size, size(4, 4));

    Frame f = texts(2);
    f.baseline = Abs::pt(3);
    const Transform t = Transform::translate(Abs::pt(1), Abs::pt(2));
    frame_transform(f, t);
    // Each wrap adds a group around what is there, so the later call ends up outermost: the parent
    // link outside, the transform inside, and the two texts inside that.
    frame_set_parent(f, Location{7, 0}, true);
    EXPECT_EQ(f.size, size(10, 10));
    EXPECT_EQ(f.baseline, std::optional<Abs>(Abs::pt(3)));
    ASSERT_EQ(frame_items(f).size(), 1u);
    const auto& outer = std::get<GroupItem>(frame_items(f)[0].second);
    EXPECT_EQ(frame_items(f)[0].first, Point::zero());
    ASSERT_TRUE(outer.parent);
    EXPECT_EQ(outer.parent->location, (Location{7, 0}));
    // A wrap sets its one field and leaves the rest at their defaults, so the transform must not
    // be repeated on the outer group.
    EXPECT_TRUE(outer.transform.is_identity());
    const auto& inner = std::get<GroupItem>(frame_items(outer.frame)[0].second);
    EXPECT_EQ(inner.transform, t);
    EXPECT_EQ(frame_items(inner.frame).size(), 2u);
}

TEST(Frames, AGroupKeepsItsTransformBitForBit) {
    GroupTransform identity = Transform::identity();
    EXPECT_TRUE(identity.is_identity());
    EXPECT_EQ(identity.get(), Transform::identity());
    // Equal to the identity, yet other bits: kept as they are, so the
    // group hashes and prints as it was made.
    const GroupTransform negative_zero = Transform::translate(Abs::pt(-0.0), Abs::zero());
    // -0.0 == 0.0, so a test by value would take this for the identity and lose the sign; the
    // choice has to look at the bits.
    EXPECT_FALSE(negative_zero.is_identity());
    EXPECT_TRUE(std::signbit(negative_zero.get().tx.to_raw()));
    identity = Transform::scale(Ratio::of(2), Ratio::of(1));
    EXPECT_EQ(identity.get().sx, Ratio::of(2));
    // Assigning the identity over a held transform must drop the held value, since `is_identity`
    // asks whether one is held.
    identity = Transform::identity();
    EXPECT_TRUE(identity.is_identity());
}

TEST(Frames, HidingKeepsTagsOnly) {
    Frame text_group = texts(2);
    Frame tag_group = texts(1);
    frame_push(tag_group, at(1, 1), start_tag(0x12345));
    Frame f = frame_new(size(10, 10));
    frame_push(f, Point::zero(), text("drawn"));
    // Holds text alone, so hiding removes the whole group; the next one survives because of the
    // tag inside it.
    frame_push(f, Point::zero(), FrameItem(GroupItem{text_group, Transform::identity(), {}, {}, {}}));
    frame_push(f, Point::zero(), FrameItem(GroupItem{tag_group, Transform::identity(), {}, {}, {}}));
    frame_push(f, Point::zero(), FrameItem(LinkItem{Destination(*url_new(Str("https://x"))), size(1, 1)}));
    frame_push(f, Point::zero(), start_tag(2));
    // Debug shows the low 16 bits of a location's id: 0x12345 prints as 0x2345, which is 9029.
    EXPECT_EQ(debug(f), R"(Frame [Text("drawn"), Group Frame [Text("0"), Text("1")], Group Frame [Text("0"), Start(text, Location(9029))], Link(Url("https://x")), Start(text, Location(2))])");
    // Shares the outer list, as `tag_group` shares the list inside its group, so hiding has to
    // clone at both levels to leave the other holders alone.
    const Frame shared = f;
    frame_hide(f);
    EXPECT_EQ(debug(f), R"(Frame [Group Frame [Start(text, Location(9029))], Start(text, Location(2))])");
    const Hash128 once = hash(f);
    frame_hide(f);
    EXPECT_EQ(hash(f), once);
    // Neither the other holder nor the group's own frame changed.
    EXPECT_EQ(frame_items(shared).size(), 5u);
    EXPECT_EQ(frame_items(tag_group).size(), 2u);
}

TEST(Frames, TranslateAndResize) {
    Frame f = texts(2);
    f.baseline = Abs::pt(4);
    const Hash128 h = hash(f);
    frame_translate(f, at(3, -2));
    EXPECT_EQ(f.baseline, std::optional<Abs>(Abs::pt(2)));
    // Moving back restores every position and the baseline, so the hash must return to `h` even
    // though the writes cleared the cached digest in between.
    frame_translate(f, at(-3, 2));
    EXPECT_EQ(hash(f), h);

    using R = ResolvedAlignment;
    // Growing the width from 10 to 20 leaves 10 to spare: centre takes half, end takes it all,
    // start none.
    const struct {
        R x;
        Point offset;
    } rows[] = {{R::Center, at(5, 0)}, {R::End, at(10, 0)}, {R::Start, at(0, 0)}};
    for (const auto& row : rows) {
        Frame g = texts(1);
        g.baseline = Abs::pt(4);
        // The vertical alignment is start, so the 20 of spare height moves nothing and the
        // baseline stays at 4.
        EXPECT_EQ(frame_resize(g, size(20, 30), Axes<R>{row.x, R::Start}), row.offset);
        EXPECT_EQ(g.size, size(20, 30));
        EXPECT_EQ(frame_items(g)[0].first, row.offset);
        EXPECT_EQ(g.baseline, std::optional<Abs>(Abs::pt(4)));
    }
    Frame same = texts(1);
    // With the target equal to the present size there is nothing to spare, so even end alignment
    // gives a zero offset.
    EXPECT_EQ(frame_resize(same, size(10, 10), Axes<R>{R::End, R::End}), Point::zero());
}

TEST(Frames, ShapesHashAndShowTheirStroke) {
    // Builds the same shape each time apart from stroke and span, so a difference between two
    // hashes comes from those arguments.
    const auto framed = [](std::optional<FixedStroke> stroke, Span span) {
        Shape shape;
        shape.geometry = size(4, 2);
        shape.stroke = std::move(stroke);
        shape.span = span;
        Frame f = frame_new(size(10, 10));
        frame_push(f, Point::zero(), shape);
        return f;
    };
    FixedStroke thick;
    thick.thickness = Abs::pt(2);
    FixedStroke dashed;
    dashed.dash = FixedDashPattern{{{false, Abs::pt(1)}}, Abs::zero()};
    const Hash128 none = hash(framed(std::nullopt, Span::detached()));
    const Hash128 one = hash(framed(FixedStroke{}, Span::detached()));
    EXPECT_NE(none, one);
    EXPECT_NE(one, hash(framed(thick, Span::detached())));
    EXPECT_NE(one, hash(framed(dashed, Span::detached())));
    // Spans are where a shape came from, not what it draws.
    EXPECT_EQ(one, hash(framed(FixedStroke{}, Span::from_raw(0x0001'0000'0000'0002ull))));
    // The stroke is held apart from the shape, yet it must print as its value inside `Some`, not
    // as a pointer.
    EXPECT_NE(debug(framed(FixedStroke{}, Span::detached())).find("stroke: Some(FixedStroke {"), std::string::npos);
}

TEST(Regions, CanProgress) {
    Regions one = Regions::one(size(10, 20), Axes<bool>{true, false});
    EXPECT_FALSE(regions_can_progress(one));
    // A `last` equal to the current height of 20 offers no progress, while 30 does.
    one.last = Abs::pt(20);
    EXPECT_FALSE(regions_can_progress(one));
    one.last = Abs::pt(30);
    EXPECT_TRUE(regions_can_progress(one));
    Regions backlog = Regions::one(size(10, 20), Axes<bool>{false, false});
    // A backlog entry counts as progress even at the same height of 20, unlike an equal `last`.
    backlog.backlog.push_back(Abs::pt(20));
    EXPECT_TRUE(regions_can_progress(backlog));
}

} // namespace
} // namespace glyve::frame_test
