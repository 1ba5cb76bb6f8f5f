// Paragraph layout against its figures, in Open Sans 10.5pt (`lang: "en"`,
// leading 0.75em) at 453.54pt, on a generated document of 150 KB: about
// 200 paragraphs of 100 words with emphasis, smart quotes, links and a few
// inline boxes, realized once (the children are built as realization gives
// them: text runs, spaces and quotes under their chains):
//   - `layout_inline` over all paragraphs takes at most 150 ms on one core;
//   - justified and hyphenated, at most 450 ms;
//   - N = min(8, cores) threads on disjoint paragraphs are at least 0.8 × N
//     times faster than one thread (on an otherwise idle machine; the CPU
//     time the threads spend together, next to it, shows contention, their
//     waits and preemptions whether a lock or the machine held them back,
//     and the speedup from CPU time what idle cores would give; the
//     machine's own floor, next to it: the one thread's processor time
//     spent computing, touching no memory, then the same computing split
//     over the same pool as the layout was);
//   - the allocations per paragraph are printed, and a repetition allocates
//     no more than the one before it.
// Prints each figure and exits non-zero when one is missed. `--smoke` lays
// out a few paragraphs and checks nothing. Figures are taken from a Release
// configuration:
//   cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -B build-release &&
//   ninja -C build-release paragraph_bench && build-release/bin/paragraph_bench

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-layout/bench/inline_bench.hpp"
#include "glyve-layout/src/inline/layout_inline.hpp"
#include "glyve-layout/src/inline/par_lines.hpp"
#include "glyve-layout/src/inline/testing/par_builder.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-library/src/foundations/url.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/model/link.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/text/markup_elems.hpp"
#include "glyve-utils/src/parallel.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"

namespace glyve::paragraph_bench {

using namespace glyve::bench;

constexpr const char* kWords[] = {"typesetting", "the",     "paragraph", "of",     "quick",   "brown",
                                  "composition", "and",     "digital",   "type",   "letters", "arranging",
                                  "lines",       "between", "justified", "text",   "a",       "engine",
                                  "hyphenation", "words",   "for",       "layout", "page",    "column"};

// The realized document: contents and chains live as long as it.
struct Document {
    testing::ParBuilder b;
    std::vector<std::unique_ptr<testing::TestChain>> chains;
    std::deque<Content> contents;
    std::vector<std::vector<Pair>> paragraphs;
    std::size_t bytes = 0;

