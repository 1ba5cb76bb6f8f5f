// Tag groups: arenas, split copies and classes, and entering groups while
// a page is drawn.
#include "glyve-pdf/src/tags/tree.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-pdf/src/convert.hpp"
#include "glyve-pdf/src/frame.hpp"
#include "glyve-pdf/src/tags/open.hpp"
#include "glyve-pdf/src/tags/test_support.hpp"
#include "glyve-pdf/src/writer/test_support.hpp"

namespace glyve::tags {
namespace {

using tags_test::elem;
using tags_test::fault_of;

// Ids are positions in the arenas. The root is already group 0, so the eleven paragraphs take 1 to
// 11 and the new group gets 12; five records take tag ids 0 to 4, so its record gets 5.
TEST(TagArenas, NewTagGroupAppendsRecordGroupAndChild) {
    TagBuilder b;
    for (int i = 1; i < 12; ++i) b.groups.list.push(Group{{}, kinds::Par{}, Span::detached(), GroupId{0}, false});
    for (int i = 0; i < 5; ++i) b.groups.tags.push(TagRecord{});
    // A leaf is there first, so the later check on `back()` shows that the new group goes behind
    // existing children.
    b.group(GroupId{7}).children.push_back(GroupChild::of_content({0, 3}));
    const GroupId id = new_tag_group(b.groups, StructType::LI, GroupId{7});
    EXPECT_EQ(id, GroupId{12});
    EXPECT_EQ(std::get<kinds::Tag>(b.groups[id].kind).tag, TagId{5});
    EXPECT_EQ(b.groups.tags[TagId{5}]->type, StructType::LI);
    EXPECT_EQ(b.groups[id].parent, GroupId{7});
    EXPECT_EQ(b.group(GroupId{7}).children.back(), GroupChild::of_group(GroupId{12}));
    // Thirteen groups end at id 12 and six records at id 5, so 13 and 6 are the first ids past the
    // end.
    EXPECT_EQ(fault_of([&] { (void)b.groups[GroupId{13}]; }), "tag tree id out of range");
    EXPECT_EQ(fault_of([&] { (void)b.groups.tags[TagId{6}]; }), "tag tree id out of range");
}

// Opening an element that makes no group still appends to `parents`. The initial root entry plus
// one per call gives three zeros, so positions kept into that log go on counting start markers.
TEST(TagArenas, ElementWithoutGroupPushesTheCurrentOneAgain) {
    TagBuilder b;
    open_element_group(b, elem("[a #strong[b]]"));  // a sequence opens nothing
    open_element_group(b, elem("text(\"b\")"));
    EXPECT_EQ(b.parents, (std::vector<GroupId>{GroupId{0}, GroupId{0}, GroupId{0}}));
    // Nothing on the element stack: the end tags find nothing to end.
    EXPECT_TRUE(b.stack.empty());
    EXPECT_EQ(b.current(), GroupId{0});
    EXPECT_EQ(b.groups.size(), 1u);
}

TEST(TagSplit, CopiesContinueTheirKind) {
    TagBuilder b;
    const Content underline = elem("underline[a]");
    open_element_group(b, underline);
    const GroupId style = b.current();
    // Gives the source a child, so that the empty child list checked on the copy means something.
    b.group(style).children.push_back(GroupChild::of_content({0, 1}));
    const GroupId copy = clone_group_for_split(b.groups, style, GroupId{0});
    const Group& c = b.groups[copy];
    const auto& k = std::get<kinds::Inline>(c.kind);
    EXPECT_EQ(k.style, InlineStyle::Underline);
    ASSERT_TRUE(k.elem);
    // Compared by pointer: the copy has to refer to the very same element, not to an equal one.
    EXPECT_EQ(k.elem->elem_ptr(), underline.elem_ptr());
    EXPECT_TRUE(c.weak);
    EXPECT_TRUE(c.children.empty());
    EXPECT_EQ(c.span, b.groups[style].span);
    EXPECT_EQ(c.parent, GroupId{0});

    const GroupId quote = new_tag_group(b.groups, StructType::Quote, GroupId{0});
    const GroupId quote_copy = clone_group_for_split(b.groups, quote, style);
    // A copied tag group needs a record of its own, because resolution empties a record when it
    // takes it; with a shared id the second group would find nothing.
    const TagId old_tag = std::get<kinds::Tag>(b.groups[quote].kind).tag;
    const TagId new_tag = std::get<kinds::Tag>(b.groups[quote_copy].kind).tag;
    EXPECT_NE(old_tag, new_tag);
    EXPECT_EQ(b.groups.tags[new_tag]->type, StructType::Quote);

    // A table is not among the kinds that continue after a split, so copying one faults instead of
    // yielding a second table.
    const GroupId table = b.groups.list.push(Group{{}, kinds::Table{}, Span::detached(), GroupId{0}, false});
    EXPECT_EQ(fault_of([&] { clone_group_for_split(b.groups, table, GroupId{0}); }),
              "a split group to be continuable");
    // Leaves the record as resolution would. The group still holds the tag id, but there is no
    // type left to copy.
    b.groups.tags[old_tag].reset();
    EXPECT_EQ(fault_of([&] { clone_group_for_split(b.groups, quote, GroupId{0}); }),
              "a split tag group to have its tag record");
}

TEST(TagSplit, ClassesByKindAndTag) {
    Groups groups;
    // A tag kind holds only an id, and its class depends on the record's type, so the record must
    // be in the same `groups` that is passed to `group_split_class`.
    auto tag = [&](StructType type) { return GroupKind(kinds::Tag{groups.tags.push(TagRecord{type, 0, Str()})}); };
    struct Case {
        GroupKind kind;
        SplitClass want;
    };
    // Each `want` is class, then level. Tag groups are classed by their structure type: a P tag
    // gets {1, 0} like a paragraph and a Link tag {1, 1} like a link, while headings and list
    // items never split.
    const Case cases[] = {
        {kinds::Artifact{}, {2, 1}},
        {kinds::Link{content_empty_static()}, {1, 1}},
        {kinds::Par{}, {1, 0}},
        {kinds::Inline{}, {2, 2}},
        {tag(StructType::P), {1, 0}},
        {tag(StructType::Reference), {1, 1}},
        {tag(StructType::Code), {1, 1}},
        {tag(StructType::Link), {1, 1}},
        {tag(StructType::Span), {2, 1}},
        {tag(StructType::Strong), {2, 1}},
        {tag(StructType::Em), {2, 1}},
        {tag(StructType::Quote), {2, 1}},
        {tag(StructType::Hn), {0, 0}},
        {tag(StructType::LI), {0, 0}},
        {kinds::Table{}, {0, 0}},
        {kinds::List{}, {0, 0}},
    };
    // The index names the failing kind, such as 1 for an artifact or 6 for a table; every tag row
    // prints 27.
    for (const Case& c : cases) EXPECT_EQ(group_split_class(groups, c.kind), c.want) << c.kind.index();
}

TEST(TagBuilderKinds, CurrentKindAndLogicalChildren) {
    TagBuilder b;
    // With no open element on the stack, the kind falls back to the root's.
    EXPECT_TRUE(is<kinds::Root>(current_group_kind(b)));
    open_element_group(b, elem("par[a]"));
    EXPECT_TRUE(is<kinds::Par>(current_group_kind(b)));
    EXPECT_TRUE(b.groups[b.current()].weak);
    const Location loc{1, 2};
    EXPECT_EQ(logical_children_of(b.logical_children, loc), nullptr);
    // Five ids exceed the 4 that the SmallVec is declared with, so size and order are checked
    // beyond that bound.
    for (uint32_t i = 1; i <= 5; ++i) b.logical_children[loc].push_back(GroupId{i});
    const SmallVec<GroupId, 4>* list = logical_children_of(b.logical_children, loc);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->size(), 5u);
    EXPECT_EQ((*list)[4], GroupId{5});
    // A stack entry records its element's location, so an element without one is refused.
    EXPECT_EQ(fault_of([&] { open_element_group(b, grid_test::eval("strong[a]").content()); }),
              "elem to have a location");
}

// Ids 5 and 2 come in descending order, so sorting by id would show. The third push finds group 5
// at slot 0 and extends its list instead of adding an entry.
TEST(AnnotationsByGroup, GroupsInTheOrderTheyFirstGotOne) {
    AnnotationsByGroup<int> map;
    map.push(GroupId{5}, 1);
    map.push(GroupId{2}, 2);
    map.push(GroupId{5}, 3);
    std::vector<std::pair<uint32_t, std::vector<int>>> seen;
    for (const auto& [group, list] : map) seen.emplace_back(group.index, list);
    EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, std::vector<int>>>{{5, {1, 3}}, {2, {2}}}));
    EXPECT_EQ(map.get(GroupId{7}), nullptr);
    EXPECT_EQ(*map.get(GroupId{2}), std::vector<int>{2});
}

