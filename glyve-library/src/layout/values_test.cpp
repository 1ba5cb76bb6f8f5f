// The geometric values: Debug forms, axis-pair casts, transforms, the font
// size in effect and em resolution, directions and alignments (casts,
// resolution, folding, scopes).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/ops.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/dir.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/math/equation_elem.hpp"
#include "glyve-library/src/text/lang/lang.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::values_test {
namespace {

// Each call gets a fresh formatter, so one expectation's text can't leak into the next. `take`
// moves the text out, which is why the formatter stays local.
template <class F>
std::string debug_of(F&& write) {
    DebugFormatter f;
    write(f);
    return f.take();
}

// The em part is zero, so resolving such a length needs no font size; several tests below rely on
// that.
Length pt(double v) { return Length{Abs::pt(v), Em::zero()}; }
Value len(double v) { return Value(pt(v)); }
Value array_of(std::initializer_list<Value> items) {
    Array a;
    for (const Value& v : items) a.push_back(v);
    return Value::from_array(std::move(a));
}

// The property stores the address of `elem`, so the element must outlive every style built here;
// the tests pass static `kElement` members. The C++ type of `value` becomes the stored type, so a
// level must arrive as `MathSize`, not as a plain integer.
template <class T>
Property property(const Element& elem, uint8_t field, T value) {
    return Property{&elem, field, PropertyValue::of(std::move(value)), Span::detached()};
}
// Builds one level of a style chain. Tests stack levels by passing the address of an outer
// `StyleChain`, so the outer chain has to be a named local that lives as long as the inner one.
template <class T>
Styles one(const Element& elem, uint8_t field, T value) {
    Styles list;
    list.push_back(StyleEntry(Style(property(elem, field, std::move(value)))));
    return list;
}

TEST(GeometryValues, DebugForms) {
    EXPECT_EQ(debug_of([](DebugFormatter& f) { debug_point(Point{Abs::pt(1), Abs::pt(2.5)}, f); }), "Point(1.0pt, 2.5pt)");
    EXPECT_EQ(debug_of([](DebugFormatter& f) { debug_size(Size{Abs::pt(10), Abs::pt(20)}, f); }),
              "Size(10.0pt, 20.0pt)");
    EXPECT_EQ(debug_of([](DebugFormatter& f) { debug_angle(Angle::from_deg(90), f); }), "90.0deg");
    EXPECT_EQ(debug_of([](DebugFormatter& f) {
                  // The callback runs for each component and writes into the same formatter as
                  // `debug_axes`, so the components land between the brackets and the comma that
                  // `debug_axes` writes.
                  debug_axes(Axes<Ratio>{Ratio::of(0.5), Ratio::one()}, f, [&](Ratio r) { debug_ratio(r, f); });
              }),
              "Axes(50.0%, 100.0%)");
    // The two texts differ in purpose: Debug names the variant and its components, while repr
    // gives the form a user would write. A two-part alignment therefore reads `Both(Left, Top)` in
    // one and `left + top` in the other.
    const struct {
        Alignment a;
        std::string debug;
        std::string repr;
    } rows[] = {
        {Alignment::h(HAlignment::Left), "H(Left)", "left"},
        {Alignment::v(VAlignment::Top), "V(Top)", "top"},
        {Alignment::both(HAlignment::Center, VAlignment::Horizon), "Both(Center, Horizon)", "center + horizon"},
        {Alignment::both(HAlignment::Left, VAlignment::Top), "Both(Left, Top)", "left + top"},
    };
    for (const auto& row : rows) {
        // Going through a `Value` checks the boxed form's Debug and repr hooks, not just the free
        // functions for alignments.
        const Value v = alignment_into_value(row.a);
        EXPECT_EQ(debug_of([&](DebugFormatter& f) { debug_value(v, f); }), row.debug);
        EXPECT_EQ(repr_value(v).view(), row.repr);
    }
}

TEST(GeometryValues, AlignmentHashesByVariantThenComponents) {
    // Horizontal Left (index 1) and vertical Horizon (index 1) must differ
    // although their component numbers agree.
    const auto hash = [](Alignment a) {
        Sip13Hasher128 h;
        alignment_hash(a, h);
        return h.finish128();
    };
    EXPECT_NE(hash(Alignment::h(HAlignment::Left)), hash(Alignment::v(VAlignment::Horizon)));
    // Spells out the expected hash input: 2 for the two-component variant, then 2 for Center (one
    // after Left's 1), then 1 for Horizon. Reordering the enumerators or the writes changes the
    // digest and fails here.
    Sip13Hasher128 want;
    want.write_u64(2);
    want.write_u64(2);
    want.write_u64(1);
    EXPECT_EQ(hash(Alignment::both(HAlignment::Center, VAlignment::Horizon)), want.finish128());
}

// Flattens a cast result to one string: both axes on success, otherwise the message followed by
// its hints, joined with " | ". Hints are thus compared too, and a missing or extra one fails the
// row.
std::string outcome(HintedResult<Axes<Length>> r) {
    if (!r) {
        std::string out = r.error()[0].to_string();
        for (std::size_t i = 1; i < r.error().size(); ++i) out += " | " + r.error()[i].to_string();
        return out;
    }
    return repr_length_units(r->x.abs, r->x.em).to_string() + ", " + repr_length_units(r->y.abs, r->y.em).to_string();
}

TEST(GeometryValues, AxesCasts) {
    // The item count is checked before any item is cast: `(1,)` holds an integer, which is no
    // length either, yet the expected text is this one.
    const std::string two =
        "array must contain exactly two items | the first item determines the value for the X axis and the second "
        "item the value for the Y axis";
    // A value that can't become a length, used to tell which item is reported. With a valid first
    // item the color is named; with an integer first, the integer is named and the color never
    // mentioned.
    const Value red = Value(Color(ProcessColor::rgb(1, 0, 0, 1)));
    const struct {
        Value input;
        std::string want;
    } rows[] = {
        {array_of({len(1), len(2)}), "1pt, 2pt"},
        {array_of({len(1), len(2), len(3)}), two},
        {array_of({len(1)}), two},
        {array_of({Value::integer(1)}), two},
        {array_of({}), two},
        {array_of({len(1), red}), "expected length, found color"},
        {array_of({Value::integer(1), red}), "expected length, found integer | a length needs a unit - did you mean 1pt?"},
        {len(1), "expected array, found length"},
    };
    for (const auto& row : rows) EXPECT_EQ(outcome(cast_axes_length(row.input)), row.want);

    // Each item is widened to a relative length by itself: a bare ratio gains a zero length (50% +
    // 0pt) and a bare length gains a zero ratio (0% + 2pt).
    HintedResult<Axes<Rel>> rel = cast_axes_rel(array_of({Value(Ratio::of(0.5)), len(2)}));
    ASSERT_TRUE(rel);
    EXPECT_EQ(repr_relative_length(rel->x).view(), "50% + 0pt");
    EXPECT_EQ(repr_relative_length(rel->y).view(), "0% + 2pt");
    // The first item is valid here, so the error has to come from the second. The message asks for
    // a relative length, not a plain one.
    HintedResult<Axes<Rel>> bad = cast_axes_rel(array_of({len(1), Value::boolean(true)}));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error()[0].to_string(), "expected relative length, found boolean");
}