    const StyleChain& chain(std::vector<StyleEntry> extra) {
        std::vector<StyleEntry> entries{
            text_prop(kTextFontField, FontList{{FontFamily{Str("open sans"), std::nullopt}}}),
            text_prop(kTextSizeField, TextSize{Length{Abs::pt(10.5), Em::zero()}}),
            text_prop(kTextLangField, testing::lang_code("en"))};
        for (StyleEntry& e : extra) entries.push_back(std::move(e));
        chains.push_back(std::make_unique<testing::TestChain>(std::vector<std::vector<StyleEntry>>{std::move(entries)}));
        return chains.back()->get();
    }
    const Content* keep_content(Content c) {
        contents.push_back(std::move(c));
        return &contents.back();
    }
};

// Paragraphs of 100 words until the text has `bytes` (at least `min_count`).
void generate(Document& d, std::size_t bytes, std::size_t min_count) {
    const StyleChain& plain = d.chain({});
    const StyleChain& emph = d.chain({text_prop(kTextItalicToggleField, ItalicToggle{true})});
    const StyleChain& linked = d.chain({StyleEntry(Property{&LinkElem::kElement, kLinkCurrentField,
                                                            PropertyValue::of(LinkDestination{*url_new(Str("https://example.org"))}),
                                                            Span::detached()})});
    const Content* space = &shared_space();
    const Content* open = d.keep_content(content_new<SmartQuoteElem>({true, std::nullopt, std::nullopt, std::nullopt}));
    const Content* box = d.keep_content(content_new<BoxElem>(
        {.width = Sizing::of_rel(Rel{Ratio::zero(), Length{Abs::pt(12), Em::zero()}}),
         .height = Smart<Rel>::custom(Rel{Ratio::zero(), Length{Abs::pt(6), Em::zero()}})}));
    uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (std::size_t p = 0; d.bytes < bytes || p < min_count; ++p) {
        std::vector<Pair> children;
        std::string run;
        const auto flush = [&](const StyleChain& styles) {
            if (run.empty()) return;
            d.bytes += run.size();
            children.push_back(Pair{d.keep_content(content_new<TextElem>({Str(run)})), styles});
            run.clear();
        };
        for (int w = 0; w < 100; ++w) {
            const char* word = kWords[next() % std::size(kWords)];
            const unsigned kind = next() % 40;
            if (w > 0) {
                flush(plain);
                children.push_back(Pair{space, plain});
                d.bytes += 1;
            }
            if (kind == 0) { // emphasis
                run = word;
                flush(emph);
            } else if (kind == 1) { // a quoted word
                children.push_back(Pair{open, plain});
                run = word;
                flush(plain);
                children.push_back(Pair{open, plain});
                d.bytes += 2;
            } else if (kind == 2) { // a link
                run = word;
                flush(linked);
            } else if (kind == 3 && p % 10 == 0) { // a few inline boxes
                children.push_back(Pair{box, plain});
                run = word;
            } else {
                run += word;
            }
        }
        run += '.';
        flush(plain);
        d.paragraphs.push_back(std::move(children));
    }
}

// What flow layout would keep of the lines: here only their count.
struct CountingCollector {
    std::size_t lines = 0;
    void push_spacing(Rel, uint8_t) {}
    void push_line(Frame, Abs, Axes<ResolvedAlignment>) { ++lines; }
};

const Size kRegion{Abs::pt(453.54), Abs::from_raw(std::numeric_limits<double>::infinity())};

std::size_t layout_range(Engine& engine, const Document& d, std::size_t from, std::size_t to, bool justify) {
    ParConfigBase base;
    base.justify = justify;
    const Abs leading = Abs::pt(0.75 * 10.5);
    CountingCollector lines_in_flow;
    for (std::size_t i = from; i < to; ++i) {
        SplitLocator locator(Locator{});
        const StyleChain& shared = d.chains.front()->get();
        SourceResult<Fragment> frames =
            layout_inline(engine, d.paragraphs[i], locator, shared, kRegion, false, ParPosition::AfterParagraph, base);
        if (!frames) std::abort();
        collect_par_lines(lines_in_flow, std::move(frames).value(), shared, leading);
    }
    return lines_in_flow.lines;
}

double wall_ms(auto&& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

VELMO_BENCH_PROGRAM(paragraph_bench) {
    const BenchMode mode = bench_mode(argc, argv);
    Document d;
    generate(d, mode.smoke ? 0 : 150 * 1024, mode.smoke ? 20 : 1);
    const std::size_t n = d.paragraphs.size();
    Engine& engine = d.b.host.engine;
    keep(layout_range(engine, d, 0, n, false)); // warm the shaping caches
    keep(layout_range(engine, d, 0, n, true));

    std::size_t lines = 0;
    const double plain_ms = median(mode.rounds, [&] {
        const double start = thread_cpu_ns();
        lines = layout_range(engine, d, 0, n, false);
        return (thread_cpu_ns() - start) / 1e6;
    });
    const double justified_ms = median(mode.rounds, [&] {
        const double start = thread_cpu_ns();
        keep(layout_range(engine, d, 0, n, true));
        return (thread_cpu_ns() - start) / 1e6;
    });

    // Threads on disjoint paragraphs, each run of them with its own engine
    // handle, on the layout pool that flow layout runs its page workers on.
    // Its threads are started once and kept: a fresh thread would pay for
    // its allocator arena, its break iterators and its shaping buffers, which
    // the one thread measured against has long had. One thread and N threads
    // alternate within each round, so that a shared machine's load weighs on
    // both alike; the figure is the median of the rounds' ratios.
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    // Paragraphs go to the pool in small runs, so that a thread that wakes
    // late or meets long paragraphs leaves its runs to the others.
    const std::size_t tasks = std::min<std::size_t>(n, threads * 8);
    std::vector<double> task_cpu(tasks); // each task writes its own
    // The floor's rounds: each task computes this many steps instead.
    std::vector<uint64_t> spin_steps_of(tasks);
    bool spinning = false;
    std::atomic<long> waits{0}, preemptions{0};
    set_layout_threads_for_testing(threads);
    const auto pool_round = [&] {
        return wall_ms([&] {
            keep(run_in_order(tasks, [&](std::size_t t) {
                const double start = thread_cpu_ns();
                if (spinning) {
                    spin_steps(spin_steps_of[t]);
                    return 0;
                }
                Engine own{engine.world, engine.library, engine.introspector, engine.traced, engine.sink, Route()};
                const ThreadSwitches before = thread_switches();
                keep(layout_range(own, d, n * t / tasks, n * (t + 1) / tasks, false));
                const ThreadSwitches after = thread_switches();
                task_cpu[t] = thread_cpu_ns() - start;
                waits.fetch_add(after.voluntary - before.voluntary);
                preemptions.fetch_add(after.involuntary - before.involuntary);
                return 0;
            }));
        });
    };
    pool_round(); // the workers' own warm-up
    waits = 0;
    preemptions = 0;
    std::vector<double> cpu_ratios, idle_speedups;
    double one_cpu_ns_last = 0;
    const double speedup = median(mode.rounds, [&] {
        const double one_cpu = thread_cpu_ns();
        const double one_ms = wall_ms([&] { keep(layout_range(engine, d, 0, n, false)); });
        const double one_cpu_ns = thread_cpu_ns() - one_cpu;
        one_cpu_ns_last = one_cpu_ns;
        const double many_ms = pool_round();
        const double total = std::accumulate(task_cpu.begin(), task_cpu.end(), 0.0);
        cpu_ratios.push_back(total / one_cpu_ns);
        // The runs shared out evenly over cores of their own.
        idle_speedups.push_back(one_cpu_ns * threads / total);
        return one_ms / many_ms;
    });
    // The floor: the one thread's processor time spent computing on this
    // thread, then the same steps split over the pool as the last round's
    // layout split its time (no contention, the same imbalance), against the
    // pool's wall time. A pool that wakes after the one thread's run waits
    // for its cores here as it does above.
    std::vector<double> floor_rounds;
    for (int r = 0; r < mode.rounds; ++r) {
        uint64_t steps = 0;
        const double spun_ms = wall_ms([&] { steps = spin_for(one_cpu_ns_last); });
        const double worker_total = std::accumulate(task_cpu.begin(), task_cpu.end(), 0.0);
        double before = 0;
        for (std::size_t t = 0; t < tasks; ++t) {
            const double after = before + task_cpu[t];
            spin_steps_of[t] = static_cast<uint64_t>(static_cast<double>(steps) * after / worker_total) -
                               static_cast<uint64_t>(static_cast<double>(steps) * before / worker_total);
            before = after;
        }
        spinning = true;
        floor_rounds.push_back(spun_ms / pool_round());
        spinning = false;
    }
    set_layout_threads_for_testing(0);
    const auto median_of = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double cpu_ratio = median_of(cpu_ratios);
    const double idle_speedup = median_of(idle_speedups);
    const double floor_speedup = median_of(floor_rounds);

    // Allocations of one pass, then of a repetition.
    std::size_t first = 0, second = 0;
    {
        const testing::AllocationCount count;
        keep(layout_range(engine, d, 0, n, false));
        first = count.since();
    }
    {
        const testing::AllocationCount count;
        keep(layout_range(engine, d, 0, n, false));
        second = count.since();
    }

    const bool ok = print_figures({
        {"document bytes", static_cast<double>(d.bytes), -1, "B"},
        {"lines", static_cast<double>(lines), -1, ""},
        {"layout_inline over all paragraphs", plain_ms, mode.smoke ? -1.0 : 150.0, "ms"},
        {"justified and hyphenated", justified_ms, mode.smoke ? -1.0 : 450.0, "ms"},
        {"threads", static_cast<double>(threads), -1, ""},
        {"speedup over one thread", speedup, mode.smoke ? -1.0 : 0.8 * threads, "x", true},
        // Near 1 unless the threads contend: a busy machine lowers the
        // speedup, not this (the median of the rounds, each against the one
        // thread's CPU time of its own round).
        {"CPU time of the threads over one thread's", cpu_ratio, -1, ""},
        // The speedup cores of their own would give: the one thread's CPU
        // time over the busiest worker's.
        {"speedup on idle cores, from CPU time", idle_speedup, -1, "x"},
        // What this machine gives the same pool for work without memory:
        // the figure cannot be met where this is under it.
        {"the machine's floor, computing only", floor_speedup, -1, "x"},
        // Over all rounds. Waits: the threads blocked (a lock, the
        // allocator); preemptions: the machine's other work took their cores.
        {"waits of the threads", static_cast<double>(waits.load()), -1, ""},
        {"preemptions of the threads", static_cast<double>(preemptions.load()), -1, ""},
        {"load average", load_average(), -1, ""},
        {"allocations per paragraph", static_cast<double>(first) / static_cast<double>(n), -1, ""},
        {"more allocations at the repetition", static_cast<double>(second) - static_cast<double>(first),
         mode.smoke ? -1.0 : 0.0, ""},
    });
    return mode.smoke || ok ? 0 : 1;
}

} // namespace glyve::paragraph_bench