// --- enter_groups ---------------------------------------------------------------

std::vector<GroupId> closed;
// Stands in for the walk's close step, returning the parent so that closing moves outwards.
// `CloseStep` is a plain function pointer and cannot capture, hence the global `closed`, which a
// test must clear before reading it.
GroupId record_close(ExportContext& ctx, GroupId group) {
    closed.push_back(group);
    return ctx.tags.groups[group].parent;
}

// `doc` must stay declared before `ctx`, which is constructed from it; members are initialised in
// declaration order.
struct Drawing {
    pdfw::Document doc;
    ExportContext ctx;
    WalkState walk;
    explicit Drawing(pdfw::Version version = pdfw::Version::Pdf17)
        : doc(pdfw::Settings{version, true}), ctx(doc) {
        walk.page = WalkPage{0, Size{Abs::from_raw(200 * 127), Abs::from_raw(100 * 127)}};
    }
    // Sets only the parent link, leaving the parent's children and the `parents` log alone; the
    // tests hand the ids to `enter_groups` directly.
    GroupId add(GroupKind kind, GroupId parent) {
        return ctx.tags.groups.list.push(Group{{}, std::move(kind), Span::detached(), parent, false});
    }
};

TEST(EnterGroups, EntersFromTheInsideOutAndStartsTheOutermostArtifact) {
    Drawing d;
    pdfw::Surface& surface = d.doc.start_page({200, 100});
    // Stands for the box of a group that is already open, so the figure's box must land behind it.
    const BBoxId earlier = d.ctx.tags.bboxes.push({});
    const BBoxId figure_box = d.ctx.tags.bboxes.push({});
    ContentContext& content = d.ctx.contexts.back();
    content.bbox_ids = {earlier};
    // Any value but `kNoAttrs` would do; entering the strike style has to reset it.
    content.attrs = 5;
    const Content strike = elem("strike[a]");
    const GroupId style = d.add(kinds::Inline{InlineStyle::Strike, strike}, GroupId{0});
    const GroupId figure = d.add(kinds::Figure{Locale{}, FigureId{}, figure_box}, style);
    const GroupId artifact = d.add(kinds::Artifact{pdfw::ArtifactType::Header}, figure);
    const GroupId done1 = d.add(kinds::Par{}, GroupId{0});
    const GroupId done2 = d.add(kinds::Par{}, done1);

    closed.clear();
    // Closes `done2`, then its parent `done1`, and enters `artifact`, `figure` and `style` by
    // following parents from the innermost.
    enter_groups(d.ctx, d.walk, surface, done2, artifact, GroupCounts{2, 3}, &record_close);
    EXPECT_EQ(closed, (std::vector<GroupId>{done2, done1}));
    EXPECT_EQ(content.bbox_ids, (std::vector<BBoxId>{earlier, figure_box}));
    ASSERT_EQ(content.inline_styles.size(), 1u);
    EXPECT_EQ(content.inline_styles[0].group, style);
    EXPECT_EQ(content.inline_styles[0].style, InlineStyle::Strike);
    EXPECT_EQ(content.attrs, kNoAttrs);
    ASSERT_TRUE(content.artifact);
    EXPECT_EQ(content.artifact->group, artifact);
    EXPECT_EQ(content.artifact->type, pdfw::ArtifactType::Header);
    EXPECT_EQ(surface.open_marked(), 1);

    // An artifact section already open: no second one.
    const GroupId other = d.add(kinds::Artifact{pdfw::ArtifactType::Layout}, artifact);
    // With a close count of 0 nothing is closed. The section opened above stays in force, so the
    // marked-content count remains 1.
    enter_groups(d.ctx, d.walk, surface, artifact, other, GroupCounts{0, 1}, &record_close);
    EXPECT_EQ(content.artifact->group, artifact);
    EXPECT_EQ(surface.open_marked(), 1);
}

