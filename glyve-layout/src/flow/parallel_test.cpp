// The parallel path of page-flow collection against the one pass: the same
// frames and the same warnings in the same order, whatever the thread count.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "glyve-layout/src/flow/flow.hpp"
#include "glyve-layout/src/flow/frame_dump.hpp"
#include "glyve-layout/src/flow/testing/test_lines.hpp"
#include "glyve-layout/src/inline/testing/child_list.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-realize/src/realize.hpp"
#include "glyve-utils/src/parallel.hpp"

namespace glyve {
namespace {

struct ParallelRun {
    std::string dump;
    std::vector<std::string> warnings;
    std::string error;
};

// `pars` paragraphs of five words each; every tenth word warns, and the
// paragraph `fail_at` (1-based, 0: none) fails at its last word. The
// paragraphs in `edited` (1-based) have their plain words spelt otherwise.
std::vector<Content> paragraphs(std::size_t pars, std::size_t fail_at, const std::vector<std::size_t>& edited) {
    std::vector<Content> out;
    std::size_t word = 0;
    for (std::size_t p = 1; p <= pars; ++p) {
        const bool edit = std::find(edited.begin(), edited.end(), p) != edited.end();
        std::string text;
        for (int w = 0; w < 5; ++w, ++word) {
            if (w) text += ' ';
            if (p == fail_at && w == 4) text += "fail:" + std::to_string(p);
            else if (word % 10 == 9) text += "warn:" + std::to_string(word);
            else text += (edit ? "e" : "w") + std::to_string(word);
        }
        out.push_back(content_new<ParElem>({std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                            std::nullopt, std::nullopt, content_new<TextElem>({Str(text)})}));
    }
    return out;
}

// The flow of those paragraphs; with `warm`, after a flow of the same
// paragraphs unedited and without a failure, on the same host (its
// warnings dropped).
ParallelRun run_flow(std::size_t pars, FlowKind kind, std::size_t threads, std::size_t fail_at = 0,
                     const std::vector<std::size_t>& edited = {}, bool warm = false) {
    testing::TestLinesScope lines;
    set_layout_threads_for_testing(threads);
    testing::ChildList list;
    list.b.host.test.routines.realize = &realize;
    const Regions regions = Regions::one(Size{Abs::pt(200), Abs::pt(100000)}, {false, false});
    if (warm) {
        testing::ChildList before;
        for (Content& c : paragraphs(pars, 0, {})) before.add(std::move(c), list.chains.front()->get());
        SplitLocator locator(locator_root());
        (void)layout_flow(list.b.host.engine, before.pairs, locator, list.chains.front()->get(), regions, 1, RelAbs{},
                          kind);
        list.b.host.test.sink = Sink{};
    }
    for (Content& c : paragraphs(pars, fail_at, edited)) list.add(std::move(c));
    SplitLocator locator(locator_root());
    SourceResult<Fragment> out =
        layout_flow(list.b.host.engine, list.pairs, locator, list.chains.front()->get(), regions, 1, RelAbs{}, kind);
    set_layout_threads_for_testing(0);
    ParallelRun run;
    if (out) {
        for (const Frame& frame : *out) run.dump += frame_dump(frame);
    } else {
        run.error = testing::only_error(out);
    }
    for (const SourceDiagnostic& w : list.b.host.test.sink.warnings) run.warnings.push_back(w.message.to_string());
    return run;
}

TEST(FlowParallel, SameFramesAndWarningsOnEveryPath) {
    const ParallelRun one_pass = run_flow(200, FlowKind::Block, 1);
    ASSERT_TRUE(one_pass.error.empty()) << one_pass.error;
    EXPECT_EQ(one_pass.warnings.size(), 100u);
    EXPECT_EQ(one_pass.warnings.front(), "warn:9");
    for (std::size_t threads : {1u, 8u}) {
        const ParallelRun page = run_flow(200, FlowKind::Page, threads);
        EXPECT_EQ(page.dump, one_pass.dump) << threads;
        EXPECT_EQ(page.warnings, one_pass.warnings) << threads;
    }
}

TEST(FlowParallel, AFailingParagraphDropsTheWarningsAfterIt) {
    for (FlowKind kind : {FlowKind::Page, FlowKind::Block}) {
        const ParallelRun run = run_flow(200, kind, 8, 50);
        EXPECT_EQ(run.error, "fail:50");
        // Words 0 to 249 are paragraphs 1 to 50: warnings at 9, 19, ... 249,
        // the last of them replaced by the failing word.
        ASSERT_EQ(run.warnings.size(), 24u);
        EXPECT_EQ(run.warnings.back(), "warn:239");
    }
}

// After an edit the few paragraphs the cache holds nothing for are laid out
// ahead of the stretches that hold them: their lines, warnings and failure
// still come where the paragraphs stand.
TEST(FlowParallel, ParagraphsLaidOutAheadOfTheirStretchKeepTheirPlace) {
    const std::vector<std::size_t> edited{3, 119, 150};
    const ParallelRun ahead = run_flow(200, FlowKind::Page, 8, 0, edited, true);
    const ParallelRun one_pass = run_flow(200, FlowKind::Block, 1, 0, edited);
    ASSERT_TRUE(ahead.error.empty()) << ahead.error;
    EXPECT_EQ(ahead.dump, one_pass.dump);
    EXPECT_EQ(ahead.warnings, one_pass.warnings);

    const ParallelRun failing = run_flow(200, FlowKind::Page, 8, 119, edited, true);
    EXPECT_EQ(failing.error, "fail:119");
    // Paragraph 119 holds words 590 to 594: warnings at 9, 19, ... 589.
    ASSERT_EQ(failing.warnings.size(), 59u);
    EXPECT_EQ(failing.warnings.back(), "warn:589");
}

} // namespace
} // namespace glyve
