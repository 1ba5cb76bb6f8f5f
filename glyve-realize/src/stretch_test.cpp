// A document's long sequence realized in kept stretches gives, in a first
// compile, in one with every stretch at hand and after an edit, the pages
// (with their tags' locations) and the messages a compile without
// memoisation gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "glyve-layout/src/flow/frame_dump.hpp"
#include "glyve-layout/src/flow/testing/test_lines.hpp"
#include "glyve-layout/src/pages/layout_document.hpp"
#include "glyve-layout/src/pages/paged_document.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/layout/pagebreak.hpp"
#include "glyve/src/compile.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve {
namespace {

std::string compiled_dump(const std::string& source) {
    const Warned warned = compile(testing::MemoryWorld(source));
    std::string out;
    for (const SourceDiagnostic& w : warned.warnings) out += "warning: " + w.message.to_string() + "\n";
    if (!warned.ok()) return out + "failed: " + warned.errors().front().message.to_string();
    for (const Page& page : warned.document().pages()) out += frame_dump(page.frame) + "\n";
    return out;
}

std::string unmemoised_dump(const std::string& source) {
    memo::set_enabled(false);
    std::string out = compiled_dump(source);
    memo::set_enabled(true);
    return out;
}

memo::Stats stretch_stats() {
    for (const memo::CacheStats& c : memo::cache_stats())
        if (c.name == "realize stretch") return c.stats;
    return {};
}

uint64_t stretch_misses() { return stretch_stats().misses; }

// Enough paragraphs for the top-level sequence to be realized in stretches.
std::string paragraphs(int from, int to) {
    std::string out;
    for (int i = from; i < to; ++i) out += "w" + std::to_string(i) + " x y\n\n";
    return out;
}

TEST(RealizeStretches, PagesAsWithoutMemoisationBeforeAndAfterAnEdit) {
    if (!memo::enabled()) GTEST_SKIP() << "memoisation is off";
    const testing::TestLinesScope lines;
    const std::string page = "#set page(height: 6cm, margin: 1cm)\n#set heading(numbering: \"1.\")\n";
    const struct {
        const char* name;
        std::string source;
        const char* from = "w25 x";
        const char* to = "w25 q";
    } rows[] = {
        {"headings and paragraphs", page + "= One\n\n" + paragraphs(0, 20) + "= Two\n\n" + paragraphs(20, 40)},
        // Equal elements from one place share a key: the second is counted
        // after the first wherever its stretch comes from.
        {"one heading shown twice", page + "#let h = [= Same]\n" + paragraphs(0, 20) + "#h\n\n" + paragraphs(20, 30) +
                                        "#h\n\n" + paragraphs(30, 40)},
        // The edit takes the first away: the second, where it was, is now
        // counted first (headings no counter reads, so that only the
        // locator tells the stretches apart).
        {"one element shown twice, the first taken away",
         "#set page(height: 6cm, margin: 1cm)\n#let h = [= Same]\n" + paragraphs(0, 20) + "#h\n\n" + paragraphs(20, 60) +
             "#h\n\n" + paragraphs(60, 80),
         "#h\n\nw20", "w20"},
        {"a list over paragraph breaks", page + paragraphs(0, 20) + "- a\n\n- b\n\n- c\n\n" + paragraphs(20, 40)},
        {"page breaks", page + paragraphs(0, 20) + "#pagebreak()\n\n" + paragraphs(20, 30) +
                            "#pagebreak(to: \"odd\")\n" + paragraphs(30, 40)},
        // The long sequence under the set rule shares its page styles
        // with the paragraph before it.
        {"a paragraph before a text set rule", page + "first words\n\n#set text(size: 12pt)\n" + paragraphs(0, 40)},
        // The rest of the document under the rule is a long sequence
        // inside one part of the first.
        {"a show rule halfway", page + paragraphs(0, 20) + "#show heading: set text(size: 14pt)\n" + paragraphs(20, 40) +
                                    "= H\n\n"},
        {"a page set rule halfway", page + paragraphs(0, 20) + "#set page(width: 8cm)\n" + paragraphs(20, 40)},
        {"a document set rule halfway",
         page + paragraphs(0, 20) + "#set document(title: [T])\n" + paragraphs(20, 40)},
        {"counters read by show rules", page + "#show heading: it => [#counter(heading).display() #it.body]\n" +
                                            paragraphs(0, 20) + "= A\n\n" + paragraphs(20, 40) + "= B\n\n"},
        {"a failing show rule", page + "#show heading.where(body: [Bad]): it => 1 + \"a\"\n" + paragraphs(0, 20) +
                                    "= Bad\n\n" + paragraphs(20, 40)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string edited = row.source;
        const std::size_t at = edited.find(row.from);
        ASSERT_NE(at, std::string::npos);
        edited.replace(at, std::strlen(row.from), row.to);
        const std::string expected = unmemoised_dump(row.source);
        const std::string expected_edited = unmemoised_dump(edited);

        memo::clear();
        EXPECT_EQ(compiled_dump(row.source), expected);
        EXPECT_EQ(compiled_dump(row.source), expected);
        EXPECT_EQ(compiled_dump(edited), expected_edited);
        EXPECT_EQ(compiled_dump(row.source), expected);
    }
}

// After a word changed, only the stretch that holds it is realized again,
// once in each pass.
TEST(RealizeStretches, AnEditRealizesOneStretchAgain) {
    if (!memo::enabled()) GTEST_SKIP() << "memoisation is off";
    const testing::TestLinesScope lines;
    const std::string source = "#set page(height: 6cm, margin: 1cm)\n#set heading(numbering: \"1.\")\n= One\n\n" +
                               paragraphs(0, 40) + "= Two\n\n" + paragraphs(40, 60);
    std::string edited = source;
    edited.replace(edited.find("w25 x"), 5, "w25 q");
    memo::clear();
    ASSERT_TRUE(compile(testing::MemoryWorld(source)).ok());
    const uint64_t before = stretch_misses();
    ASSERT_TRUE(compile(testing::MemoryWorld(edited)).ok());
    const uint64_t misses = stretch_misses() - before;
    EXPECT_GE(misses, 1u);
    EXPECT_LE(misses, 2u);
}

// An edit that shows one more heading before a stretch without adding a
// node (so that the stretch's content and spans stay as they were) makes
// the stretch count its heading's key otherwise: it is realized again once,
// and the compile after takes it over as a compile after an edit at the
// end does.
TEST(RealizeStretches, AStretchCountedOtherwiseIsTakenOverAgainFromTheNextCompile) {
    if (!memo::enabled()) GTEST_SKIP() << "memoisation is off";
    const testing::TestLinesScope lines;
    const std::string source = "#let h = [= Same]\n#let g = []\n" + paragraphs(0, 20) + "#g\n\n" + paragraphs(20, 40) +
                               "#h\n\n" + paragraphs(40, 80);
    std::string edited = source;
    edited.replace(edited.find("#g\n\n"), 2, "#h");
    const auto late = [](std::string text) { return text.replace(text.find("w79 x"), 5, "w79 q"); };
    const auto reused_after = [&](const std::string& first, const std::string& second) {
        memo::clear();
        for (const std::string& text : {first, second}) EXPECT_TRUE(compile(testing::MemoryWorld(text)).ok());
        const uint64_t hits = stretch_stats().hits;
        EXPECT_EQ(compiled_dump(late(second)), unmemoised_dump(late(second)));
        return stretch_stats().hits - hits;
    };
    const uint64_t reused = reused_after(source, source);
    EXPECT_GE(reused, 4u);
    EXPECT_GE(reused_after(source, edited), reused);
}

// A run is known to end at its page break only once something other than a
// break follows it; the watch hears of that for the last break too, so that
// the run before it need not wait for the end of the document.
TEST(RealizeStretches, TheWatchHearsOfWhatFollowsTheLastBreak) {
    if (!memo::enabled()) GTEST_SKIP() << "memoisation is off";
    const testing::TestLinesScope lines;
    const std::string source =
        paragraphs(0, 20) + "#pagebreak()\n" + paragraphs(20, 40) + "#pagebreak()\n" + paragraphs(40, 60);
    struct Watch final : PageBreakWatch {
        // For each call: the breaks realized so far, and whether a pair
        // other than a break stands after the last of them.
        std::vector<std::pair<std::size_t, bool>> calls;
        void begin(StyleChain) override {}
        void at_break(const std::vector<Pair>& realized) override {
            std::size_t breaks = 0;
            bool after = false;
            for (const Pair& p : realized) {
                const bool is_break = content_is<PagebreakElem>(*p.content);
                breaks += is_break;
                after = !is_break && breaks > 0;
            }
            calls.emplace_back(breaks, after);
        }
        void settle() noexcept override {}
    } watch;
    memo::clear();
    const Warned warned = detail::compile_with(
        testing::MemoryWorld(source), [&](Engine& engine, const Content& content, StyleChain styles) {
            if (watch.calls.empty()) {
                SplitLocator locator(locator_root());
                EXPECT_TRUE(realize_document(engine, locator, content, styles, &watch));
            }
            return layout_document(engine, content, styles);
        });
    ASSERT_TRUE(warned.ok());
    EXPECT_NE(std::find(watch.calls.begin(), watch.calls.end(), std::make_pair(std::size_t{2}, true)),
              watch.calls.end());
}

} // namespace
} // namespace glyve
