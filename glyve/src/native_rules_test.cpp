/*
 * Checks the built-in rule map as data and then runs a few of its rules. The map tests read the
 * library's finished map for counts, order and lookups, and use maps of their own wherever they
 * insert something. The rule tests fetch a function with `get` and call it directly with a
 * `RuleEngine`, so realization takes no part. The context test gets its results through two
 * globals, which a native function fills while the rule runs. Several expectations are exact
 * totals or positions, so adding or moving a registration means updating them.
 */
#include "glyve/src/native_rules.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/introspection/context_elem.hpp"
#include "glyve-library/src/introspection/placeholders.hpp"
#include "glyve-library/src/layout/placeholders.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/pdf/accessibility/marker_tag.hpp"
#include "glyve-html/src/placeholders.hpp"
#include "glyve-layout/src/placeholders.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve/src/engine.hpp"
#include "glyve/src/engine_routines.hpp"
#include "glyve/src/library_build.hpp"
#include "glyve/src/native_rules_build.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve {
namespace {

// Gives the map that the library carries, not a fresh build. It is const, so a test that inserts
// has to make its own map and cannot disturb the others.
const NativeRuleMap& rules() { return library()->rules; }

TEST(NativeRuleMap, CountsPerTarget) {
    // Indexed by the numeric value of the target, so three slots are enough as long as those
    // values are 0, 1 and 2.
    std::size_t per[3] = {};
    for (const NativeRuleMap::Entry& e : rules().entries()) ++per[static_cast<int>(e.target)];
    EXPECT_EQ(rules().size(), 120u);
    // 68 is the library's 6 + 2 rules, the one for `FrameElem`, and 59 from layout.
    EXPECT_EQ(per[0], 68u);
    // 46 is the library's 6 + 2 rules, the 36 placeholders in the list, and the rules for
    // references and citation groups.
    EXPECT_EQ(per[1], 46u);
    // Bundle has just the six rules that are registered for all three targets.
    EXPECT_EQ(per[2], 6u);
    // The library's own rules come first, in order.
    EXPECT_EQ(rules().entries()[0].elem, &ContextElem::kElement);
    // The first six entries are paged, so index 6 is where the HTML round starts.
    EXPECT_EQ(rules().entries()[6].target, Target::Html);
    // Three rounds of six fill indexes 0 to 17, which puts the first asset rule at 18.
    EXPECT_EQ(rules().entries()[18].elem, &AssetElem::kElement);
}

// A null result from `get` means that the element has no rule for that target. Each row states
// this for all three targets, so a missing rule and an unexpected one both fail.
TEST(NativeRuleMap, Lookups) {
    const NativeRuleMap& map = rules();
    struct Case {
        // Must be a reference: the map finds an element by its address, so a copy of the
        // descriptor would not be found.
        const Element& elem;
        bool paged, html, bundle;
    } cases[] = {
        {HeadingElem::kElement, true, true, false},
        {ParElem::kElement, false, true, false},
        {ContextElem::kElement, true, true, true},
        {CounterDisplayElem::kElement, true, true, true},
        {CounterUpdateElem::kElement, true, true, true},
        {StateUpdateElem::kElement, true, true, true},
        {MetadataElem::kElement, true, true, true},
        {PrefixInfo::kElement, true, true, true},
        {AssetElem::kElement, true, true, false},
        {DocumentElem::kElement, true, true, false},
        {GridElem::kElement, true, false, false},
        {GridCell::kElement, true, false, false},
        {TableElem::kElement, true, true, false},
        {TableCell::kElement, true, true, false},
        {FrameElem::kElement, true, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map.get(c.elem, Target::Paged) != nullptr, c.paged) << c.elem.name;
        EXPECT_EQ(map.get(c.elem, Target::Html) != nullptr, c.html) << c.elem.name;
        EXPECT_EQ(map.get(c.elem, Target::Bundle) != nullptr, c.bundle) << c.elem.name;
    }
    // Rules compare by element and function. The element is the same on both sides here, so the
    // inequality shows that the functions differ.
    EXPECT_NE(*map.get(HeadingElem::kElement, Target::Paged), *map.get(HeadingElem::kElement, Target::Html));
    // Same markup name, different elements.
    EXPECT_NE(map.get(GridCell::kElement, Target::Paged)->elem, map.get(TableCell::kElement, Target::Paged)->elem);
}

// Realization reads the target from the chain only where it decides.
TEST(NativeRuleMap, TheRuleOfEveryTargetWhenTheyAgree) {
    NativeRuleMap map;
    const NativeRuleFn a = &layout_rule_placeholder, b = &html_rule_placeholder;
    // An empty map agrees on having no rule, which gives an optional that holds null. That differs
    // from `nullopt`, which means that the targets disagree.
    EXPECT_EQ(map.get_for_every_target(StrongElem::kElement), std::optional<const NativeShowRule*>(nullptr));
    // Stores three separate entries. They count as the same rule because their contents are equal,
    // not because they share an address.
    for (Target t : {Target::Paged, Target::Html, Target::Bundle}) native_rule_map_insert(map, StrongElem::kElement, t, a);
    const std::optional<const NativeShowRule*> same = map.get_for_every_target(StrongElem::kElement);
    ASSERT_TRUE(same && *same);
    EXPECT_EQ((*same)->fn, a);
    // Replacing one of the three is enough to make the answer depend on the target.
    native_rule_map_insert(map, StrongElem::kElement, Target::Bundle, b);
    EXPECT_EQ(map.get_for_every_target(StrongElem::kElement), std::nullopt);
    // A rule for one target alone is also a disagreement, because the other two lookups give null.
    native_rule_map_insert(map, EmphElem::kElement, Target::Paged, a);
    EXPECT_EQ(map.get_for_every_target(EmphElem::kElement), std::nullopt);
    // The library's paragraph differs, its context element does not.
    EXPECT_EQ(rules().get_for_every_target(ParElem::kElement), std::nullopt);
    EXPECT_NE(rules().get_for_every_target(ContextElem::kElement), std::nullopt);
}

TEST(NativeRuleMap, InsertReplacesAndReturnsThePrevious) {
    NativeRuleMap map;
    const NativeRuleFn a = &layout_rule_placeholder, b = &html_rule_placeholder;
    EXPECT_FALSE(native_rule_map_insert(map, StrongElem::kElement, Target::Paged, a));
    EXPECT_FALSE(native_rule_map_insert(map, StrongElem::kElement, Target::Html, b));
    // This entry point always uses the paged target, so it hits the key of the first insertion and
    // leaves the HTML entry alone. Replacing overwrites the entry in place, which is why the size
    // is still 2 at the end.
    const std::optional<NativeShowRule> old = native_rules_register_paged(map, StrongElem::kElement, b);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->fn, a);
    EXPECT_EQ(map.get(StrongElem::kElement, Target::Paged)->fn, b);
    EXPECT_EQ(map.size(), 2u);
}

