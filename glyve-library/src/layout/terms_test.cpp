/*
 * Checks term lookup, the translation file format and the synthesis of equations and
 * bibliographies. The `Terms` cases mostly swap in small translation tables and watch the parse
 * counter to see which files a lookup touched. The synthesis cases run on the built-in files,
 * build style chains by hand and compare content blocks by identity to tell a kept or shared value
 * from an equal copy. Table, memo switch and caches are process-wide state, so a case that changes
 * the table or the switch relies on the fixture to put it back.
 */
#include "glyve-library/src/layout/terms.hpp"

#include <gtest/gtest.h>

#include <array>

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/math/equation_caps.hpp"
#include "glyve-library/src/math/equation_elem.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/text/lang/lang.hpp"
#include "glyve-library/src/text/lang/translations.hpp"
#include "glyve-utils/src/fault.hpp"

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::terms_test {

using testing::TestEngine;

// Zeroes the third byte before copying, so a two-letter code leaves a defined value there; `len`
// records how many bytes count.
Lang lang(std::string_view code) {
    Lang l;
    l.code[2] = 0;
    for (std::size_t i = 0; i < code.size(); ++i) l.code[i] = code[i];
    l.len = static_cast<uint8_t>(code.size());
    return l;
}
// Reads exactly two characters, so the code passed in must have at least two.
Region region(std::string_view code) { return Region{{code[0], code[1]}}; }

// Each file lacks one key more than the next: "xx-YY" has only `a`, "xx" has `a` and `b`, English
// has all three. The prefix of a value therefore names the file that answered.
constexpr std::array<TranslationFile, 3> kInjected = {{
    {"xx", "a = xx a\nb = xx b\n"},
    {"xx-YY", "a = yy a\n"},
    {"en", "a = en a\nb = en b\nc = en c\n"},
}};

// Each test starts and ends on the built-in table with empty caches.
class Terms : public ::testing::Test {
protected:
    // Memoisation is switched back on here because one case turns it off, and a failed expectation
    // in that case must not leak the setting into the next.
    void TearDown() override {
        memo::set_enabled(true);
        set_translation_files_for_testing({});
    }
};

// Keys `a`, `b` and `c` stop at the first, second and third step in turn. "zz" has neither a
// region file nor a language file, so both steps miss and English answers.
TEST_F(Terms, RegionThenLanguageThenEnglish) {
    set_translation_files_for_testing(kInjected);
    EXPECT_EQ(local_name_lookup(lang("xx"), region("YY"), "a"), "yy a");
    EXPECT_EQ(local_name_lookup(lang("xx"), region("YY"), "b"), "xx b");
    EXPECT_EQ(local_name_lookup(lang("xx"), region("YY"), "c"), "en c");
    EXPECT_EQ(local_name_lookup(lang("xx"), std::nullopt, "a"), "xx a");
    EXPECT_EQ(local_name_lookup(lang("zz"), region("QQ"), "b"), "en b");
}

TEST_F(Terms, WithoutRegionOneMapIsAskedForOnce) {
    set_translation_files_for_testing(kInjected);
    // With memoisation on, maps parsed earlier could hide a repeated request; switched off, each
    // request shows in the counter. Asking for the "xx" map twice would give 3 instead of 2.
    memo::set_enabled(false);
    const std::size_t before = translation_parses_for_testing();
    EXPECT_EQ(local_name_lookup(lang("xx"), std::nullopt, "c"), "en c");
    // "xx" once, then English.
    EXPECT_EQ(translation_parses_for_testing() - before, 2u);
}

// `c` stands only in English, so the first call has to go through the whole fallback; the counter
// must then stand still for the same language, region and key.
TEST_F(Terms, SecondIdenticalCallParsesNothing) {
    set_translation_files_for_testing(kInjected);
    EXPECT_EQ(local_name_lookup(lang("xx"), region("YY"), "c"), "en c");
    const std::size_t after_first = translation_parses_for_testing();
    EXPECT_EQ(local_name_lookup(lang("xx"), region("YY"), "c"), "en c");
    EXPECT_EQ(translation_parses_for_testing(), after_first);
}

TEST_F(Terms, ShippedEnglish) {
    const Lang en;
    EXPECT_EQ(local_name_lookup(en, std::nullopt, "equation"), "Equation");
    EXPECT_EQ(local_name_lookup(en, std::nullopt, "figure"), "Figure");
    // The term for a key need not be the key's own word: "heading" prints as "Section".
    EXPECT_EQ(local_name_lookup(en, std::nullopt, "heading"), "Section");
    // A language without a file speaks English.
    EXPECT_EQ(local_name_lookup(lang("qq"), region("AT"), "outline"), "Contents");
}

TEST_F(Terms, BrokenBuiltInDataIsAProgramFault) {
    // The blank line inside the "xx" text makes the whole file fail, so even `a`, which stands
    // before it, cannot be looked up. The English text parses, and there the fault comes from the
    // absent key instead.
    static constexpr std::array<TranslationFile, 2> kBroken = {{{"xx", "a = 1\n\nb = 2\n"}, {"en", "a = en\n"}}};
    set_translation_files_for_testing(kBroken);
    EXPECT_THROW((void)local_name_lookup(lang("xx"), std::nullopt, "a"), EngineFault);
    EXPECT_THROW((void)local_name_lookup(lang("en"), std::nullopt, "missing"), EngineFault);
}

TEST(TranslationFormat, Lines) {
    struct Case {
        std::string_view text;
        std::string_view key;
        std::string_view value;  // empty: the parse fails with `error`
        std::string_view error;
    };
    // The first "=" splits key from value, so "a = b = c" gives the value "b = c". A line starting
    // with "#" is skipped even if it contains "=", and a carriage return does not end up in the
    // value. Blank lines are accepted around the text but not between entries.
    const Case cases[] = {
        {"a = b = c\n", "a", "b = c", ""},
        {"  # note = x\r\nk = v\r\n", "k", "v", ""},
        {"\n\n k=v \n\n", "k", "v", ""},
        {"k =\n", "", "", "malformed translation file: empty translation value"},
        {"a = 1\n\nb = 2\n", "", "", "malformed translation file: line without \"=\""},
        {"a = 1\na = 1\n", "", "", "malformed translation file: duplicate key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        Result<TermMap, std::string_view> map = parse_translation_text(c.text);
        // An empty expected value can mark the failing cases because the format itself rejects an
        // empty value, so no successful case could need one.
        if (c.value.empty()) {
            ASSERT_FALSE(map);
            EXPECT_EQ(map.error(), c.error);
        } else {
            ASSERT_TRUE(map);
            // A size of one also shows that the "# note = x" line was not stored as an entry.
            EXPECT_EQ(map->size(), 1u);
            EXPECT_EQ(map->at(c.key), c.value);
        }
    }
    // Text of nothing but white space is a valid empty map, not an error.
    EXPECT_TRUE(parse_translation_text(" \n ")->empty());
}

// --- Equation synthesis ------------------------------------------------------

Content equation(std::optional<SupplementSetting> supplement = std::nullopt) {
    // The locale is left unset, which lets the cases below tell whether synthesis has written to
    // the element.
    EquationElem::Fields f{.supplement = std::move(supplement), .body = text_content_new(Str("x"))};
    return content_new<EquationElem>(std::move(f));
}

// Builds a style list with a single property. `T` is the type the value is stored under, so
// callers spell out `std::optional<Region>` for the region, the type `style_get_lang_region` asks
// for.
template <class T>
Styles rule(const Element& elem, uint8_t field, T value) {
    Styles list;
    list.push_back(StyleEntry(Style(Property{&elem, field, PropertyValue::of<T>(std::move(value)), Span::detached()})));
    return list;
}

// Expects a supplement that is custom, not none and already content; `std::get` throws if it still
// holds a function. The reference points into the fields of `eq`.
const Content& supplement_of(const Content& eq) {
    const std::optional<SupplementSetting>& s = content_fields<EquationElem>(eq).supplement;
    EXPECT_TRUE(s && s->is_custom() && s->get());
    return std::get<Content>(*s->get());
}

std::string text_of(const Content& c) {
    // The marker turns content of another kind into a readable mismatch instead of a read of
    // fields it does not have.
    if (!content_is<TextElem>(c)) return "<not text>";
    return std::string(content_fields<TextElem>(c).text.view());
}

// Returns 7 only if its one argument is an equation and 0 for other content, so the printed "7"
// proves both the call and what was passed. `args_finish` makes surplus arguments an error.
SourceResult<Value> seven_wrapper(Engine&, Tracked<Context>, Args& args) {
    Content eq = TRY(args_expect<Content>(args, "element"));
    TRY(args_finish(args));
    if (!content_is<EquationElem>(eq)) return Value::integer(0);
    return Value::integer(7);
}
constinit const NativeFunc kSeven{.name = "seven", .wrapper = &seven_wrapper};

// Fails without reading its arguments, so the message can come from nowhere but the function
// itself.
SourceResult<Value> failing_wrapper(Engine&, Tracked<Context>, Args&) {
    return err(hinted_error_at(Span::detached(), hinted_from_message("no supplement today")));
}
constinit const NativeFunc kFailing{.name = "failing", .wrapper = &failing_wrapper};

class EquationSynthesis : public ::testing::Test {
protected:
    TestEngine t;
};

TEST_F(EquationSynthesis, DefaultIsTheLocalisedWord) {
    Content eq = equation();
    ASSERT_TRUE(equation_synthesize(eq, t.engine, StyleChain()));
    EXPECT_EQ(text_of(supplement_of(eq)), "Equation");
    EXPECT_EQ(content_fields<EquationElem>(eq).locale, (Locale{Lang{}, std::nullopt}));
}

// `custom(std::nullopt)` is an explicit none, which differs from auto: auto would print
// "Equation". Sharing the block shows that no new empty content was made.
TEST_F(EquationSynthesis, ChainNoneGivesTheSharedEmptyContent) {
    const Styles none = rule(EquationElem::kElement, kEquationSupplementField,
                             SupplementSetting::custom(std::nullopt));
    Content eq = equation();
    ASSERT_TRUE(equation_synthesize(eq, t.engine, StyleChain(none, nullptr)));
    EXPECT_TRUE(supplement_of(eq).shares_block_with(content_empty_static()));
}

// The chain says none while the element carries content, so a wrong precedence would yield the
// empty content. Block identity shows that the given content was passed through, not rebuilt.
TEST_F(EquationSynthesis, OwnContentWinsOverTheChainAndIsKept) {
    const Styles none = rule(EquationElem::kElement, kEquationSupplementField,
                             SupplementSetting::custom(std::nullopt));
    const Content eq_word = text_content_new(Str("Eq."));
    Content eq = equation(SupplementSetting::custom(Supplement(eq_word)));
    ASSERT_TRUE(equation_synthesize(eq, t.engine, StyleChain(none, nullptr)));
    EXPECT_TRUE(supplement_of(eq).shares_block_with(eq_word));
}

TEST_F(EquationSynthesis, FunctionIsCalledWithTheEquation) {
    Content eq = equation(SupplementSetting::custom(Supplement(Func::native(kSeven))));
    ASSERT_TRUE(equation_synthesize(eq, t.engine, StyleChain()));
    EXPECT_EQ(text_of(supplement_of(eq)), "7");
}

TEST_F(EquationSynthesis, FailingFunctionIsTheError) {
    Content eq = equation(SupplementSetting::custom(Supplement(Func::native(kFailing))));
    const Content before = eq;
    SourceResult<std::monostate> r = equation_synthesize(eq, t.engine, StyleChain());
    EXPECT_EQ(testing::only_error(r), "no supplement today");
    // The locale is the last field written, and it stays unset because the failed supplement
    // returns before either write.
    EXPECT_FALSE(content_fields<EquationElem>(eq).locale);
}

TEST_F(EquationSynthesis, LocaleFromTheChainAndSharedInstanceKept) {
    Styles styles = rule(TextElem::kElement, kTextLangField, lang("de"));
    // `rule` returns a list, so its only entry is taken out and appended, giving one list with
    // both language and region.
    styles.push_back(rule(TextElem::kElement, kTextRegionField, std::optional<Region>(region("AT")))[0]);
    const Content shared = equation();
    // The copy shares its block with `shared` until synthesis writes, and the write must then go
    // to a block of its own.
    Content mine = shared;
    ASSERT_TRUE(equation_synthesize(mine, t.engine, StyleChain(styles, nullptr)));
    EXPECT_EQ(content_fields<EquationElem>(mine).locale, (Locale{lang("de"), region("AT")}));
    // Austrian German has no file of its own: the German word.
    EXPECT_EQ(text_of(supplement_of(mine)), "Gleichung");
    EXPECT_FALSE(mine.shares_block_with(shared));
    EXPECT_FALSE(content_fields<EquationElem>(shared).supplement);
    EXPECT_FALSE(content_fields<EquationElem>(shared).locale);
}

// Returns zeroed counters when the cache is not listed. The cache is created inside the first
// lookup, so a case run on its own may ask before it exists.
memo::Stats lookup_stats() {
    for (const memo::CacheStats& c : memo::cache_stats()) {
        if (c.name == "local_name_lookup") return c.stats;
    }
    return {};
}

TEST_F(EquationSynthesis, TwoEquationsShareOneLookup) {
    // Emptying the caches makes the first synthesis a certain miss. Comparing differences rather
    // than totals keeps the counts of 1 miss and 1 hit independent of lookups made by earlier
    // cases.
    memo::clear();
    const memo::Stats before = lookup_stats();
    Content a = equation();
    Content b = equation();
    ASSERT_TRUE(equation_synthesize(a, t.engine, StyleChain()));
    const std::size_t parses = translation_parses_for_testing();
    ASSERT_TRUE(equation_synthesize(b, t.engine, StyleChain()));
    EXPECT_EQ(translation_parses_for_testing(), parses);
    const memo::Stats after = lookup_stats();
    EXPECT_EQ(after.misses - before.misses, 1u);
    EXPECT_EQ(after.hits - before.hits, 1u);
}

TEST_F(EquationSynthesis, RealizationFindsTheCapability) {
    // The install has to come first, since the capability and the local name are read through the
    // element's descriptor afterwards.
    equation_capabilities_install(equation_capabilities());
    EXPECT_NE(EquationElem::kElement.capability(capability_id<Synthesize>()), nullptr);
    EXPECT_EQ(EquationElem::kElement.local_name(Lang{}, std::nullopt), "Equation");
    EXPECT_EQ(EquationElem::kElement.field_id("number-align"), std::optional<uint8_t>(2));
    EXPECT_EQ(EquationElem::kElement.field_id("body"), std::optional<uint8_t>(5));
}

// --- Bibliography synthesis --------------------------------------------------

Content bibliography() { return content_new<BibliographyElem>({}); }

// The region field has two optional layers: the outer one says that synthesis has run, the inner
// one whether there is a region. After the first run the outer is set and the inner empty.
TEST_F(EquationSynthesis, BibliographyTakesTheChainsLocaleEveryTime) {
    Content bib = bibliography();
    ASSERT_TRUE(bibliography_synthesize(bib, t.engine, StyleChain()));
    const BibliographyElem::Fields& first = content_fields<BibliographyElem>(bib);
    EXPECT_EQ(first.lang, Lang{});
    ASSERT_TRUE(first.region.has_value());
    EXPECT_FALSE(*first.region);

    Styles styles = rule(TextElem::kElement, kTextLangField, lang("de"));
    styles.push_back(rule(TextElem::kElement, kTextRegionField, std::optional<Region>(region("AT")))[0]);
    // A second holder forces the next synthesis to copy before writing, while `bib` already
    // carries a language and region that must be replaced by "de" and "AT".
    const Content shared = bib;
    ASSERT_TRUE(bibliography_synthesize(bib, t.engine, StyleChain(styles, nullptr)));
    EXPECT_EQ(content_fields<BibliographyElem>(bib).lang, lang("de"));
    EXPECT_EQ(content_fields<BibliographyElem>(bib).region, std::optional<std::optional<Region>>(region("AT")));
    // The other holder keeps the first synthesis.
    EXPECT_EQ(content_fields<BibliographyElem>(shared).lang, Lang{});
    // The two now differ in language and region, so equal hashes would mean that one kept from
    // before the write was still in use.
    EXPECT_NE(bib.elem().hash(bib), shared.elem().hash(shared));
    EXPECT_NE(BibliographyElem::kElement.capability(capability_id<Synthesize>()), nullptr);
}

} // namespace glyve::terms_test
