// Paragraph, line-numbering, strong and emphasis elements: the folded reads,
// the capabilities and the forms the markup fixtures cannot see
// (glyve-library/tests/markup/model/par/ has the casts and reads).
#include "glyve-library/src/model/par.hpp"

#include <gtest/gtest.h>

#include <string>

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/parbreak.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/counter.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/model/emph.hpp"
#include "glyve-library/src/model/strong.hpp"

namespace glyve {
namespace {

using testing::args_of;
using testing::only_error;

Length par_test_em(double v) { return Length{Abs::zero(), Em::of(v)}; }
Rel par_test_ratio(double v) { return Rel{Ratio::of(v), Length{}}; }

// The type deduced for `value` is what reaches style_push, so callers must pass exactly the
// intended type: they write int64_t{200}, because a plain 200 would deduce int.
Styles par_test_one(const Element& elem, uint8_t id, auto value) {
    Styles out;
    style_push(out, elem, id, std::move(value));
    return out;
}

bool par_test_has(const Element& elem, CapabilityId id) { return elem.capability(id) != nullptr; }

std::string par_test_debug(const Content& c) {
    DebugFormatter f;
    debug_content(c, f);
    return f.take();
}

TEST(Par, InstanceTrackingInFrontOfTheChainsSpacing) {
    const JustificationLimits outer{Limits<Rel>{par_test_ratio(0.5), par_test_ratio(2.0)},
                                    Limits<Length>{par_test_em(-0.1), par_test_em(0.1)}};
    const Styles styles = par_test_one(ParElem::kElement, kParJustificationLimitsField, outer);
    const StyleChain chain(styles, nullptr);

    // Only tracking is set on the instance, as -0.3em to 0, and spacing is nullopt. The fold works
    // on the two parts separately: spacing falls through to the chain's 0.5 to 2.0, while tracking
    // is taken whole from the instance, so its upper bound is 0 and not the chain's 0.1em.
    const Content par = content_new<ParElem>({.justification_limits = JustificationLimits{
                                                  std::nullopt, Limits<Length>{par_test_em(-0.3), Length{}}},
                                              .body = content_empty_static()});

    const ResolvedJustificationLimits got = par_justification_limits_of(par, chain);
    EXPECT_EQ(got.spacing, outer.spacing);
    EXPECT_EQ(got.tracking, (Limits<Length>{par_test_em(-0.3), Length{}}));
    // The field's styled read folds the same way.
    const ElementField& field = ParElem::kElement.fields[kParJustificationLimitsField];
    // The table is indexed by field id here, so its order must match the kPar constants; eight
    // entries give the ids 0 to 7, with body last as the id test below confirms.
    EXPECT_EQ(ParElem::kElement.fields.size(), 8u);
    std::optional<Value> value = field.get_with_styles(par, chain);
    ASSERT_TRUE(value && value->is(ValueKind::Dict));
    EXPECT_NE(value->dict().get("spacing"), nullptr);
    EXPECT_NE(value->dict().get("tracking"), nullptr);
}

TEST(Par, FoldedReadsFillAbsentPartsWithTheDefaults) {
    // The outer entry sets just `all` and the inner one just the amount. Folding keeps both,
    // giving 1em and true; a read that stopped at the innermost entry would lose `all`.
    const Styles outer = par_test_one(ParElem::kElement, kParFirstLineIndentField, FirstLineIndent{std::nullopt, true});
    const Styles inner = par_test_one(ParElem::kElement, kParFirstLineIndentField, FirstLineIndent{par_test_em(1), std::nullopt});
    const StyleChain base(outer, nullptr);
    const StyleChain chain = base.chain(inner);
    const ResolvedFirstLineIndent indent = par_first_line_indent_in(chain);
    EXPECT_EQ(indent.amount, par_test_em(1));
    EXPECT_TRUE(indent.all);

    // An empty chain leaves the built-in defaults: no indent, spacing from two thirds to one and a
    // half, and tracking fixed at zero.
    const ResolvedFirstLineIndent none = par_first_line_indent_in(StyleChain());
    EXPECT_EQ(none.amount, Length{});
    EXPECT_FALSE(none.all);
    const ResolvedJustificationLimits limits = par_justification_limits_in(StyleChain());
    EXPECT_EQ(limits.spacing.min, par_test_ratio(2.0 / 3.0));
    EXPECT_EQ(limits.spacing.max, par_test_ratio(1.5));
    EXPECT_EQ(limits.tracking, (Limits<Length>{Length{}, Length{}}));
}

TEST(Par, IdsScopeAndCapabilities) {
    const Element& par = ParElem::kElement;
    // Lookup by name takes the hyphenated markup form, while the qualified name checked further
    // down keeps the underscores of the C++ field.
    EXPECT_EQ(par.field_id("justification-limits"), std::optional<uint8_t>(3));
    EXPECT_EQ(par.field_id("body"), std::optional<uint8_t>(7));
    EXPECT_EQ(par.fields[5].qualified_name, "ParElem::first_line_indent");
    EXPECT_NE(par.scope().get("line"), nullptr);
    EXPECT_TRUE(par_test_has(par, capability_id<Locatable>()));
    EXPECT_TRUE(par_test_has(par, capability_id<Tagged>()));

    const Element& line = ParLine::kElement;
    EXPECT_EQ(line.field_id("numbering-scope"), std::optional<uint8_t>(4));
    EXPECT_EQ(line.fields[1].qualified_name, "ParLine::number_align");
    EXPECT_TRUE(par_test_has(line, capability_id<Locatable>()));
    // A line is locatable but not tagged, and it lacks the two capabilities that the marker test
    // below expects to find on ParLineMarker.
    EXPECT_FALSE(par_test_has(line, capability_id<Tagged>()));
    EXPECT_FALSE(par_test_has(line, capability_id<QueryExempt>()));
    EXPECT_FALSE(par_test_has(line, capability_id<Counting>()));

    const Element& parbreak = ParbreakElem::kElement;
    EXPECT_TRUE(parbreak.fields.empty());
    EXPECT_FALSE(parbreak.field_id("body"));
    EXPECT_TRUE(par_test_has(parbreak, capability_id<LabelTransparent>()));
    EXPECT_FALSE(par_test_has(parbreak, capability_id<Locatable>()));
}

TEST(Par, MarkerIsInternalAndNeverStepsACounter) {
    const Element& marker = ParLineMarker::kElement;
    EXPECT_EQ(marker.name, "par-line-marker");
    EXPECT_EQ(marker.title, "Par Line Marker");
    EXPECT_TRUE(marker.fields.empty());
    EXPECT_FALSE(marker.field_id("numbering"));
    EXPECT_TRUE(par_test_has(marker, capability_id<Locatable>()));
    EXPECT_TRUE(par_test_has(marker, capability_id<QueryExempt>()));
    EXPECT_FALSE(par_test_has(marker, capability_id<Tagged>()));
    // The lookup returns an untyped pointer, so the cast holds only while the type named in it is
    // the same as the one whose id was asked for.
    const auto* counting = static_cast<const Counting*>(marker.capability(capability_id<Counting>()));
    ASSERT_NE(counting, nullptr);

    const Numbering one = numbering_default_one();
    const Content c = content_new<ParLineMarker>(
        {one, Smart<HAlignment>::custom(HAlignment::End), OuterHAlignment::Right, Smart<Length>::auto_()});
    // The marker does have the Counting capability, but its update yields no value, which is how
    // it leaves counters where they are.
    EXPECT_FALSE(counting->update(c).has_value());
    const std::string debug = par_test_debug(c);
    // rfind with position 0 is a prefix test. Together with the search for the tail this leaves
    // the printed form of the numbering itself unchecked.
    EXPECT_EQ(debug.rfind("ParLineMarker { numbering: ", 0), 0u) << debug;
    EXPECT_NE(debug.find("number_align: Custom(End), number_margin: Right, number_clearance: Auto }"), std::string::npos)
        << debug;

    testing::TestEngine t;
    // Each of the three calls gets its own empty Args, so nothing that one call does to its
    // arguments can reach the next.
    Args none = args_of({}, Span::detached());
    EXPECT_EQ(only_error(marker.construct(t.engine, none)), "cannot be constructed manually");
    Args none2 = args_of({}, Span::detached());
    EXPECT_EQ(only_error(ParLine::kElement.construct(t.engine, none2)), "cannot be constructed manually");
    Args none3 = args_of({}, Span::detached());
    SourceResult<Styles> set = marker.set(t.engine, none3);
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->empty());
    EXPECT_TRUE(marker.scope().size() == 0);
}

TEST(Par, DebugForms) {
    // Just the scope is set, and the expected form shows that unset fields are left out. The
    // element prints the scope as its markup string, whereas property_debug below prints the
    // enumerator name.
    ParLine::Fields line;
    line.numbering_scope = LineNumberingScope::Page;
    EXPECT_EQ(par_test_debug(content_new<ParLine>(std::move(line))),
              "ParLine { numbering-scope: \"page\" }");
    DebugFormatter f;
    property_debug(f, LineNumberingScope::Document);
    EXPECT_EQ(f.take(), "Document");
    DebugFormatter g;
    property_debug(g, Smart<Linebreaks>::custom(Linebreaks::Optimized));
    EXPECT_EQ(g.take(), "Custom(Optimized)");
}

TEST(StrongEmph, DeltaReadsAndEmptyEmphSet) {
    const Styles styles = par_test_one(StrongElem::kElement, kStrongDeltaField, int64_t{200});
    const StyleChain chain(styles, nullptr);
    // Three levels of precedence: 300 without any entry, 200 from the chain, and 500 from the
    // instance even though the chain says 200.
    EXPECT_EQ(strong_delta_in(StyleChain()), 300);
    EXPECT_EQ(strong_delta_in(chain), 200);
    const Content own = content_new<StrongElem>({int64_t{500}, content_empty_static()});
    EXPECT_EQ(strong_delta_of(own, chain), 500);

    // Materialising writes the chain's delta into the instance.
    Content plain = content_new<StrongElem>({std::nullopt, content_empty_static()});
    // Field 0 is delta. The instance starts with nullopt, so the chain's 200 is stored; the
    // trailing comma in the debug prefix shows that the body is still printed after it.
    StrongElem::kElement.fields[0].materialize(plain, chain);
    EXPECT_EQ(content_fields<StrongElem>(plain).delta, std::optional<int64_t>(200));
    EXPECT_EQ(par_test_debug(plain).rfind("StrongElem { delta: 200,", 0), 0u) << par_test_debug(plain);

    for (const Element* e : {&StrongElem::kElement, &EmphElem::kElement}) {
        EXPECT_TRUE(par_test_has(*e, capability_id<Locatable>()));
        EXPECT_TRUE(par_test_has(*e, capability_id<Tagged>()));
        EXPECT_TRUE(e->scope().size() == 0);
    }
    testing::TestEngine t;
    Args none = args_of({}, Span::detached());
    SourceResult<Styles> set = EmphElem::kElement.set(t.engine, none);
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->empty());
}

} // namespace
} // namespace glyve
