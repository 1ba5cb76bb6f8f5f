// Layout of long documents, in two parts.
//
// The document: 100 A4 pages of 1,000 paragraphs of 60 words under 100
// headings, with the page number in the footer, compiled whole with the
// real inline layout over the stored fonts. Figures, on 8 threads:
//   - cold (memo cleared), the layout of all passes takes at most 250 ms;
//   - after one letter of a word in paragraph 500 is replaced and the
//     document compiled again, the layout outside realization takes at
//     most 10 % of its cold time, and that paragraph is the only miss of
//     the "layout paragraph" cache.
// Each figure is printed for 1 thread and for 8, with the layout split into
// realization (the document's realization inside each pass's layout),
// collection and composition (of the page flows, summed over the page runs)
// and pages (the rest: page runs, headers and footers, finalisation and
// introspection).
//
// The composition: the same shape of document as hand-built flow children
// (1,000 paragraphs of six 10pt lines under 100 sticky one-line headings)
// composed region after region as a page flow, which is composition and
// distribution alone, cold and again.
//
// Exits non-zero when the pages come out wrong or, without `--smoke`, a
// figure is missed. `--smoke` runs one round. `--test-lines` lays the
// paragraphs out with the test lines in place of inline layout (every word
// a line, so the document has many more pages): its figures are marked as
// such and not held to the bounds. `--edits N` (for profiling) compiles the
// document cold once and then N times after an edit, on one thread, and
// prints each edited layout and what the caches did in the last one;
// `--threads T` runs those on T threads.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-layout/src/flow/flow.hpp"
#include "glyve-layout/src/flow/testing/flow_harness.hpp"
#include "glyve-layout/src/flow/testing/test_lines.hpp"
#include "glyve-layout/src/inline/testing/font_host.hpp"
#include "glyve-layout/src/pages/layout_document.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-utils/src/parallel.hpp"
#include "glyve/src/compile.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve::layout_bench {

constexpr int kHeadings = 100;
constexpr int kParagraphs = 1000;
constexpr int kWords = 60;
constexpr int kEditedParagraph = 500;

// ---- The whole document ----

