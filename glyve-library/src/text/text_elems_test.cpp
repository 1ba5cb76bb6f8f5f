// The running-text elements and their services: the quote table and the
// chain read of quotes, plain text of spaces and quotes, labels passing
// spaces, the line break's field read, small capitals, the alignment point.
#include <gtest/gtest.h>

#include <string>

#include "glyve-eval/src/eval.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/plain_text.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve-library/src/math/markup_elems.hpp"
#include "glyve-library/src/model/markup_elems.hpp"
#include "glyve-library/src/text/case.hpp"
#include "glyve-library/src/text/lang/lang.hpp"
#include "glyve-library/src/text/markup_elems.hpp"
#include "glyve-library/src/text/smartquote.hpp"
#include "glyve/testing/memory_world.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::text_elems_test {
namespace {

// The third byte is cleared before the copy because the loop writes only as many bytes as the code
// has: "de" leaves it at 0 with a length of 2, "deu" fills it with a length of 3. A code must not
// be longer than the array.
Lang lang(std::string_view code) {
    Lang l;
    l.code[2] = 0;
    for (std::size_t k = 0; k < code.size(); ++k) l.code[k] = code[k];
    l.len = static_cast<uint8_t>(code.size());
    return l;
}
// An empty string stands for no region, which lets the rows below write both cases as plain
// literals. Any other string must have at least two bytes, of which the first two are taken.
std::optional<Region> region(std::string_view code) {
    if (code.empty()) return std::nullopt;
    return Region{{code[0], code[1]}};
}
// The order is opening single, closing single, opening double, closing double, so one string
// compares all four marks of a result at once.
std::string joined(const QuoteStrings& q) {
    return std::string(q[0]) + " " + std::string(q[1]) + " " + std::string(q[2]) + " " + std::string(q[3]);
}

TEST(SmartQuoteTable, RowsByLanguageRegionAndAlternative) {
    // Rows of one language vary the region and the alternative: Liechtenstein follows the Swiss
    // row while Austria gets „ “, and Swiss German with the alternative set gets „ “ too. "deu"
    // and the unknown "zz" get the same marks as English, so a three-letter code is not treated as
    // its two-letter form.
    const struct {
        const char* lang;
        const char* region;
        bool alternative;
        const char* quotes;
    } rows[] = {
        {"en", "", false, "‘ ’ “ ”"},
        {"de", "CH", false, "‹ › « »"},
        {"de", "CH", true, "‚ ‘ „ “"},
        {"de", "LI", false, "‹ › « »"},
        {"de", "AT", false, "‚ ‘ „ “"},
        {"de", "", true, "› ‹ » «"},
        {"es", "MX", false, "‘ ’ “ ”"},
        {"es", "", false, "“ ” « »"},
        {"es", "ES", true, "“ ” « »"},
        {"fr", "", false, "“ ” «\u202f \u202f»"},
        {"fr", "CH", false, "‹\u202f \u202f› «\u202f \u202f»"},
        {"fr", "CH", true, "‘ ’ “ ”"},
        {"la", "", true, "“ ” «\u202f \u202f»"},
        {"ar", "", false, "’ ‘ « »"},
        {"ar", "", true, "’ ‘ ” “"},
        {"he", "", false, "’ ’ ” ”"},
        {"he", "", true, "’ ’ ” ”"},
        {"fa", "", false, "’ ‘ ” “"},
        {"fi", "", true, "’ ’ » »"},
        {"ru", "", false, "„ “ « »"},
        {"deu", "", false, "‘ ’ “ ”"},
        {"fra", "CH", false, "‘ ’ “ ”"},
        {"zz", "", true, "‘ ’ “ ”"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(joined(smartquote_table(SmartQuotes::auto_(), lang(row.lang), region(row.region), row.alternative)),
                  row.quotes)
            << row.lang << " " << row.region << " " << row.alternative;
    }
    // A custom pair replaces only its kind.
    SmartQuoteDict custom;
    // Only the single pair is set, so the double pair stays automatic and still comes from the
    // language: German gives „ “ after the custom < >.
    custom.single = Smart<SmartQuoteSet>::custom(SmartQuoteSet{Str("<"), Str(">")});
    EXPECT_EQ(joined(smartquote_table(SmartQuotes::custom(custom), lang("de"), std::nullopt, false)), "< > „ “");
}

TEST(SmartQuoteTable, ChainReadOfQuotesAlternativeLanguageAndRegion) {
    EXPECT_EQ(joined(smartquote_quotes_in(StyleChain())), "‘ ’ “ ”");
    Styles styles;
    const auto push = [&](const Element& e, uint8_t id, PropertyValue v) {
        styles.push_back(StyleEntry(Property{&e, id, std::move(v), Span::detached()}));
    };
    push(TextElem::kElement, kTextLangField, PropertyValue::of(lang("de")));
    push(TextElem::kElement, kTextRegionField, PropertyValue::of(region("CH")));
    push(SmartQuoteElem::kElement, kSmartQuoteAlternativeField, PropertyValue::of(true));
    // The link is made after the pushes because it carries its own entry count. The expected marks
    // match the table row for de, CH and the alternative, and show that all three were read:
    // without the alternative the singles would be ‹ ›, without the region › ‹.
    const StyleChain outer(styles, nullptr);
    EXPECT_EQ(joined(smartquote_quotes_in(outer)), "‚ ‘ „ “");
    Styles inner;
    SmartQuoteDict custom;
    custom.double_ = Smart<SmartQuoteSet>::custom(SmartQuoteSet{Str("«"), Str("»")});
    inner.push_back(StyleEntry(Property{&SmartQuoteElem::kElement, kSmartQuoteQuotesField,
                                        PropertyValue::of(SmartQuotes::custom(custom)), Span::detached()}));
    // The inner link sets only the quotes and the outer one only the rest, so the read has to
    // combine both: the double pair is the custom « », and the single pair ‚ ‘ still follows from
    // language, region and alternative.
    EXPECT_EQ(joined(smartquote_quotes_in(outer.chain(inner))), "‚ ‘ « »");
}

std::string plain_text_of(const Content& c) {
    const auto* cap = static_cast<const PlainTextSource*>(c.elem().capability(capability_id<PlainTextSource>()));
    if (!cap) return "<none>";
    Str out;
    cap->plain_text(c, out);
    return out.to_string();
}

TEST(TextElements, PlainTextOfSpacesAndQuotes) {
    EXPECT_EQ(plain_text_of(shared_space()), " ");
    // The custom single pair ‹ › is set to show that plain text ignores it: the single quote reads
    // as ' and a default quote as ".
    SmartQuoteElem::Fields single;
    single.double_ = false;
    SmartQuoteDict custom;
    custom.single = Smart<SmartQuoteSet>::custom(SmartQuoteSet{Str("‹"), Str("›")});
    single.quotes = SmartQuotes::custom(custom);
    EXPECT_EQ(plain_text_of(content_new<SmartQuoteElem>(single)), "'");
    EXPECT_EQ(plain_text_of(content_new<SmartQuoteElem>({})), "\"");
    EXPECT_EQ(plain_text_of(content_new<LinebreakElem>({})), "<none>");
    DebugFormatter f;
    debug_content(content_new<SmartQuoteElem>(single), f);
    EXPECT_EQ(f.take(), "SmartQuoteElem { double: Some(false), enabled: None, alternative: None, quotes: "
                        "Some(Custom(SmartQuoteDict { double: Auto, single: Custom(SmartQuoteSet { open: \"‹\", "
                        "close: \"›\" }) })) }");
    EXPECT_TRUE(element_can(SpaceElem::kElement, capability_id<LabelTransparent>()));
    EXPECT_FALSE(element_can(SmartQuoteElem::kElement, capability_id<LabelTransparent>()));
}

// Evaluates markup; the first error's message, or the module's `r`.
struct Evaluated {
    // Empty both when evaluation failed and when the module binds no r; the error text tells the
    // two apart.
    std::optional<Value> r;
    std::string error;
};
// The world, sink, trace and route are locals that the evaluation refers to through tracked
// handles, so they have to live until it has returned. The outcome is then copied into plain
// members, because the result and its module end with this function.
Evaluated run(std::string_view text) {
    testing::MemoryWorld world(text);
    const Source source = world.source(world.main()).value();
    Sink sink;
    const Traced traced(std::nullopt);
    const Route route;
    SourceResult<Module> result = eval_source(Tracked<World>(world), world.library(), Tracked<Traced>(traced),
                                              TrackedSink(sink), Tracked<Route>(route), source);
    Evaluated out;
    if (!result) {
        out.error = result.error().front().message.to_string();
        return out;
    }
    if (const Binding* b = result.value().body().scope.get("r")) out.r = b->value;
    return out;
}

// The brackets hold a strong element, a space and a label. The label becomes no child of its own:
// it passes over the space and lands on the strong element, which leaves two children, the space
// unlabelled.
TEST(TextElements, ALabelAfterASpaceGoesToTheContentBefore) {
    const Evaluated out = run("#let r = [*a* <l>]");
    ASSERT_TRUE(out.r) << out.error;
    const Content& seq = out.r->content();
    ASSERT_EQ(seq.elem_ptr(), &SequenceElem::kElement);
    const ContentList& children = content_fields<SequenceElem>(seq).children;
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].elem_ptr(), &StrongElem::kElement);
    EXPECT_EQ(children[0].header().label_opt(), std::optional(Label::intern("l")));
    EXPECT_EQ(children[1].elem_ptr(), &SpaceElem::kElement);
    EXPECT_FALSE(children[1].header().label_opt());
}