TEST(NativeRuleMap, DuplicateIsAnEngineFault) {
    // Builds a full map of its own because the registration below changes it. The key for `strong`
    // on paged is already taken by the layout rules.
    NativeRuleMap map = native_rule_map_build();
    try {
        native_rule_map_register(map, StrongElem::kElement, Target::Paged, &layout_rule_placeholder);
        // Reached when no fault is thrown. Without it, a registration that silently replaced the
        // rule would let the test pass.
        FAIL() << "no fault";
    } catch (const EngineFault& fault) {
        EXPECT_EQ(fault.text(), "duplicate native show rule for `strong` on Paged target");
    }
}

// An engine over a memory host, for applying rules.
struct RuleEngine {
    // The engine's initializer refers to the world, the sink and the traced value. Members are
    // initialized in the order of declaration, so these have to stay above `engine`.
    testing::MemoryWorld world;
    Sink sink;
    Traced traced;
    Engine engine{Tracked<World>(world), world.library(), Tracked<Introspector>(empty_introspector()),
                  Tracked<Traced>(traced), TrackedSink(sink), Route()};
};

// Marker tags only delimit: their paged rule hands the body back.
TEST(NativeRules, MarkerTagsShowTheirBody) {
    RuleEngine t;
    const NativeShowRule* rule = rules().get(PdfMarkerTag::kElement, Target::Paged);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rules().get(PdfMarkerTag::kElement, Target::Html), nullptr);
    const Content body = text_content_new(Str("1."));
    const Content tag = pdf_marker_tag_new(body, PdfMarkerKind::of(PdfMarkerKind::Variant::Label), Span::detached());
    const SourceResult<Content> shown = rule->fn(tag, t.engine, StyleChain());
    ASSERT_TRUE(shown);
    // Compares the addresses of the headers, so the rule must return the very body it was given. A
    // new element with equal text would fail.
    EXPECT_EQ(&shown->header(), &body.header());
}