// Going outwards from `inner` meets `emph` before `strong` and the footer before the layout
// artifact. The styles must therefore end up in reverse of that order, and the last artifact met
// must win.
TEST(EnterGroups, OutermostArtifactWinsAndStylesStayOutermostFirst) {
    Drawing d;
    pdfw::Surface& surface = d.doc.start_page({200, 100});
    const GroupId outer = d.add(kinds::Artifact{pdfw::ArtifactType::Layout}, GroupId{0});
    const GroupId strong = d.add(kinds::Inline{InlineStyle::Strong, std::nullopt}, outer);
    const GroupId emph = d.add(kinds::Inline{InlineStyle::Emph, std::nullopt}, strong);
    const GroupId inner = d.add(kinds::Artifact{pdfw::ArtifactType::Footer}, emph);
    enter_groups(d.ctx, d.walk, surface, GroupId{0}, inner, GroupCounts{0, 4}, &record_close);
    const ContentContext& content = d.ctx.contexts.back();
    ASSERT_EQ(content.inline_styles.size(), 2u);
    EXPECT_EQ(content.inline_styles[0].group, strong);
    EXPECT_EQ(content.inline_styles[1].group, emph);
    ASSERT_TRUE(content.artifact);
    EXPECT_EQ(content.artifact->group, outer);
    EXPECT_EQ(content.artifact->type, pdfw::ArtifactType::Layout);
}