TEST(GeometryValues, LengthSumsNeverHoldNan) {
    // Adding opposite infinities gives NaN in IEEE arithmetic. The sum must come out as zero
    // instead, because NaN compares unequal to itself and would break equality and ordering of
    // lengths.
    const Value inf = Value(Length{Abs::from_raw(INFINITY), Em::zero()});
    const Value ninf = Value(Length{Abs::from_raw(-INFINITY), Em::zero()});
    OpResult sum = ops_add(inf, ninf);
    ASSERT_TRUE(sum);
    EXPECT_EQ(repr_value(*sum).view(), "0pt");
}

TEST(GeometryValues, DegreesConvertLikeTheLiteral) {
    // The literal multiplies by the double nearest pi/180 once; so must
    // every other conversion.
    for (int d = 0; d <= 720; ++d) {
        // The comparison is exact, with no tolerance. Multiplying by pi and then dividing by 180
        // rounds twice and can differ in the last bit, so such a rewrite could fail for some
        // degrees in this range.
        EXPECT_EQ(Angle::from_deg(d).to_rad(), d * 0.017453292519943295) << d;
    }
    EXPECT_EQ(Angle::from_deg(3).to_deg(), 3.0);
}

// ---------------------------------------------------------------------------
// Transforms

void expect_near(const Transform& a, const Transform& b) {
    // An absolute tolerance suits these checks, since sines and cosines leave errors near 1e-16
    // where the exact result is 0 or 1. Translations are compared in points, not raw units.
    EXPECT_NEAR(a.sx.get(), b.sx.get(), 1e-12);
    EXPECT_NEAR(a.ky.get(), b.ky.get(), 1e-12);
    EXPECT_NEAR(a.kx.get(), b.kx.get(), 1e-12);
    EXPECT_NEAR(a.sy.get(), b.sy.get(), 1e-12);
    EXPECT_NEAR(a.tx.to_pt(), b.tx.to_pt(), 1e-12);
    EXPECT_NEAR(a.ty.to_pt(), b.ty.to_pt(), 1e-12);
}

