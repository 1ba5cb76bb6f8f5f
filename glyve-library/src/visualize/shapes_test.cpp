// The shape, polygon, line and curve elements read through hand-built
// chains: how own values fold onto set rules, the regular polygon's
// geometry and the square's Debug form.
#include <cmath>

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/visualize/curve_elem.hpp"
#include "glyve-library/src/visualize/line.hpp"
#include "glyve-library/src/visualize/polygon.hpp"
#include "glyve-library/src/visualize/shape.hpp"

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::shapes_test {
namespace {

using test::dict;
using test::pt;

const Value kRed = test::color(ProcessColor::rgb(1, 0, 0));
const Value kBlue = test::color(ProcessColor::rgb(0, 0, 1));

using Named = std::initializer_list<std::pair<std::string_view, Value>>;

Args args_of(Named named) {
    Args args;
    for (const auto& [name, value] : named) args.items.push_back(arg_named(name, value));
    return args;
}

Content make(const Element& elem, Named named) {
    testing::TestEngine t;
    Args args = args_of(named);
    SourceResult<Content> made = elem.construct(t.engine, args);
    EXPECT_TRUE(made) << (made ? "" : made.error().front().message.to_string());
    return std::move(made).value();
}

Styles set(const Element& elem, Named named) {
    testing::TestEngine t;
    Args args = args_of(named);
    SourceResult<Styles> styles = elem.set(t.engine, args);
    EXPECT_TRUE(styles);
    return std::move(styles).value();
}

std::string read(const Element& elem, std::string_view field, const Content& c, const StyleChain& chain) {
    return repr_value(*elem.fields[*elem.field_id(field)].get_with_styles(c, chain)).to_string();
}

std::string repr(const Value& v) { return repr_value(v).to_string(); }

// What a stroke value reads back as: `stroke(..)` of the given parts.
Value stroke_of_parts(std::optional<Value> paint, std::optional<double> thickness) {
    Stroke s;
    if (paint) s.paint = Paint::from_value(*paint);
    if (thickness) s.thickness = Length{Abs::pt(*thickness), Em::zero()};
    return stroke_into_value(s);
}

// ---------------------------------------------------------------------------
// rect and square

struct RectFoldCase {
    const char* name;
    Value own;
    std::string expected;
};

TEST(RectFolds, OwnStrokeOnARedRule) {
    const Styles rule = set(RectElem::kElement, {{"stroke", kRed}});
    const StyleChain chain(rule, nullptr);
    const RectFoldCase cases[] = {
        {"own 2pt", pt(2), repr(stroke_of_parts(kRed, 2))},
        {"own auto", Value::auto_(), "auto"},
        {"own none", Value::none(), "none"},
    };
    for (const RectFoldCase& c : cases) {
        EXPECT_EQ(read(RectElem::kElement, "stroke", make(RectElem::kElement, {{"stroke", c.own}}), chain), c.expected)
            << c.name;
    }
    // Without an own stroke the rule's red is read, and on a square too.
    EXPECT_EQ(read(RectElem::kElement, "stroke", make(RectElem::kElement, {}), chain), repr(stroke_of_parts(kRed, {})));
    const Styles square_rule = set(SquareElem::kElement, {{"stroke", kRed}});
    EXPECT_EQ(read(SquareElem::kElement, "stroke", make(SquareElem::kElement, {{"stroke", pt(2)}}),
                   StyleChain(square_rule, nullptr)),
              repr(stroke_of_parts(kRed, 2)));
}

TEST(RectFolds, SidesKeepWhatTheyDoNotName) {
    const Styles top = set(RectElem::kElement, {{"stroke", dict({{"top", kBlue}})}});
    const Content left = make(RectElem::kElement, {{"stroke", dict({{"left", pt(2)}})}});
    EXPECT_EQ(read(RectElem::kElement, "stroke", left, StyleChain(top, nullptr)),
              repr(dict({{"left", stroke_of_parts({}, 2)}, {"top", stroke_of_parts(kBlue, {})}})));

    const Styles inset = set(RectElem::kElement, {{"inset", dict({{"left", pt(10)}})}});
    EXPECT_EQ(read(RectElem::kElement, "inset", make(RectElem::kElement, {}), StyleChain(inset, nullptr)),
              repr(dict({{"left", test::rel(0, 10)},
                         {"top", test::rel(0, 5)},
                         {"right", test::rel(0, 5)},
                         {"bottom", test::rel(0, 5)}})));

    const Styles radius = set(RectElem::kElement, {{"radius", dict({{"top-left", pt(4)}})}});
    const Content own = make(RectElem::kElement, {{"radius", dict({{"bottom-right", pt(2)}})}});
    EXPECT_EQ(read(RectElem::kElement, "radius", own, StyleChain(radius, nullptr)),
              repr(dict({{"top-left", test::rel(0, 4)}, {"bottom-right", test::rel(0, 2)}})));
}

TEST(RectFolds, AnOuterAutoGivesWayAndAnInnerAutoWins) {
    const Styles outer = set(RectElem::kElement, {{"stroke", kRed}});
    const Styles inner = set(RectElem::kElement, {{"stroke", Value::auto_()}});
    const StyleChain base(outer, nullptr);
    const StyleChain chain(inner, &base);
    EXPECT_EQ(read(RectElem::kElement, "stroke", make(RectElem::kElement, {}), chain), "auto");
    EXPECT_EQ(read(RectElem::kElement, "stroke", make(RectElem::kElement, {{"stroke", pt(1)}}), chain),
              repr(stroke_of_parts({}, 1)));
}

const ElementField& square_field(std::string_view name) {
    return SquareElem::kElement.fields[*SquareElem::kElement.field_id(name)];
}

TEST(SquareFields, DefaultsFoldsAndMaterialising) {
    const StyleChain none;
    const Content plain = make(SquareElem::kElement, {});
    // Four equal sides read as one value; no side set reads as no entry.
    EXPECT_EQ(read(SquareElem::kElement, "inset", plain, none), repr(test::rel(0, 5)));
    EXPECT_EQ(read(SquareElem::kElement, "outset", plain, none), "(:)");
    EXPECT_EQ(read(SquareElem::kElement, "radius", plain, none), "(:)");
    EXPECT_EQ(read(SquareElem::kElement, "fill", plain, none), "none");
    EXPECT_EQ(read(SquareElem::kElement, "stroke", plain, none), "auto");
    EXPECT_EQ(repr(*square_field("body").get_with_styles(plain, none)), "none");
    EXPECT_FALSE(square_field("outset").has(plain));
    EXPECT_FALSE(square_field("radius").get(plain));

    // A rule naming the left side keeps 5pt elsewhere; an own top side wins
    // over the rule's top and leaves the rest to the chain.
    const Styles rule = set(SquareElem::kElement, {{"inset", dict({{"left", pt(10)}, {"top", pt(1)}})}});
    const StyleChain chain(rule, nullptr);
    EXPECT_EQ(repr(*square_field("inset").get_from_styles(chain)),
              repr(dict({{"left", test::rel(0, 10)},
                         {"top", test::rel(0, 1)},
                         {"right", test::rel(0, 5)},
                         {"bottom", test::rel(0, 5)}})));
    const Content own_top = make(SquareElem::kElement, {{"inset", dict({{"top", pt(3)}})}});
    EXPECT_EQ(read(SquareElem::kElement, "inset", own_top, chain),
              repr(dict({{"left", test::rel(0, 10)},
                         {"top", test::rel(0, 3)},
                         {"right", test::rel(0, 5)},
                         {"bottom", test::rel(0, 5)}})));

    // Materialising: an own value stays; a shared element is copied first.
    Content set_own = own_top;
    square_field("inset").materialize(set_own, chain);
    EXPECT_TRUE(set_own.shares_block_with(own_top));
    Content shared = plain;
    square_field("inset").materialize(shared, chain);
    EXPECT_FALSE(shared.shares_block_with(plain));
    EXPECT_TRUE(square_field("inset").has(shared));
    EXPECT_FALSE(square_field("inset").has(plain));
    EXPECT_EQ(repr(*square_field("inset").get(shared)), repr(*square_field("inset").get_from_styles(chain)));
}

TEST(SquareDebug, ListsTheStoredFieldsOnly) {
    const Content sq = make(SquareElem::kElement, {{"size", pt(1)}});
    DebugFormatter f;
    debug_content(sq, f);
    const std::string text = f.take();
    std::size_t at = 0;
    for (const char* name : {"width", "height", "fill", "stroke", "radius", "inset", "outset", "body"}) {
        const std::size_t found = text.find(std::string(name) + ": ", at);
        ASSERT_NE(found, std::string::npos) << name << " in " << text;
        at = found;
    }
    EXPECT_EQ(text.find("size"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("SquareElem", 0), 0u) << text;
    EXPECT_FALSE(SquareElem::kElement.field_id("size"));
    EXPECT_FALSE(CircleElem::kElement.field_id("radius"));
    EXPECT_EQ(SquareElem::kElement.field_id("width"), 1);
    EXPECT_EQ(CircleElem::kElement.field_id("width"), 1);
}

// ---------------------------------------------------------------------------
// Auto-or-optional strokes: ellipse, circle, polygon, curve

TEST(SmartStrokeFolds, EveryShapeWithOneStroke) {
    const std::pair<const Element*, const char*> shapes[] = {{&EllipseElem::kElement, "ellipse"},
                                                             {&CircleElem::kElement, "circle"},
                                                             {&PolygonElem::kElement, "polygon"},
                                                             {&CurveElem::kElement, "curve"}};
    for (const auto& [elem, name] : shapes) {
        const Styles red = set(*elem, {{"stroke", kRed}});
        const StyleChain under_red(red, nullptr);
        EXPECT_EQ(read(*elem, "stroke", make(*elem, {{"stroke", pt(2)}}), under_red), repr(stroke_of_parts(kRed, 2)))
            << name;
        EXPECT_EQ(read(*elem, "stroke", make(*elem, {{"stroke", Value::auto_()}}), under_red), "auto") << name;
        EXPECT_EQ(read(*elem, "stroke", make(*elem, {{"stroke", Value::none()}}), under_red), "none") << name;

        const Styles none = set(*elem, {{"stroke", Value::none()}});
        EXPECT_EQ(read(*elem, "stroke", make(*elem, {{"stroke", pt(2)}}), StyleChain(none, nullptr)),
                  repr(stroke_of_parts({}, 2)))
            << name;
        EXPECT_EQ(read(*elem, "stroke", make(*elem, {}), StyleChain()), "auto") << name;
    }
}

TEST(SmartStrokeFolds, RulesFoldOntoOneAnother) {
    const Styles outer = set(EllipseElem::kElement, {{"stroke", kRed}});
    const Styles inner = set(EllipseElem::kElement, {{"stroke", pt(3)}});
    const StyleChain base(outer, nullptr);
    EXPECT_EQ(style_get_folded_smart_option_stroke(StyleChain(inner, &base), EllipseElem::kElement, kEllipseStrokeField,
                                            SmartOptionStroke::auto_()),
              SmartOptionStroke::custom(Stroke{.paint = Paint::from_value(kRed), .thickness = Length{Abs::pt(3), Em{}}}));
}

// ---------------------------------------------------------------------------
// polygon.regular

struct Expected {
    double x_abs, x_em, y_abs, y_em;
};

void expect_vertices(const VertexList& got, std::initializer_list<Expected> want, const char* name) {
    ASSERT_EQ(got.size(), want.size()) << name;
    std::size_t i = 0;
    for (const Expected& w : want) {
        const RelPoint& p = got[i];
        EXPECT_NEAR(p.x.abs.abs.to_pt(), w.x_abs, 1e-9) << name << " vertex " << i;
        EXPECT_NEAR(p.x.abs.em.get(), w.x_em, 1e-9) << name << " vertex " << i;
        EXPECT_NEAR(p.y.abs.abs.to_pt(), w.y_abs, 1e-9) << name << " vertex " << i;
        EXPECT_NEAR(p.y.abs.em.get(), w.y_em, 1e-9) << name << " vertex " << i;
        EXPECT_TRUE(p.x.rel.is_zero() && p.y.rel.is_zero()) << name;
        ++i;
    }
}

TEST(RegularPolygon, Corners) {
    const double h = std::sqrt(3.0) / 4.0; // 0.433: half the triangle's side in em
    expect_vertices(regular_polygon_vertices(Length{Abs::zero(), Em::of(1)}, 3),
                    {{0, 2 * h, 0, 0.75}, {0, 0, 0, 0.75}, {0, h, 0, 0}, {0, 2 * h, 0, 0.75}}, "triangle");

    const double cm = 72.0 / 2.54;
    const double side = std::sqrt(2.0) * cm; // 1.414cm
    expect_vertices(regular_polygon_vertices(Length{Abs::pt(2 * cm), Em::zero()}, 4),
                    {{side, 0, side, 0}, {0, 0, side, 0}, {0, 0, 0, 0}, {side, 0, 0, 0}, {side, 0, side, 0}},
                    "square");

    expect_vertices(regular_polygon_vertices(Length{Abs::pt(1), Em::zero()}, 0), {{0, 0, 0, 0}}, "none");

    const VertexList two = regular_polygon_vertices(Length{Abs::pt(2), Em::zero()}, 2);
    ASSERT_EQ(two.size(), 3u);
    for (const RelPoint& p : two) EXPECT_NEAR(p.y.abs.abs.to_pt(), two[0].y.abs.abs.to_pt(), 1e-9);
}

TEST(RegularPolygon, MixedSizeIsIncomparableAndEndsOnTheFirstCorner) {
    const VertexList v = regular_polygon_vertices(Length{Abs::pt(2), Em::of(1)}, 5);
    ASSERT_EQ(v.size(), 6u);
    expect_vertices({v[0]}, {{0, 0, 0, 0}}, "first");
}

// ---------------------------------------------------------------------------
// line

TEST(LineReads, ExplicitNoneEndAndStackedStrokeRules) {
    const Styles end = set(LineElem::kElement, {{"end", test::arr({pt(28.35), pt(0)})}});
    EXPECT_EQ(read(LineElem::kElement, "end", make(LineElem::kElement, {{"end", Value::none()}}), StyleChain(end, nullptr)),
              "none");

    const Styles outer = set(LineElem::kElement, {{"stroke", kRed}});
    const Styles inner = set(LineElem::kElement, {{"stroke", pt(2)}});
    const StyleChain base(outer, nullptr);
    const StyleChain chain(inner, &base);
    EXPECT_EQ(read(LineElem::kElement, "stroke", make(LineElem::kElement, {{"stroke", kBlue}}), chain),
              repr(stroke_of_parts(kBlue, 2)));
    EXPECT_EQ(read(LineElem::kElement, "stroke", make(LineElem::kElement, {}), chain), repr(stroke_of_parts(kRed, 2)));
}

// ---------------------------------------------------------------------------
// curve

TEST(CurveComponents, KindsFollowTheElements) {
    testing::TestEngine t;
    const Content move = make(CurveClose::kElement, {});
    Args args;
    args.items.push_back(arg_positional(Value(move)));
    SourceResult<Content> curve = CurveElem::kElement.construct(t.engine, args);
    ASSERT_TRUE(curve);
    const CurveComponents& parts = content_fields<CurveElem>(*curve).components;
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].kind, CurveComponent::Kind::Close);
    EXPECT_TRUE(content_eq(parts[0].content, move));
}

// The Debug forms name the type and mark unset fields; control points show
// which of auto, none and a point they are.
TEST(CurveDebug, KindsAndControlPoints) {
    testing::TestEngine t;
    Args cubic_args;
    cubic_args.items.push_back(arg_positional(Value::auto_()));
    cubic_args.items.push_back(arg_positional(Value::none()));
    cubic_args.items.push_back(arg_positional(test::arr({pt(1), pt(2)})));
    const Content cubic = *CurveCubic::kElement.construct(t.engine, cubic_args);
    Args curve_args;
    curve_args.items.push_back(arg_positional(Value(cubic)));
    const Content curve = *CurveElem::kElement.construct(t.engine, curve_args);
    DebugFormatter f;
    debug_content(curve, f);
    const std::string text = f.take();
    for (const char* part : {"CurveElem {", "fill: None", "components: [Cubic(CurveCubic {", "control_start: Some(Auto)",
                             "control_end: None", "relative: None"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    }

    DebugFormatter g;
    debug_content(make(LineElem::kElement, {{"end", Value::none()}}), g);
    EXPECT_EQ(g.text().rfind("LineElem { start: None, end: Some(None)", 0), 0u) << g.text();
}

} // namespace
} // namespace glyve::shapes_test
