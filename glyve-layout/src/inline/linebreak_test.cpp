/*
 * Three layers of checks cover the line breaker. Small fixed paragraphs, built and prepared
 * through `ParBuilder`, are laid out and compared by the byte ranges of their lines. Tables of
 * hand-computed values pin the stretch ratio and the cost arithmetic without any layout. The
 * oracle tests generate paragraphs from constant seeds and compare the optimiser with slower
 * answers: a minimum over every legal set of line ends, a run with an infinite bound, and the
 * exact pass at infinite width. They share `opportunities`, whose indices name line ends, and
 * `layout_cost`, which prices a layout apart from the optimiser's own totals.
 */
#include "glyve-layout/src/inline/linebreak.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "glyve-layout/src/inline/testing/par_builder.hpp"

namespace glyve::linebreak_test {

using testing::ParBuilder;

// A place where a line may end: `at` is the byte offset where that line stops and the next one
// starts, `b` the kind of break there.
struct Opp {
    std::size_t at;
    BreakOpportunity b;
};
// Callers rely on text order: entry k - 1 is where the piece ending at entry k begins, and the
// last entry is the end of the paragraph.
std::vector<Opp> opportunities(const PreparedParagraph& p) {
    std::vector<Opp> out;
    line_breakpoints(p, [&](std::size_t at, BreakOpportunity b) { out.push_back({at, b}); });
    return out;
}

using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;
// Keeps only where lines start and end, so equality of two `Ranges` says nothing about widths or
// dashes.
Ranges ranges(const std::vector<BuiltLine>& lines) {
    Ranges out;
    for (const BuiltLine& l : lines) out.emplace_back(l.start, l.end);
    return out;
}

const char* const kText = "The quick brown fox jumps over the lazy dog and then it runs off into the woods where "
                          "nobody will ever find it again because typesetting is hard";

TEST(BreakLines, SimpleEndsEachLineAtTheLastFittingOpportunity) {
    ParBuilder b;
    b.run(kText);
    const PreparedParagraph p = b.prepare();
    const Abs width = Abs::pt(90);
    const std::vector<BuiltLine> lines = break_lines_simple(b.host.engine, p, width);
    const std::vector<Opp> opps = opportunities(p);
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines.front().start, 0u);
    EXPECT_EQ(lines.back().end, p.text.size());
    // The last line is left out: it has no following line to compare with and no later opportunity
    // to try. For any other line, opps[k + 1] exists.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(line_fits(lines[i].width, width));
        EXPECT_EQ(lines[i].end, lines[i + 1].start);
        // The next opportunity would not fit.
        std::size_t k = 0;
        while (opps[k].at != lines[i].end) ++k;
        // The line is rebuilt one opportunity longer with its real predecessor, because the end of
        // the previous line can change what this one contains. The text has no newline, so nothing
        // but width can have ended the line early.
        const BuiltLine longer =
            build_line(b.host.engine, p, lines[i].start, opps[k + 1].at, opps[k + 1].b, i ? &lines[i - 1] : nullptr);
        EXPECT_FALSE(line_fits(longer.width, width)) << i;
    }
}

// First fit only: the optimiser may join a short word to the overfull line,
// since overfull lines all cost the same.
TEST(BreakLines, LongWordIsAloneAndOverflows) {
    ParBuilder b;
    b.run("a b incomprehensibilities c d");
    const PreparedParagraph p = b.prepare();
    const std::vector<BuiltLine> lines = break_paragraph(b.host.engine, p, Abs::pt(40));
    // The 21 letters of the long word occupy bytes 4 to 24 and the space after it byte 25, so its
    // line is {4, 26}: a line's range includes its trailing space.
    EXPECT_EQ(ranges(lines), (Ranges{{0, 4}, {4, 26}, {26, 29}}));
    EXPECT_FALSE(line_fits(lines[1].width, Abs::pt(40)));
}

TEST(BreakLines, ForcedBreakEndsALineUnderBothStrategies) {
    for (const bool optimized : {false, true}) {
        ParBuilder b;
        b.run("aa bb\ncc dd").optimized(optimized).justify(optimized);
        const PreparedParagraph p = b.prepare();
        // At 500pt all the text would fit on one line, so only the newline at byte 5 can split it;
        // that byte belongs to the first line, which ends at 6.
        const Ranges r = ranges(break_paragraph(b.host.engine, p, Abs::pt(500)));
        EXPECT_EQ(r, (Ranges{{0, 6}, {6, 11}})) << optimized;
    }
}