TEST(Transforms, RotationComposeInvert) {
    // A quarter turn sends (1, 0) to (0, 1), which fixes the sign convention of the rotation. The
    // cosine of 90 degrees is about 6e-17 in doubles, so neither coordinate can be compared
    // exactly.
    const Point p = Transform::rotate(Angle::from_deg(90)).apply(Point{Abs::from_raw(1), Abs::zero()});
    EXPECT_NEAR(p.x.to_raw(), 0.0, 1e-12);
    EXPECT_NEAR(p.y.to_raw(), 1.0, 1e-12);

    // One skew is set and the other stays zero, so the determinant is 2·3 − 0·0.25 = 6 and an
    // inverse exists. The translation must be carried through the skew as well as the scale.
    Transform skewed = Transform::scale(Ratio::of(2), Ratio::of(3));
    skewed.kx = Ratio::of(0.25);
    skewed.tx = Abs::pt(10);
    skewed.ty = Abs::pt(-4);
    for (const Transform& t : {Transform::rotate(Angle::from_deg(30)), skewed,
                               transform_compose(Transform::translate(Abs::pt(5), Abs::pt(7)),
                                                 Transform::rotate(Angle::from_deg(-45)))}) {
        const std::optional<Transform> inv = transform_invert(t);
        ASSERT_TRUE(inv);
        // Checking one side is enough for an inverse: for square matrices, a right inverse is also
        // a left inverse. The two lines after it check that identity is neutral on both sides of a
        // composition.
        expect_near(transform_compose(t, *inv), Transform::identity());
        expect_near(transform_compose(Transform::identity(), t), t);
        expect_near(transform_compose(t, Transform::identity()), t);
    }
}

TEST(Transforms, InversionEdgeCases) {
    // The map is x' = 2x + 10, so its inverse is x = 0.5x' − 5: the translation is negated and
    // also scaled. Halving is exact in binary, so these checks need no tolerance.
    Transform scaled = Transform::scale(Ratio::of(2), Ratio::of(2));
    scaled.tx = Abs::pt(10);
    const std::optional<Transform> a = transform_invert(scaled);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->sx.get(), 0.5);
    EXPECT_EQ(a->tx.to_pt(), -5.0);

    // A zero factor has no inverse; the translation back is the safe answer.
    Transform flat = Transform::scale(Ratio::zero(), Ratio::one());
    flat.tx = Abs::pt(3);
    flat.ty = Abs::pt(4);
    const std::optional<Transform> b = transform_invert(flat);
    ASSERT_TRUE(b);
    EXPECT_EQ(*b, Transform::translate(Abs::pt(-3), Abs::pt(-4)));

    // Setting both skews on unit scales gives the determinant 1·1 − 1·1 = 0. Unlike `flat` above,
    // this matrix has non-zero skews, and the answer is no inverse at all instead of a translation
    // back.
    Transform singular;
    singular.ky = Ratio::one();
    singular.kx = Ratio::one();
    EXPECT_FALSE(transform_invert(singular));
}

// ---------------------------------------------------------------------------
// Font size in effect