TEST(NativeRules, BundleOnlyElementsFailAtTheirSpan) {
    RuleEngine t;
    const Span at = span_from_range(testing::test_file_id("/main.glv"), 3, 9);
    struct Case {
        const Element& elem;
        Content content;
        // The first text is the message and the rest are the hints in order. The asset row thus
        // expects one hint and the document row two.
        std::vector<std::string_view> texts;
    } cases[] = {
        {AssetElem::kElement, content_new<AssetElem>({}, at), {"assets are only supported in the bundle target",
                                                               "try enabling the bundle target"}},
        {DocumentElem::kElement, content_new<DocumentElem>({.body = content_empty_static()}, at),
         {"constructing a document is only supported in the bundle target", "try enabling the bundle target",
          "or use a `set document(..)` rule to configure metadata"}},
    };
    for (Case& c : cases) {
        // Both targets are tried because each has its own entry, even though the two entries use
        // the same function.
        for (Target target : {Target::Paged, Target::Html}) {
            SourceResult<Content> r = rules().get(c.elem, target)->fn(c.content, t.engine, StyleChain());
            ASSERT_FALSE(r);
            ASSERT_EQ(r.error().size(), 1u);
            const SourceDiagnostic& d = r.error()[0];
            EXPECT_EQ(d.span, at);
            EXPECT_EQ(d.message.view(), c.texts[0]);
            ASSERT_EQ(d.hints.size(), c.texts.size() - 1);
            // Starts at 1 to skip the message, so text `i` is matched with hint `i - 1`.
            for (std::size_t i = 1; i < c.texts.size(); ++i) EXPECT_EQ(d.hints[i - 1].text.view(), c.texts[i]);
        }
    }
    // The content passed in is empty and not a metadata element, which works because the rule does
    // not depend on what it is given. Showing nothing means returning a sequence.
    EXPECT_TRUE(content_is<SequenceElem>(
        *rules().get(MetadataElem::kElement, Target::Bundle)->fn(content_empty_static(), t.engine, StyleChain())));
}

// The function of the context tests: answers the context's location and
// whether styles are known, as text.
Location g_seen_location;
// Starts as false, so the check in the context test can succeed only if the function really ran.
bool g_seen_styles = false;
// Stands in for a user's function. It leaves what it saw in the globals, because the rule returns
// nothing but the displayed value. `args_finish` comes first and turns an unexpected argument into
// an error.
SourceResult<Value> read_context(Engine&, Tracked<Context> context, Args& args) {
    TRY(args_finish(args));
    HintedResult<Location> loc = context->location();
    // A context without a location is recorded as a default `Location`, which differs from the {7,
    // 8} that the test expects.
    g_seen_location = loc ? loc.value() : Location{};
    g_seen_styles = context_styles(context).is_ok();
    return Value(Str("seen"));
}
constinit const NativeFunc kReadContext{.name = "read-context", .wrapper = &read_context};

TEST(NativeRules, ContextCallsItsFunctionInTheElementsContext) {
    RuleEngine t;
    Content elem = content_new<ContextElem>({Func::native(kReadContext)});
    // The flag has to be set together with the location below. If it were not, `context_rule`
    // would ignore the stored value and pass a context without a location.
    content_header_mut(elem).location_present = 1;
    content_header_mut(elem).location = Location{7, 8};
    const Styles styles;
    const StyleChain chain(styles, nullptr);
    SourceResult<Content> shown = rules().get(ContextElem::kElement, Target::Paged)->fn(elem, t.engine, chain);
    ASSERT_TRUE(shown);
    EXPECT_EQ(g_seen_location, (Location{7, 8}));
    EXPECT_TRUE(g_seen_styles);
    // The function returned a string, so a text element here shows that the result went through
    // `value_display`.
    EXPECT_EQ(shown->elem().name, "text");
}

} // namespace
} // namespace glyve
