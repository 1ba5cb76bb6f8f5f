// Lists laid out for real: labels and bodies through the flow layout, with
// text shaped in the stored fonts, so that baselines and tags come from the
// frames the flow makes rather than from a stand-in.
#include "glyve-layout/src/lists/list_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "glyve-layout/src/flow/layout.hpp"
#include "glyve-layout/src/inline/testing/child_list.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/layout/grid/grid_test_support.hpp"
#include "glyve-library/src/model/enum.hpp"
#include "glyve-library/src/pdf/accessibility/marker_tag.hpp"
#include "glyve/src/engine_routines.hpp"
#include "glyve/src/library_build.hpp"

namespace glyve::list_flow_test {

// Coordinates are in points, measured from the origin of the outermost frame, so items from
// different groups of one frame can be compared directly.
struct Placed {
    std::string text; // a tag reads "<" or ">" and the marker kind it delimits
    double x;
    double y;
};

// An end reads the same whatever it closes, so a test tells which marker it belongs to by its
// place in the sequence. A start of anything but a label or body marker reads as a bare "<".
std::string tag_text(const Tag& tag) {
    if (tag.kind == Tag::Kind::End) return ">";
    if (tag.element && content_is<PdfMarkerTag>(*tag.element)) {
        const PdfMarkerKind kind = content_fields<PdfMarkerTag>(*tag.element).kind;
        using V = PdfMarkerKind::Variant;
        if (kind == PdfMarkerKind::of(V::ListItemLabel)) return "<label";
        if (kind == PdfMarkerKind::of(V::ListItemBody)) return "<body";
    }
    return "<";
}

// Walks depth first, keeping the frame's item order, and adds up the offsets of nested groups:
// text at (3, 4) in a group at (10, 20) comes out at (13, 24). A group's own transform is not
// applied, and items other than groups, texts and tags are skipped.
void collect(const Frame& frame, Point at, std::vector<Placed>& out) {
    for (const PositionedItem& item : frame_items(frame)) {
        const double x = at.x.to_pt() + item.first.x.to_pt();
        const double y = at.y.to_pt() + item.first.y.to_pt();
        if (const GroupItem* g = std::get_if<GroupItem>(&item.second)) {
            collect(g->frame, Point{Abs::pt(x), Abs::pt(y)}, out);
        } else if (const TextItem* t = std::get_if<TextItem>(&item.second)) {
            out.push_back(Placed{t->text.to_string(), x, y});
        } else if (const Tag* tag = std::get_if<Tag>(&item.second)) {
            out.push_back(Placed{tag_text(*tag), x, y});
        }
    }
}

// The texts and tags of all frames, each frame's from its own origin.
std::vector<Placed> placed_in(const Fragment& frames) {
    std::vector<Placed> out;
    for (const Frame& f : frames) collect(f, Point::zero(), out);
    return out;
}

// The first match wins, so with several bullets this is the first item's. The result refers into
// `placed`, which must outlive it.
const Placed& text_named(const std::vector<Placed>& placed, std::string_view text) {
    for (const Placed& p : placed) {
        if (p.text == text) return p;
    }
    ADD_FAILURE() << "no text " << text;
    // ADD_FAILURE lets the test run on, so a missing text still needs something to refer to; the
    // static outlives the call and sits at (0, 0).
    static const Placed none{};
    return none;
}

struct Fixture {
    testing::ChildList list;
    // These two refer into `list`, which has to be declared first so that it is constructed before
    // them.
    testing::TestEngine& t = list.b.host.test;
    Engine& engine = list.b.host.engine;