TEST(FontSize, ResolutionThroughTheChain) {
    const StyleChain none;
    // With no styles the size is 11pt: 1397 raw units at 127 per point, which agrees with 2em
    // resolving to 22pt below.
    EXPECT_EQ(resolve_text_size(none).to_raw(), 1397);
    EXPECT_EQ(resolve_em(none, Em::of(2)).to_pt(), 22.0);

    const Styles ten = one(TextElem::kElement, kTextSizeField, TextSize{pt(10)});
    const StyleChain at_ten(ten, nullptr);
    // 2em at 10pt is 20pt, or 20 · 127 = 2540 raw units. All factors are whole numbers, so the raw
    // value can be compared exactly.
    EXPECT_EQ(resolve_em(at_ten, Em::of(2)).to_raw(), 2540);

    // Without a script scale the factors are 0.7 and 0.5; with one they are its percentages, the
    // first for Script and the second for ScriptScript. Text and Display don't shrink. The last
    // row shows that a negative percentage passes through unclamped, as −20 gives −0.2.
    const struct {
        MathSize level;
        std::optional<ScriptScale> scale;
        double factor;
    } rows[] = {
        {MathSize::Script, std::nullopt, 0.7},     {MathSize::ScriptScript, std::nullopt, 0.5},
        {MathSize::Text, std::nullopt, 1.0},       {MathSize::Display, std::nullopt, 1.0},
        {MathSize::Script, ScriptScale{60, 45}, 0.6}, {MathSize::ScriptScript, ScriptScale{60, 45}, 0.45},
        {MathSize::Script, ScriptScale{-20, 300}, -0.2},
    };
    for (const auto& row : rows) {
        Styles list = one(EquationElem::kElement, kEquationSizeField, row.level);
        // The scale goes into the same list as the level but under another field, so neither hides
        // the other. Rows without a scale leave the field unset to reach the defaults.
        if (row.scale) list.push_back(StyleEntry(Style(property(EquationElem::kElement, kEquationScriptScaleField, *row.scale))));
        const StyleChain chain(list, nullptr);
        EXPECT_DOUBLE_EQ(math_size_factor(chain), row.factor);
        // No text size is set, so the base is 11pt and the math factor multiplies it: Script gives
        // 7.7pt, and the negative row gives −2.2pt.
        EXPECT_DOUBLE_EQ(resolve_text_size(chain).to_pt(), 11 * row.factor);
    }

    const Styles script = one(EquationElem::kElement, kEquationSizeField, MathSize::Script);
    // The script level lies inside the 10pt level and links to it by address. The length below has
    // no em part, so its 7pt is 10pt · 0.7: the math factor shrinks absolute lengths too, not just
    // font-relative ones.
    const StyleChain in_script(script, &at_ten);
    EXPECT_DOUBLE_EQ(resolve_length(in_script, pt(10)).to_pt(), 7.0);

    // Resolves against the level outside the script style, so no math factor applies: 1em is 10pt
    // and 2pt stays 2pt. The ratios come back untouched, since turning them into lengths needs a
    // base size that isn't given here.
    const Axes<RelAbs> axes =
        resolve_rel_axes(in_script.outer ? *in_script.outer : at_ten,
                         Axes<Rel>{Rel{Ratio::of(0.5), Length{Abs::zero(), Em::of(1)}}, Rel{Ratio::zero(), pt(2)}});
    EXPECT_EQ(axes.x.rel.get(), 0.5);
    EXPECT_EQ(axes.x.abs.to_pt(), 10.0);
    EXPECT_EQ(axes.y.rel.get(), 0.0);
    EXPECT_EQ(axes.y.abs.to_pt(), 2.0);
}

TEST(FontSize, ZeroEmNeverReadsTheChain) {
    // A size property of the wrong type faults when read: only a read of
    // the chain can reach it.
    const Styles poisoned = one(TextElem::kElement, kTextSizeField, true);
    const StyleChain chain(poisoned, nullptr);
    EXPECT_EQ(resolve_em(chain, Em::zero()).to_raw(), 0.0);
    const Axes<RelAbs> axes = resolve_rel_axes(chain, Axes<Rel>{Rel{Ratio::one(), pt(1)}, Rel{}});
    EXPECT_EQ(axes.x.abs.to_pt(), 1.0);
    // Proves that the trap works: the same chain throws as soon as an em part is non-zero. Without
    // this line, the checks above would also pass if a bad size were silently accepted.
    EXPECT_THROW((void)resolve_em(chain, Em::of(1)), EngineFault);
}

// ---------------------------------------------------------------------------
// Directions and alignments

