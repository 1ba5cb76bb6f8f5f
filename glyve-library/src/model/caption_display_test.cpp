// Captions shown with their figure's supplement, number and separator.
#include "glyve-library/src/model/caption_display.hpp"

#include <gtest/gtest.h>

#include <string>

#include "glyve-library/src/foundations/plain_text.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/placeholders.hpp"
#include "glyve-library/src/introspection/testing/paged_doc.hpp"
#include "glyve-library/src/model/figure.hpp"

namespace glyve::caption_display_test {

using testing::only_error;
using testing::PagedDoc;
using testing::PagedReads;

constexpr Span kCaptionSpan = Span::from_raw(0x0001'0000'0000'0070);

// Locations from this helper differ only in `n`, so `loc(2)` names the same place wherever it is
// written.
Location loc(uint64_t n) { return Location{n, 0xca}; }

// Builds a caption as it stands after synthesis. The counter and location are filled in for every
// caption, so a case can only lose its number through the supplement or the numbering.
Content caption(std::optional<Content> supplement, std::optional<Numbering> numbering,
                std::optional<CaptionSeparator> separator = std::nullopt) {
    FigureCaption::Fields f{.body = text_content_new(Str("Body"))};
    f.separator = std::move(separator);
    // The explicit outer optional makes a `nullopt` argument mean "filled in, but none" instead of
    // "never filled in".
    f.supplement = std::optional<Content>(std::move(supplement));
    f.numbering = std::optional<Numbering>(std::move(numbering));
    f.counter = Counter{CounterKey{Str("fig")}};
    f.figure_location = std::optional<Location>(loc(2));
    return content_new<FigureCaption>(std::move(f));
}

// The caller supplies the style list, so it outlives the chain that is returned.
StyleChain in_lang(Styles& styles, char a, char b) {
    styles.push_back(StyleEntry(Style(Property{&TextElem::kElement, kTextLangField,
                                               PropertyValue::of<Lang>(Lang{{a, b, 0}, 2}), Span::detached()})));
    return StyleChain(styles, nullptr);
}

TEST(FigureCaptionDisplay, SupplementNumberSeparatorBody) {
    const CounterKey fig{Str("fig")};
    PagedReads r;
    const auto step = [&](uint64_t n) {
        return testing::located_at(counter_update_new(fig, CounterUpdate{std::size_t{1}}, kCaptionSpan), loc(n));
    };
    const Content figure = testing::located_at(content_new<MetadataElem>({Value::integer(0)}), loc(2));
    // Two steps of 1 stand before the figure at `loc(2)`, so the counter reads 0 + 1 + 1 = 2
    // there. That is the "2" in the expected strings.
    r.use(PagedDoc{{step(0), step(1), figure}, {1, 1, 1}});
    const Content figure_word = text_content_new(Str("Figure"));
    Styles fr_styles, en_styles;
    const StyleChain fr = in_lang(fr_styles, 'f', 'r');
    const StyleChain en = in_lang(en_styles, 'e', 'n');
    const Numbering arabic(*numbering_pattern_parse("1"));
    struct Case {
        Content caption;
        StyleChain styles;
        std::string_view shown;
    };
    // The first two cases each lack one part and fall back to the body. The French case takes its
    // separator from the text language, and the last case shows that the caption's own separator
    // wins over that language.
    const Case cases[] = {
        {caption(figure_word, std::nullopt), en, "Body"},
        {caption(std::nullopt, arabic), en, "Body"},
        {caption(figure_word, arabic), en, "Figure\u00a02: Body"},
        {caption(content_empty_static(), arabic), en, "2: Body"},
        {caption(figure_word, arabic), fr, "Figure\u00a02.\u00a0\u2013 Body"},
        {caption(figure_word, arabic, CaptionSeparator::custom(text_content_new(Str(" | ")))), fr,
         "Figure\u00a02 | Body"},
    };
    for (const Case& c : cases) {
        Engine e = r.engine();
        const SourceResult<Content> shown = show_figure_caption(c.caption, kCaptionSpan, e, c.styles);
        ASSERT_TRUE(shown) << only_error(shown);
        EXPECT_EQ(testing::plain(*shown), c.shown);
    }
    // The parts stand side by side: supplement, space, number, separator, body.
    Engine e = r.engine();
    const SourceResult<Content> parts = show_figure_caption(caption(figure_word, arabic), kCaptionSpan, e, en);
    ASSERT_TRUE(parts);
    ASSERT_TRUE(content_is<SequenceElem>(*parts));
    // The five children show that joining keeps one flat sequence instead of nesting a new one at
    // each `content_add`.
    EXPECT_EQ(content_fields<SequenceElem>(*parts).children.size(), 5u);
}

} // namespace glyve::caption_display_test