TEST(BreakLines, EmptyParagraphGivesOneLine) {
    for (const bool optimized : {false, true}) {
        ParBuilder b;
        b.run("").optimized(optimized);
        const PreparedParagraph p = b.prepare();
        // No text still yields one line of range {0, 0}, not an empty vector.
        EXPECT_EQ(ranges(break_paragraph(b.host.engine, p, Abs::pt(100))), (Ranges{{0, 0}})) << optimized;
    }
}

TEST(LineCost, TableOfCases) {
    // The default metrics have both thresholds at 0, so under `plain` any negative ratio would
    // count as overfull.
    const BreakCostMetrics plain;
    BreakCostMetrics justified;
    justified.min_ratio = -1;
    justified.min_approx_ratio = -0.5;
    BreakCostMetrics no_runt;
    no_runt.runt_cost = 0;
    struct Case {
        const char* name;
        const BreakCostMetrics* m;
        double ratio;
        LineCostInput in;
        bool exact;
        double cost;
    };
    const auto sq = [](double v) { return v * v; };
    // The expected costs are squares of 1 + badness + penalty. A ratio of 0.5 has badness 100 ×
    // 0.125 = 12.5. `hyphen(2, 6)` is 3 letters short of 5 on one side only, so its penalty is (1
    // + 0.15 × 3) × 135 = 195.75. A one-word last line costs (1 + 100)² = 10201. The ratio -0.8 is
    // within the exact limit of -1 but beyond the approximate one of -0.5, hence its two different
    // costs.
    const std::vector<Case> cases = {
        {"last line with slack", &plain, 3, {BreakOpportunity::mandatory()}, true, 1},
        {"last line, one word", &plain, 3, {BreakOpportunity::mandatory(), false, true}, true, 10'201},
        {"last line, one word, no runt cost", &no_runt, 3, {BreakOpportunity::mandatory(), false, true}, true, 1},
        {"justified last line stretches", &justified, 0.5, {BreakOpportunity::mandatory(), true}, true, sq(1 + 12.5)},
        {"last line that must shrink", &justified, -0.5, {BreakOpportunity::mandatory()}, true, sq(1 + 12.5)},
        {"stretched line", &plain, 0.5, {BreakOpportunity::normal()}, true, sq(1 + 12.5)},
        {"hyphen two letters in", &plain, 0, {BreakOpportunity::hyphen(2, 6)}, true, sq(1 + 195.75)},
        {"hyphen after a hyphen", &plain, 0, {BreakOpportunity::hyphen(2, 6), false, false, true}, true,
         sq(1 + 195.75 + 135)},
        {"overfull justified", &justified, -1.5, {BreakOpportunity::normal(), true}, true, sq(1 + 1e6)},
        {"overfull justified hyphen", &justified, -1.5, {BreakOpportunity::hyphen(5, 5), true}, true, sq(1 + 1e6 + 135)},
        {"shrunk within limits", &justified, -0.8, {BreakOpportunity::normal(), true}, true, sq(1 + 51.2)},
        {"approximately overfull", &justified, -0.8, {BreakOpportunity::normal(), true}, false, sq(1 + 1e6)},
        {"approximate last line ignores justify", &justified, 0.5, {BreakOpportunity::mandatory(), true}, false, 1},
    };
    // The tolerance is relative because costs run from 1 to about 10¹². It still separates the two
    // overfull cases: the hyphen's 135 moves the square by about 2.7 × 10⁸, against a tolerance
    // near 10⁶.
    for (const Case& c : cases) EXPECT_NEAR(line_cost(*c.m, c.ratio, c.in, c.exact), c.cost, 1e-6 * c.cost) << c.name;
}

TEST(LineCost, MetricsFollowTheCosts) {
    ParConfig config;
    config.font_size = Abs::pt(10);
    config.justify = true;
    config.costs.hyphenation = Ratio::of(2);
    config.costs.runt = Ratio::of(0);
    // The configured ratios scale the default costs: 2 × 135 = 270 and 0 × 100 = 0. The hyphen
    // width is 0.33 × 10pt.
    const BreakCostMetrics m = break_cost_metrics(config);
    EXPECT_EQ(m.min_ratio, -1);
    EXPECT_EQ(m.min_approx_ratio, -0.5);
    EXPECT_DOUBLE_EQ(m.hyphen_cost, 270);
    EXPECT_DOUBLE_EQ(m.runt_cost, 0);
    EXPECT_DOUBLE_EQ(m.approx_hyphen_width.to_pt(), 3.3);
}

TEST(LineStretchRatio, TableOfCases) {
    struct Case {
        double available, width, stretch, shrink;
        std::size_t j;
        double ratio;
    };
    // With a 10pt font the half-em is 5pt. Where nothing stretches, 10pt of slack over a zero
    // stretchability is an infinite ratio, which passes 1 and is recomputed as 1 + 10 / 1 / 5 = 3.
    // The clamped cases would otherwise be 1 + 60 / 5 = 13 and -30 / 5 = -6.
    const std::vector<Case> cases = {
        {100, 100.00005, 5, 5, 3, 0},       // within the tolerance
        {100, 90, 20, 5, 3, 0.5},           // stretch
        {100, 104, 20, 8, 3, -0.5},         // shrink
        {100, 70, 20, 5, 2, 1 + 5.0 / 5},   // beyond: (10 / 2) / (10 × 0.5)
        {100, 90, 0, 5, 1, 3},              // nothing stretches: all of it beyond
        {100, 40, 0, 5, 1, 10},             // clamped above
        {100, 130, 20, 5, 3, -2},           // clamped below
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(line_stretch_ratio(Abs::pt(10), c.j, Abs::pt(c.available), Abs::pt(c.width), Abs::pt(c.stretch),
                                            Abs::pt(c.shrink)),
                         c.ratio)
            << c.available << " " << c.width;
}

// The approximate pass's shortcut never says 10 where the ratio is not:
// seeded values around the clamping edge, for several sizes and glyph
// counts, stretchabilities of zero included.
TEST(LineStretchRatio, ClampShortcutAgreesWithTheRatio) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int taken = 0;
    for (const double size : {1.0, 10.5 * Abs::kRawPerPt, 11 * Abs::kRawPerPt, 1e6}) {
        const double half = size * 0.5;
        // Slightly more than the nine half-ems per glyph at which the ratio reaches 10, so the
        // shortcut answers false just above the edge. That costs a division and not correctness,
        // which is why only its true answers are checked below.
        const double clamp_excess = 9.000001 * half;
        for (int k = 0; k < 20000; ++k) {
            const std::size_t j = static_cast<std::size_t>(unit(rng) * 40);
            // Every fifth sample has no stretchability, which takes the ratio through a division
            // by zero before it is clamped.
            const double stretch = k % 5 == 0 ? 0.0 : unit(rng) * 50 * size;
            // Excesses from well below to well above nine half-ems per glyph.
            const double per = 9 * half * (0.999 + 0.002 * unit(rng));
            // Counts of 0 and 1 both give one share, as in `line_glyphs_sharing`; without this the
            // samples with j = 0 would sit nowhere near the edge.
            const double delta = stretch + per * static_cast<double>(j > 1 ? j : 1);
            const double available = 400 * size;
            const double width = available - delta;
            // Passes `available - width` and not `delta`, since the subtraction may round and this
            // is the value the ratio function computes for itself.
            if (line_ratio_clamps_at_ten(available - width, stretch, j, clamp_excess)) {
                ++taken;
                EXPECT_EQ(line_stretch_ratio_raw(size, j, available, width, stretch, stretch), 10.0)
                    << size << " " << j << " " << stretch << " " << delta;
            }
        }
    }
    // Guards against a vacuous pass: if the shortcut always answered false, the loop above would
    // check nothing.
    EXPECT_GT(taken, 1000);
    // Negative room fails the first test of the shortcut, and an infinite `clamp_excess`, used
    // when the half-em is not positive, can never be exceeded.
    EXPECT_FALSE(line_ratio_clamps_at_ten(-5, 0, 3, 1));
    EXPECT_FALSE(line_ratio_clamps_at_ten(100, 0, 3, std::numeric_limits<double>::infinity()));
}

TEST(BreakLines, OptimizedLastLineAndRuntCosts) {
    ParBuilder b;
    b.run("aa bb cc").optimized();
    const PreparedParagraph p = b.prepare();
    const BreakCostMetrics m = break_cost_metrics(p.config[0]);
    // Byte 3 starts "bb cc" and byte 6 starts "cc" alone. At 300pt both have slack, which is free
    // on a last line, so the runt cost is the only difference: 1² against (1 + 100)².
    const BuiltLine last = build_line(b.host.engine, p, 3, p.text.size(), BreakOpportunity::mandatory(), nullptr);
    const BuiltLine word = build_line(b.host.engine, p, 6, p.text.size(), BreakOpportunity::mandatory(), nullptr);
    EXPECT_DOUBLE_EQ(line_ratio_and_cost(*p.config, m, std::nullopt, last, BreakOpportunity::mandatory(), false,
                                         Abs::pt(300)).second,
                     1);
    EXPECT_DOUBLE_EQ(line_ratio_and_cost(*p.config, m, std::nullopt, word, BreakOpportunity::mandatory(), true,
                                         Abs::pt(300)).second,
                     10'201);
}

// ----------------------------------------------------------------- oracles

const char* const kWords[] = {"a", "to", "the", "quick", "brown", "jumps", "over", "lazy", "dog", "well-known",
                              "information", "typesetting", "co\u00ADoperate", "paragraph", "word\nbreak"};

struct Seeded {
    std::string text;
    double width_pt;
    bool justify;
};

// Besides plain words the list holds a hard hyphen, a soft hyphen and a newline, so the samples
// mix several kinds of break. There is always at least one word.
Seeded seeded(std::mt19937& rng, std::size_t max_words) {
    Seeded s;
    const std::size_t words = 1 + rng() % max_words;
    for (std::size_t i = 0; i < words; ++i) {
        if (i) s.text += ' ';
        s.text += kWords[rng() % std::size(kWords)];
    }
    // Widths run from 60 to 139pt in whole points.
    s.width_pt = 60 + static_cast<double>(rng() % 80);
    s.justify = rng() % 2 == 0;
    return s;
}

void prepare_seeded(ParBuilder& b, const Seeded& s) { b.run(s.text).justify(s.justify).optimized().hyphenate(true); }

// The Part's cost of the lines ending at `ends` (after the empty line).
double layout_cost(Engine& engine, const PreparedParagraph& p, const std::vector<Opp>& opps,
                   const std::vector<std::size_t>& ends, Abs width, const BreakCostMetrics& m) {
    double total = 0;
    BuiltLine previous;
    std::size_t start = 0;
    for (std::size_t k : ends) {
        // A line is unbreakable when it starts at the opportunity just before its end. With ends
        // {0, 1} the second line starts at opps[0].at and qualifies; with ends {0, 2} it passes
        // over opportunity 1 and does not.
        const std::size_t prev_at = k == 0 ? 0 : opps[k - 1].at;
        BuiltLine line = build_line(engine, p, start, opps[k].at, opps[k].b, &previous);
        total += line_ratio_and_cost(*p.config, m, previous.dash, line, opps[k].b, start == prev_at, width).second;
        start = opps[k].at;
        // Replaced only after the line is costed, because both the build and the dash penalty read
        // the line before it.
        previous = std::move(line);
    }
    return total;
}

// Prices the optimiser's result with the same function as the brute-force layouts, so the two
// totals are comparable. Each line must end at a listed opportunity, or the search for its index
// has nothing to stop at.
double lines_cost(Engine& engine, const PreparedParagraph& p, const std::vector<Opp>& opps,
                  const std::vector<BuiltLine>& lines, Abs width, const BreakCostMetrics& m) {
    std::vector<std::size_t> ends;
    for (const BuiltLine& l : lines) {
        std::size_t k = 0;
        while (opps[k].at != l.end) ++k;
        ends.push_back(k);
    }
    return layout_cost(engine, p, opps, ends, width, m);
}

TEST(BreakLinesOracle, EqualsBruteForceMinimum) {
    std::mt19937 rng(5);
    std::size_t checked = 0;
    while (checked < 300) {
        const Seeded s = seeded(rng, 7);
        ParBuilder b;
        prepare_seeded(b, s);
        const PreparedParagraph p = b.prepare();
        const std::vector<Opp> opps = opportunities(p);
        // At most 13 free opportunities remain, so a sample needs no more than 2¹³ = 8192 layouts.
        // Skipped samples do not count towards the 300.
        if (opps.size() > 14) continue;
        const Abs width = Abs::pt(s.width_pt);
        // Every word fits on its own, so the best layout has no overfull line.
        bool fits = true;
        for (std::size_t k = 0; k < opps.size(); ++k) {
            const BuiltLine l = build_line(b.host.engine, p, k ? opps[k - 1].at : 0, opps[k].at, opps[k].b, nullptr);
            fits = fits && line_fits(l.width, width);
        }
        if (!fits) continue;
        ++checked;
        const BreakCostMetrics m = break_cost_metrics(*p.config);
        const std::vector<BuiltLine> lines =
            break_lines(b.host.engine, p, m, width, approx_upper_bound(b.host.engine, p, width, m));
        const double got = lines_cost(b.host.engine, p, opps, lines, width, m);

        double best = std::numeric_limits<double>::infinity();
        const std::size_t free = opps.size() - 1; // the last one always ends a line
        // Bit k of the mask says whether a line ends at opportunity k. With three free
        // opportunities, mask 101 gives the ends {0, 2, 3}, and mask 0 is the whole paragraph on
        // one line.
        for (uint32_t mask = 0; mask < (1u << free); ++mask) {
            std::vector<std::size_t> ends;
            bool forced_ok = true;
            for (std::size_t k = 0; k < free; ++k) {
                const bool chosen = (mask >> k) & 1;
                // A layout that runs through a forced break is not legal, and counting it could
                // put the minimum below anything the optimiser may return.
                if (opps[k].b.kind == BreakKind::Mandatory && !chosen) forced_ok = false;
                if (chosen) ends.push_back(k);
            }
            if (!forced_ok) continue;
            ends.push_back(free);
            best = std::min(best, layout_cost(b.host.engine, p, opps, ends, width, m));
        }
        // Costs are compared and not ranges, since different layouts can tie for the minimum.
        ASSERT_NEAR(got, best, 1e-9 * best) << s.text << " at " << s.width_pt;
    }
}

TEST(BreakLinesOracle, BoundedEqualsUnbounded) {
    std::mt19937 rng(11);
    for (int i = 0; i < 200; ++i) {
        const Seeded s = seeded(rng, 30);
        ParBuilder b;
        prepare_seeded(b, s);
        const PreparedParagraph p = b.prepare();
        const Abs width = Abs::pt(s.width_pt);
        const BreakCostMetrics m = break_cost_metrics(*p.config);
        // Ranges can be compared here because ties go to the later predecessor in both runs.
        // Overfull samples are kept, so the bound itself may be infinite.
        const Ranges bounded = ranges(break_lines(b.host.engine, p, m, width, approx_upper_bound(b.host.engine, p, width, m)));
        const Ranges unbounded = ranges(break_lines(b.host.engine, p, m, width, std::numeric_limits<double>::infinity()));
        ASSERT_EQ(bounded, unbounded) << s.text << " at " << s.width_pt;
    }
}

TEST(BreakLinesOracle, BoundThatPrunesEverythingStillGivesTheOptimum) {
    ParBuilder b;
    b.run(kText).justify().optimized();
    const PreparedParagraph p = b.prepare();
    const BreakCostMetrics m = break_cost_metrics(*p.config);
    const Abs width = Abs::pt(120);
    // A line costs at least 1, so a bound of 0 rules out every layout and the result has to come
    // from the second, unbounded run.
    EXPECT_EQ(ranges(break_lines(b.host.engine, p, m, width, 0)),
              ranges(break_lines(b.host.engine, p, m, width, std::numeric_limits<double>::infinity())));
}

TEST(BreakLinesOracle, InfiniteWidthShortcutEqualsTheExactPass) {
    std::mt19937 rng(23);
    const Abs infinite = Abs::from_raw(std::numeric_limits<double>::infinity());
    for (int i = 0; i < 50; ++i) {
        const Seeded s = seeded(rng, 12);
        ParBuilder b;
        prepare_seeded(b, s);
        const PreparedParagraph p = b.prepare();
        const BreakCostMetrics m = break_cost_metrics(*p.config);
        // Nothing is overfull at infinite width, so only forced breaks, such as the one inside
        // "word\nbreak", should end a line before the last.
        ASSERT_EQ(ranges(break_lines(b.host.engine, p, m, infinite, 0)),
                  ranges(break_lines_unbounded_for_testing(b.host.engine, p, m, infinite)))
            << s.text;
    }
}

TEST(BreakLines, JustifiedOptimizedAvoidsOvershrunkLines) {
    ParBuilder b;
    b.run(kText).justify().optimized().hyphenate(true);
    const PreparedParagraph p = b.prepare();
    const Abs width = Abs::pt(110);
    const BreakCostMetrics m = break_cost_metrics(*p.config);
    const std::vector<BuiltLine> lines = break_paragraph(b.host.engine, p, width);
    for (const BuiltLine& l : lines) {
        // Recomputes the ratio from the finished line's natural width and adjustabilities.
        // Justified text has a minimum of -1, meaning that no line has to shrink by more than its
        // whole shrinkability.
        const double r = line_stretch_ratio(p.config->font_size, l.m.justifiables, width, l.width, l.m.stretchability,
                                            l.m.shrinkability);
        EXPECT_GE(r, m.min_ratio) << l.start;
    }
}

} // namespace glyve::linebreak_test