TEST(Alignments, ResolveAgainstTheTextDirection) {
    using R = ResolvedAlignment;
    // The order here is shared with the `ltr` and `rtl` tables below and with the loops that run
    // to 5; a new entry has to be added to all of them.
    const HAlignment hs[] = {HAlignment::Start, HAlignment::Left, HAlignment::Center, HAlignment::Right,
                             HAlignment::End};
    // Resolved Start stands for the left edge. Left and Right therefore give the same answer in
    // both tables, while Start and End swap between them.
    const R ltr[] = {R::Start, R::Start, R::Center, R::End, R::End};
    const R rtl[] = {R::End, R::Start, R::Center, R::End, R::Start};
    const Styles rtl_styles = one(TextElem::kElement, kTextDirField, TextDir{Dir::Rtl});
    const StyleChain rtl_chain(rtl_styles, nullptr);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(alignment_resolve(Alignment::h(hs[i]), StyleChain()).x, ltr[i]) << i;
        EXPECT_EQ(alignment_resolve(Alignment::h(hs[i]), rtl_chain).x, rtl[i]) << i;
        // Vertical text directions need a horizontal answer too: top-to-bottom resolves like
        // left-to-right, and bottom-to-top like right-to-left.
        EXPECT_EQ(halignment_resolve(hs[i], Dir::Ttb), ltr[i]);
        EXPECT_EQ(halignment_resolve(hs[i], Dir::Btt), rtl[i]);
    }

    // Just the two letters are replaced and `len` keeps its default, so this shortcut fits codes
    // as long as the default one.
    Lang ar;
    ar.code[0] = 'a';
    ar.code[1] = 'r';
    const Styles arabic = one(TextElem::kElement, kTextLangField, ar);
    const StyleChain in_arabic(arabic, nullptr);
    EXPECT_EQ(alignment_resolve(Alignment::h(HAlignment::Start), in_arabic).x, R::End);
    EXPECT_EQ(alignment_resolve(Alignment::h(HAlignment::Left), in_arabic).x, R::Start);
    // An explicit direction wins over the language's; auto defers to it.
    const Styles ltr_inside = one(TextElem::kElement, kTextDirField, TextDir{Dir::Ltr});
    EXPECT_EQ(alignment_resolve(Alignment::h(HAlignment::Start), StyleChain(ltr_inside, &in_arabic)).x, R::Start);
    const Styles auto_inside = one(TextElem::kElement, kTextDirField, TextDir{});
    EXPECT_EQ(alignment_resolve(Alignment::h(HAlignment::Start), StyleChain(auto_inside, &in_arabic)).x, R::End);

    const Axes<R> bottom = alignment_resolve(Alignment::v(VAlignment::Bottom), rtl_chain);
    EXPECT_EQ(bottom.x, R::End); // start, in right-to-left text
    EXPECT_EQ(bottom.y, R::End);
    EXPECT_EQ(alignment_resolve(Alignment::v(VAlignment::Horizon), StyleChain()).y, R::Center);
    // An alignment that names no vertical part resolves to Start on the y axis, whatever its
    // horizontal part is.
    EXPECT_EQ(alignment_resolve(Alignment::h(HAlignment::Right), StyleChain()).y, R::Start);
    // A vertical-only alignment takes the horizontal start of the language's direction.
    const Axes<R> arabic_bottom = alignment_resolve(Alignment::v(VAlignment::Bottom), in_arabic);
    EXPECT_EQ(arabic_bottom.x, R::End);
    EXPECT_EQ(arabic_bottom.y, R::End);
    const Axes<R> center = alignment_resolve(Alignment::h(HAlignment::Center), StyleChain());
    EXPECT_EQ(center.x, R::Center);
    EXPECT_EQ(center.y, R::Start);
    // The chain form of the horizontal table: `dir: rtl` wins over the language.
    const Styles rtl_inside = one(TextElem::kElement, kTextDirField, TextDir{Dir::Rtl});
    const Styles en = one(TextElem::kElement, kTextLangField, Lang{});
    const StyleChain in_english(en, nullptr);
    // The overload taking a chain must agree with the one taking a direction. The three chains
    // cover no styles at all, a language alone, and an explicit direction over a left-to-right
    // language.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(halignment_resolve(hs[i], StyleChain()), ltr[i]) << i;
        EXPECT_EQ(halignment_resolve(hs[i], in_arabic), rtl[i]) << i;
        EXPECT_EQ(halignment_resolve(hs[i], StyleChain(rtl_inside, &in_english)), rtl[i]) << i;
    }
}

// Returns "ok" or the first message alone; hints are left out, so these tests don't pin them.
template <class T>
std::string narrow(Value v) {
    HintedResult<T> r = Cast<T>::from_value(std::move(v));
    return r ? "ok" : r.error()[0].to_string();
}

