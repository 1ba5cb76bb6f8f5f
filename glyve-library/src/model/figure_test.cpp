// Figures and captions: the capabilities, the kind search, synthesis on
// shared data, the Debug form and hash (glyve-library/tests/markup/model/
// figure/ has the casts, messages, kinds, counters and separators).
#include "glyve-library/src/model/figure.hpp"

#include <gtest/gtest.h>

#include <string>

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/first_match.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/introspection/placeholders.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/model/table.hpp"
#include "glyve-library/src/visualize/image/image_elem.hpp"

namespace glyve {
namespace {

// Fields a test doesn't name stay absent, which is not the same as set to none: `.numbering =
// std::optional<Numbering>()` fills the outer optional with an empty inner one, so the figure is
// explicitly unnumbered, while leaving `.numbering` out lets the default apply.
Content figure_new(FigureElem::Fields f) { return content_new<FigureElem>(std::move(f)); }
Content text(std::string_view s) { return text_content_new(Str(s)); }

std::string debug_of(const Content& c) {
    DebugFormatter f;
    debug_content(c, f);
    return f.take();
}

// The lookup returns an untyped pointer, so the type in the cast has to be the one whose id is
// asked for; nothing checks that the two agree.
const Outlinable& outline_caps() {
    return *static_cast<const Outlinable*>(FigureElem::kElement.capability(capability_id<Outlinable>()));
}

// An element with the figure-content marker that needs no loaded data.
Content table_like() { return content_new<TableElem>({}); }

// Checks the order of the two styles as well as their effect: index 0 is the block's breakable
// field and index 1 the alignment, so swapping the pushes fails the test even though the resolved
// chain would look the same.
TEST(Figure, ShowSetIsUnbreakableThenCentered) {
    const auto* show_set = static_cast<const ShowSet*>(FigureElem::kElement.capability(capability_id<ShowSet>()));
    ASSERT_NE(show_set, nullptr);
    const Styles styles = show_set->show_set(figure_new({.body = text("x")}), StyleChain());
    ASSERT_EQ(styles.size(), 2u);
    EXPECT_EQ(styles[0].style.property().element, &BlockElem::kElement);
    EXPECT_EQ(styles[0].style.property().field_id, kBlockBreakableField);
    EXPECT_EQ(styles[1].style.property().element, &AlignElem::kElement);
    EXPECT_EQ(styles[1].style.property().field_id, kAlignAlignmentField);
    const StyleChain chain(styles, nullptr);
    // The fallback passed here is true, the opposite of what is expected, so a missing style can't
    // pass as false.
    EXPECT_FALSE(style_get<bool>(chain, BlockElem::kElement, kBlockBreakableField, true));
    EXPECT_TRUE(style_get<Alignment>(chain, AlignElem::kElement, kAlignAlignmentField, kDefaultAlignment) ==
                Alignment::h(HAlignment::Center));
}

// An absent numbering field still counts, by one step, because the default numbering applies. A
// numbering set to none yields no update, so such a figure leaves the counter where it was.
TEST(Figure, CountingStepsLevelOneOnlyWhenNumbered) {
    const auto* counting = static_cast<const Counting*>(FigureElem::kElement.capability(capability_id<Counting>()));
    ASSERT_NE(counting, nullptr);
    const std::optional<CounterUpdate> numbered = counting->update(figure_new({.body = text("x")}));
    ASSERT_TRUE(numbered);
    ASSERT_TRUE(std::holds_alternative<std::size_t>(numbered->repr));
    EXPECT_EQ(std::get<std::size_t>(numbered->repr), 1u);
    const Content unnumbered = figure_new({.body = text("x"), .numbering = std::optional<Numbering>()});
    EXPECT_FALSE(counting->update(unnumbered));
}

// Before synthesis the capability must still answer: the counter falls back to the one selecting
// all figures, the supplement to empty content and the numbering to "1". Afterwards the same calls
// on the figure return the per-kind counter and the resolved supplement.
TEST(Figure, ReferenceCapabilityBeforeAndAfterSynthesis) {
    const auto* refs = static_cast<const Referenceable*>(FigureElem::kElement.capability(capability_id<Referenceable>()));
    ASSERT_NE(refs, nullptr);
    const Content bare = figure_new({.body = text("x")});
    EXPECT_TRUE(counter_key_eq(refs->counter(bare), CounterKey{Selector::elem(FigureElem::kElement)}));
    EXPECT_TRUE(content_eq(refs->supplement(bare), content_empty_static()));
    ASSERT_TRUE(refs->numbering(bare));
    EXPECT_EQ(numbering_into_value(*refs->numbering(bare)).str().view(), "1");

    testing::TestEngine t;
    Content figure = figure_new({.body = text("x")});
    const auto* synth = static_cast<const Synthesize*>(FigureElem::kElement.capability(capability_id<Synthesize>()));
    ASSERT_TRUE(synth->synthesize(figure, t.engine, StyleChain()));
    // The body is plain text with no figure content to find, so the automatic kind ends up as
    // image; with an empty style chain the language is English, hence "Figure".
    EXPECT_TRUE(content_eq(refs->supplement(figure), text("Figure")));
    EXPECT_TRUE(counter_key_eq(refs->counter(figure), figure_kind_counter(FigureKind(&ImageElem::kElement))));
}

// A caption is required for the outline, a numbering is not: `bare` asks to be outlined but has no
// caption and stays out, while `captioned` has its numbering set to none and still appears.
// `hidden` shows that an explicit false wins over a caption.
TEST(Figure, OutlineCapability) {
    const Outlinable& o = outline_caps();
    const Content caption = content_new<FigureCaption>({.body = text("C")});
    const Content bare = figure_new({.body = text("x"), .numbering = std::optional<Numbering>(), .outlined = true});
    EXPECT_FALSE(o.outlined(bare));
    EXPECT_TRUE(content_eq(o.body(bare), content_empty_static()));
    const Content captioned = figure_new({.body = text("x"),
                                          .caption = FigureCaptionSetting(caption),
                                          .supplement = SupplementSetting::custom(Supplement(text("Figure"))),
                                          .numbering = std::optional<Numbering>()});
    EXPECT_TRUE(o.outlined(captioned));
    EXPECT_EQ(o.level(captioned), 1u);
    EXPECT_TRUE(content_eq(o.body(captioned), text("C")));
    // The prefix joins supplement, no-break space and number, so a line break can't part "Figure"
    // from "2".
    const Content prefix = o.prefix(captioned, text("2"));
    ASSERT_EQ(&prefix.elem(), &SequenceElem::kElement);
    const ContentList& parts = content_fields<SequenceElem>(prefix).children;
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_TRUE(content_eq(parts[0], text("Figure")));
    EXPECT_TRUE(content_eq(parts[1], text("\u00A0")));
    EXPECT_TRUE(content_eq(parts[2], text("2")));
    // With an empty supplement the separator goes too; otherwise the prefix would start with a
    // stray no-break space.
    const Content empty = figure_new({.body = text("x"), .supplement = SupplementSetting::custom(Supplement(content_empty_static()))});
    EXPECT_TRUE(content_eq(o.prefix(empty, text("2")), text("2")));
    const Content hidden = figure_new({.body = text("x"), .caption = FigureCaptionSetting(caption), .outlined = false});
    EXPECT_FALSE(o.outlined(hidden));
}

TEST(Figure, KindSearchOrder) {
    const Selector figure_content = Selector::capability(capability_id<FigureContent>());
    // Nested in a box in a block.
    const Content boxed = content_new<BlockElem>({.body = BlockBody(BlockInner::of_content(content_new<BoxElem>({.body = BoxBody(table_like())})))});
    // The table sits two levels down, in a box that is the body of a block, so this passes only if
    // the search descends through both containers.
    std::optional<Content> found = content_find_first_match(boxed, figure_content);
    ASSERT_TRUE(found);
    EXPECT_EQ(&found->elem(), &TableElem::kElement);
    // The body itself before what it holds.
    const Selector blocks = Selector::elem(BlockElem::kElement);
    // The same tree is searched for blocks, and the root is itself a block. Getting the root back
    // shows that an element is tested before its children.
    found = content_find_first_match(boxed, blocks);
    ASSERT_TRUE(found);
    EXPECT_TRUE(content_eq(*found, boxed));
    // A dictionary field is not searched.
    Dict dict;
    // The value holds a table that would match if it were visited; finding nothing shows that the
    // walk stops at dictionaries inside element fields.
    dict_map_insert(dict.make_mut(), Str("a"), Value(table_like()));
    const Content meta = content_new<MetadataElem>({.value = Value(dict)});
    EXPECT_FALSE(content_find_first_match(meta, figure_content));
}

// `copy` and `original` start out sharing their data. Synthesis writes to `copy`, so it has to
// detach it first, or the new fields would show up in `original` as well. The Debug form and the
// hash of `original` are taken beforehand and compared afterwards, and the hash of `copy` must
// differ to prove that something was written.
TEST(Figure, SynthesisOfASharedFigureLeavesTheOtherHolderAlone) {
    testing::TestEngine t;
    const Content original = figure_new({.body = text("x"), .caption = FigureCaptionSetting(content_new<FigureCaption>({.body = text("C")}))});
    const std::string before = debug_of(original);
    const Hash128 hash_before = content_data_hash(original);
    Content copy = original;
    const auto* synth = static_cast<const Synthesize*>(FigureElem::kElement.capability(capability_id<Synthesize>()));
    ASSERT_TRUE(synth->synthesize(copy, t.engine, StyleChain()));
    EXPECT_EQ(debug_of(original), before);
    EXPECT_EQ(content_data_hash(original), hash_before);
    EXPECT_NE(content_data_hash(copy), hash_before);
    const FigureElem::Fields& f = content_fields<FigureElem>(copy);
    ASSERT_TRUE(f.caption && *f.caption);
    const FigureCaption::Fields& c = content_fields<FigureCaption>(**f.caption);
    ASSERT_TRUE(c.separator && c.separator->is_custom());
    EXPECT_TRUE(content_eq(c.separator->get(), text(": ")));
    ASSERT_TRUE(c.supplement && *c.supplement);
    EXPECT_TRUE(content_eq(**c.supplement, text("Figure")));
    ASSERT_TRUE(f.locale);
    EXPECT_EQ(f.locale->lang.view(), "en");
    // The original's caption is untouched as well.
    const FigureElem::Fields& o = content_fields<FigureElem>(original);
    // The caption is content of its own, nested in the figure and shared in turn. Detaching just
    // the figure would leave both holding one caption, and the separator ": " would appear here.
    EXPECT_FALSE(content_fields<FigureCaption>(**o.caption).separator);
}

// Two figures that differ in nothing but the locale must hash differently, so a change of language
// alone is seen as a change of the figure.
TEST(Figure, DebugListsLocaleLastAndTheHashCoversIt) {
    FigureElem::Fields f{.body = text("x")};
    f.locale = Locale{};
    const Content en = figure_new(f);
    Lang de;
    de.code[0] = 'd';
    de.code[1] = 'e';
    f.locale = Locale{de, std::nullopt};
    const Content other = figure_new(f);
    const std::string debug = debug_of(other);
    // Searching backwards from position 0 can match nowhere but at the start, which makes this a
    // prefix test.
    EXPECT_EQ(debug.rfind("FigureElem {", 0), 0u) << debug;
    const std::size_t locale = debug.find("locale:");
    ASSERT_NE(locale, std::string::npos) << debug;
    EXPECT_GT(locale, debug.find("counter:"));
    EXPECT_GT(debug.find("counter:"), debug.find("outlined:"));
    EXPECT_NE(content_data_hash(en), content_data_hash(other));
    const std::string caption = debug_of(content_new<FigureCaption>({.body = text("C")}));
    EXPECT_LT(caption.find("position:"), caption.find("separator:"));
    EXPECT_LT(caption.find("counter:"), caption.find("figure_location:"));
}

TEST(FigureCaption, SeparatorByLanguage) {
    struct Case {
        const char* lang;
        std::string_view separator;
    };
    // "zhx" starts with the bytes of "zh" but must get the general colon and space, so the lookup
    // has to compare the whole code with its length. "de" stands for a language without a rule of
    // its own.
    const Case cases[] = {{"zh", "\u2003"}, {"fr", ".\u00A0\u2013 "}, {"ru", ". "}, {"en", ": "}, {"de", ": "}, {"zhx", ": "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        Lang lang;
        // The length is set along with the bytes because the codes vary: two for "zh", three for
        // "zhx".
        lang.len = static_cast<uint8_t>(std::string_view(c.lang).size());
        for (uint8_t i = 0; i < lang.len; ++i) lang.code[i] = c.lang[i];
        Styles styles;
        style_push(styles, TextElem::kElement, kTextLangField, lang);
        const StyleChain chain(styles, nullptr);
        EXPECT_TRUE(content_eq(figure_caption_separator_resolve(chain), text(c.separator)));
    }
}

} // namespace
} // namespace glyve
