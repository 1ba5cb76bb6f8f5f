// The decorations' folded reads: an element's own value over its set rules,
// as the paged rules read them.
#include <gtest/gtest.h>

#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/text/deco/deco.hpp"
#include "glyve-library/src/visualize/stroke_cast.hpp"

namespace glyve::deco_test {
namespace {

// Holds one engine for the whole test. `set` turns arguments into a set rule's styles and `make`
// into an element, so a test can put the same field on either side of a fold.
struct Fixture {
    testing::TestEngine te;

    // A rule that fails is recorded as a test failure and gives empty styles, so the test runs on
    // to its comparisons.
    Styles set(const Element& e, std::vector<Arg> items) {
        Args args;
        for (Arg& a : items) args.items.push_back(std::move(a));
        SourceResult<Styles> out = e.set(te.engine, args);
        EXPECT_TRUE(out);
        return out ? *out : Styles();
    }
    Content make(const Element& e, std::vector<Arg> items) {
        Args args;
        for (Arg& a : items) args.items.push_back(std::move(a));
        // The text body goes in last, as a positional argument after the named ones, so every
        // element made here has something to decorate.
        args.items.push_back(arg_positional(Value(text_elem_packed(Str("x")))));
        SourceResult<Content> out = e.construct(te.engine, args);
        EXPECT_TRUE(out);
        return *out;
    }
};

Value red() { return Value(Color(ProcessColor::rgb(1, 0.254902f, 0.211765f))); }
Value pt(double v) { return Value(Length{Abs::pt(v), Em::zero()}); }

// Reads a field the way the paged rules do, own value folded over the chain, and returns its repr
// so that strokes, sides and edges all compare as strings. `field` must name a real field of the
// element, as the lookup is dereferenced unchecked.
std::string styled(const Content& c, std::string_view field, const StyleChain& chain) {
    const ElementField& f = c.elem().fields[*c.elem().field_id(field)];
    return repr_value(*f.get_with_styles(c, chain)).to_string();
}

TEST(Deco, LineStrokesFoldUnlessAutoHidesThem) {
    Fixture fx;
    Styles outer = fx.set(UnderlineElem::kElement, {arg_named("stroke", red())});
    StyleChain chain(outer, nullptr);
    const Content own = fx.make(UnderlineElem::kElement, {arg_named("stroke", pt(2))});
    // The two strokes set different parts, so both survive: the thickness comes from the element
    // and the paint from the rule. The green 0.254902 is 65 of 255, hex 41, and the blue 0.211765
    // is 54, hex 36.
    EXPECT_EQ(styled(own, "stroke", chain), "2pt + rgb(\"#ff4136\")");
    Styles inner = fx.set(UnderlineElem::kElement, {arg_named("stroke", Value::auto_())});
    // The inner chain sits on the red one, so a fold that looked past `auto` would show red here.
    StyleChain inner_chain(inner, &chain);
    const Content bare = fx.make(UnderlineElem::kElement, {});
    EXPECT_EQ(styled(bare, "stroke", inner_chain), "auto");
    EXPECT_EQ(styled(bare, "stroke", StyleChain()), "auto");
    // Reading through styles must leave the element itself unset. Materializing is therefore done
    // on a copy, and with an empty chain it writes the default, `auto`.
    EXPECT_FALSE(bare.elem().fields[0].has(bare));
    Content materialized = bare;
    bare.elem().fields[0].materialize(materialized, StyleChain());
    EXPECT_EQ(repr_value(*bare.elem().fields[0].get(materialized)).to_string(), "auto");
}

TEST(Deco, HighlightSidesAndBoxesFold) {
    Fixture fx;
    Dict left;
    dict_map_insert(left.make_mut(), Str("left"), pt(1));
    Styles outer = fx.set(HighlightElem::kElement, {arg_named("stroke", Value(std::move(left)))});
    StyleChain chain(outer, nullptr);
    Dict top;
    dict_map_insert(top.make_mut(), Str("top"), pt(2));
    const Content own = fx.make(HighlightElem::kElement, {arg_named("stroke", Value(std::move(top)))});
    // Each side folds by itself: left comes from the rule, top from the element, and the two sides
    // nobody set stay out of the result.
    EXPECT_EQ(styled(own, "stroke", chain), "(left: 1pt, top: 2pt)");

    Styles all_red = fx.set(HighlightElem::kElement, {arg_named("stroke", red())});
    StyleChain red_chain(all_red, nullptr);
    Dict no_top;
    // An explicit `none` is a value, unlike a missing key: it removes the rule's red from the top
    // while the other three sides still inherit it.
    dict_map_insert(no_top.make_mut(), Str("top"), Value::none());
    const Content hole = fx.make(HighlightElem::kElement, {arg_named("stroke", Value(std::move(no_top)))});
    std::string sides = styled(hole, "stroke", red_chain);
    // Spaces and line breaks are dropped so that the comparison doesn't depend on how the repr is
    // laid out; the trailing comma remains.
    std::erase_if(sides, [](char c) { return c == ' ' || c == '\n'; });
    EXPECT_EQ(sides, "(left:rgb(\"#ff4136\"),top:none,right:rgb(\"#ff4136\"),bottom:rgb(\"#ff4136\"),)");

    // A box folds its own sides onto the set rule's the same way.
    Dict x;
    // The key `x` stands for left and right together. The element's left of 5pt then replaces only
    // that half, and right keeps the rule's 2pt.
    dict_map_insert(x.make_mut(), Str("x"), pt(2));
    Styles inset = fx.set(BoxElem::kElement, {arg_named("inset", Value(std::move(x)))});
    StyleChain inset_chain(inset, nullptr);
    Dict left5;
    dict_map_insert(left5.make_mut(), Str("left"), pt(5));
    const Content box = fx.make(BoxElem::kElement, {arg_named("inset", Value(std::move(left5)))});
    EXPECT_EQ(styled(box, "inset", inset_chain), "(left: 0% + 5pt, right: 0% + 2pt)");
    Styles two = fx.set(BoxElem::kElement, {arg_named("stroke", pt(2))});
    StyleChain two_chain(two, nullptr);
    Dict red_top;
    // Here the fold goes one level deeper: the top side has a thickness from the rule and a paint
    // from the element, and they merge into one stroke.
    dict_map_insert(red_top.make_mut(), Str("top"), red());
    const Content boxed = fx.make(BoxElem::kElement, {arg_named("stroke", Value(std::move(red_top)))});
    std::string strokes = styled(boxed, "stroke", two_chain);
    std::erase_if(strokes, [](char c) { return c == ' ' || c == '\n'; });
    EXPECT_EQ(strokes, "(left:2pt,top:2pt+rgb(\"#ff4136\"),right:2pt,bottom:2pt,)");

    Styles cap = fx.set(HighlightElem::kElement, {arg_named("top-edge", Value(Str("cap-height")))});
    StyleChain cap_chain(cap, nullptr);
    const Content bounds = fx.make(HighlightElem::kElement, {arg_named("top-edge", Value(Str("bounds")))});
    // An edge has no parts to merge, so the element's own value replaces the rule's outright.
    EXPECT_EQ(styled(bounds, "top-edge", cap_chain), "\"bounds\"");
}

} // namespace
} // namespace glyve::deco_test
