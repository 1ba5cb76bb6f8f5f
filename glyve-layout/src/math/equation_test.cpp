/*
 * Tests equation layout at two levels. The first half feeds hand-built atoms, rows and number
 * frames to the splitting, region and numbering functions, so each expected size follows from the
 * inputs by arithmetic. The second half parses markup through a session and runs the inline and
 * block callbacks on its first equation with real fonts. Splits are compared as short shape
 * strings, region breaks as row counts, and number positions through a tag planted in the number's
 * frame and looked up again in the result.
 */
#include "glyve-layout/src/math/equation.hpp"

#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

#include "glyve-layout/src/math/testing/box_fragment.hpp"
#include "glyve-layout/src/math/testing/math_fonts.hpp"
#include "glyve-library/src/math/ir/testing/math_markup.hpp"
#include "glyve-library/src/text/edges.hpp"

namespace glyve::math_equation_test {
namespace {

using testing::kTol;
using testing::TextChain;

// Width, ascent and descent are in points. The splitting cases depend on the class and the order
// alone, so the default 7 + 2 height matters only where a test measures the fitted frame.
MathFragment atom(double w, MathClass cls, double ascent = 7, double descent = 2) {
    return testing::box_fragment(w, ascent, descent, cls);
}
MathFragment space(double w) { return MathFragment(SpaceFragment{Abs::pt(w)}); }

// "F" for a frame, "w" for a weak space of some width, "0" for a zero one.
std::string shape_of(const std::vector<InlinePiece>& pieces) {
    // Widths are not recorded, so a 2pt and a 3pt space both read 'w'; a zero space is kept apart
    // because it marks a break where the run had no space of its own.
    std::string out;
    for (const InlinePiece& p : pieces) {
        if (std::holds_alternative<Frame>(p)) out += 'F';
        else out += std::get<InlineSpacing>(p).amount.is_zero() ? '0' : 'w';
    }
    return out;
}

// One 10pt chain and one math font for every case of a test, so two shapes can differ only through
// their fragments. The call takes the run by value and moves it on, which uses it up.
struct Split {
    TextChain styles{testing::math_families(), 10};
    const Font& font = testing::font_from_file(testing::kNewCMMath);
    std::string operator()(std::vector<MathFragment> fragments) {
        return shape_of(split_equation_fragments(std::move(fragments), font, styles.chain));
    }
};

TEST(EquationInline, BreaksAfterBinaryAndRelation) {
    using C = MathClass;
    Split split;
    struct Case {
        const char* name;
        // A maker instead of a stored vector: each call builds a fresh run that can be moved into
        // the splitter. The lambdas capture nothing, which is what lets them convert to this plain
        // function pointer.
        std::vector<MathFragment> (*make)();
        const char* shape;
    };
    const Case cases[] = {
        {"a + b = c: the spaces after the operators are the breaks",
         [] {
             // The space before an operator stays inside the frame and the one after it becomes
             // the break: [a 2 +] 2 [b 3 =] 3 [c] gives three frames with two weak spaces between
             // them.
             return std::vector<MathFragment>{atom(5, C::Normal), space(2), atom(7, C::Binary), space(2),
                                              atom(5, C::Normal), space(3), atom(7, C::Relation), space(3),
                                              atom(5, C::Normal)};
         },
         "FwFwF"},
        {"a break before an atom adds a zero weak space",
         [] { return std::vector<MathFragment>{atom(5, C::Normal), atom(7, C::Binary), atom(5, C::Normal)}; }, "F0F"},
        {"relation before relation or closing, binary before closing",
         [] {
             // None of the neighbours here may be parted: relation-relation, relation-closing and
             // binary-closing are the exceptions, and a closing atom followed by a binary one is
             // no break either. All five atoms share one frame.
             return std::vector<MathFragment>{atom(5, C::Relation), atom(5, C::Relation), atom(5, C::Closing),
                                              atom(5, C::Binary), atom(5, C::Closing)};
         },
         "F"},
        {"an operator at the end adds no empty frame",
         [] { return std::vector<MathFragment>{atom(5, C::Normal), atom(7, C::Relation)}; }, "F"},
        {"nothing: one empty frame", [] { return std::vector<MathFragment>{}; }, "F"},
    };
    for (const Case& c : cases) EXPECT_EQ(split(c.make()), c.shape) << c.name;
}

TEST(EquationInline, PiecesAreFittedToTheTextEdges) {
    Split split;
    // An empty run still has to give one frame, since an equation of nothing takes up a line's
    // height in the paragraph.
    std::vector<InlinePiece> empty = split_equation_fragments({}, split.font, split.styles.chain);
    ASSERT_EQ(empty.size(), 1u);
    const Frame& frame = std::get<Frame>(empty[0]);
    // The bounds are made from a pointer to the frame inside `empty`, so that vector has to stay
    // alive and unchanged while they are used.
    EdgeBounds bounds = static_cast<const Frame*>(&frame);
    // The expected height comes from the font at the chain's 10pt size and is not written as a
    // number, so the check holds for whatever metrics the font has.
    const auto [top, bottom] = text_edge_resolve(split.font, kDefaultTopEdge, kDefaultBottomEdge, bounds, Abs::pt(10));
    EXPECT_NEAR(frame.size.height.to_pt(), top.to_pt() + bottom.to_pt(), kTol);
    EXPECT_GT(top.to_pt() + bottom.to_pt(), 0);
    EXPECT_EQ(frame.size.width.to_pt(), 0);

    // A tall atom keeps its height less the slack (0.7 × 6.5pt) on each side.
    std::vector<MathFragment> tall;
    // Ascent 20 and descent 10, well beyond the text edges, so the slack decides the result: 0.7 ×
    // 6.5 = 4.55 comes off each side, leaving a baseline at 15.45 and a height of 20.9.
    tall.push_back(atom(5, MathClass::Normal, 20, 10));
    std::vector<InlinePiece> fitted = split_equation_fragments(std::move(tall), split.font, split.styles.chain);
    const Frame& f = std::get<Frame>(fitted[0]);
    EXPECT_NEAR(f.baseline->to_pt(), 20 - 4.55, kTol);
    EXPECT_NEAR(f.size.height.to_pt(), 30 - 2 * 4.55, kTol);
}

// Stands in for a laid-out multi-line equation: each pair is a row's height and its top. Rows are
// 40pt wide with the baseline three quarters down, so a 12pt row has it at 9 and a 10pt row at
// 7.5.
MathFrameBuilder rows_of(std::vector<std::pair<double, double>> heights_and_ys) {
    MathFrameBuilder b;
    double bottom = 0;
    for (auto [h, y] : heights_and_ys) {
        Frame f = frame_new(Size{Abs::pt(40), Abs::pt(h)});
        f.baseline = Abs::pt(h * 0.75);
        b.rows.emplace_back(std::move(f), Point{Abs::zero(), Abs::pt(y)});
        bottom = std::max(bottom, y + h);
    }
    // The size is set by hand to the lowest row bottom, gaps included: {10, 0} and {10, 15} give
    // 25. An empty list gives height 0.
    b.size = Size{Abs::pt(40), Abs::pt(bottom)};
    return b;
}

// `first` is the height of the current region, `backlog` the heights of those that follow, and
// `last`, when given, a height that repeats after them. The width is 200pt throughout, and neither
// axis expands.
Regions regions(double first, std::vector<double> backlog, std::optional<double> last) {
    Regions r = Regions::one(Size{Abs::pt(200), Abs::pt(first)}, {false, false});
    for (double h : backlog) r.backlog.push_back(Abs::pt(h));
    if (last) r.last = Abs::pt(*last);
    return r;
}

// A part without rows counts as 0 and is not skipped, which keeps a region left empty visible in
// the comparison.
std::vector<std::size_t> row_counts(const std::vector<MathFrameBuilder>& parts) {
    std::vector<std::size_t> out;
    for (const MathFrameBuilder& p : parts) out.push_back(p.rows.size());
    return out;
}

TEST(EquationBlock, PartsOverRegions) {
    using V = std::vector<std::size_t>;
    // Two rows of 10pt, 5pt apart.
    EXPECT_EQ(row_counts(equation_parts(rows_of({{10, 0}, {10, 15}}), regions(12, {12}, {}), true)), (V{1, 1}));
    // The first row ends at 10 and fits the 12pt region; the second would end at 25, so it opens
    // the next part. There its y of 15 has to be rebased to 0 and the part's height be the row's
    // own 10, not 25.
    const std::vector<MathFrameBuilder> two = equation_parts(rows_of({{10, 0}, {10, 15}}), regions(12, {12}, {}), true);
    EXPECT_EQ(two[1].rows[0].second.y.to_pt(), 0);
    EXPECT_EQ(two[1].size.height.to_pt(), 10);
    // Everything fits, or nothing may break: one part.
    EXPECT_EQ(row_counts(equation_parts(rows_of({{10, 0}, {10, 15}}), regions(30, {12}, {}), true)), (V{2}));
    // The same rows and regions as in the first case, with only the flag changed: both rows stay
    // together although 25pt does not fit in 12.
    EXPECT_EQ(row_counts(equation_parts(rows_of({{10, 0}, {10, 15}}), regions(12, {12}, {}), false)), (V{2}));
    // No further region: the row overflows where it is.
    EXPECT_EQ(row_counts(equation_parts(rows_of({{10, 0}, {10, 15}}), regions(12, {}, {}), true)), (V{2}));
    // A first row too tall for a region of another height leaves an empty part.
    EXPECT_EQ(row_counts(equation_parts(rows_of({{20, 0}}), regions(12, {30}, {}), true)), (V{0, 1}));
    // The same height forever: the first row stays.
    EXPECT_EQ(row_counts(equation_parts(rows_of({{20, 0}}), regions(12, {}, 12.0), true)), (V{1}));
    // Nothing at all: one empty part.
    EXPECT_EQ(row_counts(equation_parts(MathFrameBuilder{}, regions(12, {}, {}), true)), (V{0}));
}

// The key {7, 7} marks the number. The tag sits at the frame's origin, so wherever it ends up is
// the top left corner of the placed number.
Frame number_frame(double w, double h, double baseline) {
    Frame f = frame_new(Size{Abs::pt(w), Abs::pt(h)});
    f.baseline = Abs::pt(baseline);
    // Something to find in the result.
    frame_push(f, Point{}, FrameItem(Tag::end(Location{}, Hash128{7, 7})));
    return f;
}

// The number's position in the finished part: where its tag went.
Point number_at(const Frame& frame) {
    // Only the frame's direct items are searched and groups are not entered, so the lookup relies
    // on the number's items being merged into the part's own frame.
    for (const PositionedItem& item : frame_items(frame)) {
        if (const Tag* t = std::get_if<Tag>(&item.second); t && t->key == Hash128{7, 7}) return item.first;
    }
    // This records a failure without ending the test, so the origin returned below cannot turn a
    // missing number into a pass, even where 0 is the expected position.
    ADD_FAILURE() << "no number";
    return Point{};
}

// `full_width` is 25 because the tests' numbers are 20pt wide and half an em at 10pt adds 5. Tests
// that need another side or alignment change the returned copy.
EquationNumberPlacement placement(double region_width) {
    EquationNumberPlacement p;
    p.number_left = false;
    p.vertical = VAlignment::Horizon;
    p.align = ResolvedAlignment::Center;
    p.full_width = Abs::pt(25);
    p.region_width = Abs::pt(region_width);
    return p;
}

TEST(EquationBlock, NumberBesideTheEquation) {
    // One row 40 wide, 12 high, baseline 9; the number 20 wide.
    const MathFrameBuilder one = rows_of({{12, 0}});
    {
        // In a bounded region the part takes the full 200pt and the number ends at its right edge,
        // 200 - 20 = 180. With baselines 9 and 8 its top is at y = 1 and its bottom at 11, inside
        // the 12pt row, so the height does not grow.
        const Frame f = number_equation_part(rows_of({{12, 0}}), number_frame(20, 10, 8), placement(200));
        EXPECT_NEAR(f.size.width.to_pt(), 200, kTol);
        EXPECT_NEAR(f.size.height.to_pt(), 12, kTol);
        const Point at = number_at(f);
        EXPECT_NEAR(at.x.to_pt(), 180, kTol);
        EXPECT_NEAR(at.y.to_pt() + 8, 9, kTol); // the number's baseline on the equation's
    }
    {
        const Frame f = number_equation_part(rows_of({{12, 0}}), number_frame(20, 10, 8),
                                             placement(std::numeric_limits<double>::infinity()));
        // An infinite region has no edge to put the number at, so the width comes from the
        // content: the 40pt equation plus 25 on both sides, which keeps it centred, 90 in all.
        EXPECT_NEAR(f.size.width.to_pt(), 40 + 2 * 25, kTol);
    }
    {
        // A number taller than the equation: 6 above and 2 below.
        const Frame f = number_equation_part(rows_of({{12, 0}}), number_frame(20, 20, 15), placement(200));
        // The row has 9 above its baseline and 3 below, the number 15 and 5. The part grows by the
        // differences, 12 + 6 + 2 = 20, and the number, now the tallest thing, starts at y = 0.
        EXPECT_NEAR(f.size.height.to_pt(), 20, kTol);
        EXPECT_NEAR(number_at(f).y.to_pt(), 0, kTol);
    }
    {
        // On the left of a start-aligned equation, which moves right by the full width.
        EquationNumberPlacement p = placement(200);
        p.number_left = true;
        // At the start alignment the equation would sit at x = 0, where the left-hand number goes,
        // so it has to give way by 25.
        p.align = ResolvedAlignment::Start;
        MathFrameBuilder b = rows_of({{12, 0}});
        // A second key on the row itself, so that the equation's position can be told from the
        // number's in the same list of items.
        frame_push(b.rows[0].first, Point{}, FrameItem(Tag::end(Location{}, Hash128{1, 1})));
        const Frame f = number_equation_part(std::move(b), number_frame(20, 10, 8), p);
        EXPECT_NEAR(number_at(f).x.to_pt(), 0, kTol);
        for (const PositionedItem& item : frame_items(f)) {
            if (const Tag* t = std::get_if<Tag>(&item.second); t && t->key == Hash128{1, 1}) {
                EXPECT_NEAR(item.first.x.to_pt(), 25, kTol);
            }
        }
    }
    (void)one;
}

// The same search as number_at, but a missing number is an ordinary answer here, because one test
// expects it.
bool has_number(const Frame& frame) {
    for (const PositionedItem& item : frame_items(frame)) {
        if (const Tag* t = std::get_if<Tag>(&item.second); t && t->key == Hash128{7, 7}) return true;
    }
    return false;
}

TEST(EquationBlock, EveryPartWithRowsCarriesTheNumber) {
    const Frame number = number_frame(20, 10, 8);
    const Fragment two = number_equation_parts(
        equation_parts(rows_of({{10, 0}, {10, 15}}), regions(12, {12}, {}), true), number, placement(200));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_TRUE(has_number(two[0]) && has_number(two[1]));
    // The 20pt row skips the 12pt region and lands in the 30pt one, which gives parts with 0 and 1
    // rows. The first has no rows and is not the only part, so it stays unnumbered.
    const Fragment leading_empty =
        number_equation_parts(equation_parts(rows_of({{20, 0}}), regions(12, {30}, {}), true), number, placement(200));
    ASSERT_EQ(leading_empty.size(), 2u);
    EXPECT_FALSE(has_number(leading_empty[0]));
    EXPECT_TRUE(has_number(leading_empty[1]));
    // An equation of nothing is still numbered.
    const Fragment empty = number_equation_parts(equation_parts(MathFrameBuilder{}, regions(12, {}, {}), true), number,
                                                 placement(200));
    // One part with no rows: the rule for empty parts would leave it bare, but as the only part it
    // still gets the number.
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_TRUE(has_number(empty[0]));
}

// With several rows there is no single baseline to share, so at Horizon the number is centred on
// the whole height: (25 - 10) / 2 = 7.5. A one-row part aligns baselines instead.
TEST(EquationBlock, MultiLineNumberAtHorizonIsCentred) {
    const Frame f = number_equation_part(rows_of({{10, 0}, {10, 15}}), number_frame(20, 10, 8), placement(200));
    EXPECT_NEAR(f.size.height.to_pt(), 25, kTol);
    EXPECT_NEAR(number_at(f).y.to_pt(), 7.5, kTol);
    EquationNumberPlacement bottom = placement(200);
    bottom.vertical = VAlignment::Bottom;
    const Frame g = number_equation_part(rows_of({{10, 0}, {10, 15}}), number_frame(20, 10, 8), bottom);
    // Bottom uses the last row's baseline, 15 + 7.5 = 22.5; the number's own baseline is 8 down,
    // which puts its top at 14.5.
    EXPECT_NEAR(number_at(g).y.to_pt() + 8, 15 + 7.5, kTol);
}

} // namespace
} // namespace glyve::math_equation_test