// Words of two to eleven letters, picked by a fixed sequence, so that every
// paragraph differs and the lines break unevenly.
std::string document_source(std::size_t& edit_at) {
    static const char* const kWordList[] = {
        "lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit", "sed", "do", "eiusmod",
        "tempor", "incididunt", "ut", "labore", "et", "dolore", "magna", "aliqua", "enim", "minim", "veniam",
        "quis", "nostrud", "exercitation", "ullamco", "laboris", "nisi", "aliquip", "commodo", "consequat"};
    constexpr uint32_t kCount = sizeof(kWordList) / sizeof(kWordList[0]);
    uint32_t state = 12345;
    std::string source = "#set page(paper: \"a4\", numbering: \"1\")\n\n";
    for (int p = 0; p < kParagraphs; ++p) {
        if (p % (kParagraphs / kHeadings) == 0)
            source += "= Section " + std::to_string(p / (kParagraphs / kHeadings) + 1) + "\n\n";
        if (p == kEditedParagraph) edit_at = source.size() + 1;
        for (int w = 0; w < kWords; ++w) {
            state = state * 1103515245u + 12345u;
            if (w > 0) source += ' ';
            source += kWordList[(state >> 16) % kCount];
        }
        source += "\n\n";
    }
    return source;
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One compilation's layout, summed over its passes.
struct LayoutTimes {
    double layout = 0;
    double realization = 0;
    double collection = 0;
    double composition = 0;
    std::size_t passes = 0;
    std::size_t pages = 0;
    uint64_t paragraph_misses = 0;
    double outside_realization() const { return layout - realization; }
    double pages_part() const { return layout - realization - collection - composition; }
};

uint64_t paragraph_misses_now() {
    for (const memo::CacheStats& c : memo::cache_stats())
        if (c.name == "layout paragraph") return c.stats.misses;
    return 0;
}

LayoutTimes compile_timed(const testing::MemoryWorld& world) {
    LayoutTimes t;
    const uint64_t misses = paragraph_misses_now();
    take_flow_phase_times();
    const Warned warned =
        detail::compile_with(world, [&](Engine& engine, const Content& content, StyleChain styles) {
            const auto start = std::chrono::steady_clock::now();
            SourceResult<PagedDocumentRef> document = layout_document(engine, content, styles);
            t.layout += ms_since(start);
            ++t.passes;
            return document;
        });
    const FlowPhaseTimes phases = take_flow_phase_times();
    t.collection = static_cast<double>(phases.collection_ns) / 1e6;
    t.composition = static_cast<double>(phases.composition_ns) / 1e6;
    t.realization = static_cast<double>(phases.realization_ns) / 1e6;
    if (!warned.ok()) {
        std::fprintf(stderr, "layout_bench: the document failed: %s\n",
                     warned.errors().empty() ? "?" : warned.errors().front().message.to_string().c_str());
        std::exit(2);
    }
    t.pages = warned.document().pages().size();
    t.paragraph_misses = paragraph_misses_now() - misses;
    return t;
}

struct Round {
    LayoutTimes cold, edited;
};

Round document_round(testing::MemoryWorld& world, std::string& source, std::size_t edit_at, std::size_t threads,
                     int round) {
    set_layout_threads_for_testing(threads);
    memo::clear();
    Round r;
    r.cold = compile_timed(world);
    // A different letter each time, so that no round meets an earlier text.
    source[edit_at] = static_cast<char>('a' + (threads * 7 + static_cast<std::size_t>(round)) % 26);
    world.set_file("/main.glv", source);
    r.edited = compile_timed(world);
    set_layout_threads_for_testing(0);
    return r;
}

double median_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

LayoutTimes median_times(const std::vector<LayoutTimes>& runs) {
    auto pick = [&](double LayoutTimes::*field) {
        std::vector<double> v;
        for (const LayoutTimes& t : runs) v.push_back(t.*field);
        return median_of(v);
    };
    LayoutTimes m = runs.back();
    m.layout = pick(&LayoutTimes::layout);
    m.realization = pick(&LayoutTimes::realization);
    m.collection = pick(&LayoutTimes::collection);
    m.composition = pick(&LayoutTimes::composition);
    return m;
}

void print_times(const char* label, std::size_t threads, const LayoutTimes& t) {
    std::printf("  %-7s %zu thread%s: layout %8.2f ms over %zu pass%s (realization %7.2f, collection %7.2f, "
                "composition %7.2f, pages %7.2f)\n",
                label, threads, threads == 1 ? " " : "s", t.layout, t.passes, t.passes == 1 ? "  " : "es",
                t.realization, t.collection, t.composition, t.pages_part());
}

// ---- Composition alone ----

constexpr int kLinesPerParagraph = 6;

void build_children(testing::FlowChildren& c) {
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

VELMO_BENCH_PROGRAM(layout_bench) {
    bool smoke = false;
    bool test_lines = false;
    int edits = 0;
    int edit_threads = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
        else if (std::strcmp(argv[i], "--test-lines") == 0) test_lines = true;
        else if (std::strcmp(argv[i], "--edits") == 0 && i + 1 < argc) edits = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) edit_threads = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: layout_bench [--smoke] [--test-lines] [--edits N [--threads T]]\n");
            return 2;
        }
    }
    const int rounds = smoke ? 1 : 5;
    bool ok = true;          // the pages and the paragraph misses
    bool figures_ok = true;  // the bounds, held without --smoke

    // The composition of hand-built children first, before the document
    // installs anything.
    {
        testing::FlowHarness h(FlowKind::Page);
        build_children(h.fc);
        const std::size_t pages = compose_all(h);
        if (pages < 90 || pages > 110) {
            std::printf("layout_bench: the hand-built children give %zu pages, not about 100\n", pages);
            return 1;
        }
        const double cold = bench::median(rounds, [&] {
            const double start = bench::thread_cpu_ns();
            memo::clear();
            compose_all(h);
            return (bench::thread_cpu_ns() - start) / 1e6;
        });
        const double warm = bench::median(rounds, [&] {
            const double start = bench::thread_cpu_ns();
            compose_all(h);
            return (bench::thread_cpu_ns() - start) / 1e6;
        });
        std::printf("layout_bench: composition of %zu pages of hand-built children: %.2f ms memo cleared, %.2f ms "
                    "again\n",
                    pages, cold, warm);
    }

    if (test_lines) set_inline_layout_for_testing(testing::test_lines());
    set_flow_phase_timing(true);
    std::size_t edit_at = 0;
    std::string source = document_source(edit_at);
    testing::MemoryWorld world(source);
    world.add_font(testing::font_from_file(std::string(GLYVE_STORED_FONTS) + "/LibertinusSerif-Regular.otf"));

    const char* const mark = test_lines ? " with test lines" : "";
    if (edits > 0) {
        const auto threads = static_cast<std::size_t>(std::max(1, edit_threads));
        set_layout_threads_for_testing(threads);
        memo::clear();
        print_times("cold", threads, compile_timed(world));
        std::vector<memo::CacheStats> before;
        for (int e = 0; e < edits; ++e) {
            source[edit_at] = static_cast<char>('a' + e % 26);
            world.set_file("/main.glv", source);
            before = memo::cache_stats();
            print_times("edited", threads, compile_timed(world));
        }
        // What the caches did in the last edit.
        for (const memo::CacheStats& now : memo::cache_stats()) {
            for (const memo::CacheStats& was : before) {
                if (was.name != now.name) continue;
                const uint64_t hits = now.stats.hits - was.stats.hits, misses = now.stats.misses - was.stats.misses;
                const uint64_t failed = now.stats.failed_validations - was.stats.failed_validations;
                if (hits + misses + failed > 0)
                    std::printf("  %-24.*s %6llu hits %4llu misses %4llu failed validations\n",
                                static_cast<int>(now.name.size()), now.name.data(),
                                static_cast<unsigned long long>(hits), static_cast<unsigned long long>(misses),
                                static_cast<unsigned long long>(failed));
            }
        }
        set_layout_threads_for_testing(0);
        return 0;
    }
    std::printf("layout_bench: %d paragraphs of %d words under %d headings%s, %d round%s\n", kParagraphs, kWords,
                kHeadings, mark, rounds, rounds == 1 ? "" : "s");
    for (const std::size_t threads : {std::size_t{1}, std::size_t{8}}) {
        std::vector<LayoutTimes> cold, edited;
        for (int r = 0; r < rounds; ++r) {
            const Round round = document_round(world, source, edit_at, threads, r);
            cold.push_back(round.cold);
            edited.push_back(round.edited);
            if (round.cold.pages != round.edited.pages || (!test_lines && (round.cold.pages < 80 ||
                                                                          round.cold.pages > 130))) {
                std::printf("layout_bench: %zu and %zu pages, not about 100\n", round.cold.pages,
                            round.edited.pages);
                return 1;
            }
            if (round.edited.paragraph_misses != 1) {
                std::printf("layout_bench: the edit misses \"layout paragraph\" %llu times, not once\n",
                            static_cast<unsigned long long>(round.edited.paragraph_misses));
                ok = false;
            }
        }
        const LayoutTimes c = median_times(cold), e = median_times(edited);
        std::printf(" %zu pages, %llu paragraph layouts cold, %llu after the edit\n", c.pages,
                    static_cast<unsigned long long>(c.paragraph_misses),
                    static_cast<unsigned long long>(e.paragraph_misses));
        print_times("cold", threads, c);
        print_times("edited", threads, e);
        const double share = 100 * e.outside_realization() / c.outside_realization();
        std::printf("  outside realization: cold %.2f ms, edited %.2f ms = %.1f %% of cold%s%s\n",
                    c.outside_realization(), e.outside_realization(), share, mark,
                    threads == 8 ? " (figure <= 10 %)" : "");
        if (threads == 8) {
            std::printf("  cold layout on 8 threads%s: %.2f ms (figure <= 250 ms)\n", mark, c.layout);
            if (!test_lines && (c.layout > 250 || share > 10)) figures_ok = false;
        }
    }
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("layout_bench: %zu hardware threads, load %.2f\n", parallel_threads(), load[0]);
    if (smoke) return ok ? 0 : 1;
    if (!figures_ok) std::printf("layout_bench: a figure is missed\n");
    return ok && figures_ok ? 0 : 1;
}

} // namespace glyve::layout_bench
