#include "glyve-layout/src/inline/breakpoints.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "glyve-library/src/foundations/testing/test_chain.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/text/font/features.hpp"

namespace glyve::breakpoints_test {

Lang lang_of(std::string_view code) {
    Lang lang;
    lang.len = static_cast<uint8_t>(code.size());
    for (std::size_t i = 0; i < code.size() && i < 3; ++i) lang.code[i] = code[i];
    return lang;
}

// A prepared paragraph built by hand: text runs (no glyphs are needed here)
// and inline frames, with the per-byte item index.
struct Par {
    ParConfig config;
    std::string text;
    std::vector<std::unique_ptr<testing::TestChain>> chains;
    std::vector<ParItemEntry> items;

    Par& run(std::string_view s, std::string_view lang = "en", std::optional<bool> hyphenate = std::nullopt) {
        std::vector<StyleEntry> entries;
        if (hyphenate)
            entries.emplace_back(Property{&TextElem::kElement, kTextHyphenateField,
                                          PropertyValue::of(Smart<bool>::custom(*hyphenate)), Span::detached()});
        chains.push_back(std::make_unique<testing::TestChain>(std::vector<std::vector<StyleEntry>>{std::move(entries)}));
        ShapedText shaped;
        shaped.base = text.size();
        shaped.lang = lang_of(lang);
        shaped.styles = chains.back()->get();
        items.push_back(ParItemEntry{ByteRange{text.size(), text.size() + s.size()}, ParItem(TextRun{std::move(shaped)})});
        text += s;
        return *this;
    }
    Par& frame() {
        items.push_back(ParItemEntry{ByteRange{text.size(), text.size() + 3},
                                     ParItem(InlineFrame{frame_new(Size{Abs::pt(3), Abs::pt(3)}), StyleChain()})});
        text += kObjectReplacement;
        return *this;
    }
    Par& justify(bool on = true) {
        config.justify = on;
        return *this;
    }
    Par& hyphenate(std::optional<bool> setting) {
        config.hyphenate = setting;
        return *this;
    }
    Par& lang(std::optional<std::string_view> code) {
        config.lang = code ? std::optional<Lang>(lang_of(*code)) : std::nullopt;
        return *this;
    }