TEST(Alignments, NarrowingCasts) {
    // Holds a valid horizontal part, yet the cast to `HAlignment` below refuses it: narrowing
    // never drops a component. The message shows the whole value, `center + bottom`, so the user
    // sees why.
    const Value center_bottom = alignment_into_value(Alignment::both(HAlignment::Center, VAlignment::Bottom));
    const Value center = alignment_into_value(Alignment::h(HAlignment::Center));
    const Value horizon = alignment_into_value(Alignment::v(VAlignment::Horizon));
    EXPECT_EQ(narrow<HAlignment>(center_bottom),
              "expected `start`, `left`, `center`, `right`, or `end`, found center + bottom");
    EXPECT_EQ(narrow<OuterHAlignment>(center), "expected `start`, `left`, `right`, or `end`, found center");
    EXPECT_EQ(narrow<VAlignment>(center), "expected `top`, `horizon`, or `bottom`, found center");
    EXPECT_EQ(narrow<OuterVAlignment>(horizon), "expected `top` or `bottom`, found horizon");
    // The side cast has two kinds of failure: an alignment with both components has its own
    // message, while a value of another type gets the usual type mismatch.
    EXPECT_EQ(narrow<Side>(center_bottom), "cannot convert this alignment to a side");
    EXPECT_EQ(narrow<Side>(Value::integer(1)), "expected alignment, found integer");
    EXPECT_EQ(narrow<Dir>(center), "expected direction, found alignment");
    EXPECT_EQ(narrow<HAlignment>(center), "ok");
    EXPECT_EQ(narrow<OuterVAlignment>(alignment_into_value(Alignment::v(VAlignment::Bottom))), "ok");
}

TEST(Alignments, SmartVerticalCast) {
    // Wraps the narrowed result in an `Alignment` again to print it, so a success shows which
    // component survived.
    const auto cast = [](Value v) -> std::string {
        HintedResult<Smart<VAlignment>> r = cast_smart_valignment(std::move(v));
        if (!r) return r.error()[0].to_string();
        return r.value().is_auto() ? "auto" : std::string(alignment_repr(Alignment::v(r.value().get())).view());
    };
    EXPECT_EQ(cast(Value::auto_()), "auto");
    EXPECT_EQ(cast(alignment_into_value(Alignment::v(VAlignment::Horizon))), "horizon");
    EXPECT_EQ(cast(alignment_into_value(Alignment::h(HAlignment::Left))),
              "expected `top`, `horizon`, or `bottom`, found left");
    EXPECT_EQ(cast(alignment_into_value(Alignment::both(HAlignment::Left, VAlignment::Top))),
              "expected `top`, `horizon`, or `bottom`, found left + top");
    // A value that is neither kind gets a message listing alignment and auto. An alignment on the
    // wrong axis, as above, instead gets the list of vertical names, because its type was already
    // right.
    EXPECT_EQ(cast(Value::integer(1)), "expected alignment or auto, found integer");
}

TEST(Alignments, FoldAcrossLevels) {
    const Alignment right = Alignment::h(HAlignment::Right);
    const Alignment bottom = Alignment::v(VAlignment::Bottom);
    const Alignment center_top = Alignment::both(HAlignment::Center, VAlignment::Top);
    // The first argument is the inner level and wins on each axis it sets; the second fills the
    // axes left open. So `bottom` over `center + top` gives `center + bottom`, and a complete
    // inner value ignores the outer one.
    EXPECT_EQ(alignment_fold(right, bottom), Alignment::both(HAlignment::Right, VAlignment::Bottom));
    EXPECT_EQ(alignment_fold(bottom, center_top), Alignment::both(HAlignment::Center, VAlignment::Bottom));
    EXPECT_EQ(alignment_fold(center_top, bottom), center_top);
    EXPECT_EQ(alignment_fold(right, Alignment::h(HAlignment::Left)), right);

    const Element& text = TextElem::kElement;
    // The field number just has to match between the two lists and the reader, because lookup goes
    // by element and field.
    const Styles outer = one(text, 99, bottom);
    const Styles inner = one(text, 99, right);
    const StyleChain o(outer, nullptr);
    const StyleChain chain(inner, &o);
    // Folding runs from the inside out: `right` takes the horizontal axis, `bottom` the vertical
    // one, and nothing is left for the default to fill. With an empty chain, the default comes
    // back whole.
    EXPECT_EQ(style_get_alignment(chain, text, 99, center_top), Alignment::both(HAlignment::Right, VAlignment::Bottom));
    EXPECT_EQ(style_get_alignment(StyleChain(), text, 99, center_top), center_top);
}