// The word, the space and the strong element are three children. Plain text takes the letter
// inside the strong element without its stars, giving "a b", while the repr of the space alone is
// "[ ]".
TEST(TextElements, AWordSpaceIsOneSpaceOfPlainTextAndShowsAsBrackets) {
    const Evaluated out = run("#let r = [a *b*]");
    ASSERT_TRUE(out.r) << out.error;
    Str text;
    content_plain_text_into(out.r->content(), text);
    EXPECT_EQ(text.view(), "a b");
    const ContentList& children = content_fields<SequenceElem>(out.r->content()).children;
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(content_repr(children[1]).view(), "[ ]");
}

TEST(TextElements, LinebreakAndSmallcapsReadThroughTheChain) {
    const ElementField& justify = LinebreakElem::kElement.fields[0];
    const Content plain = content_new<LinebreakElem>({});
    EXPECT_FALSE(justify.has(plain));
    EXPECT_EQ(justify.get_with_styles(plain, StyleChain())->as_bool(), false);
    Styles set;
    set.push_back(StyleEntry(Property{&LinebreakElem::kElement, 0, PropertyValue::of(true), Span::detached()}));
    const StyleChain chain(set, nullptr);
    EXPECT_EQ(justify.get_with_styles(plain, chain)->as_bool(), true);
    // An explicit false on the instance wins over the true in the chain; had it counted as unset,
    // this read would give true.
    EXPECT_EQ(justify.get_with_styles(content_new<LinebreakElem>({false}), chain)->as_bool(), false);
    // Filling changes the copy only: the original still reports the field as unset afterwards, so
    // two copies of one content do not see each other's writes.
    Content filled = plain;
    justify.materialize(filled, chain);
    EXPECT_TRUE(justify.has(filled));
    EXPECT_FALSE(justify.has(plain));

    Styles all;
    all.push_back(StyleEntry(Property{&SmallcapsElem::kElement, 0, PropertyValue::of(true), Span::detached()}));
    const Content caps = content_new<SmallcapsElem>({std::nullopt, content_empty_static()});
    EXPECT_FALSE(smallcaps_all_in(caps, StyleChain()));
    EXPECT_TRUE(smallcaps_all_in(caps, StyleChain(all, nullptr)));
}