// The box needs both PDF 1.7 and a known page. Without a page the artifact falls back to type
// Other; in PDF 2.0 it stays a background but carries no box.
TEST(EnterGroups, BackgroundInPdf17GetsThePageBox) {
    struct Case {
        pdfw::Version version;
        bool page;
        pdfw::ArtifactType type;
        bool box;
        std::string marked;
    };
    const Case cases[] = {
        {pdfw::Version::Pdf17, true, pdfw::ArtifactType::Background, true, "/BBox [0 0 200 100]"},
        {pdfw::Version::Pdf17, false, pdfw::ArtifactType::Other, false, "/Artifact <<>> BDC"},
        {pdfw::Version::Pdf20, true, pdfw::ArtifactType::Background, false, "/Type /Background"},
    };
    for (const Case& c : cases) {
        // The version is fixed when the document is constructed, so each case needs a fresh one.
        Drawing d(c.version);
        if (!c.page) d.walk.page.reset();
        pdfw::Surface& surface = d.doc.start_page({200, 100});
        const GroupId bg = d.add(kinds::Artifact{pdfw::ArtifactType::Background}, GroupId{0});
        enter_groups(d.ctx, d.walk, surface, GroupId{0}, bg, GroupCounts{0, 1}, &record_close);
        const ContentContext& content = d.ctx.contexts.back();
        ASSERT_TRUE(content.artifact);
        EXPECT_EQ(content.artifact->type, c.type);
        EXPECT_EQ(content.artifact->bbox.has_value(), c.box);
        // `enter_groups` leaves the artifact's marked section open, so it is ended here before the
        // document is finished.
        surface.end_marked();
        const std::string bytes = pdfw::pdfw_testing::finish_ok(d.doc);
        EXPECT_NE(bytes.find(c.marked), std::string::npos) << bytes;
    }
}

} // namespace
} // namespace glyve::tags
