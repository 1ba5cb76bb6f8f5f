// Quote wrapping over the style chain: the marks in effect, the alternation
// with nesting depth (each wrap's own depth entry is what the next level
// reads), and the depth entry's Debug form.
#include "glyve-library/src/model/quote.hpp"

#include <gtest/gtest.h>

#include <string>

#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/text/markup_elems.hpp"
#include "glyve-library/src/text/smartquote.hpp"

namespace glyve::quote_test {
namespace {

// Copies the code byte by byte, so it must fit the array in Lang; the longest one used below has
// three letters.
Lang lang(std::string_view code) {
    Lang l;
    for (std::size_t i = 0; i < code.size(); ++i) l.code[i] = code[i];
    l.len = static_cast<uint8_t>(code.size());
    return l;
}

void push(Styles& styles, const Element& e, uint8_t id, PropertyValue v) {
    styles.push_back(StyleEntry(Property{&e, id, std::move(v), Span::detached()}));
}

// An empty region or a false `alternative` adds no entry at all, so those reads see the default. A
// region that is given must have two characters, as both are read by index.
Styles locale(std::string_view code, std::string_view region, bool alternative) {
    Styles styles;
    push(styles, TextElem::kElement, kTextLangField, PropertyValue::of(lang(code)));
    if (!region.empty()) {
        push(styles, TextElem::kElement, kTextRegionField,
             PropertyValue::of(std::optional<Region>(Region{{region[0], region[1]}})));
    }
    if (alternative) push(styles, SmartQuoteElem::kElement, kSmartQuoteAlternativeField, PropertyValue::of(true));
    return styles;
}

const Styles& styles_of(const Content& wrapped) { return content_fields<StyledElem>(wrapped).styles; }
// A wrap is a StyledElem whose child is a sequence of opening mark, body and closing mark, which
// is why the marks sit at 0 and 2.
const ContentList& marks_and_body(const Content& wrapped) {
    return content_fields<SequenceElem>(content_fields<StyledElem>(wrapped).child).children;
}
std::string text_of(const Content& c) { return content_fields<TextElem>(c).text.to_string(); }
// "open close" of one wrap.
std::string marks(const Content& wrapped) {
    const ContentList& children = marks_and_body(wrapped);
    return text_of(children[0]) + " " + text_of(children[2]);
}

TEST(SmartquoteSelect, MarksOfTheChainsLocale) {
    // The rows cover region overrides, such as Swiss German against plain German, a region that
    // matches its plain language, Austria, and the alternative set. The three-letter codes give
    // the same marks as the English row, not those of German or French.
    const struct {
        const char* lang;
        const char* region;
        bool alternative;
        const char* outer;
    } rows[] = {
        {"en", "", false, "“ ”"},
        {"de", "", false, "„ “"},
        {"de", "CH", false, "« »"},
        {"de", "CH", true, "„ “"},
        {"de", "AT", false, "„ “"},
        {"es", "MX", false, "“ ”"},
        {"es", "", false, "« »"},
        {"fr", "", false, "«\u202f \u202f»"},
        {"fr", "", true, "“ ”"},
        {"ar", "", false, "« »"},
        {"ar", "", true, "” “"},
        {"he", "", true, "” ”"},
        {"deu", "", false, "“ ”"},
        {"fra", "", false, "“ ”"},
    };
    const Content body = text_content_new(Str("x"));
    for (const auto& row : rows) {
        const Styles styles = locale(row.lang, row.region, row.alternative);
        const Content wrapped = smartquote_select(body, StyleChain(styles, nullptr));
        EXPECT_EQ(marks(wrapped), row.outer) << row.lang << " " << row.region << " " << row.alternative;
        // The body must be shared by the wrap and not rebuilt.
        EXPECT_TRUE(marks_and_body(wrapped)[1].shares_block_with(body));
    }
}

TEST(SmartquoteSelect, NestingAlternatesAndSpansAreDetached) {
    const Styles en = locale("en", "", false);
    const StyleChain root(en, nullptr);
    // The body gets a real span, so the checks further down show that marks and wrapper do not
    // take it over.
    const Content body = text_content_new(Str("x")).spanned(span_from_range(*FileId::from_raw(3), 0, 1));
    const Content first = smartquote_select(body, root);
    // Each level reads a chain that includes the previous wrap's own entry, so the depths are 0, 1
    // and 2 and the pairs double, single, double. Adding the third wrap's entry gives the sum of
    // 3.
    const StyleChain one = root.chain(styles_of(first));
    const Content second = smartquote_select(body, one);
    const StyleChain two = one.chain(styles_of(second));
    const Content third = smartquote_select(body, two);
    EXPECT_EQ(marks(first) + " " + marks(second) + " " + marks(third), "“ ” ‘ ’ “ ”");
    EXPECT_EQ(quote_depth_in(two.chain(styles_of(third))), 3u);

    EXPECT_TRUE(first.span().is_detached());
    EXPECT_TRUE(content_fields<StyledElem>(first).child.span().is_detached());
    EXPECT_TRUE(marks_and_body(first)[0].span().is_detached());
    ASSERT_EQ(styles_of(first).size(), 1u);
    const Property& depth = styles_of(first)[0].style.property();
    EXPECT_TRUE(depth.span.is_detached());
    EXPECT_EQ(depth.field_id, kQuoteDepthProperty);
    DebugFormatter f;
    depth.value.box().debug(f);
    EXPECT_EQ(f.take(), "Depth(1)");
}

TEST(SmartquoteSelect, CustomSinglePairKeepsTheTablesDouble) {
    Styles styles = locale("de", "", false);
    SmartQuoteDict custom;
    // Only the single pair is custom. The outer quote at depth 0 still takes the German double
    // marks, and the nested one at depth 1 takes the custom pair.
    custom.single = Smart<SmartQuoteSet>::custom(SmartQuoteSet{Str("<<"), Str(">>")});
    push(styles, SmartQuoteElem::kElement, kSmartQuoteQuotesField, PropertyValue::of(SmartQuotes::custom(custom)));
    const StyleChain root(styles, nullptr);
    const Content outer = smartquote_select(text_content_new(Str("x")), root);
    EXPECT_EQ(marks(outer), "„ “");
    EXPECT_EQ(marks(smartquote_select(text_content_new(Str("y")), root.chain(styles_of(outer)))), "<< >>");
}

TEST(QuoteDepth, HashesItsTypeThenTheNumber) {
    auto digest = [](uint64_t n) {
        Sip13Hasher128 h;
        PropertyValue::of(QuoteDepth{n}).box().value_hash(h);
        return h.finish128();
    };
    EXPECT_EQ(digest(1), digest(1));
    EXPECT_NE(digest(1), digest(2));
    Sip13Hasher128 h;
    // Builds the expected digest by hand, low half of the type id and then the number, so a change
    // to the order or to either part shows up.
    h.write_u64(type_id_of<QuoteDepth>().lo);
    h.write_u64(1);
    EXPECT_EQ(digest(1), h.finish128());
}

} // namespace
} // namespace glyve::quote_test
