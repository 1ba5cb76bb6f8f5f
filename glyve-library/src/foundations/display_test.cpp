// Value display and the shared content builders.
#include "glyve-library/src/foundations/display.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/raw_elem.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/symbol_elem.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"

namespace glyve {
namespace {

// Flattens content to a tag and its payload, so one string comparison checks both the element type
// and the text. A sequence shows only its child count.
std::string text_of(const Content& c) {
    if (content_is<TextElem>(c)) return "text:" + content_fields<TextElem>(c).text.to_string();
    if (content_is<SymbolElem>(c)) return "symbol:" + content_fields<SymbolElem>(c).text.to_string();
    if (content_is<RawElem>(c)) {
        const RawElem::Fields& f = content_fields<RawElem>(c);
        // `lang` is tested twice, for being set and for holding a language; failing either test
        // gives "?".
        return "raw:" + raw_content_text(f.text).to_string() + "|" + (f.lang && *f.lang ? (*f.lang)->to_string() : "?");
    }
    if (content_is<SequenceElem>(c)) return "seq:" + std::to_string(content_fields<SequenceElem>(c).children.size());
    return "other";
}

TEST(ValueDisplay, EachVariant) {
    const struct {
        Value value;
        std::string shown;
    } rows[] = {
        {test::i(-5), "text:\u22125"},
        {test::i(42), "text:42"},
        {test::f(2.0), "text:2"},
        {test::f(-0.5), "text:\u22120.5"},
        {test::s("a\"b"), "text:a\"b"},
        {test::ver({1, 2}), "text:1.2"},
        {test::dec(-15, 1), "text:\u22121.5"},
        {Value(Symbol::single("\u2192")), "symbol:\u2192"},
        {Value::boolean(true), "raw:true|glvc"},
        {Value::auto_(), "raw:auto|glvc"},
        {test::pt(1), "raw:1pt|glvc"},
        {test::dict({{"a", test::i(1)}}), "raw:(a: 1)|glvc"},
        {test::arr({test::s("x")}), "raw:(\"x\",)|glvc"},
        {Value::none(), "seq:0"},
    };
    for (const auto& row : rows) EXPECT_EQ(text_of(value_display(row.value)), row.shown);
}

// `shares_block_with` compares identity, not equal text, so a copied block would fail here even if
// it read the same.
TEST(ValueDisplay, ContentAndModulesGiveTheirOwnContent) {
    const Content c = test::text("hi");
    EXPECT_TRUE(value_display(Value(c)).shares_block_with(c));
    EXPECT_TRUE(value_display(Value::none()).shares_block_with(content_empty_static()));

    // A module held only by the value gives its content up; a shared one
    // shares it.
    Module named = module_new("m", Scope());
    auto body = make_counted<ModuleBody>(Scope(), c, std::nullopt);
    const Module shared(Str("s"), body);
    EXPECT_TRUE(value_display(Value(shared)).shares_block_with(c));
    // The two holders are `body` and `shared`; the temporary value and the handle taken inside
    // `value_display` have released theirs.
    EXPECT_EQ(body->count_for_testing(), 2);
    EXPECT_TRUE(value_display(Value(std::move(named))).shares_block_with(content_empty_static()));
}

TEST(ValueDisplay, RawBlockIsFixedOnTheElementAgainstSetRules) {
    Styles set_block;
    set_block.push_back(StyleEntry(Property{&RawElem::kElement, kRawBlockField, PropertyValue::of(true), Span::detached()}));
    const StyleChain chain(set_block, nullptr);
    const Content shown = value_display(Value::boolean(false));
    // The rule in `chain` says true, but the element's own false is found first.
    EXPECT_FALSE(raw_block_in(shown, chain));
    // An element that leaves the flag unset takes the rule's.
    const Content plain = content_new<RawElem>({.text = Str("x"), .block = std::nullopt, .lang = std::nullopt});
    EXPECT_TRUE(raw_block_in(plain, chain));
    // Its other fields stay unset, so rules can fill them; the text reads back.
    const Element& raw = RawElem::kElement;
    EXPECT_EQ(raw.fields[kRawLangField].get(shown)->str().view(), "glvc");
    // `plain` was built with `lang` unset, so the getter reports nothing, while `shown` above
    // carries its language itself.
    EXPECT_FALSE(raw.fields[kRawLangField].get(plain).has_value());
    EXPECT_EQ(raw.field_id("lang"), std::optional<uint8_t>(kRawLangField));
}

// The result encodes what the call saw: none for a context without styles or with a location, -1
// for an element other than text, and 7 when both are as expected.
SourceResult<Value> count_wrapper(Engine&, Tracked<Context> context, Args& args) {
    Content body = TRY(args_expect_content(args, "it"));
    TRY(args_finish(args));
    // The fresh context knows the styles and no location.
    if (!context->styles_opt() || context->location_opt()) return Value::none();
    return Value::integer(content_is<TextElem>(body) ? 7 : -1);
}
constinit const NativeFunc kCount{.name = "count", .wrapper = &count_wrapper};

TEST(Supplement, FunctionsGetTheElementAndTheirResultIsDisplayed) {
    testing::TestEngine t;
    const Styles none;
    const StyleChain chain(none, nullptr);
    SourceResult<Content> r = supplement_resolve(Supplement(Func::native(kCount)), t.engine, chain, test::text("x"));
    ASSERT_TRUE(r);
    EXPECT_EQ(text_of(*r), "text:7");

    const Content fixed = test::text("Fig.");
    SourceResult<Content> f = supplement_resolve(Supplement(fixed), t.engine, chain, test::text("x"));
    ASSERT_TRUE(f);
    // A fixed supplement ignores the element passed along and comes back as the same block.
    EXPECT_TRUE(f->shares_block_with(fixed));

    // Without content the function gets no argument and its error comes back.
    SourceResult<Value> bare = func_call_content(Func::native(kCount), t.engine, t.context(), std::nullopt);
    // The message comes from `count_wrapper` asking for "it", which shows that an absent content
    // adds no argument at all, not even a none.
    EXPECT_EQ(testing::only_error(bare), "missing argument: it");
}

TEST(ContentSequence, NoneOneAndMany) {
    EXPECT_TRUE(content_sequence_from_vec({}).shares_block_with(content_empty_static()));
    const Content a = test::text("a");
    // A single piece must come back as itself; wrapping it in a one-child sequence would give a
    // different block.
    EXPECT_TRUE(content_sequence_from_vec(ContentList({a})).shares_block_with(a));
    const Content two = content_sequence_from_vec(ContentList({a, test::text("b")}));
    EXPECT_EQ(text_of(two), "seq:2");
}

// A property value made for this test; its number tells which of two competing settings a lookup
// found.
struct Mark {
    int n;
};
void property_debug(DebugFormatter& f, const Mark& m) { f.write(std::to_string(m.n)); }
void property_hash(Sip13Hasher128& h, const Mark& m) { h.write_u64(static_cast<uint64_t>(m.n)); }

// The element and field number here must match those passed to `style_get` below, or the lookup
// would miss both settings.
Property mark(int n) { return Property{&TextElem::kElement, 3, PropertyValue::of(Mark{n}), Span::detached()}; }

TEST(ContentStyled, ExistingSettingsKeepPrecedence) {
    Content once = content_styled(test::text("x"), mark(1));
    ASSERT_TRUE(content_is<StyledElem>(once));
    // Holding a second handle makes the styled element shared, so the next call has to copy it
    // before inserting.
    const Content kept = once;
    Content twice = content_styled(std::move(once), mark(2));
    const Styles& styles = content_fields<StyledElem>(twice).styles;
    ASSERT_EQ(styles.size(), 2u);
    const StyleChain chain(styles, nullptr);
    // 1 was set first and sits innermost, so it wins; 2 would mean the newer setting took over,
    // and the fallback 0 that neither was found.
    EXPECT_EQ(style_get<Mark>(chain, TextElem::kElement, 3, Mark{0}).n, 1);
    // The shared element was copied, not changed.
    EXPECT_EQ(content_fields<StyledElem>(kept).styles.size(), 1u);
}

} // namespace
} // namespace glyve
