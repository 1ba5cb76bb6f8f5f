// Raw lines from raw elements: line splitting, tab expansion, the three ways
// of highlighting and the styled pieces they make.
#include "glyve-library/src/text/raw/highlight.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/raw_elem.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/target.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/model/markup_elems.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-library/src/text/font/family.hpp"
#include "glyve-library/src/text/deco/deco.hpp"
#include "glyve-library/src/text/raw/builtin.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/text/raw/raw.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-realize/src/realize.hpp"

namespace glyve::raw_highlight_test {
namespace {

// Without `lang` the field stays unset, which leaves the choice to the style chain; that is not
// the same as setting it to none.
Content raw(std::string_view text, std::optional<std::string_view> lang = std::nullopt) {
    RawElem::Fields f{.text = Str(text)};
    if (lang) f.lang = RawLang(Str(*lang));
    return content_new<RawElem>(std::move(f));
}

// A body as text: "[rgb(..)]x" for a filled piece, "@5" for a span offset,
// "b(..)", "i(..)", "u(..)" for the wrappers, pieces joined with "|".
std::string render(const Content& c) {
    if (content_is<SequenceElem>(c)) {
        std::string out;
        // The separator depends on the text so far, so a first piece that renders as nothing
        // leaves no "|" behind.
        for (const Content& child : content_fields<SequenceElem>(c).children) out += (out.empty() ? "" : "|") + render(child);
        return out;
    }
    if (content_is<StyledElem>(c)) {
        std::string prefix;
        // Prefixes appear in list order, which pins the fill before the offset.
        for (const StyleEntry& e : content_fields<StyledElem>(c).styles) {
            const Property& p = e.style.property();
            if (p.field_id == kTextFillField) prefix += "[" + repr_value(p.value.get_if<Paint>()->value()).to_string() + "]";
            if (p.field_id == kTextSpanOffsetField) prefix += "@" + std::to_string(p.value.get_if<TextSpanOffset>()->offset);
        }
        return prefix + render(content_fields<StyledElem>(c).child);
    }
    if (content_is<StrongElem>(c)) return "b(" + render(content_fields<StrongElem>(c).body) + ")";
    if (content_is<EmphElem>(c)) return "i(" + render(content_fields<EmphElem>(c).body) + ")";
    if (content_is<UnderlineElem>(c)) return "u(" + render(content_fields<UnderlineElem>(c).body) + ")";
    if (content_is<TextElem>(c)) return content_fields<TextElem>(c).text.to_string();
    // An unexpected element shows up as "?" in the failed comparison instead of being passed over.
    return "?";
}

// Writes each line as "number/count:text", so one comparison covers numbering, count and
// splitting.
std::vector<std::string> texts(const std::vector<Content>& lines) {
    std::vector<std::string> out;
    for (const Content& l : lines) {
        const RawLine::Fields& f = content_fields<RawLine>(l);
        out.push_back(std::to_string(f.number) + "/" + std::to_string(f.count) + ":" + f.text.to_string());
    }
    return out;
}

TEST(RawLines, SplitAtEveryTerminator) {
    // A trailing terminator opens a last, empty line, an empty text still has one line, and "\r\n"
    // is one break, not two.
    const struct {
        std::string_view text;
        std::vector<std::string> lines;
    } rows[] = {
        {"", {"1/1:"}},
        {"a\n", {"1/2:a", "2/2:"}},
        {"a\r\nb", {"1/2:a", "2/2:b"}},
        {"a\u2028b\vc", {"1/3:a", "2/3:b", "3/3:c"}},
    };
    for (const auto& row : rows) EXPECT_EQ(texts(highlight_raw(raw(row.text), StyleChain(), {})), row.lines) << row.text;
}

TEST(RawLines, TabsExpandByClusters) {
    // "ab" stands at column 2, so the tab adds 2 spaces up to 4; the accented "e" is one column,
    // so it adds 3. Size 0 removes the tab. In the last row the line break resets the column, so
    // the tab gives a full 2.
    const struct {
        std::string_view text;
        std::size_t size;
        std::string_view out;
    } rows[] = {
        {"\tx", 4, "    x"},        {"ab\tx", 4, "ab  x"}, {"e\u0301\tx", 4, "e\u0301   x"},
        {"a\tb", 0, "ab"},          {"a\tb", 1, "a b"},    {"a\n\tb", 2, "a\n  b"},
    };
    for (const auto& row : rows) EXPECT_EQ(raw_expand_tabs(row.text, row.size, 1 << 20), row.out) << row.text;
    // Past the cap the text stays as it is.
    EXPECT_FALSE(raw_expand_tabs("\t\t", 256, 300));
    RawHighlightOptions eight;
    eight.tab_size = 8;
    EXPECT_EQ(texts(highlight_raw(raw("\tx"), StyleChain(), eight)), std::vector<std::string>{"1/1:        x"});
    // Far above the maximum, so it is cut to 256: 256 spaces and the "x" make the 257 characters
    // after the prefix.
    eight.tab_size = 100000;
    EXPECT_EQ(texts(highlight_raw(raw("\tx"), StyleChain(), eight))[0].size(), std::string("1/1:").size() + 257);
}

TEST(RawLines, MarkupLinesKeepTheirSpansUnlessTabsAreExpanded) {
    // Three different spans, so the checks can tell a line's own span from the element's.
    const Span a = Span::from_raw((uint64_t{3} << 48) | 11), b = Span::from_raw((uint64_t{3} << 48) | 12);
    const Span whole = Span::from_raw((uint64_t{3} << 48) | 10);
    // Only the second line varies, so a tab in it shows what happens to a first line that has
    // none.
    auto make = [&](std::string_view second) {
        CowVec<RawLineText> lines;
        lines.push_back(RawLineText{Str("x"), a});
        lines.push_back(RawLineText{Str(second), b});
        RawElem::Fields f{.text = RawContent::of_lines(std::move(lines))};
        Content c = content_new<RawElem>(std::move(f));
        c.set_span(whole);
        return c;
    };
    const std::vector<Content> kept = highlight_raw(make("y"), StyleChain(), {});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE(kept[0].span() == a && kept[1].span() == b);
    EXPECT_EQ(texts(kept), (std::vector<std::string>{"1/2:x", "2/2:y"}));
    // One tab in the second line is enough for both lines to lose their own spans.
    const std::vector<Content> tabbed = highlight_raw(make("\ty"), StyleChain(), {});
    ASSERT_EQ(tabbed.size(), 2u);
    EXPECT_TRUE(tabbed[0].span() == whole && tabbed[1].span() == whole);
    // The two spaces come from the default tab size of 2.
    EXPECT_EQ(texts(tabbed)[1], "2/2:  y");
}

TEST(RawHighlight, PlainWithoutThemeOrDefinition) {
    // The options hold no theme, so the language tag is not even looked up.
    for (const Content& line : highlight_raw(raw("if x", "py"), StyleChain(), {}))
        EXPECT_EQ(render(content_fields<RawLine>(line).body), "if x");
    // Tab size and theme; the HTML hook stays null.
    RawHighlightOptions light{2, &raw_default_theme()};
    // A tag no definition answers to gives a plain body, without fill or offset.
    EXPECT_EQ(render(content_fields<RawLine>(highlight_raw(raw("x", "cobol"), StyleChain(), light)[0]).body), "x");
}

TEST(RawHighlight, DefinitionsColourTheirPieces) {
    RawHighlightOptions light{2, &raw_default_theme()};
    // Renders one line of the result, the first unless told otherwise.
    auto body = [&](std::string_view text, std::string_view lang, std::size_t line = 0) {
        return render(content_fields<RawLine>(highlight_raw(raw(text, lang), StyleChain(), light)[line]).body);
    };
    // The rest of the line has the default colour and so carries no fill, only its offset: it
    // starts at byte 2, after "if".
    EXPECT_EQ(body("if x", "py"), "[rgb(\"#d73948\")]if|@2 x");
    // Keys and values of JSON objects; pieces in the default colour carry no fill.
    const std::string key = "[rgb(\"#4b69c6\")]";
    // The upper-case tag checks that tags are matched in lower case. The "@61" near the end is
    // offset 6 followed by the text "1".
    EXPECT_EQ(body("{\"k\": 1}", "JSON"), "{|" + key + "@1\"|" + key + "@2k|" + key + "@3\"|@4:|@5 |[rgb(\"#b60157\")]@61|@7}");
    const std::string value = "[rgb(\"#198810\")]";
    // The same quoted form takes another colour as a value: the theme's last two rules tell keys
    // from values by the outer scope.
    EXPECT_EQ(body("{\"k\": \"v\"}", "json"), "{|" + key + "@1\"|" + key + "@2k|" + key + "@3\"|@4:|@5 |" + value + "@6\"|" + value + "@7v|" + value + "@8\"|@9}");
    // The engine's own markup: a heading is bold and underlined (underline
    // outermost), and offsets count from the start of each line.
    EXPECT_EQ(body("= Title", "GLV"), "u(b(=))|u(b(@1 ))|u(b(@2Title))");
    // Offsets restart with each line: '#' is byte 10 of the whole text but 3 of its own line.
    EXPECT_EQ(body("ab *c*\nxy #f", "glv", 1), "xy|@2 |[rgb(\"#8b41b1\")]@3#|[rgb(\"#8b41b1\")]@4f");
    // The star delimiters are bold as well as the text between them.
    EXPECT_EQ(body("ab *c*", "glv"), "ab|@2 |b(@3*)|b(@4c)|b(@5*)");
    EXPECT_EQ(body("no tag", "TXT"), "no tag");
}

// Stands in for the real hook: render shows its emphasis wrapper as "i(..)", which makes hooked
// pieces visible.
Content html_colour_marker(Content c, const Color&) { return content_new<EmphElem>({std::move(c)}); }

TEST(RawHighlight, HtmlColoursThroughTheHook) {
    RawHighlightOptions html{2, &raw_default_theme(), &html_colour_marker};
    Styles list;
    // The target is read from the style chain, so the hook in the options has no effect without
    // this entry.
    list.push_back(StyleEntry(Property{&TargetElem::kElement, 0, PropertyValue::of(Target::Html), Span::detached()}));
    const StyleChain chain(list, nullptr);
    // Just the coloured piece goes through the hook; the default-coloured one keeps its bare
    // offset.
    EXPECT_EQ(render(content_fields<RawLine>(highlight_raw(raw("if x", "py"), chain, html)[0]).body), "i(if)|@2 x");
    // Paged output keeps the fill.
    EXPECT_EQ(render(content_fields<RawLine>(highlight_raw(raw("if x", "py"), StyleChain(), html)[0]).body),
              "[rgb(\"#d73948\")]if|@2 x");
}

// Realization for the HTML target synthesizes the raw element with the
// engine's own routines table: its slot 8 wraps the coloured pieces, and a
// paged realization of the same element keeps the fill.
std::string realized_first_line(Target target) {
    raw_install();
    testing::TestEngine t;
    // The hook is set in the engine's table and not passed as an option, so the test covers the
    // way from the table to the pieces.
    t.routines.html_styled_color_elem = &html_colour_marker;
    Styles list;
    list.push_back(StyleEntry(Property{&TargetElem::kElement, 0, PropertyValue::of(target), Span::detached()}));
    const StyleChain chain(list, nullptr);
    Arenas arenas;
    FragmentKind fragment = FragmentKind::Inline;
    RealizeKind kind = RealizeKind::of_fragment(fragment);
    SplitLocator locator(locator_root());
    const SourceResult<std::vector<Pair>> pairs = realize(kind, t.engine, locator, arenas, raw("while z", "py"), chain);
    // Failures come back as text, so the comparison in the test shows how far the realization got.
    if (!pairs) return "error: " + pairs.error()[0].message.to_string();
    for (const Pair& p : pairs.value()) {
        // Realization may put other content beside the raw element, so the pairs are searched for
        // it.
        if (!content_is<RawElem>(*p.content)) continue;
        const std::optional<RawLines>& lines = content_fields<RawElem>(*p.content).lines;
        if (!lines || lines->lines.empty()) return "no lines";
        return render(content_fields<RawLine>(lines->lines[0]).body);
    }
    return "no raw element";
}

TEST(RawHighlight, HtmlRealizationColoursThroughTheRoutinesTable) {
    // Text of its own, so no earlier highlighting of the same element is
    // found in the memo.
    EXPECT_EQ(realized_first_line(Target::Html), "i(while)|@5 z");
    // The text is that of the HTML call; the differing chain gives it a memo entry of its own.
    EXPECT_EQ(realized_first_line(Target::Paged), "[rgb(\"#d73948\")]while|@5 z");
}

// Finds the counters by cache name. If no cache of that name is listed yet, zero counts are
// returned, which still work as the start of a difference.
memo::Stats theme_cache_stats() {
    for (const memo::CacheStats& c : memo::cache_stats())
        if (c.name == "raw_theme_load") return c.stats;
    return {};
}

// Two byte values of equal content are parsed once, and so is a failure:
// the second call finds the first one's error.
TEST(RawElement, EqualThemeBytesShareOneParseFailuresIncluded) {
    testing::TestEngine t;
    raw_install();
    // Makes new bytes on each call, so a hit on the second one must come from equal content and
    // not from a shared buffer.
    const auto call = [&](std::string_view theme) {
        Args args = testing::args_of({arg_positional(Value(Str("x"))),
                                      arg_named("theme", Value(Bytes::from_str(Str(theme))))});
        return testing::only_error(RawElem::kElement.construct(t.engine, args));
    };
    // The counters may already hold counts from other tests, so only differences are compared.
    const memo::Stats before = theme_cache_stats();
    const std::string first = call("<not a theme of this test");
    const std::string second = call("<not a theme of this test");
    const memo::Stats after = theme_cache_stats();
    // rfind with position 0 can match at the start alone, so this is a prefix test; the details
    // after the bracket are left open.
    EXPECT_EQ(first.rfind("failed to parse theme (", 0), 0u) << first;
    EXPECT_EQ(second, first);
    // One miss and one hit over two failing calls show that the error itself was cached.
    EXPECT_EQ(after.misses - before.misses, 1u);
    EXPECT_EQ(after.hits - before.hits, 1u);
}

TEST(RawHighlight, UnparseableLineKeepsItsText) {
    // The nested repeat in the first pattern makes a backtracking search try a number of splits
    // that grows exponentially with the run of a's. The second pattern gives the next line
    // something to match.
    constexpr std::string_view text =
        "scope: source.r\nfile_extensions: [r]\ncontexts:\n  main:\n    - match: '(a+)+$'\n      scope: string.r\n"
        "    - match: 'q'\n      scope: keyword.r\n";
    const std::string_view texts_[] = {text};
    hl::SyntaxSetPtr set = hl::syntax_set_load(texts_).value();
    // The "b" keeps `$` from matching after the run, so the search has to go through the splits:
    // 40 a's can be divided into groups in 2^39 ways.
    const std::string evil = std::string(40, 'a') + "b\nq";
    // Index 0 is the one definition loaded above.
    const std::vector<Content> lines = raw_highlight_syntax_for_testing(evil, set, 0, raw_default_theme());
    ASSERT_EQ(lines.size(), 2u);
    // No fill and no offset: the line fell back to a plain body with its text complete.
    EXPECT_EQ(render(content_fields<RawLine>(lines[0]).body), std::string(40, 'a') + "b");
    // The keyword colour on the second line shows that the parse state survived the failed line.
    EXPECT_EQ(render(content_fields<RawLine>(lines[1]).body), "[rgb(\"#d73948\")]q");
}

} // namespace
} // namespace glyve::raw_highlight_test