    Fixture() {
        memo::clear();
        // The real rules and routines, with the flow's single-region
        // layout in the slot the driver fills.
        t.routines = engine_routines();
        // This has to follow the assignment of the whole table, which would overwrite the slot.
        t.routines.layout_frame = &layout_frame;
        t.library.rules = glyve::library()->rules;
    }
    // Whatever is not an enum goes to the bullet list layouter, so the code must evaluate to one
    // of the two. Each call starts from a new root locator and the fixture's base styles.
    SourceResult<Fragment> lay(std::string_view code, const Regions& regions) {
        const Content elem = grid_test::eval(code).content();
        Locator locator = locator_root();
        const StyleChain styles = list.chains.front()->get();
        return content_is<EnumElem>(elem) ? layout_enum_elem(elem, engine, locator, styles, regions)
                                          : layout_list_elem(elem, engine, locator, styles, regions);
    }
};

// Expands across but not down: the result fills the width `w`, while its height follows the
// content.
Regions page(double w, double h) { return Regions::one(Size{Abs::pt(w), Abs::pt(h)}, Axes<bool>{true, false}); }

TEST(ListFlow, LabelsAndBodiesAreTaggedSideBySide) {
    for (const char* code : {"list([abc], [def])", "enum([abc], [def])"}) {
        Fixture fx;
        const SourceResult<Fragment> out = fx.lay(code, page(200, 300));
        ASSERT_TRUE(out) << code << ": " << testing::only_error(out);
        ASSERT_EQ(out->size(), 1u) << code;
        std::vector<std::string> texts;
        for (const Placed& p : placed_in(*out)) texts.push_back(p.text);
        const bool bullets = std::string_view(code).starts_with("list");
        const std::string first = bullets ? "\u2022" : "1.";
        const std::string second = bullets ? "\u2022" : "2.";
        // The full sequence is compared, so a tag from any other element, or a body placed before
        // its label, fails as well.
        EXPECT_EQ(texts, (std::vector<std::string>{"<label", first, ">", "<body", "abc", ">", "<label", second, ">",
                                                   "<body", "def", ">"}))
            << code;
    }
}

TEST(ListFlow, OneLabelColumnWithNumbersAlignedAtItsEnd) {
    Fixture fx;
    const SourceResult<Fragment> out =
        fx.lay("enum(body-indent: 4pt, [a], [b], [c], [d], [e], [f], [g], [h], [i], [j])", page(200, 400));
    ASSERT_TRUE(out) << testing::only_error(out);
    const std::vector<Placed> placed = placed_in(*out);
    const Placed& one = text_named(placed, "1.");
    const Placed& ten = text_named(placed, "10.");
    const double body_x = text_named(placed, "a").x;
    // The widest label starts the column; the others end where it ends.
    EXPECT_DOUBLE_EQ(ten.x, 0);
    // "1." is narrower than "10.", so aligning it at the column's end leaves a gap before it.
    EXPECT_GT(one.x, 0);
    for (const char* body : {"a", "e", "j"}) EXPECT_DOUBLE_EQ(text_named(placed, body).x, body_x) << body;
    // The body comes after the label's own width plus the 4pt indent, hence strictly more than 4pt
    // past the label's start.
    EXPECT_GT(body_x, one.x + 4);
}

TEST(ListFlow, TightListsUseTheLeadingWideOnesTheParagraphSpacing) {
    double step[2] = {0, 0};
    for (const bool tight : {true, false}) {
        Fixture fx;
        const SourceResult<Fragment> out =
            fx.lay(tight ? "list([abc], [def])" : "list(tight: false, [abc], [def])", page(200, 300));
        ASSERT_TRUE(out) << testing::only_error(out);
        const std::vector<Placed> placed = placed_in(*out);
        // Slot 0 holds the tight list's distance between the two bodies, slot 1 the wide one's.
        step[tight ? 0 : 1] = text_named(placed, "def").y - text_named(placed, "abc").y;
    }
    // 1.2em against 0.65em at 10pt.
    EXPECT_GT(step[0], 6.5);
    // The line's height is in both distances and cancels out, leaving the difference of the gaps:
    // 12pt - 6.5pt = 5.5pt. The tight distance alone can only be bounded from below, since it has
    // the line's height on top of the 6.5pt.
    EXPECT_NEAR(step[1] - step[0], 5.5, 1e-6);
}

TEST(ListFlow, RightToLeftPutsTheLabelColumnAtTheRight) {
    Fixture fx;
    const Content elem = grid_test::eval("list([abc])").content();
    Styles rtl;
    // The direction is set as a text style chained over the base styles. `lay` takes no styles, so
    // this test calls the layouter itself.
    style_push(rtl, TextElem::kElement, kTextDirField, TextDir{Dir::Rtl});
    const StyleChain styles = fx.list.chains.front()->get().chain(rtl);
    Locator locator = locator_root();
    const SourceResult<Fragment> out = layout_list_elem(elem, fx.engine, locator, styles, page(200, 300));
    ASSERT_TRUE(out) << testing::only_error(out);
    const std::vector<Placed> placed = placed_in(*out);
    EXPECT_GT(text_named(placed, "\u2022").x, text_named(placed, "abc").x);
    // The list fills the 200pt width, so the bullet must start within its last 10pt. Being right
    // of the body would not be enough, as both could still sit at the left.
    EXPECT_GT(text_named(placed, "\u2022").x, 190);
}

TEST(ListFlow, UnboundedWidthGivesFiniteItems) {
    Fixture fx;
    const SourceResult<Fragment> out = fx.lay(
        "list([abc], [a much longer body])",
        Regions::one(Size{Abs::from_raw(HUGE_VAL), Abs::pt(300)}, Axes<bool>{false, false}));
    ASSERT_TRUE(out) << testing::only_error(out);
    ASSERT_EQ(out->size(), 1u);
    EXPECT_TRUE(std::isfinite(out->front().size.width.to_raw()));
    // With infinite width and no expansion the width has to come from the content. The bounds are
    // loose on purpose of the fonts' exact advances: above 50pt the longer body has not collapsed,
    // and below 200pt nothing has stretched.
    EXPECT_GT(out->front().size.width.to_pt(), 50);
    EXPECT_LT(out->front().size.width.to_pt(), 200);
}

// Baselines meet only where the flow gives its frames one.
TEST(ListFlow, MarkerAndFirstLineShareTheirBaseline) {
    {
        Fixture fx;
        Locator locator = locator_root();
        const SourceResult<Fragment> probe = layout_fragment(fx.engine, grid_test::eval("[abc]").content(), locator,
                                                             fx.list.chains.front()->get(), page(200, 300));
        ASSERT_TRUE(probe) << testing::only_error(probe);
        // GTEST_SKIP returns from the whole test, not just this block, so the cases below run only
        // once a plain paragraph's frame carries a baseline.
        if (!probe->front().baseline) GTEST_SKIP() << "the flow gives its region frames no baseline yet";
    }
    // `marker` is the label's text as laid out, by which the check finds it: a bullet, the custom
    // "x" or the number.
    struct Case {
        const char* what;
        const char* code;
        const char* marker;
    };
    const Case cases[] = {
        {"a taller first line moves the marker down", "list(text(20pt)[abc])", "\u2022"},
        {"a taller marker pushes the body down", "list(marker: text(20pt)[x], [abc])", "x"},
        {"numbers too", "enum(text(20pt)[abc])", "1."},
    };
    for (const Case& c : cases) {
        Fixture fx;
        const SourceResult<Fragment> out = fx.lay(c.code, page(200, 300));
        ASSERT_TRUE(out) << c.what << ": " << testing::only_error(out);
        const std::vector<Placed> placed = placed_in(*out);
        // Label and body differ in font size in each case, so lining up their tops would give
        // different heights here; equal ones mean that the shorter side was moved down.
        EXPECT_NEAR(text_named(placed, c.marker).y, text_named(placed, "abc").y, 1e-6) << c.what;
    }
}

} // namespace glyve::list_flow_test
