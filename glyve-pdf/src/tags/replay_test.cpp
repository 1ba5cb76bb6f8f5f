// The tag replay in exported files: marked content as pdf-tag-check reads
// it back from the pages' content streams and tiling patterns, and the
// bounding-box and text-attribute rules on their own.
#include "glyve-pdf/src/tags/replay.hpp"

#include <gtest/gtest.h>

#include <string>

#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-pdf/src/placeholders.hpp"
#include "glyve-pdf/src/frame.hpp"
#include "glyve-pdf/src/tags/test_support.hpp"
#include "glyve-pdf/src/tags/walk.hpp"
#include "glyve-pdf/src/testing/export_support.hpp"
#include "glyve-pdf/src/testing/nominal_run.hpp"
#include "glyve-pdf/src/testing/paged_builder.hpp"

namespace glyve::tags {
namespace replay_test {

using namespace pdf_testing;
using tags_test::elem;
using tags_test::located;

// Names no tagging switch, so the tests lean on the defaults of `PdfOptions` to export with tags.
// `untagged()` is the counterpart.
PdfOptions tagged(PdfVersion version = PdfVersion::Pdf17) {
    PdfOptions o;
    o.pretty = true;
    o.version = version;
    return o;
}

FrameItem start(const Content& e) { return FrameItem(Tag::start(e, false)); }
// The end finds its element through the location in the content's header. Pass the same located
// content that the start was made from, or the pair does not match.
FrameItem end(const Content& e) { return FrameItem(Tag::end(e.header().location, Hash128{})); }

// The kind is cast without a check. The header tests pass 0, which comes out as `/Subtype
// /Header`.
Content artifact(uint8_t kind) {
    return located(
        content_new<ArtifactElem>(ArtifactElem::Fields{static_cast<ArtifactKind>(kind), content_empty_static()}));
}

// `status` is the checker's exit code and stays -1 when the export gave no file. `marks` is the
// checker's output without the appended status line, so tests can compare it exactly.
struct Checked {
    int status = -1;
    std::string marks;
};

Checked tag_check(const PagedDocument& doc, const PdfOptions& options) {
    const std::string path = export_to_file(doc, options, "tags.pdf");
    Checked c;
    // Returning the untouched result keeps -1 in `status`, so a failed export shows up as a failed
    // status expectation in the caller instead of a parse error here.
    if (path.empty()) return c;
    c.marks = pdfw::pdfw_testing::shell(std::string(GLYVE_PDF_TAG_CHECK) + " '" + path + "'; echo status=$?");
    // The shell echoes the exit code last, so the search runs from the back: an earlier "status="
    // in the checker's own output is not mistaken for it. The 7 below is the length of "status=".
    const std::size_t at = c.marks.rfind("status=");
    c.status = std::stoi(c.marks.substr(at + 7));
    c.marks.resize(at);
    return c;
}

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
std::size_t count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

TEST(TagReplay, PageFillIsABackgroundArtifactByVersion) {
    struct Case {
        PdfVersion version;
        std::string want;
    };
    const Case cases[] = {
        {PdfVersion::Pdf17, "page 1\nBDC /Artifact << >>\nEMC\n"},
        {PdfVersion::Pdf20, "page 1\nBDC /Artifact << /Type /Background >>\nEMC\n"},
    };
    for (const Case& c : cases) {
        PagedBuilder doc;
        // The frame is empty, so the fill is all there is to draw, and the exact comparison also
        // proves that nothing else on the page is marked.
        doc.page(frame_new(size_pt(50, 50)), PageSetup{{}, rgb(0, 0, 255), std::nullopt, 0});
        const Checked out = tag_check(*doc.build(), tagged(c.version));
        EXPECT_EQ(out.status, 0) << out.marks;
        EXPECT_EQ(out.marks, c.want);
    }
}

// The red shape lies between the header's tags and adds no mark of its own. The second shape comes
// after the end tag and gets a layout artifact, although its stroke has zero thickness and it has
// no fill.
TEST(TagReplay, HeaderArtifactAndZeroStrokeShape) {
    const Content header = artifact(0);
    PagedBuilder doc;
    doc.page(FrameBuilder(100, 100)
                 .item(0, 0, start(header))
                 .shape(10, 10, rect(20, 20, rgb(255, 0, 0)))
                 .item(0, 0, end(header))
                 .shape(10, 10, rect(20, 20, std::nullopt, stroke_of(rgb(0, 0, 0), 0)))
                 .frame());
    const Checked out = tag_check(*doc.build(), tagged());
    EXPECT_EQ(out.status, 0) << out.marks;
    EXPECT_EQ(out.marks, "page 1\nBDC /Artifact << /Subtype /Header /Type /Pagination >>\nEMC\n"
                         "BDC /Artifact << /Type /Layout >>\nEMC\n");
}

// One element opens on the first page and closes on the second. Each page must hold one balanced
// pair of marks, and the shapes add none because they are drawn inside the artifact.
TEST(TagReplay, ArtifactOpenAtAPageBreakIsClosedAndReopened) {
    const Content hide = elem("hide[x]");
    PagedBuilder doc;
    doc.page(FrameBuilder(100, 100).item(0, 0, start(hide)).shape(0, 0, rect(5, 5, rgb(0, 0, 0))).frame());
    doc.page(FrameBuilder(100, 100).shape(0, 0, rect(5, 5, rgb(0, 0, 0))).item(0, 0, end(hide)).frame());
    const Checked out = tag_check(*doc.build(), tagged());
    EXPECT_EQ(out.status, 0) << out.marks;
    EXPECT_EQ(out.marks, "page 1\nBDC /Artifact << >>\nEMC\npage 2\nBDC /Artifact << >>\nEMC\n");
}

// The page's shape is filled with a 10 by 10 tile whose own shape is filled with a 4 by 4 tile.
// Both patterns are written, but just the outer one carries the background artifact; the inner one
// is already inside it.
TEST(TagReplay, TilingInsideATilingIsWrappedOnce) {
    const Frame inner = FrameBuilder(4, 4).shape(0, 0, rect(2, 2, rgb(255, 0, 0))).frame();
    const Frame outer = FrameBuilder(10, 10).shape(0, 0, rect(8, 8, tiling(inner, size_pt(4, 4)))).frame();
    PagedBuilder doc;
    doc.page(FrameBuilder(100, 100).shape(0, 0, rect(50, 50, tiling(outer, size_pt(10, 10)))).frame());
    const Checked out = tag_check(*doc.build(), tagged());
    EXPECT_EQ(out.status, 0) << out.marks;
    EXPECT_EQ(count(out.marks, "pattern "), 2u) << out.marks;
    EXPECT_EQ(count(out.marks, "BDC /Artifact << /BBox [ 0 0 10 10 ] /Type /Background >>"), 1u) << out.marks;
    // The page's shape is the one layout artifact; the tiles hold no more.
    EXPECT_EQ(count(out.marks, "BDC"), 2u) << out.marks;
}

// A figure's box belongs to a single page. Drawing at 10 to 15 pt on the first page fills the box;
// the same shape on the second page must clear it and set `multi_page` instead of uniting the two.
TEST(TagReplay, ShapeOnTheNextPageInvalidatesTheFigureBox) {
    const Content fig = elem("figure[a]");
    PagedBuilder doc;
    doc.page(FrameBuilder(100, 100).item(0, 0, start(fig)).shape(10, 10, rect(5, 5, rgb(0, 0, 0))).frame());
    doc.page(FrameBuilder(100, 100).shape(10, 10, rect(5, 5, rgb(0, 0, 0))).item(0, 0, end(fig)).frame());
    // The box itself, through the export context the export builds.
    pdfw::Document writer(pdfw::Settings{});
    // The second option turns on PDF/UA-1, without which no bounding boxes are collected.
    ExportContext ctx(writer, ExportOptions{true, true, PdfVersion::Pdf17});
    const PagedDocumentRef built = doc.build();
    // Both pages go into the log before either is drawn, since the replay follows a log that
    // already holds the whole document.
    ASSERT_TRUE(build_tag_tree(ctx.tags, built->pages()[0].frame));
    ASSERT_TRUE(build_tag_tree(ctx.tags, built->pages()[1].frame));
    for (std::size_t i = 0; i < 2; ++i) {
        pdfw::Surface& surface = writer.start_page(pdfw::PageSettings{100, 100, std::nullopt, std::nullopt});
        FrameWalk walk = FrameWalk::for_page(i, size_pt(100, 100));
        ASSERT_TRUE(convert_frame(walk, built->pages()[i].frame, PageBleedSides{}, std::nullopt, surface, ctx));
        if (i == 0) {
            // The figure is the one element here with a box, so its record has id 0. It is read
            // between the two pages, while the box still holds: x runs from 10 to 10 + 5 = 15.
            const BBoxRecord& r = ctx.tags.bboxes[BBoxId{0}];
            ASSERT_TRUE(r.box.has_value());
            EXPECT_EQ(r.box->page, 0u);
            EXPECT_NEAR(r.box->x0.to_pt(), 10, 1e-6);
            EXPECT_NEAR(r.box->x1.to_pt(), 15, 1e-6);
        }
        writer.finish_page();
    }
    EXPECT_TRUE(ctx.tags.bboxes[BBoxId{0}].multi_page);
    EXPECT_FALSE(ctx.tags.bboxes[BBoxId{0}].box.has_value());
    EXPECT_TRUE(check_tag_traversal(ctx));
}

// The silent start has no end tag. If it counted, the strong element would stay open inside the
// heading; builder and replay must both skip it, or the cursor would run a step off the log.
TEST(TagReplay, UntaggedStartsDoNotMoveTheCursor) {
    const Content h = elem("heading[T]"), quiet = elem("strong[s]");
    Tag silent = Tag::start(quiet, false);
    silent.introspectable = false;
    PagedBuilder doc;
    doc.page(FrameBuilder(100, 100).item(0, 0, start(h)).item(0, 0, FrameItem(silent)).item(0, 0, end(h)).frame());
    const Checked out = tag_check(*doc.build(), tagged());
    EXPECT_EQ(out.status, 0) << out.marks;
}

TEST(TagReplay, TextAttributesAndCombinedDecorations) {
    using L = TextAttrs::Decoration::Line;
    using S = InlineStyle;
    struct Style {
        S style;
        const char* code;
    };
    // `errors` is the number of diagnostics expected and `expect` the complete result, so an
    // attribute that appears by surprise fails the case as well.
    struct Case {
        std::vector<Style> styles;  // outermost first
        bool ua1;
        std::size_t errors;
        TextAttrs expect;
    };
    auto deco = [](L line, std::optional<Rgb8> color = std::nullopt, std::optional<float> thickness = std::nullopt) {
        TextAttrs a;
        a.decoration = TextAttrs::Decoration{line, color, thickness};
        return a;
    };
    // Takes the attributes by value and returns the changed copy, so a case can be written as one
    // expression.
    auto with = [](TextAttrs a, auto&& change) {
        change(a);
        return a;
    };
    // The run is 10 pt; the stored serif has its own script metrics.
    const TextItem text = nominal_run("x");
    // Reads the expected script metrics from the run's own font, with the same kind of fallback
    // for a font that has none, so the case does not depend on fixed font numbers.
    const FontScriptMetrics sup = text.font.metrics().superscript.value_or(FontScriptMetrics{0.6, 0.6, 0, 0.5});
    // Lengths in em scale with the 10 pt run: a 0.1em stroke is 1 pt thick and a script size of
    // 0.5em gives a line height of 5 pt. The script's baseline of -3pt becomes a shift of +3. Two
    // underlines are the same line and so raise no error, unlike underline with strike.
    const Case cases[] = {
        {{{S::Strong, "strong[x]"}}, true, 0, with(TextAttrs{}, [](TextAttrs& a) { a.strong = true; })},
        {{{S::Underline, "underline[x]"}, {S::Strike, "strike[x]"}}, true, 1, deco(L::Strike)},
        {{{S::Underline, "underline[x]"}, {S::Strike, "strike[x]"}}, false, 0, deco(L::Strike)},
        {{{S::Underline, "underline[x]"}, {S::Underline, "underline[x]"}}, true, 0, deco(L::Underline)},
        // The line's stroke: colour and thickness, em parts at the run's size.
        {{{S::Underline, "underline(stroke: 2pt + rgb(255, 0, 0))[x]"}}, false, 0,
         deco(L::Underline, Rgb8{255, 0, 0}, 2.0f)},
        {{{S::Overline, "overline(stroke: 0.1em)[x]"}}, false, 0, deco(L::Overline, std::nullopt, 1.0f)},
        // The innermost highlight's fill; the default one when unset; none
        // when the innermost has none.
        {{{S::Highlight, "highlight(fill: luma(230))[x]"}}, false, 0,
         with(TextAttrs{}, [](TextAttrs& a) { a.highlight = Rgb8{230, 230, 230}; })},
        {{{S::Highlight, "highlight(fill: luma(230))[x]"}, {S::Highlight, "highlight[x]"}}, false, 0,
         with(TextAttrs{}, [](TextAttrs& a) { a.highlight = Rgb8{255, 253, 17}; })},
        {{{S::Highlight, "highlight(fill: luma(230))[x]"}, {S::Highlight, "highlight(fill: none)[x]"}}, false, 0,
         TextAttrs{}},
        // A script's own size and baseline (raised by a negative one), else
        // the font's metrics; the innermost script decides.
        {{{S::Sub, "sub[x]"}, {S::Super, "super(baseline: -3pt, size: 0.5em)[x]"}}, false, 0,
         with(TextAttrs{}, [](TextAttrs& a) { a.script = TextAttrs::ScriptShift{5.0f, 3.0f}; })},
        {{{S::Super, "super[x]"}}, false, 0, with(TextAttrs{}, [&](TextAttrs& a) {
             // Font metrics are fractions of the em, so they are multiplied by the run's 10 pt.
             a.script = TextAttrs::ScriptShift{static_cast<float>(sup.height * 10), static_cast<float>(sup.vertical_offset * 10)};
         })},
    };
    for (const Case& c : cases) {
        ContentContext level;
        std::string codes;
        for (const Style& s : c.styles) {
            // Appending keeps the outermost style at the front and the innermost at the back. The
            // group id has no tree behind it here; the function under test receives just the
            // level, not the builder.
            level.inline_styles.push_back(OpenInlineStyle{GroupId{1}, s.style, elem(s.code)});
            codes += std::string(s.code) + " ";
        }
        Diagnostics diags;
        const TextAttrs a = derive_text_attrs(level, text, c.ua1, diags);
        EXPECT_EQ(diags.size(), c.errors) << codes;
        if (c.errors) {
            EXPECT_EQ(std::string(diags[0].message.view()), "PDF/UA-1 error: cannot combine underline, overline, or strike");
        }
        EXPECT_TRUE(a == c.expect) << codes;
    }
}

// Walks and converts pages through the export context, as the export does
// between its tag steps.
struct Replayed {
    // Must stay declared before `ctx`, which is constructed from it; members are initialised in
    // declaration order.
    pdfw::Document writer{pdfw::Settings{}};
    ExportContext ctx;
    // Marked content still open when the last page's tags had ended; -1 until a page was replayed.
    int writer_open_marked = -1;
    Replayed(const PagedDocument& doc, bool ua1) : ctx(writer, ExportOptions{true, ua1, PdfVersion::Pdf17}) {
        // Every page is logged and the walk finished before any page is replayed, the order the
        // cursor depends on.
        for (const Page& page : doc.pages()) EXPECT_TRUE(build_tag_tree(ctx.tags, page.frame));
        EXPECT_TRUE(finish_tag_walk(ctx.tags));
    }
    // Call this once per page and in page order, because the cursor in `ctx` carries on from where
    // the previous page left it.
    SourceResult<void> page(const Page& page, std::size_t i) {
        pdfw::Surface& surface = writer.start_page(pdfw::PageSettings{100, 100, std::nullopt, std::nullopt});
        FrameWalk walk = FrameWalk::for_page(i, size_pt(100, 100));
        start_page_tags(ctx, walk.top(), surface);
        SourceResult<void> r = convert_frame(walk, page.frame, PageBleedSides{}, std::nullopt, surface, ctx);
        // Closes an artifact still open at the page's end. The count of open marks is read after
        // this, so that it should be 0, and before the page is finished.
        end_page_tags(ctx, surface);
        writer_open_marked = surface.open_marked();
        writer.finish_page();
        return r;
    }
};

TEST(TagReplay, FootnoteEntryIsDrawnIntoItsOwnContentContext) {
    const Content fn = elem("footnote[a]"), entry = elem("heading[n]"), hide = elem("hide[x]");
    // The entry is laid out inside a hidden region: it is entered with the
    // region's artifact around it and left again, its group the footnote's.
    const Frame body = FrameBuilder(100, 10).item(0, 0, start(entry)).shape(0, 0, rect(5, 5, rgb(0, 0, 0)))
                           .item(0, 0, end(entry)).frame();
    GroupItem g;
    g.frame = body;
    g.transform = Transform::identity();
    // Naming the footnote's location makes this group the footnote's logical child, although it is
    // placed between the tags of the hidden element.
    g.parent = GroupParent{fn.header().location, true};
    PagedBuilder doc;
    doc.page(FrameBuilder(100, 100)
                 .item(0, 0, start(fn))
                 .item(0, 0, end(fn))
                 .item(0, 0, start(hide))
                 .item(0, 90, FrameItem(g))
                 .item(0, 0, end(hide))
                 .frame());
    const PagedDocumentRef built = doc.build();
    Replayed r(*built, false);
    ASSERT_TRUE(r.page(built->pages()[0], 0));
    EXPECT_TRUE(check_tag_traversal(r.ctx));
    // Footnote carrier 1 holds the logical child 3 with the entry 4; the
    // hide is 2.
    EXPECT_EQ(tags_test::child_groups(r.ctx.tags.groups, GroupId{1}), std::vector<GroupId>{GroupId{3}})
        << tag_tree_dump(r.ctx.tags);
    EXPECT_EQ(tags_test::child_groups(r.ctx.tags.groups, GroupId{3}), std::vector<GroupId>{GroupId{4}})
        << tag_tree_dump(r.ctx.tags);
    // Entering the entry pushed a content context; one left means that it was popped again and
    // only the base remains.
    EXPECT_EQ(r.ctx.contexts.size(), 1u);
    // The hidden element's artifact was interrupted for the entry and resumed after it, so this
    // also shows that both stretches were closed.
    EXPECT_EQ(r.writer_open_marked, 0);
}

// The footnote mark sits in a header artifact, while its entry is drawn outside it. The entry must
// still be walked to the end of the log, yet stay out of the structure.
TEST(TagReplay, FootnoteInAPageHeaderLeavesItsEntryUnattached) {
    const Content header = artifact(0), fn = elem("footnote[a]"), entry = elem("heading[n]");
    GroupItem g;
    g.frame = FrameBuilder(100, 10).item(0, 0, start(entry)).item(0, 0, end(entry)).frame();
    g.transform = Transform::identity();
    g.parent = GroupParent{fn.header().location, true};
    PagedBuilder doc;
    doc.page(FrameBuilder(100, 100)
                 .item(0, 0, start(header))
                 .item(0, 0, start(fn))
                 .item(0, 0, end(fn))
                 .item(0, 0, end(header))
                 .item(0, 90, FrameItem(g))
                 .frame());
    const PagedDocumentRef built = doc.build();
    Replayed r(*built, true);
    ASSERT_TRUE(r.page(built->pages()[0], 0));
    EXPECT_TRUE(check_tag_traversal(r.ctx));
    // 1 the header, 2 the footnote, 3 the logical child: in nobody's children.
    EXPECT_TRUE(r.ctx.tags.groups[GroupId{2}].children.empty()) << tag_tree_dump(r.ctx.tags);
    // Looks through all groups, not just the footnote, because the logical child could also have
    // been hung on the header or the root.
    for (const Group& group : r.ctx.tags.groups.list) {
        for (const GroupChild& c : group.children) EXPECT_NE(c, GroupChild::of_group(GroupId{3}));
    }
    // A full export must also cope with a group that no parent lists.
    EXPECT_TRUE(pdf_from_document(*built, tagged()));
}

TEST(TagReplay, TheWalkRunsOnlyForTaggedExports) {
    const Content h = elem("heading[T]"), l = elem("list[a]");
    PagedBuilder doc;
    // The heading ends while the list is still open, so the two cross and neither can contain the
    // other in a tree. The tagged export must refuse this; the untagged one builds no tree and
    // succeeds.
    doc.page(FrameBuilder(100, 100).item(0, 0, start(h)).item(0, 0, start(l)).item(0, 0, end(h)).item(0, 0, end(l)).frame());
    const PagedDocumentRef built = doc.build();
    const SourceResult<std::string> failed = pdf_from_document(*built, tagged());
    ASSERT_FALSE(failed);
    EXPECT_EQ(std::string(failed.error()[0].message.view()),
              "invalid document structure, this element's PDF tag would be split up");
    EXPECT_TRUE(pdf_from_document(*built, untagged()));
}

TEST(TagReplay, ElementContinuedByTheNextLogicalChildEndsThere) {
    const Content fn = elem("footnote[a]"), s = elem("strong[x]");
    // Wraps a frame as a group that names the footnote as its logical parent. Each call makes a
    // separate logical child.
    auto part = [&](Frame frame) {
        GroupItem g;
        g.frame = std::move(frame);
        g.transform = Transform::identity();
        g.parent = GroupParent{fn.header().location, false};
        return FrameItem(std::move(g));
    };
    PagedBuilder doc;
    doc.page(FrameBuilder(100, 100)
                 .item(0, 0, start(fn))
                 .item(0, 0, end(fn))
                 .item(0, 50, part(FrameBuilder(100, 10).item(0, 0, start(s)).frame()))
                 .frame());
    // This part holds nothing but the end tag of the strong element begun on the first page.
    doc.page(FrameBuilder(100, 100).item(0, 50, part(FrameBuilder(100, 10).item(0, 0, end(s)).frame())).frame());
    const PagedDocumentRef built = doc.build();
    Replayed r(*built, false);
    ASSERT_TRUE(r.page(built->pages()[0], 0));
    ASSERT_TRUE(r.page(built->pages()[1], 1));
    // Passing here means that the late end tag in the second part did not leave the cursor short
    // of the log's end.
    EXPECT_TRUE(check_tag_traversal(r.ctx));
    // 1 the footnote, 2 and 4 its two logical children, 3 the strong,
    // which stays in the first.
    EXPECT_EQ(tags_test::child_groups(r.ctx.tags.groups, GroupId{1}), (std::vector<GroupId>{GroupId{2}, GroupId{4}}))
        << tag_tree_dump(r.ctx.tags);
    EXPECT_EQ(tags_test::child_groups(r.ctx.tags.groups, GroupId{2}), std::vector<GroupId>{GroupId{3}})
        << tag_tree_dump(r.ctx.tags);
}

// Asks `link_tag` directly, with the builder and context set by hand to the state a replay would
// have reached, so no page is drawn.
TEST(TagReplay, LinkTaggingSeam) {
    struct Case {
        bool ua1;
        bool tiling;
        bool artifact;
        std::string message;  // "" when it succeeds
        std::size_t hints;
    };
    // Under PDF/UA-1 a tiling and an artifact fail with the same message but differ in the number
    // of hints, 2 against 1. Without it, a tiling gives an untagged result and an artifact is
    // merely reported.
    const Case cases[] = {
        {true, true, false, "PDF/UA-1 error: PDF artifacts may not contain links", 2},
        {false, true, false, "", 0},
        {true, false, true, "PDF/UA-1 error: PDF artifacts may not contain links", 1},
        {false, false, true, "", 0},
        {false, false, false, "", 0},
    };
    for (const Case& c : cases) {
        const Content l = located(content_new<LinkMarker>(LinkMarker::Fields{content_empty_static(), Value::none()}));
        const Content hide = elem("hide[x]");
        FrameBuilder f(100, 100);
        // Neither element is ended, which leaves the link's start as the last entry in the log.
        if (c.artifact) f.item(0, 0, start(hide));
        f.item(0, 0, start(l));
        PagedBuilder doc;
        doc.page(f.frame());
        pdfw::Document writer{pdfw::Settings{}};
        ExportContext ctx(writer, ExportOptions{true, c.ua1, PdfVersion::Pdf17});
        ASSERT_TRUE(build_tag_tree(ctx.tags, doc.build()->pages()[0].frame));
        // Puts the cursor on that last entry, inside the link, so the search upwards finds the
        // link group.
        ctx.tags.cursor = static_cast<uint32_t>(ctx.tags.parents.size() - 1);
        // The hidden element is the first group after the root, hence id 1. Setting the section by
        // hand does what entering it in a replay would have done.
        if (c.artifact) ctx.contexts.back().artifact = ArtifactSection{GroupId{1}, pdfw::ArtifactType::Other, {}};
        ctx.tagging_suspended = c.tiling;
        const SourceResult<LinkTag> t = link_tag(ctx);
        if (!c.message.empty()) {
            ASSERT_FALSE(t);
            EXPECT_EQ(std::string(t.error()[0].message.view()), c.message);
            EXPECT_EQ(t.error()[0].hints.size(), c.hints);
            continue;
        }
        ASSERT_TRUE(t);
        EXPECT_EQ(t.value().untagged, c.tiling);
        // An untagged result carries no link group, so there is nothing to attach to.
        if (c.tiling) continue;
        EXPECT_EQ(t.value().in_artifact, c.artifact);
        EXPECT_TRUE(is<kinds::Link>(ctx.tags.groups[t.value().node].kind));
        // The slot number 7 is arbitrary; it just has to come back as the group's last child.
        attach_link_annotation(ctx, t.value().node, 7);
        EXPECT_EQ(ctx.tags.groups[t.value().node].children.back(), GroupChild{AnnotationIndex{7}});
    }
}

} // namespace replay_test
} // namespace glyve::tags