namespace glyve::raw_highlight_test {
namespace {

// Asks the element for its declared abilities, its name and two field ids. The name is asked for
// with a default language and no region.
TEST(RawElement, CapabilitiesAndLocalName) {
    const Element& e = RawElem::kElement;
    for (CapabilityId id : {capability_id<Synthesize>(), capability_id<ShowSet>(), capability_id<PlainTextSource>(),
                            capability_id<Locatable>(), capability_id<Tagged>()})
        EXPECT_TRUE(element_can(e, id));
    EXPECT_FALSE(element_can(e, capability_id<MathOnly>()));
    EXPECT_EQ(e.local_name(Lang{}, std::nullopt), "Listing");
    EXPECT_EQ(e.field_id("tab-size"), kRawTabSizeField);
    EXPECT_EQ(e.field_id("lines"), kRawLinesField);
    // Lines take no part in equality.
    Content a = raw("x");
    Content b = raw("x");
    // A list that is set but empty, against the unset one in `a`, would make the two differ if the
    // field were compared.
    content_fields_mut<RawElem>(b).lines = RawLines{};
    EXPECT_TRUE(content_eq(a, b));
}

} // namespace
} // namespace glyve::raw_highlight_test

namespace glyve::raw_highlight_test {
namespace {

// The capability comes back as an untyped pointer, so the type in the cast must be the one whose
// id was asked for.
Styles raw_show_set_of(const Content& elem, const StyleChain& chain) {
    const auto* cap = static_cast<const ShowSet*>(RawElem::kElement.capability(capability_id<ShowSet>()));
    return cap->show_set(elem, chain);
}

// The show-set styles: six text properties for inline raw text, a seventh
// (`justify` false) for a block, whether the block flag is the element's own
// or a set rule's; the element's own false beats the rule.
TEST(RawShowSet, InlineSixBlockSeven) {
    raw_install();
    Styles block_rule;
    // A set rule for the block flag; it decides only where the element leaves its own flag unset.
    style_push(block_rule, RawElem::kElement, kRawBlockField, true);
    const StyleChain under_rule(block_rule, nullptr);
    Content own_block = raw("x");
    content_fields_mut<RawElem>(own_block).block = true;
    Content own_inline = raw("x");
    // An explicit false, not an unset flag: the last case depends on the difference.
    content_fields_mut<RawElem>(own_inline).block = false;
    struct Case {
        const char* name;
        Content elem;
        StyleChain chain;
        std::size_t count;
    };
    // Covers the flag unset on both sides, set by the element, set by the rule, and set by both
    // with opposite values.
    const Case cases[] = {
        {"unset, no rule", raw("x"), StyleChain(), 6},
        {"own block", own_block, StyleChain(), 7},
        {"block from the rule", raw("x"), under_rule, 7},
        {"own false beats the rule", own_inline, under_rule, 6},
    };
    for (const Case& c : cases) {
        const Styles out = raw_show_set_of(c.elem, c.chain);
        ASSERT_EQ(out.size(), c.count) << c.name;
        // The ids stand in the order show_set writes them, since the loop compares position by
        // position.
        const uint8_t text_ids[] = {kTextOverhangField, kTextLangField, kTextHyphenateField,
                                    kTextSizeField, kTextFontField, kTextCjkLatinSpacingField};
        for (std::size_t i = 0; i < 6; ++i) {
            const Property& p = out[i].style.property();
            EXPECT_EQ(p.element, &TextElem::kElement) << c.name;
            EXPECT_EQ(p.field_id, text_ids[i]) << c.name << " " << i;
        }
        // The block-only property comes last, so the first six sit at the same indexes in both
        // forms.
        if (c.count == 7) {
            const Property& p = out[6].style.property();
            EXPECT_EQ(p.element, &ParElem::kElement);
            EXPECT_EQ(p.field_id, kParJustifyField);
            ASSERT_NE(p.value.get_if<bool>(), nullptr);
            EXPECT_FALSE(*p.value.get_if<bool>());
        }
    }
    // The values: "en", an explicit false for hyphenation, no CJK-Latin
    // spacing, 0.8em of the surrounding size and the lower-case family.
    const Styles out = raw_show_set_of(raw("x"), StyleChain());
    EXPECT_EQ(out[1].style.property().value.get_if<Lang>()->view(), "en");
    const auto* hyphenate = out[2].style.property().value.get_if<Smart<bool>>();
    ASSERT_NE(hyphenate, nullptr);
    // Tells an explicit false from an automatic setting; only a custom value can be read with get.
    ASSERT_TRUE(hyphenate->is_custom());
    EXPECT_FALSE(hyphenate->get());
    // The absolute part is zero, so the size depends on the surrounding text alone.
    EXPECT_EQ(out[3].style.property().value.get_if<TextSize>()->length, (Length{Abs::zero(), Em::of(0.8)}));
    const FontList* font = out[4].style.property().value.get_if<FontList>();
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->families.size(), 1u);
    EXPECT_EQ(font->families[0].name, Str("dejavu sans mono"));
    // The family is not restricted to a set of characters.
    EXPECT_FALSE(font->families[0].covers.has_value());
    EXPECT_EQ(*out[5].style.property().value.get_if<CjkLatinSpacing>(), CjkLatinSpacing::None);
}

// Synthesis writes one line per text line on its own copy: the other
// holder of a shared element keeps its unset lines.
TEST(RawSynthesize, OneLinePerLineOnAPrivateCopy) {
    testing::TestEngine t;
    raw_install();
    const Content shared = raw("one\ntwo\nthree");
    // At first both handles hold the same element; synthesis has to separate them before it
    // writes.
    Content mine = shared;
    const auto* cap = static_cast<const Synthesize*>(RawElem::kElement.capability(capability_id<Synthesize>()));
    ASSERT_TRUE(cap->synthesize(mine, t.engine, StyleChain()));
    ASSERT_TRUE(content_fields<RawElem>(mine).lines.has_value());
    EXPECT_EQ(content_fields<RawElem>(mine).lines->lines.size(), 3u);
    // The field must still be unset, not merely empty, on the handle that was not synthesized.
    EXPECT_FALSE(content_fields<RawElem>(shared).lines.has_value());
}

} // namespace
} // namespace glyve::raw_highlight_test