    PreparedParagraph prepare() const {
        PreparedParagraph p;
        p.config = &config;
        p.text = text;
        p.items = items;
        p.item_index.resize(text.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            for (auto b = items[i].range.start; b < items[i].range.end; ++b) p.item_index[b] = static_cast<uint32_t>(i);
            if (auto* r = std::get_if<TextRun>(&p.items[i].item)) r->shaped.text = p.text.substr(r->shaped.base, items[i].range.end - items[i].range.start);
        }
        return p;
    }
};

struct Opp {
    std::size_t at;
    BreakOpportunity b;
    friend bool operator==(const Opp&, const Opp&) = default;
};
std::ostream& operator<<(std::ostream& os, const Opp& o) {
    const char* kind = o.b.kind == BreakKind::Normal ? "N" : o.b.kind == BreakKind::Mandatory ? "M" : "H";
    os << "(" << o.at << ", " << kind;
    if (o.b.kind == BreakKind::Hyphen) os << " " << int(o.b.before) << "/" << int(o.b.after);
    return os << ")";
}

std::vector<Opp> opportunities(const Par& par) {
    const PreparedParagraph p = par.prepare();
    std::vector<Opp> out;
    line_breakpoints(p, [&](std::size_t at, BreakOpportunity b) {
        if (!out.empty()) {
            EXPECT_GT(at, out.back().at) << "offsets increase strictly";
        }
        out.push_back({at, b});
    });
    EXPECT_FALSE(out.empty());
    if (!out.empty()) {
        EXPECT_EQ(out.back(), (Opp{p.text.size(), BreakOpportunity::mandatory()}));
    }
    return out;
}

// The offsets of the opportunities from the first one past `from` on.
std::vector<std::size_t> offsets_after(const std::vector<Opp>& opps, std::size_t from) {
    std::vector<std::size_t> out;
    for (const Opp& o : opps)
        if (o.at > from) out.push_back(o.at);
    return out;
}

constexpr BreakOpportunity N = BreakOpportunity::normal();
constexpr BreakOpportunity M = BreakOpportunity::mandatory();
constexpr BreakOpportunity H(std::size_t before, std::size_t after) { return BreakOpportunity::hyphen(before, after); }

TEST(Breakpoints, OpportunityIsThreeBytes) {
    EXPECT_EQ(sizeof(BreakOpportunity), 3u);
    EXPECT_EQ(H(300, 2), (BreakOpportunity{BreakKind::Hyphen, 255, 2}));
    EXPECT_EQ(static_cast<int>(BreakKind::Hyphen), 2);
}

TEST(Breakpoints, SegmenterOpportunities) {
    const std::string long_link = "x://" + std::string(40, 'a') + "/x";
    const std::string plain_link = "x://" + std::string(40, 'a');
    std::vector<std::size_t> every;
    for (std::size_t i = 5; i <= 45; ++i) every.push_back(i);
    every.push_back(long_link.size());

    const struct Case {
        std::string text;
        std::vector<Opp> want;
    } cases[] = {
        {"", {{0, M}}},
        {"a\nb", {{2, M}, {3, M}}},
        {"a\u2028b", {{4, M}, {5, M}}},
        {"a\r\nb c", {{3, M}, {5, N}, {6, M}}},
        {"one two", {{4, N}, {7, M}}},
        {"www.a-b.org", {{4, N}, {6, N}, {8, N}, {11, M}}},
    };
    for (const Case& c : cases) {
        Par par;
        if (!c.text.empty()) par.run(c.text);
        par.hyphenate(false);
        EXPECT_EQ(opportunities(par), c.want) << c.text;
    }

    // A link after "://": the opportunities after the one that follows it.
    Par link;
    link.run("see https://abc.def/x1y2").hyphenate(false);
    EXPECT_EQ(offsets_after(opportunities(link), 12), (std::vector<std::size_t>{16, 20, 21, 22, 23, 24}));
    // A piece of 16 bytes or more breaks after every character, up to the
    // class change; without a change there is no link opportunity at all.
    Par piece;
    piece.run(long_link).hyphenate(false);
    EXPECT_EQ(offsets_after(opportunities(piece), 4), every);
    Par run;
    run.run(plain_link).hyphenate(false);
    EXPECT_EQ(offsets_after(opportunities(run), 4), (std::vector<std::size_t>{plain_link.size()}));
}

TEST(Breakpoints, OnlyChineseAndJapaneseParagraphsTakeTheSecondSegmenter) {
    // Under ctest each test runs in a process of its own, so the second
    // segmenter is built here first or not at all.
    const std::size_t before = line_segmenter_builds_for_testing(LineSegmenter::ChineseJapanese);
    for (std::optional<std::string_view> lang : {std::optional<std::string_view>("jv"), std::optional<std::string_view>("en"),
                                                 std::optional<std::string_view>()}) {
        Par par;
        par.run("one two").lang(lang).hyphenate(false);
        EXPECT_EQ(opportunities(par), (std::vector<Opp>{{4, N}, {7, M}}));
    }
    EXPECT_EQ(line_segmenter_builds_for_testing(LineSegmenter::ChineseJapanese), before);
    for (std::string_view lang : {"ja", "zh"}) {
        Par par;
        par.run("あぁあ x").lang(lang).hyphenate(false);
        // The small kana never starts a line.
        EXPECT_EQ(opportunities(par), (std::vector<Opp>{{6, N}, {10, N}, {11, M}}));
    }
    EXPECT_EQ(line_segmenter_builds_for_testing(LineSegmenter::ChineseJapanese), 1u);
}

TEST(Breakpoints, IsolateBeforeAnInlineFrameNeverStandsAlone) {
    // "a " then U+2066 then a frame: the opportunity after the isolate is
    // dropped, so the isolate stays with the frame.
    Par par;
    par.run("a \u2066").frame().run(" b").hyphenate(false);
    const std::vector<Opp> got = opportunities(par);
    for (const Opp& o : got) EXPECT_NE(o.at, 5u) << "no opportunity between the isolate and the frame";
    EXPECT_EQ(got.front(), (Opp{2, N}));
}

TEST(Breakpoints, HyphenationPoints) {
    Par english;
    english.run("hyphenation").justify();
    EXPECT_EQ(opportunities(english), (std::vector<Opp>{{2, H(2, 9)}, {6, H(6, 5)}, {11, M}}));

    for (const char* text : {"don't", "x1y2"}) {
        Par par;
        par.run(text).hyphenate(true);
        for (const Opp& o : opportunities(par)) EXPECT_NE(o.b.kind, BreakKind::Hyphen) << text;
    }

    // Off on the paragraph wins over an item that sets it on.
    Par off;
    off.run("hyphenation", "en", true).hyphenate(false).justify();
    EXPECT_EQ(opportunities(off), (std::vector<Opp>{{11, M}}));

    // Mixed: only the word whose item sets it on, in a ragged paragraph.
    Par mixed;
    mixed.run("hyphenation ", "en", true).run("hyphenation").hyphenate(std::nullopt);
    EXPECT_EQ(opportunities(mixed), (std::vector<Opp>{{2, H(2, 9)}, {6, H(6, 5)}, {12, N}, {23, M}}));
    // Mixed and justified: auto follows the justify flag.
    Par mixed_justified;
    mixed_justified.run("hyphenation ", "en", false).run("hyphenation").hyphenate(std::nullopt).justify();
    EXPECT_EQ(opportunities(mixed_justified), (std::vector<Opp>{{12, N}, {14, H(2, 9)}, {18, H(6, 5)}, {23, M}}));

    // Without a paragraph language, each word takes its item's.
    Par two;
    two.run("Silbentrennung ", "de").run("hyphenation", "en").hyphenate(true).lang(std::nullopt);
    std::vector<Opp> got = opportunities(two);
    std::vector<Opp> german;
    for (const Opp& o : got)
        if (o.at <= 15) german.push_back(o);
    // Sil-ben-tren-nung, then the space's opportunity.
    EXPECT_EQ(german, (std::vector<Opp>{{3, H(3, 11)}, {6, H(6, 8)}, {10, H(10, 4)}, {15, N}}));
    EXPECT_EQ(got.back(), (Opp{26, M}));
    EXPECT_EQ(got[got.size() - 2], (Opp{21, H(6, 5)}));

    // A three-letter code never hyphenates; the paragraph's language wins
    // over the items'.
    Par deu;
    deu.run("Silbentrennung", "deu").hyphenate(true);
    EXPECT_EQ(opportunities(deu), (std::vector<Opp>{{14, M}}));
    Par para_lang;
    para_lang.run("Silbentrennung", "en").hyphenate(true).lang("de");
    EXPECT_EQ(opportunities(para_lang).size(), 4u);
}

TEST(Breakpoints, AsciiWordShortcutAgreesWithTheWordSegmenter) {
    // Short texts over letters, digits and every kind of ASCII punctuation
    // the word rules treat apart, from a fixed pseudo-random sequence.
    const std::string_view alphabet = "abZ1_.:',;-@/ \t\r\n\"$&";
    uint32_t seed = 12345;
    for (int round = 0; round < 20'000; ++round) {
        std::string text;
        seed = seed * 1664525u + 1013904223u;
        const std::size_t len = 1 + (seed >> 24) % 10;
        for (std::size_t i = 0; i < len; ++i) {
            seed = seed * 1664525u + 1013904223u;
            text += alphabet[(seed >> 20) % alphabet.size()];
        }
        std::vector<std::pair<std::size_t, std::size_t>> expected;
        word_boundaries(text, [&](std::size_t a, std::size_t b) {
            bool letters = true;
            for (std::size_t i = a; i < b; ++i) letters = letters && is_ascii_alpha(static_cast<unsigned char>(text[i]));
            if (letters) expected.emplace_back(a, b);
        });
        ASSERT_EQ(detail::ascii_alphabetic_words_for_testing(text), expected) << text;
    }
}

TEST(Breakpoints, LanguageAndSettingAtAnOffset) {
    Par par;
    par.run("ab ", "fr", true).frame().run("cd", "deu").hyphenate(std::nullopt);
    const PreparedParagraph p = par.prepare();
    EXPECT_TRUE(hyphenation_lang_at(p, 0));
    EXPECT_FALSE(hyphenation_lang_at(p, 3)); // the frame
    EXPECT_FALSE(hyphenation_lang_at(p, 6));
    EXPECT_TRUE(hyphenate_at_offset(p, 1));
    EXPECT_FALSE(hyphenate_at_offset(p, 4));
    EXPECT_FALSE(hyphenate_at_offset(p, 7)); // auto in a ragged paragraph
    par.justify();
    EXPECT_TRUE(hyphenate_at_offset(par.prepare(), 7));
}

} // namespace glyve::breakpoints_test
