// Text runs in the tag tree: leaves and text runs by attributes, the
// language slot and the Span's /Lang, runs inside artifacts, and the box
// of a run of spaces under PDF/UA-1.
#include "glyve-pdf/src/tags/replay.hpp"
#include "glyve-pdf/src/tags/resolve.hpp"

#include <gtest/gtest.h>

#include <string>

#include "glyve-pdf/src/convert.hpp"
#include "glyve-pdf/src/frame.hpp"
#include "glyve-pdf/src/tags/test_support.hpp"
#include "glyve-pdf/src/tags/walk.hpp"
#include "glyve-pdf/src/testing/nominal_run.hpp"
#include "glyve-pdf/src/testing/paged_builder.hpp"
#include "glyve-pdf/src/writer/test_support.hpp"

namespace glyve::tags {
namespace text_tags_test {

using namespace pdf_testing;
using tags_test::elem;

// Without a language the run keeps the default Lang, which the language test below sees as "en".
TextItem run(std::string_view text, Lang lang = Lang()) { return nominal_run(text, lang); }

FrameItem start(const Content& e) { return FrameItem(Tag::start(e, false)); }
// An end tag names its element by location alone. elem() gives each element a new location, so two
// elements made from the same code still stay apart.
FrameItem end(const Content& e) { return FrameItem(Tag::end(e.header().location, Hash128{})); }

// Walks and converts one page; the file's bytes.
struct Converted {
    pdfw::Document writer{pdfw::Settings{pdfw::Version::Pdf17, true, false}};
    // Declared after writer because it is constructed from it, and members are initialised in the
    // order of their declaration.
    ExportContext ctx;
    std::string bytes;
    // The order matters: the walk creates the groups, drawing the same frame then puts its runs
    // into them, and the traversal check follows once the page is finished. The file is closed
    // last. The checks are EXPECTs, so a failed step is reported but the later ones still run.
    explicit Converted(const Frame& frame, bool ua1 = false) : ctx(writer, ExportOptions{true, ua1, PdfVersion::Pdf17}) {
        EXPECT_TRUE(build_tag_tree(ctx.tags, frame));
        EXPECT_TRUE(finish_tag_walk(ctx.tags));
        pdfw::Surface& surface = writer.start_page(pdfw::PageSettings{100, 100, std::nullopt, std::nullopt});
        FrameWalk walk = FrameWalk::for_page(0, size_pt(100, 100));
        EXPECT_TRUE(convert_frame(walk, frame, PageBleedSides{}, std::nullopt, surface, ctx));
        writer.finish_page();
        EXPECT_TRUE(check_tag_traversal(ctx));
        Result<std::string, pdfw::WriterError> out = writer.finish();
        EXPECT_TRUE(out);
        // On a failed finish bytes stays empty, so tests that count strings in it then find none.
        if (out) bytes = std::move(out).value();
    }
    const GroupChildren& children(GroupId id) const { return ctx.tags.groups[id].children; }
};

// Counts overlapping matches too, because each search resumes one character after the last match
// began: "aa" occurs twice in "aaa".
std::size_t count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

TEST(TextTags, BoldRunsShareATextRunAndPlainTextIsALeaf) {
    const Content par = elem("par[a]"), s1 = elem("strong[a]"), s2 = elem("strong[b]");
    const Frame frame = FrameBuilder(100, 100)
                            .item(0, 0, start(par))
                            .item(0, 0, start(s1))
                            .item(0, 10, run("ab"))
                            .item(0, 20, run("cd"))
                            .item(0, 0, end(s1))
                            .item(0, 30, run("plain"))
                            .item(0, 0, start(s2))
                            .item(0, 40, run("ef"))
                            .item(0, 0, end(s2))
                            .item(0, 0, end(par))
                            .frame();
    Converted c(frame);
    // Groups: 1 paragraph, 2 and 3 the strongs.
    const GroupChildren& first = c.children(GroupId{2});
    // Two runs drawn one after the other with the same attributes become one child with two
    // content ids, not two children.
    ASSERT_EQ(first.size(), 1u);
    const auto* bold = std::get_if<TextRun>(&first[0].node);
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->ids.size(), 2u);
    EXPECT_TRUE(bold->attrs.strong);
    const GroupChildren& p = c.children(GroupId{1});
    // The children keep the order of drawing. The plain run has no attributes to carry, so it is a
    // bare content id between the two strong groups.
    ASSERT_EQ(p.size(), 3u) << tag_tree_dump(c.ctx.tags);
    EXPECT_EQ(p[0], GroupChild::of_group(GroupId{2}));
    EXPECT_TRUE(std::holds_alternative<ContentId>(p[1].node));
    EXPECT_EQ(p[2], GroupChild::of_group(GroupId{3}));
    // The second bold run has the same attributes as the first, but it belongs to its own group
    // and so starts a text run of its own.
    EXPECT_NE(std::get_if<TextRun>(&c.children(GroupId{3})[0].node), nullptr);
}

TEST(TextTags, FirstRunFillsTheLanguageSlotAndAnotherLanguageIsNamed) {
    const Content par = elem("par[a]");
    const Lang fr{{'f', 'r', 0}, 2};
    const Frame frame = FrameBuilder(100, 100)
                            .item(0, 0, start(par))
                            .item(0, 10, run("one"))
                            .item(0, 20, run("deux", fr))
                            .item(0, 30, run("three"))
                            .item(0, 0, end(par))
                            .frame();
    Converted c(frame);
    // The paragraph's slot takes the language of the first run, "one". The later French run does
    // not change it.
    const std::optional<Locale>& lang = c.ctx.tags.groups[GroupId{1}].lang;
    ASSERT_TRUE(lang.has_value());
    EXPECT_EQ(lang->lang.view(), "en");
    // Only "deux" differs from the language in the slot, so it alone names its language, while all
    // three runs still get a Span.
    EXPECT_EQ(count(c.bytes, "/Lang (fr)"), 1u);
    EXPECT_EQ(count(c.bytes, "/Lang (en)"), 0u);
    EXPECT_EQ(count(c.bytes, "/Span"), 3u);
    EXPECT_EQ(c.children(GroupId{1}).size(), 3u);
}

TEST(TextTags, RunInsideAnArtifactGetsNoSpan) {
    const Content hide = elem("hide[x]");
    const Frame frame =
        FrameBuilder(100, 100).item(0, 0, start(hide)).item(0, 10, run("gone")).item(0, 0, end(hide)).frame();
    Converted c(frame);
    EXPECT_EQ(count(c.bytes, "/Span"), 0u);
    // The artifact is group 1, the first after the root. Its run is drawn but leaves no content id
    // in the tree.
    EXPECT_TRUE(c.children(GroupId{1}).empty());
}

TEST(TextTags, SpacesInAFigureAddTheirOriginOnly) {
    const Content fig = elem("figure[a]");
    const Frame frame =
        FrameBuilder(100, 100).item(0, 0, start(fig)).item(30, 40, run("   ")).item(0, 0, end(fig)).frame();
    Converted c(frame, true);
    // The figure is the only group with a box here, so its record has id 0.
    const BBoxRecord& r = c.ctx.tags.bboxes[BBoxId{0}];
    ASSERT_TRUE(r.box.has_value());
    // The box shrinks to the point (30, 40) where the run starts: left and right are both 30, top
    // and bottom both 40. The width of the three spaces does not count.
    EXPECT_NEAR(r.box->x0.to_pt(), 30, 1e-6);
    EXPECT_NEAR(r.box->x1.to_pt(), 30, 1e-6);
    EXPECT_NEAR(r.box->y0.to_pt(), 40, 1e-6);
    EXPECT_NEAR(r.box->y1.to_pt(), 40, 1e-6);
}

TEST(TextTags, StruckUnderlinedTextIsOneErrorUnderUa1) {
    // The same frame is converted with and without UA-1, as the combination is an error only under
    // UA-1 and must give the same tags either way.
    for (const bool ua1 : {true, false}) {
        const Content u = elem("underline[a]"), s = elem("strike[b]");
        const Frame frame = FrameBuilder(100, 100)
                                .item(0, 0, start(u))
                                .item(0, 0, start(s))
                                .item(0, 10, run("ab"))
                                .item(0, 20, run("cd"))
                                .item(0, 0, end(s))
                                .item(0, 0, end(u))
                                .frame();
        Converted c(frame, ua1);
        // Both runs sit inside the same two decorations, yet the conflict is reported once and not
        // once per run.
        ASSERT_EQ(c.ctx.tags.diagnostics.size(), ua1 ? 1u : 0u);
        if (ua1) {
            EXPECT_EQ(std::string(c.ctx.tags.diagnostics[0].message.view()),
                      "PDF/UA-1 error: cannot combine underline, overline, or strike");
            // The error points at the inner element, the one that adds the second decoration.
            EXPECT_EQ(c.ctx.tags.diagnostics[0].span, s.span());
        }
        // Both runs share the strike, the innermost decoration.
        const auto* r = std::get_if<TextRun>(&c.children(GroupId{2})[0].node);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->ids.size(), 2u);
        EXPECT_EQ(r->attrs.decoration->line, TextAttrs::Decoration::Line::Strike);
    }
}

