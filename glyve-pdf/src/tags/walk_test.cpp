// The tag walk over hand-built frames of real elements, its checks, the
// close rules and the figure placement, replayed on the tree alone (no
// content is drawn) and compared as groups.
#include "glyve-pdf/src/tags/walk.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-pdf/src/tags/close.hpp"
#include "glyve-pdf/src/tags/figures.hpp"
#include "glyve-pdf/src/tags/replay.hpp"
#include "glyve-pdf/src/tags/test_support.hpp"

namespace glyve::tags {
namespace walk_test {

using tags_test::child_groups;
using tags_test::elem;
using tags_test::kind_of;
using tags_test::located;
using tags_test::resolved;

// Kinds are compared by index alone, the number `count_kind` reads from `kind.index()`, so what a
// kind carries besides its type plays no part in an expectation.
template <class K>
constexpr std::size_t kKind = kind_index<K>;

// A frame of tags and groups in order.
struct Items {
    Frame frame = frame_new(Size{Abs::pt(100), Abs::pt(100)});
    // With `tagged` false the start tag does not take part in the walk, while the matching `end`
    // still does. That is how a test produces an end whose element opened nothing.
    Items& start(const Content& e, bool tagged = true) {
        Tag t = Tag::start(e, false);
        t.introspectable = tagged;
        frame_push(frame, Point::zero(), FrameItem(std::move(t)));
        return *this;
    }
    // An end tag refers to its element by location, so pass the same `Content` that was given to
    // `start`. A second element made from the same source text is no substitute.
    Items& end(const Content& e) {
        frame_push(frame, Point::zero(), FrameItem(Tag::end(e.header().location, Hash128{})));
        return *this;
    }
    // Without `parent` this is a plain nested frame. With one it is a logical child of the element
    // at that location, and the second member of `GroupParent` says whether it inherits. The frame
    // is taken by value, so a caller's `body.frame` is copied and later pushes to `body` do not
    // reach it.
    Items& group(Frame child, std::optional<GroupParent> parent = std::nullopt) {
        GroupItem g;
        g.frame = std::move(child);
        g.transform = Transform::identity();
        g.parent = parent;
        frame_push(frame, Point::zero(), FrameItem(std::move(g)));
        return *this;
    }
};

// The marker's body is empty because the test using it looks at the groups alone.
Content link() { return located(content_new<LinkMarker>(LinkMarker::Fields{content_empty_static(), Value::none()})); }

// The builder holds the PDF/UA-1 flag in two places. Both are set together, so code reading either
// one sees the same standard.
TagBuilder builder(bool ua1 = false) {
    TagBuilder b;
    b.options.ua1 = ua1;
    b.standards.ua1 = ua1;
    return b;
}

// Replays the whole log on the tree: every transition closes through
// `close_tree_group`; logical-child ends close the recorded group.
void replay_tree(TagBuilder& b) {
    // A single cursor moving forward is enough as long as `logical_pops` is ordered by position.
    // An entry whose position has already been passed would never match, and would block those
    // after it.
    std::size_t pop = 0;
    // Entry 0 is the state before the first step, so transitions start at 1. For one paragraph the
    // log is root, par, root: step 1 opens it and closes nothing, step 2 closes it.
    for (uint32_t p = 1; p < b.parents.size(); ++p) {
        // The end of a logical child closes the group recorded for it. The `continue` keeps the
        // same log entry from being counted as an ordinary transition as well, which could close
        // groups around the place the walk returns to.
        if (pop < b.logical_pops.size() && b.logical_pops[pop].position == p) {
            close_tree_group(b, b.logical_pops[pop++].group);
            continue;
        }
        if (b.parents[p] == b.parents[p - 1]) continue;
        const GroupId after = b.parents[p];
        // A move to a logical item from a group that is not its direct child is taken as entering
        // the logical child, and closes nothing. A move from a direct child is an end inside it
        // and goes on to be counted.
        if (is<kinds::LogicalItem>(b.groups[after].kind) && b.groups[b.parents[p - 1]].parent != after) continue;
        const std::optional<GroupCounts> counts = transition_counts(b, p);
        GroupId next = b.parents[p - 1];
        // Closes from the innermost group outwards: what `close_tree_group` returns is the group
        // the next round closes. Without counts the loop does not run.
        for (uint16_t i = 0; counts && i < counts->close; ++i) next = close_tree_group(b, next);
    }
}

// Keeps the order of `ids`, so comparing the result checks the order of siblings as well as their
// kinds.
std::vector<std::size_t> kinds_of(const TagBuilder& b, const std::vector<GroupId>& ids) {
    std::vector<std::size_t> out;
    for (GroupId id : ids) out.push_back(kind_of(b, id));
    return out;
}

// Counts over the whole group list rather than down from the root, so a group that no parent has
// among its children is counted too.
std::size_t count_kind(const TagBuilder& b, std::size_t kind) {
    std::size_t n = 0;
    for (const Group& g : b.groups.list) n += g.kind.index() == kind;
    return n;
}

// The builder is kept on failure as well, but its child lists are complete only when `result`
// holds no error, since the replay is skipped otherwise.
struct Walked {
    TagBuilder b;
    SourceResult<void> result = SourceResult<void>{};
};

// Each stage runs only if the one before succeeded, and `result` keeps the first failure.
// `finish_tag_walk` has to come before the replay, because closing a logical child needs the
// parent group it fills in.
Walked walk(const Frame& frame, bool ua1 = false) {
    Walked w{builder(ua1)};
    w.result = build_tag_tree(w.b, frame);
    if (w.result) w.result = finish_tag_walk(w.b);
    if (w.result) replay_tree(w.b);
    return w;
}

// Success reads as "ok", so a test expecting an error text fails with a readable difference
// instead of reading an error that is not there.
std::string first_message(const SourceResult<void>& r) {
    if (r) return "ok";
    return std::string(r.error()[0].message.view());
}

std::vector<std::string> hints_of(const SourceResult<void>& r) {
    std::vector<std::string> out;
    if (r) return out;
    for (const auto& h : r.error()[0].hints) out.emplace_back(h.text.view());
    return out;
}

// Compared as a whole list, so the number and order of the hints matter along with their wording.
const std::vector<std::string> kGroupingHints = {"this is probably caused by paragraph grouping",
                                                 "maybe you've used a `parbreak`, `colbreak`, or `pagebreak`"};

// The strong opens in the first paragraph and ends in the second. It ends up as three inline
// groups, one inside each paragraph and one between them, and PDF/UA-1 makes no difference here,
// unlike for the link further down.
TEST(TagWalk, StrongAcrossParagraphsSplitsTheStrongNotTheParagraphs) {
    for (const bool ua1 : {false, true}) {
        const Content p1 = elem("par[a]"), p2 = elem("par[b]"), s = elem("strong[x]");
        Items f;
        f.start(p1).start(s).end(p1).start(p2).end(s).end(p2);
        Walked w = walk(f.frame, ua1);
        ASSERT_TRUE(w.result) << first_message(w.result);
        // Counted over all groups, so a paragraph split in place of the strong would show up as a
        // third one.
        EXPECT_EQ(count_kind(w.b, kKind<kinds::Par>), 2u);
        const std::vector<GroupId> top = child_groups(w.b.groups, GroupId{});
        // The first paragraph, the continuation between the two (empty),
        // and the second.
        ASSERT_EQ(kinds_of(w.b, top),
                  (std::vector<std::size_t>{kKind<kinds::Par>, kKind<kinds::Inline>, kKind<kinds::Par>}));
        EXPECT_EQ(kinds_of(w.b, child_groups(w.b.groups, top[0])), std::vector<std::size_t>{kKind<kinds::Inline>});
        EXPECT_EQ(kinds_of(w.b, child_groups(w.b.groups, top[2])), std::vector<std::size_t>{kKind<kinds::Inline>});
        EXPECT_TRUE(w.b.groups[top[1]].children.empty());
    }
}

// The tags overlap in the same way in each case: the heading ends while `inner` is still open.
// What `inner` is and which standard applies decide between a repair and an error.
TEST(TagWalk, SplitFailuresAndRepairs) {
    struct Case {
        std::string name;
        std::string inner;  // opened inside the heading
        bool ua1;
        std::string message;  // "ok": closed and reopened
    };
    const std::string text = "invalid document structure, this element's PDF tag would be split up";
    const Case cases[] = {
        {"paragraph under PDF/UA-1", "par[p]", true, "PDF/UA-1 error: " + text},
        {"paragraph without a standard", "par[p]", false, "ok"},
        {"list without a standard", "list[l]", false, "error: " + text},
    };
    for (const Case& c : cases) {
        const Content h = elem("heading[T]"), inner = elem(c.inner);
        Items f;
        f.start(h).start(inner).end(h).end(inner);
        Walked w = walk(f.frame, c.ua1);
        if (c.message == "ok") {
            ASSERT_TRUE(w.result) << c.name << ": " << first_message(w.result);
            // The repair closes the paragraph along with the heading and continues it in a new one
            // at the top level, which `end(inner)` then closes. One paragraph element thus gives
            // two groups.
            const std::vector<GroupId> top = child_groups(w.b.groups, GroupId{});
            ASSERT_EQ(kinds_of(w.b, top), (std::vector<std::size_t>{kKind<kinds::Tag>, kKind<kinds::Par>})) << c.name;
            EXPECT_EQ(kinds_of(w.b, child_groups(w.b.groups, top[0])), std::vector<std::size_t>{kKind<kinds::Par>})
                << c.name;
            continue;
        }
        ASSERT_FALSE(w.result) << c.name;
        // Without a standard the message has no prefix at all.
        const std::string want = c.ua1 ? c.message : text;
        EXPECT_EQ(first_message(w.result), want) << c.name;
        // The error points at the element that would be split, not at the heading whose end tag
        // brought it up.
        EXPECT_EQ(w.result.error()[0].span, inner.span()) << c.name;
        EXPECT_EQ(hints_of(w.result), kGroupingHints) << c.name;
    }
}

TEST(TagWalk, LinkCutByAParagraphBoundary) {
    for (const bool ua1 : {true, false}) {
        const Content p1 = elem("par[a]"), p2 = elem("par[b]"), l = link();
        Items f;
        f.start(p1).start(l).end(p1).start(p2).end(l).end(p2);
        Walked w = walk(f.frame, ua1);
        if (ua1) {
            EXPECT_EQ(first_message(w.result),
                      "PDF/UA-1 error: invalid document structure, this element's PDF tag would be split up");
            EXPECT_EQ(hints_of(w.result), kGroupingHints);
            continue;
        }
        ASSERT_TRUE(w.result) << first_message(w.result);
        const std::vector<GroupId> top = child_groups(w.b.groups, GroupId{});
        ASSERT_EQ(top.size(), 3u);
        EXPECT_EQ(kinds_of(w.b, child_groups(w.b.groups, top[0])), std::vector<std::size_t>{kKind<kinds::Link>});
        EXPECT_EQ(kinds_of(w.b, child_groups(w.b.groups, top[2])), std::vector<std::size_t>{kKind<kinds::Link>});
        // One piece in each paragraph is required. The kind of the group between the paragraphs is
        // left open, hence a lower bound and not an exact count.
        EXPECT_GE(count_kind(w.b, kKind<kinds::Link>), 2u);
    }
}

// The log after the initial entry is: heading start 1, pad start 2, pad end 3, paragraph end 4,
// heading end 5. The paragraph's end takes an entry although its start did not, and it must not
// close the heading.
TEST(TagWalk, EndWithoutGroupAndUntaggedStartsChangeNothing) {
    const Content h = elem("heading[T]"), plain = elem("par[p]"), none = elem("pad[x]");
    Items f;
    f.start(h).start(none).end(none).start(plain, false).end(plain).end(h);
    TagBuilder b = builder();
    ASSERT_TRUE(build_tag_tree(b, f.frame));
    // One entry per counted tag (the untagged start is not one), the
    // heading's group throughout.
    ASSERT_EQ(b.parents.size(), 6u);
    for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(kind_of(b, b.parents[i]), kKind<kinds::Tag>) << i;
    EXPECT_EQ(b.parents[5], GroupId{});
    EXPECT_EQ(b.groups.size(), 2u);
    EXPECT_TRUE(finish_tag_walk(b));
}

// The entry's frame comes after the paragraph has closed, as at the bottom of a page, yet its
// group must end up below the reference inside that paragraph. The link between the two is the
// footnote's location.
TEST(TagWalk, FootnoteEntryBecomesTheFirstChildOfTheReference) {
    const Content p = elem("par[a]"), fn = elem("footnote[a]"), entry = elem("heading[n]");
    Items body;
    body.start(entry).end(entry);
    Items f;
    f.start(p).start(fn).end(fn).end(p).group(body.frame, GroupParent{fn.header().location, true});
    Walked w = walk(f.frame);
    ASSERT_TRUE(w.result) << first_message(w.result);
    const std::vector<GroupId> par = child_groups(w.b.groups, child_groups(w.b.groups, GroupId{})[0]);
    ASSERT_EQ(kinds_of(w.b, par), std::vector<std::size_t>{kKind<kinds::LogicalChild>});
    const std::vector<GroupId> carrier = child_groups(w.b.groups, par[0]);
    ASSERT_EQ(kinds_of(w.b, carrier), std::vector<std::size_t>{kKind<kinds::LogicalItem>}) << tag_tree_dump(w.b);
    EXPECT_EQ(kinds_of(w.b, child_groups(w.b.groups, carrier[0])), std::vector<std::size_t>{kKind<kinds::Tag>});
    // One group item with a parent logs exactly one logical-child end for the replay.
    EXPECT_EQ(w.b.logical_pops.size(), 1u) << tag_tree_dump(w.b);
}

// The steps are called one by one because `walk` would also replay the log and close the child,
// which has to be still unattached for the checks here.
TEST(TagWalk, InheritingChildOfAParentInsideAnArtifactStaysUnattached) {
    const Content hide = elem("hide[x]"), place = elem("place(top, float: true)[a]"), entry = elem("heading[n]");
    Items body;
    body.start(entry).end(entry);
    Items f;
    f.start(hide).start(place).end(place).end(hide).group(body.frame, GroupParent{place.header().location, true});
    TagBuilder b = builder();
    ASSERT_TRUE(build_tag_tree(b, f.frame));
    // Must run before the parent is changed by hand, since it sets the logical parent itself and
    // would overwrite the change.
    ASSERT_TRUE(finish_tag_walk(b));
    const GroupId child = b.logical_children.at(place.header().location)[0];
    // The carrier is not the one that would insert it: make the logical
    // parent the hide's group itself, which is inside an artifact.
    std::get<kinds::LogicalItem>(b.groups[child].kind).logical_parent = GroupId{1};
    close_tree_group(b, child);
    EXPECT_TRUE(b.groups[GroupId{1}].children.empty());
    // Not inheriting, it is attached all the same.
    std::get<kinds::LogicalItem>(b.groups[child].kind).inherit = false;
    // The same group is closed a second time with nothing but `inherit` changed, so the flag alone
    // accounts for the different outcome.
    close_tree_group(b, child);
    EXPECT_EQ(child_groups(b.groups, GroupId{1}), std::vector<GroupId>{child});
}

TEST(TagWalk, SavedEntriesContinueInTheNextLogicalChild) {
    const Content cell = elem("table.cell[a]"), s = elem("strong[x]");
    Items first, second;
    first.start(s);
    second.end(s);
    Items f;
    // The log runs: enter 1, strong start 2, leave 3, enter 4, strong end 5, leave 6. The strong
    // is saved at step 3 and taken up again at step 4, because both children name the same parent
    // location.
    f.group(first.frame, GroupParent{cell.header().location, false})
        .group(second.frame, GroupParent{cell.header().location, false});
    TagBuilder b = builder();
    ASSERT_TRUE(build_tag_tree(b, f.frame));
    EXPECT_TRUE(b.saved_entries.empty());
    EXPECT_TRUE(b.stack.empty());
    EXPECT_EQ(b.logical_children.at(cell.header().location).size(), 2u);
    // The second child starts with the strong current again.
    EXPECT_EQ(kind_of(b, b.parents[4]), kKind<kinds::Inline>);
    // The cell never opened here: its location is unknown.
    EXPECT_EQ(first_message(finish_tag_walk(b)).rfind("internal error: parent group", 0), 0u);
}

TEST(TagWalk, LeftOpenFailsAsNotProperlyClosed) {
    const Content h = elem("heading[T]");
    Items f;
    f.start(h);
    TagBuilder b = builder();
    // An open element is no error at this point, as a later page could still close it. Only
    // `finish_tag_walk` knows that no page follows.
    ASSERT_TRUE(build_tag_tree(b, f.frame));
    const SourceResult<void> r = finish_tag_walk(b);
    // `rfind` from position 0 gives 0 only if the message starts with this text. What follows
    // "occurred at" is not fixed by the test.
    EXPECT_EQ(first_message(r).rfind("internal error: tags weren't properly closed (occurred at ", 0), 0u)
        << first_message(r);
    EXPECT_EQ(hints_of(r), std::vector<std::string>{"please report this as a bug"});
}

TEST(TagWalk, AmbiguousLogicalParentUnderUa1) {
    for (const bool ua1 : {true, false}) {
        const Content fn = elem("footnote[a]");
        Items body;
        Items f;
        // Starting the same element twice gives two groups for one location, so the parent named
        // by the logical child is no longer unique.
        f.start(fn).end(fn).start(fn).end(fn).group(body.frame, GroupParent{fn.header().location, true});
        TagBuilder b = builder(ua1);
        ASSERT_TRUE(build_tag_tree(b, f.frame));
        const SourceResult<void> r = finish_tag_walk(b);
        if (!ua1) {
            EXPECT_TRUE(r);
            // Group 0 is the root, so group 1 comes from the first opening: without PDF/UA-1 the
            // first group at a location is the parent.
            EXPECT_EQ(std::get<kinds::LogicalItem>(b.groups[b.logical_children.at(fn.header().location)[0]].kind)
                          .logical_parent,
                      GroupId{1});
            continue;
        }
        EXPECT_EQ(first_message(r), "PDF/UA-1 error: ambiguous logical parent");
        EXPECT_EQ(hints_of(r), std::vector<std::string>{"please report this as a bug"});
    }
}

// The first two cases differ only in `alt`, which by itself changes the mode from None to Figure
// and keeps the caption out of the table.
TEST(TagWalk, FigureModesAndCaptions) {
    struct Case {
        std::string name;
        std::string figure;
        bool table;      // the body is one table (else one paragraph and a heading)
        FigureMode mode;
        bool caption_in_table;
    };
    const Case cases[] = {
        {"table body", "figure(table([a]), caption: [c])", true, FigureMode::None, true},
        {"alt text", "figure(table([a]), caption: [c], alt: \"t\")", true, FigureMode::Figure, false},
        {"two groups", "figure([a], caption: [c])", false, FigureMode::Div, false},
    };
    for (const Case& c : cases) {
        const Content fig = elem(c.figure), cap = elem("figure.caption[c]");
        const Content table = resolved("table([a])"), par = elem("par[p]"), h = elem("heading[h]");
        Items f;
        f.start(fig);
        if (c.table) {
            f.start(table).end(table);
        } else {
            f.start(par).end(par).start(h).end(h);
        }
        // The caption's tags come after the body, yet the checks expect its group in front, so its
        // final place does not follow from the walking order.
        f.start(cap).end(cap).end(fig);
        Walked w = walk(f.frame);
        ASSERT_TRUE(w.result) << c.name << ": " << first_message(w.result);
        // `walk` does not place captions. This separate step works on the finished tree, so it has
        // to follow a successful walk.
        place_figure_captions(w.b);
        ASSERT_EQ(w.b.figure_modes.size(), 1u);
        EXPECT_EQ(w.b.figure_modes[0], c.mode) << c.name;
        const std::vector<GroupId> top = child_groups(w.b.groups, GroupId{});
        ASSERT_EQ(kinds_of(w.b, top), std::vector<std::size_t>{kKind<kinds::FigureWrapper>}) << c.name;
        const std::vector<GroupId> wrapped = child_groups(w.b.groups, top[0]);
        if (c.caption_in_table) {
            ASSERT_EQ(kinds_of(w.b, wrapped), std::vector<std::size_t>{kKind<kinds::Figure>}) << c.name;
            const GroupId t = child_groups(w.b.groups, wrapped[0])[0];
            EXPECT_EQ(kinds_of(w.b, child_groups(w.b.groups, t)).front(), kKind<kinds::Caption>) << c.name;
            // The caption has moved into the table and must not stay listed with the figure too.
            EXPECT_TRUE(w.b.figures[FigureId{0}].captions.empty()) << c.name;
        } else {
            EXPECT_EQ(kinds_of(w.b, wrapped), (std::vector<std::size_t>{kKind<kinds::Caption>, kKind<kinds::Figure>}))
                << c.name;
        }
    }
}

TEST(TagWalk, DumpShowsGroupsAndChildren) {
    const Content p = elem("par[a]");
    Items f;
    f.start(p).end(p);
    Walked w = walk(f.frame);
    ASSERT_TRUE(w.result);
    // Nothing is drawn here, so a content reference is added by hand. `ContentId{0, 3}` appears in
    // the dump as `p0:3`.
    w.b.groups[GroupId{1}].children.push_back(GroupChild{ContentId{0, 3}});
    const std::string dump = tag_tree_dump(w.b);
    EXPECT_NE(dump.find("#0 root/0 @- ^- [#1]"), std::string::npos) << dump;
    EXPECT_NE(dump.find("#1 par/24"), std::string::npos) << dump;
    EXPECT_NE(dump.find("[p0:3]"), std::string::npos) << dump;
}

} // namespace walk_test
} // namespace glyve::tags
