// Flow composition of a long document: 100 A4 page bodies (700pt) filled
// with 1,000 paragraphs of six 10pt lines under 100 sticky one-line
// headings, paragraph spacing between them, composed region after region
// as a page flow (so every line is searched for footnotes). The children
// are built by hand, so the figure is composition and distribution alone:
// it must stay well inside the whole document's 250 ms (printed against
// that figure), and a second composition of the same children, whose
// blocks come from their bodies again, is printed beside it.
//
// Prints the medians and the page count; exits non-zero when a median is
// above its figure or the pages come out wrong. `--smoke` composes once
// and checks only the pages.

#include <cstdio>
#include <cstring>

#include "glyve-layout/src/flow/testing/flow_harness.hpp"
#include "glyve-library/bench/bench_figures.hpp"

using namespace glyve;

namespace {

constexpr int kHeadings = 100;
constexpr int kParagraphs = 1000;
constexpr int kLinesPerParagraph = 6;

void build(testing::FlowChildren& c) {
    for (int p = 0; p < kParagraphs; ++p) {
        if (p % (kParagraphs / kHeadings) == 0) {
            c.space(12, 3);
            c.block(200, 14, true);
            c.space(8, 3);
        }
        c.space(6, 4);
        for (int l = 0; l < kLinesPerParagraph; ++l) c.line(10);
        c.space(6, 4);
    }
}

std::size_t compose_all(testing::FlowHarness& h) {
    SourceResult<Fragment> pages = h.compose(testing::test_regions(450, 700, {}, 700), 1000);
    if (!pages) return 0;
    bench::keep(*pages);
    return pages->size();
}

} // namespace

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    testing::FlowHarness h(FlowKind::Page);
    build(h.fc);
    const std::size_t pages = compose_all(h);
    std::printf("pages %zu\n", pages);
    if (pages < 90 || pages > 110) {
        std::printf("expected about 100 pages\n");
        return 1;
    }
    if (smoke) return 0;
    const double cold = bench::median(5, [&] {
        const double start = bench::thread_cpu_ns();
        memo::clear();
        compose_all(h);
        return (bench::thread_cpu_ns() - start) / 1e6;
    });
    const double warm = bench::median(5, [&] {
        const double start = bench::thread_cpu_ns();
        compose_all(h);
        return (bench::thread_cpu_ns() - start) / 1e6;
    });
    const bool ok = bench::print_figures({
        {"composition of 100 pages, memo cleared", cold, 250, "ms"},
        {"composition again", warm, -1, "ms"},
    });
    return ok ? 0 : 1;
}