// A raised, highlighted, red-underlined run: its Span carries the values
// the elements set, in points, and the file writes them.
TEST(TextTags, StyledRunsCarryTheirValuesToTheirSpan) {
    const Content par = elem("par[a]"), sup = elem("super(baseline: -3pt, size: 6pt)[x]"),
                  hl = elem("highlight(fill: luma(230))[x]"), u = elem("underline(stroke: 2pt + rgb(255, 0, 0))[x]");
    const Frame frame = FrameBuilder(100, 100)
                            .item(0, 0, start(par))
                            .item(0, 0, start(hl))
                            .item(0, 0, start(u))
                            .item(0, 0, start(sup))
                            .item(0, 10, run("ab"))
                            .item(0, 0, end(sup))
                            .item(0, 0, end(u))
                            .item(0, 0, end(hl))
                            .item(0, 0, end(par))
                            .frame();
    Converted c(frame);
    // Converted stops after writing the page, so the test resolves the tree itself to reach the
    // finished elements.
    SourceResult<ResolvedTags> resolved = finish_tag_tree(c.ctx.tags, std::nullopt);
    ASSERT_TRUE(resolved);
    const pdfw::StructElem* span = nullptr;
    for (const pdfw::StructElem& e : resolved.value().tree.elems)
        if (e.type == "Span") span = &e;
    // The pointer leads into the tree held by resolved, which has to live as long as span is used.
    ASSERT_NE(span, nullptr);
    // The line height comes from the size of 6pt given to super.
    EXPECT_EQ(span->attrs.line_height, 6.0f);
    // The sign flips: a baseline of -3pt in the element raises the text, which the Span gives as a
    // positive shift of 3.
    EXPECT_EQ(span->attrs.baseline_shift, 3.0f);
    EXPECT_EQ(span->attrs.background_color, (pdfw::Rgb8{230, 230, 230}));
    EXPECT_EQ(span->attrs.text_decoration_type, pdfw::TextDecorationType::Underline);
    EXPECT_EQ(span->attrs.text_decoration_color, (pdfw::Rgb8{255, 0, 0}));
    EXPECT_EQ(span->attrs.text_decoration_thickness, 2.0f);
}

} // namespace text_tags_test
} // namespace glyve::tags