// Equality and hash are checked together because equal content must hash alike. With no fields, an
// empty argument list gives no styles from the set call and an equal element from the constructor.
TEST(TextElements, AlignmentPointIsOneMathOnlyConstant) {
    const Content a = content_new<AlignPointElem>({});
    const Content b = content_new<AlignPointElem>({}, Span::detached());
    EXPECT_TRUE(content_eq(a, b));
    EXPECT_EQ(AlignPointElem::kElement.hash(a), AlignPointElem::kElement.hash(b));
    EXPECT_TRUE(element_can(AlignPointElem::kElement, capability_id<MathOnly>()));
    EXPECT_FALSE(element_can(AlignPointElem::kElement, capability_id<LabelTransparent>()));
    EXPECT_FALSE(element_can(AlignPointElem::kElement, capability_id<PlainTextSource>()));
    EXPECT_FALSE(element_can(EquationElem::kElement, capability_id<MathOnly>()));
    EXPECT_TRUE(AlignPointElem::kElement.fields.empty());
    testing::TestEngine te;
    Args args;
    SourceResult<Styles> set = AlignPointElem::kElement.set(te.engine, args);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->size(), 0u);
    SourceResult<Content> made = AlignPointElem::kElement.construct(te.engine, args);
    ASSERT_TRUE(made);
    EXPECT_TRUE(content_eq(*made, a));
}

} // namespace
} // namespace glyve::text_elems_test