TEST(Alignments, ValuesNeverAllocate) {
    // These lookups come before the counter starts, so whatever they allocate isn't counted.
    const Value ltr = dir_value(Dir::Ltr);
    const Binding* inv = type_scope(kDirectionType).get("inv");
    ASSERT_TRUE(inv);
    testing::AllocationCount count;
    // Each pass creates and drops the values, so an allocation per value would show up in the
    // count. The comparison runs inside the counted stretch and must not allocate either.
    for (int i = 0; i < 23; ++i) {
        const Value v = alignment_into_value(Alignment::both(HAlignment::End, VAlignment::Bottom));
        const Value d = dir_value(dir_inv(Dir::Ltr));
        EXPECT_TRUE(d.dynamic().eq(dir_value(Dir::Rtl)));
    }
    EXPECT_EQ(count.since(), 0u);
    // The boxes are immortal: shared, never unique, never freed.
    EXPECT_FALSE(ltr.dynamic_ptr().is_unique());
}

TEST(Alignments, TypeScopes) {
    // Lists the keys in the scope's own iteration order. The vectors below therefore pin the order
    // of the definitions as well as their names, and moving an entry fails the test.
    const auto names = [](const Scope& scope) {
        std::vector<std::string> out;
        for (const auto& entry : scope) out.emplace_back(entry.key.view());
        return out;
    };
    EXPECT_EQ(names(type_scope(kDirectionType)),
              (std::vector<std::string>{"ltr", "rtl", "ttb", "btt", "from", "to", "start", "end", "inv", "axis", "sign"}));
    EXPECT_EQ(names(type_scope(kAlignmentType)), (std::vector<std::string>{"start", "left", "center", "right", "end",
                                                                            "top", "horizon", "bottom", "axis", "inv"}));
    const Scope& angle = type_scope(value_kind_type(ValueKind::Angle));
    EXPECT_EQ(names(angle), (std::vector<std::string>{"rad", "deg"}));
    for (const char* m : {"rad", "deg"}) {
        const NativeFunc& f = angle.get(m)->value.func().as_native();
        // The method name and the function behind it differ: `rad` is found in the scope, but its
        // qualified name is `Angle::to_rad`. The parameter's identifier is that name with
        // `::self_` added.
        const std::string want = std::string("Angle::to_") + m;
        EXPECT_EQ(f.qualified_name, want);
        EXPECT_EQ(param_identifier(f, native_func_data(f).params[0]), want + "::self_");
    }
}


TEST(TextDirection, InChain) {
    // Sets `len` along with the letters, so codes of two and three letters can both be built. The
    // code must fit into the `code` array.
    const auto lang = [](std::string_view code) {
        Lang l;
        for (std::size_t i = 0; i < code.size(); ++i) l.code[i] = code[i];
        l.len = static_cast<uint8_t>(code.size());
        return l;
    };
    EXPECT_EQ(text_dir_in_chain(StyleChain()), Dir::Ltr);
    struct Case {
        std::string_view code;
        Dir dir;
    };
    // The pair `pa` and `pan` shows that the whole code is matched: the longer one shares its
    // first two letters but is left-to-right.
    for (const Case c : {Case{"he", Dir::Rtl}, Case{"pa", Dir::Rtl}, Case{"ps", Dir::Rtl}, Case{"pan", Dir::Ltr},
                         Case{"en", Dir::Ltr}}) {
        const Styles in_lang = one(TextElem::kElement, kTextLangField, lang(c.code));
        const StyleChain outer(in_lang, nullptr);
        EXPECT_EQ(text_dir_in_chain(outer), c.dir) << c.code;
        // An innermost auto is not looked past: the language decides.
        const Styles auto_dir = one(TextElem::kElement, kTextDirField, TextDir{});
        const Styles rtl_outside = one(TextElem::kElement, kTextDirField, TextDir{Dir::Rtl});
        // This chain has the language outermost and `rtl` above it; the next line adds `auto`
        // innermost. For `en` the answer must be left-to-right, which a search continuing past
        // `auto` to `rtl` would get wrong. For `he` both ways agree, so that row alone wouldn't
        // tell.
        const StyleChain rtl_chain(rtl_outside, &outer);
        EXPECT_EQ(text_dir_in_chain(StyleChain(auto_dir, &rtl_chain)), c.dir) << c.code;
        // A direction wins whatever the language.
        EXPECT_EQ(text_dir_in_chain(rtl_chain), Dir::Rtl) << c.code;
    }
}