namespace glyve::math_equation_test {
namespace {

constexpr double kInfinite = std::numeric_limits<double>::infinity();

// The serif font is loaded beside the math font so that a test can choose it by family name and
// reach the warning for fonts without math support.
std::vector<Font> markup_fonts() {
    return {testing::font_from_file(testing::kNewCMMath),
            testing::font_from_file(testing::kMathStored + "/LibertinusSerif-Regular.otf")};
}

// The markup's first equation laid out inline in an unbounded region.
struct InlineRun {
    // The session is kept with the result because tests read its sink for warnings after the
    // layout has run.
    MathMarkupSession session;
    // Starts as a success with no pieces. If the markup holds no equation, the constructor returns
    // early and the shape is "", which matches none of the expected strings.
    SourceResult<std::vector<InlinePiece>> pieces = std::vector<InlinePiece>{};
    // `more` goes on top of the equation's chain, as a show-set rule would.
    explicit InlineRun(const char* markup, std::vector<StyleEntry> more = {}) : session(markup, markup_fonts()) {
        EXPECT_TRUE(session.errors().empty()) << markup;
        if (session.equations().empty()) return;
        const auto& [eq, shown] = session.equations()[0];
        Styles list;
        for (StyleEntry& e : more) list.push_back(std::move(e));
        // The chain puts `list` on top of the styles the equation was shown with. It works on both
        // by reference, so `list` is filled first and has to live until the layout call returns.
        const StyleChain chain(list, &shown);
        Locator locator;
        pieces = layout_equation_inline(eq, session.engine(), locator, chain,
                                        Size{Abs::from_raw(kInfinite), Abs::from_raw(kInfinite)});
    }
    // A failed layout reads "error", so a shape comparison reports it as a plain mismatch and does
    // not touch a value that is not there.
    std::string shape() const { return pieces ? shape_of(pieces.value()) : "error"; }
};

TEST(EquationMarkup, InlineEquationsSplitIntoLinePieces) {
    struct Case {
        const char* markup;
        const char* shape;
    };
    // The same rules as for the hand-built runs, now with classes and spacing from real markup.
    // The last case adds one: an equation with a line break stays a single frame, even though its
    // second row has a binary operator that would otherwise allow a break.
    const Case cases[] = {
        {"$a + b = c$", "FwFwF"},
        {"$a <= b)$", "FwF"},
        {"$(a +)$", "F"},
        {"$a =$", "F"},
        {"$$", "F"},
        {"$a \\ b + c$", "F"},
    };
    for (const Case& c : cases) EXPECT_EQ(InlineRun(c.markup).shape(), c.shape) << c.markup;
}

TEST(EquationMarkup, TextAndDigitsAreOneFragmentEach) {
    InlineRun word("$\"word\" 12$");
    // The streamed message is evaluated only when the assertion fails, so reading error() here
    // does not happen on a successful result.
    ASSERT_TRUE(word.pieces) << word.pieces.error()[0].message.view();
    EXPECT_EQ(word.shape(), "F");
    EXPECT_GT(std::get<Frame>(word.pieces.value()[0]).size.width.to_pt(), 0);
}

TEST(EquationMarkup, FontsOfEquations) {
    // A font without math support is no error: layout goes on and gives pieces, and the only trace
    // is the warning with its hint in the sink.
    InlineRun text_font("$a + b$",
                        {testing::text_entry(kTextFontField, FontList{{testing::font_family("libertinus serif")}})});
    EXPECT_TRUE(text_font.pieces);
    const Diagnostics& warnings = text_font.session.sink().warnings;
    const auto warned = std::find_if(warnings.begin(), warnings.end(), [](const SourceDiagnostic& d) {
        return d.message.view() == "current font is not designed for math";
    });
    // This must stop the test when nothing was found, because the next line dereferences the
    // iterator.
    ASSERT_NE(warned, warnings.end());
    ASSERT_EQ(warned->hints.size(), 1u);
    EXPECT_EQ(warned->hints[0].text.view(), "rendering may be poor");

    // Both entries are needed for the failure: the family does not exist, and with fallback off no
    // other font may take its place.
    InlineRun nope("$a$", {testing::text_entry(kTextFontField, FontList{{testing::font_family("nope")}}),
                           testing::text_entry(kTextFallbackField, false)});
    ASSERT_FALSE(nope.pieces);
    EXPECT_EQ(nope.pieces.error()[0].message.view(), "no font could be found");
}

TEST(EquationMarkup, BlockEquationsBreakOverRegions) {
    // The spaces inside the dollar signs make this a block equation, and the backslash gives it
    // two rows.
    MathMarkupSession session("$ a \\ b $", markup_fonts());
    ASSERT_EQ(session.equations().size(), 1u);
    const auto& [eq, shown] = session.equations()[0];
    // Display equations are unbreakable unless a set rule says otherwise.
    Styles breakable;
    // Breakability is read from the block element's field, not from one of the equation's own, so
    // the property is set on BlockElem.
    breakable.push_back(StyleEntry(Style(
        Property{&BlockElem::kElement, kBlockBreakableField, PropertyValue::of(true), Span::detached()})));
    const StyleChain chain(breakable, &shown);
    Locator locator;
    // 500pt is ample for both rows, so this run gives the height of the unbroken equation that the
    // split one is compared with below.
    Regions wide = Regions::one(Size{Abs::pt(200), Abs::pt(500)}, {false, false});
    SourceResult<Fragment> one = layout_equation_block(eq, session.engine(), locator, chain, wide);
    ASSERT_TRUE(one);
    ASSERT_EQ(one.value().size(), 1u);
    const double row = 8; // a 10pt row fits 8pt only with both rows apart
    Regions tight = Regions::one(Size{Abs::pt(200), Abs::pt(row + 3)}, {false, false});
    // The second row needs a region to move to. Without this entry there would be no further
    // region, and both rows would stay in one part that overflows.
    tight.backlog.push_back(Abs::pt(row + 3));
    SourceResult<Fragment> two = layout_equation_block(eq, session.engine(), locator, chain, tight);
    ASSERT_TRUE(two);
    EXPECT_EQ(two.value().size(), 2u);
    EXPECT_LT(two.value()[0].size.height.to_pt(), one.value()[0].size.height.to_pt());
}

TEST(EquationMarkup, EveryConstructLaysOut) {
    // A smoke test over the kinds of math item: it asks only that each lays out without an error
    // and gives a first frame with some width. Positions and sizes are not checked here.
    const char* const cases[] = {
        "$a/b$", "$binom(n, k)$", "$a slash b$", "$sqrt(x)$", "$root(3, x)$", "$x^2_i$", "$sum_(i=0)^n i$",
        "$f'''$", "$mat(1, 2; 3, 4)$", "$mat(augment: #(hline: (0, 1), vline: -1), 1, 2; 3, 4)$",
        "$vec(a, b)$", "$cases(a &\"if\" x, b)$", "$hat(x) tilde(x y z)$", "$underline(f) overline(x)$",
        "$cancel(x) cancel(y, cross: #true)$", "$overbrace(a + b, 2)$",
    };
    for (const char* markup : cases) {
        InlineRun run(markup);
        ASSERT_TRUE(run.pieces) << markup << ": " << run.pieces.error()[0].message.view();
        // Checked before the next line takes the first piece, since indexing an empty vector is
        // undefined.
        ASSERT_FALSE(run.pieces.value().empty()) << markup;
        EXPECT_GT(std::get<Frame>(run.pieces.value()[0]).size.width.to_pt(), 0) << markup;
    }
}

// The x of every text item, groups entered.
void text_xs(const Frame& frame, double x, std::vector<double>& out) {
    for (const PositionedItem& p : frame_items(frame)) {
        if (const auto* g = std::get_if<GroupItem>(&p.second)) text_xs(g->frame, x + p.first.x.to_pt(), out);
        else if (std::holds_alternative<TextItem>(p.second)) out.push_back(x + p.first.x.to_pt());
    }
}

TEST(EquationMarkup, SuperscriptAfterDigitsAttachesToTheWholeRun) {
    InlineRun run("$12^2$");
    InlineRun digits("$12$");
    ASSERT_TRUE(run.pieces && digits.pieces);
    std::vector<double> xs;
    text_xs(std::get<Frame>(run.pieces.value()[0]), 0, xs);
    // At least one text item for the digits and one for the superscript; with fewer, the last
    // entry would not be the superscript.
    ASSERT_GE(xs.size(), 2u);
    // The superscript has to start where "12" set alone ends. Both runs use the same fonts and
    // size, so the width of the second is the expected x in the first.
    EXPECT_NEAR(xs.back(), std::get<Frame>(digits.pieces.value()[0]).size.width.to_pt(), kTol);
}

} // namespace
} // namespace glyve::math_equation_test
