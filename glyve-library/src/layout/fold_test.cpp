/*
 * Checks folding by building a two-link style chain from table rows, reading it through the typed
 * readers and comparing with an expected value. Rows are written as dynamic values and cast to the
 * tested type, so inputs and expectations go through the same casts. The later tests leave the
 * tables: they fold two strokes directly, read a value stored under the wrong type, and compare
 * property hashes.
 */
#include "glyve-library/src/layout/fold.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-utils/src/fault.hpp"

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::fold_test {

using test::color;
using test::dict;
using test::pt;

// Rules and reads share this one id, so a lookup matches on element and field whatever type was
// stored. The wrong-type test depends on that.
constexpr uint8_t kField = 0;
const Value kRed = color(ProcessColor::rgb(1, 0, 0));

// A single length such as pt(5) sets all four parts, while a dictionary sets those it names, with
// "rest" covering the others. value() unwraps the cast, so rows must hold castable input.
Sides<Rel> sides(Value v) { return cast_sides_rel(std::move(v)).value(); }
Corners<Rel> corners(Value v) { return cast_corners_rel(std::move(v)).value(); }
Sides<SideStroke> strokes(Value v) { return cast_sides_stroke(std::move(v)).value(); }

template <class T>
Styles rule(std::optional<T> v) {
    // Without a value the list stays empty, so the chain still has a link for this rule but finds
    // no entry in it.
    Styles list;
    if (v)
        list.push_back(StyleEntry(
            Style(Property{&BlockElem::kElement, kField, PropertyValue::of<T>(std::move(*v)), Span::detached()})));
    return list;
}

// The outer rule, then the inner one, read folded; the element's own value
// folds innermost.
template <class T, class Read>
T read_folded(std::optional<T> outer, std::optional<T> inner, std::optional<T> own, Read&& read) {
    // The lists and the outer link are named locals because the chain points to them: they must
    // outlive the call to read.
    const Styles outer_list = rule(std::move(outer));
    const Styles inner_list = rule(std::move(inner));
    const StyleChain o(outer_list, nullptr);
    // The inner rule's link is the head and points outwards to o, which ends the chain with a null
    // outer link.
    const StyleChain chain(inner_list, &o);
    T got = read(chain);
    // The element's own value is not a style, so it never enters the chain; it is folded last,
    // over the finished read.
    return own ? Fold<T>::fold(std::move(*own), got) : got;
}

// One case, with its layers listed from outermost to innermost. A nullopt layer means no rule at
// all, while dict({}) is a rule that exists but names no part; both must leave the other layers
// unchanged.
struct Row {
    const char* what;
    std::optional<Value> outer, inner, own;
    Value expected;
};

// Taking the cast as a plain function pointer lets T be deduced from sides, corners or strokes.
template <class T>
std::optional<T> opt_cast(const std::optional<Value>& v, T (*cast)(Value)) {
    if (!v) return std::nullopt;
    return cast(*v);
}

// In the first row the inner rule gives top 2, the outer one fills in left 1 and the own value
// adds right 3. Bottom is named nowhere and must stay unset.
TEST(FoldSides, InsetsFoldSideBySide) {
    const Row rows[] = {
        {"each rule gives one side", dict({{"left", pt(1)}}), dict({{"top", pt(2)}}), dict({{"right", pt(3)}}),
         dict({{"left", pt(1)}, {"top", pt(2)}, {"right", pt(3)}})},
        {"inner side over all sides", pt(5), dict({{"left", pt(1)}}), std::nullopt,
         dict({{"left", pt(1)}, {"rest", pt(5)}})},
        {"an empty rule changes nothing", pt(5), dict({}), std::nullopt, pt(5)},
        {"nothing set", std::nullopt, std::nullopt, std::nullopt, dict({})},
        {"own value wins whole", pt(5), pt(6), pt(7), pt(7)},
    };
    for (const Row& r : rows) {
        const Sides<Rel> got = read_folded(opt_cast(r.outer, sides), opt_cast(r.inner, sides), opt_cast(r.own, sides),
                                           [](const StyleChain& c) {
                                               // The empty fallback leaves each part unset, so what
                                               // comes back is due to the rules alone.
                                               return style_get_folded_sides_rel(c, BlockElem::kElement, kField, {});
                                           });
        EXPECT_EQ(got, sides(r.expected)) << r.what;
    }
}

// A radius of 0 counts as set: top-left keeps 0 over the outer 4, and the other three corners take
// 4. A fold that tested the amount instead of its presence would fail the first row.
TEST(FoldCorners, RadiiFoldCornerByCorner) {
    const Row rows[] = {
        {"inner corner over all corners", pt(4), dict({{"top-left", pt(0)}}), std::nullopt,
         dict({{"top-left", pt(0)}, {"rest", pt(4)}})},
        {"an empty rule changes nothing", pt(4), dict({}), std::nullopt, pt(4)},
        {"nothing set", std::nullopt, std::nullopt, std::nullopt, dict({})},
    };
    for (const Row& r : rows) {
        const Corners<Rel> got =
            read_folded(opt_cast(r.outer, corners), opt_cast(r.inner, corners), opt_cast(r.own, corners),
                        [](const StyleChain& c) {
                            return style_get_folded_corners_rel(c, BlockElem::kElement, kField, {});
                        });
        EXPECT_EQ(got, corners(r.expected)) << r.what;
    }
}

// Traced for "own value innermost": on the left, inner red over outer 1pt gives red at 1pt, then
// the own 3pt replaces the thickness and keeps the red. The other three sides hold only the outer
// 1pt.
TEST(FoldStrokes, NoneIsNeverFilledIn) {
    const Row rows[] = {
        {"colour over thickness", dict({{"left", pt(1)}}), dict({{"left", kRed}}), std::nullopt,
         dict({{"left", dict({{"paint", kRed}, {"thickness", pt(1)}})}})},
        {"inner none over a stroke", dict({{"left", kRed}}), dict({{"left", Value::none()}}), std::nullopt,
         dict({{"left", Value::none()}})},
        // The inner stroke keeps its thickness unset.
        {"inner stroke over none", dict({{"left", Value::none()}}), dict({{"left", kRed}}), std::nullopt,
         dict({{"left", kRed}})},
        {"an empty rule changes nothing", dict({{"top", pt(2)}}), dict({}), std::nullopt, dict({{"top", pt(2)}})},
        {"own value innermost", pt(1), dict({{"left", kRed}}), dict({{"left", pt(3)}}),
         dict({{"left", dict({{"paint", kRed}, {"thickness", pt(3)}})}, {"rest", pt(1)}})},
        {"nothing set", std::nullopt, std::nullopt, std::nullopt, dict({})},
    };
    for (const Row& r : rows) {
        const Sides<SideStroke> got =
            read_folded(opt_cast(r.outer, strokes), opt_cast(r.inner, strokes), opt_cast(r.own, strokes),
                        [](const StyleChain& c) {
                            return style_get_folded_sides_stroke(c, BlockElem::kElement, kField, {});
                        });
        EXPECT_EQ(got, strokes(r.expected)) << r.what;
    }
}

TEST(FoldStrokes, EachPartFromTheInnerWhenSet) {
    // The dictionary names stroke parts, not sides, so the one stroke applies to each side and
    // left can stand for it. value() requires the side to be set, and the star takes the stroke
    // out of it.
    const Stroke outer = *strokes(dict({{"paint", kRed},
                                        {"thickness", pt(2)},
                                        {"cap", Value(Str("round"))},
                                        {"dash", Value(Str("dotted"))},
                                        {"miter-limit", Value::float64(3)}}))
                              .left.value();
    const Stroke inner = *strokes(dict({{"thickness", pt(5)}, {"dash", Value::none()}})).left.value();
    // inner is passed by value, so it still has its parts for the comparisons below.
    const Stroke folded = style_fold_stroke(inner, outer);
    EXPECT_EQ(folded.paint, outer.paint);
    EXPECT_EQ(folded.thickness, inner.thickness);
    EXPECT_EQ(folded.cap, outer.cap);
    // Neither stroke names a join, and the fold must leave it unset rather than pick a default.
    EXPECT_EQ(folded.join, std::nullopt);
    // An explicit "no dash" is set and wins.
    EXPECT_EQ(folded.dash, inner.dash);
    EXPECT_EQ(folded.miter_limit, outer.miter_limit);
    // An inner stroke with nothing set takes over each outer part.
    EXPECT_EQ(style_fold_stroke(Stroke{}, outer), outer);
}

// Element and field match and only the type differs, so the read has to throw instead of skipping
// the entry and returning the fallback.
TEST(FoldRead, StoredValueOfAnotherTypeIsAFault) {
    const Styles list = rule<Corners<Rel>>(corners(pt(1)));
    const StyleChain chain(list, nullptr);
    EXPECT_THROW((void)style_get_folded_sides_rel(chain, BlockElem::kElement, kField, {}), EngineFault);
}

TEST(FoldProperty, HashStartsWithTheTypeIdentity) {
    // All unset: both write the same four presence words after the identity.
    const auto hash_of = [](const PropertyValue& v) {
        Sip13Hasher128 h;
        v.box().value_hash(h);
        return h.finish128();
    };
    // With no side or corner set, the type identity is all that can tell these two hashes apart.
    EXPECT_NE(hash_of(PropertyValue::of(Sides<Rel>{})), hash_of(PropertyValue::of(Corners<Rel>{})));
    // The two values are cast separately, so equal hashes must come from equal contents and not
    // from a shared object.
    EXPECT_EQ(hash_of(PropertyValue::of(sides(pt(1)))), hash_of(PropertyValue::of(sides(pt(1)))));
    EXPECT_NE(hash_of(PropertyValue::of(std::optional<Paint>())),
              hash_of(PropertyValue::of(std::optional<Paint>(Paint::black()))));
}

} // namespace glyve::fold_test