TEST(Alignments, NamedOuterReaders) {
    // A real position, not a detached one, so that comparing it with the error's span below shows
    // that the error points at the argument.
    const Span at = span_from_range(*FileId::from_raw(4), 10, 12);
    const auto named_at = [&](std::string_view name, Value v) {
        Args args;
        Arg a = arg_named(name, std::move(v), at);
        args.items.push_back(std::move(a));
        return args;
    };
    const Value left = alignment_into_value(Alignment::h(HAlignment::Left));
    const Value horizon = alignment_into_value(Alignment::v(VAlignment::Horizon));
    const Value top_left = alignment_into_value(Alignment::both(HAlignment::Left, VAlignment::Top));
    struct Row {
        Value given;
        std::string_view message;
    };
    // Covers a value on the right axis that isn't an outer one, a value on the wrong axis, one
    // with both axes, and a string. The string `top` is refused although it spells a valid name,
    // since names aren't parsed.
    const Row rows[] = {
        {horizon, "expected `top` or `bottom`, found horizon"},
        {left, "expected `top` or `bottom`, found left"},
        {top_left, "expected `top` or `bottom`, found left + top"},
        {Value(Str("top")), "expected alignment, found string"},
    };
    for (const Row& row : rows) {
        Args args = named_at("position", row.given);
        SourceResult<std::optional<OuterVAlignment>> r = named_outer_valignment_arg(args);
        ASSERT_FALSE(r) << row.message;
        EXPECT_EQ(r.error()[0].message.view(), row.message);
        EXPECT_EQ(r.error()[0].span, at);
    }
    // Center is a valid alignment but not an outer one, so this reader has to refuse it by itself.
    Args center = named_at("number-margin", alignment_into_value(Alignment::h(HAlignment::Center)));
    SourceResult<std::optional<OuterHAlignment>> c = named_outer_halignment_arg(center, "number-margin");
    ASSERT_FALSE(c);
    EXPECT_EQ(c.error()[0].message.view(), "expected `start`, `left`, `right`, or `end`, found center");

    // The last occurrence counts; start stays start.
    Args two = named_at("number-margin", left);
    two.items.push_back(arg_named("number-margin", alignment_into_value(Alignment::h(HAlignment::Start))));
    // The first dereference unwraps the result and leaves an optional, which is compared as a
    // whole: an absent argument would not match.
    EXPECT_EQ(*named_outer_halignment_arg(two, "number-margin"), std::optional(OuterHAlignment::Start));
    Args bottom = named_at("position", alignment_into_value(Alignment::v(VAlignment::Bottom)));
    EXPECT_EQ(*named_outer_valignment_arg(bottom), std::optional(OuterVAlignment::Bottom));

    // Back to values: one component, from the static boxes.
    EXPECT_EQ(alignment_of(outer_halignment_into_value(OuterHAlignment::Right)), Alignment::h(HAlignment::Right));
    EXPECT_EQ(alignment_of(outer_halignment_into_value(OuterHAlignment::Start)), Alignment::h(HAlignment::Start));
    EXPECT_EQ(alignment_of(outer_valignment_into_value(OuterVAlignment::Top)), Alignment::v(VAlignment::Top));
}

TEST(Alignments, RestrictedPropertyGlue) {
    // Generic, so each call picks the `property_debug` overload for its own type. Plain enums
    // print the bare variant name, while smart values wrap it as `Custom(...)` or print `Auto`.
    const auto debug = [](const auto& v) {
        DebugFormatter f;
        property_debug(f, v);
        return f.take();
    };
    EXPECT_EQ(debug(OuterHAlignment::End), "End");
    EXPECT_EQ(debug(OuterVAlignment::Bottom), "Bottom");
    EXPECT_EQ(debug(Smart<HAlignment>::custom(HAlignment::Start)), "Custom(Start)");
    EXPECT_EQ(debug(Smart<VAlignment>::custom(VAlignment::Horizon)), "Custom(Horizon)");
    EXPECT_EQ(debug(Smart<VAlignment>::auto_()), "Auto");
    // Auto hashes apart from every value; the type identity keeps the types apart.
    const auto hash = [](PropertyValue v) {
        Sip13Hasher128 h;
        v.box().value_hash(h);
        return h.finish128();
    };
    EXPECT_NE(hash(PropertyValue::of(Smart<VAlignment>::auto_())), hash(PropertyValue::of(Smart<VAlignment>::custom(VAlignment::Top))));
    EXPECT_NE(hash(PropertyValue::of(OuterVAlignment::Top)), hash(PropertyValue::of(OuterHAlignment::Start)));
    // Two separate boxes with equal contents must hash alike; this would fail if an address took
    // part in the hash.
    EXPECT_EQ(hash(PropertyValue::of(OuterHAlignment::Left)), hash(PropertyValue::of(OuterHAlignment::Left)));
}

} // namespace
} // namespace glyve::values_test
