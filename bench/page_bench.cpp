// Page layout: 100 one-page runs of 30 paragraphs each, laid out on one
// thread and on eight (the figure: at least 4 times faster on eight, with
// the real inline layout), and the finalising and introspection of 100
// pages (the figure: at most 5 ms).
//
// Each timing empties the caches first and times the layout call of the
// first compile pass alone. Prints the figures; exits non-zero when the
// document does not give 100 pages or, without `--smoke`, a figure is
// missed. `--smoke` runs one round. `--test-lines` lays the paragraphs out
// with the test lines in place of inline layout, which shows what the page
// runs themselves scale to; its figure is printed as "test lines" and not
// held to the bound. Beside the wall-clock figure it prints the process's
// CPU time during the eight-thread call over the one-thread call's: on a
// machine busy with other work the wall clock says little, while CPU time
// spent beyond one thread's shows what the threads cost each other (locks
// spun on, shared lines bounced, the pool's idle spinning). Last, the
// machine's own floor: the one-thread call's processor time computed on
// this thread and then as 100 equal tasks on the eight-thread pool, work
// without memory or a serial part; where it is under the figure, the
// figure cannot be met here. And the realization of the document alone,
// which runs before the page runs on the calling thread: with the rest
// scaling as the floor does, the speedup this machine allows.
//
// The spinning floor touches no memory, and the page runs do little else:
// the second floor is this very layout, its one-thread call in eight
// processes of this program at once against one process alone. Processes
// share no memory, so what they cost each other is the machine's (cores
// that share execution units and caches, the memory bus); eight threads of
// one process can be at most eight over that slowdown faster
// (`--floor-child` is such a process: it prints its one-thread layout).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/multicall.hpp"
#include "glyve-layout/src/flow/testing/test_lines.hpp"
#include "glyve-layout/src/inline/testing/font_host.hpp"
#include "glyve-layout/src/pages/finalize.hpp"
#include "glyve-layout/src/pages/layout_document.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/model/markup_elems.hpp"
#include "glyve-utils/src/parallel.hpp"
#include "glyve/src/compile.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve::page_bench {

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// With the test lines every word is a line: one word a paragraph keeps each
// run on one page.
std::string document_source(bool test_lines) {
    std::string source;
    for (int run = 0; run < 100; ++run) {
        for (int p = 0; p < 30; ++p) {
            const std::string r = std::to_string(run), n = std::to_string(p);
            source += test_lines ? "Run" + r + "p" + n + "\n\n" : "Run " + r + " paragraph " + n + ".\n\n";
        }
        if (run < 99) source += "#pagebreak()\n";
    }
    return source;
}

double process_cpu_ms() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct LayoutTiming {
    double ms = -1;
    double cpu_ms = -1; // of every thread of the process
    std::size_t pages = 0;
};

// The layout time of the first pass on `threads` threads, and its pages.
LayoutTiming layout_once(const testing::MemoryWorld& world, std::size_t threads) {
    set_layout_threads_for_testing(threads);
    memo::clear();
    LayoutTiming timing;
    const Warned warned =
        detail::compile_with(world, [&](Engine& engine, const Content& content, StyleChain styles) {
            const auto start = std::chrono::steady_clock::now();
            const double cpu_start = process_cpu_ms();
            SourceResult<PagedDocumentRef> document = layout_document(engine, content, styles);
            if (timing.ms < 0) {
                timing.ms = ms_since(start);
                timing.cpu_ms = process_cpu_ms() - cpu_start;
            }
            return document;
        });
    if (warned.ok()) timing.pages = warned.document().pages().size();
    set_layout_threads_for_testing(0);
    return timing;
}

// The first pass's realization alone (caches emptied), timed in a compile
// of its own so that the layout timings find the caches as they were.
double realization_once(const testing::MemoryWorld& world) {
    memo::clear();
    double ms = -1;
    (void)detail::compile_with(world, [&](Engine& engine, const Content& content, StyleChain styles) {
        const auto start = std::chrono::steady_clock::now();
        SourceResult<RealizedDocument> realized = realize_document_apart(engine, content, styles);
        if (ms < 0) ms = ms_since(start);
        bench::keep(realized);
        return layout_document(engine, content, styles);
    });
    return ms;
}

// The floor's speedup for a one-thread call of `one_cpu_ms`: that much
// computing on this thread, then the same steps as 100 tasks on the pool.
double floor_speedup(double one_cpu_ms) {
    uint64_t steps = 0;
    const double one_ms = bench::ns_of([&] { steps = bench::spin_for(one_cpu_ms * 1e6); }) / 1e6;
    set_layout_threads_for_testing(8);
    const double eight_ms = bench::ns_of([&] {
        bench::keep(run_in_order(100, [&](std::size_t i) {
            bench::spin_steps(steps * (i + 1) / 100 - steps * i / 100);
            return 0;
        }));
    }) / 1e6;
    set_layout_threads_for_testing(0);
    return one_ms / eight_ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// What a floor process prints: its one-thread layout, the median of five
// calls after one that warms it up, as the main timings are taken.
int floor_child(const testing::MemoryWorld& world) {
    (void)layout_once(world, 1);
    std::vector<double> ms;
    for (int r = 0; r < 5; ++r) ms.push_back(layout_once(world, 1).ms);
    std::printf("%.4f\n", median(ms));
    return 0;
}

// The one-thread layouts of `count` floor processes started at once; none
// when one could not be started or gave no figure.
std::vector<double> floor_processes(std::size_t count, bool test_lines) {
    std::vector<std::string> words{"page_bench", "--floor-child"};
    if (test_lines) words.push_back("--test-lines");
    std::vector<char*> args;
    for (std::string& w : words) args.push_back(w.data());
    args.push_back(nullptr);
    struct Child {
        pid_t pid = -1;
        int out = -1;
    };
    std::vector<Child> children;
    bool failed = false;
    for (std::size_t i = 0; i < count && !failed; ++i) {
        int fds[2];
        if (pipe(fds) != 0) {
            failed = true;
            break;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        pid_t pid = -1;
        // The multicall program runs what argv[0] names.
        failed = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, args.data(), environ) != 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (failed) close(fds[0]);
        else children.push_back(Child{pid, fds[0]});
    }
    std::vector<double> out;
    for (const Child& child : children) {
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = read(child.out, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
        close(child.out);
        int status = 0;
        waitpid(child.pid, &status, 0);
        const double ms = std::atof(text.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || ms <= 0) failed = true;
        out.push_back(ms);
    }
    if (failed) out.clear();
    return out;
}

// Finalising and introspecting 100 hand-made pages of 30 tagged frames.
double finalise_hundred() {
    testing::TestEngine t;
    PageCounterState counter;
    std::vector<Tag> tags;
    std::vector<LaidOutPage> laid(100);
    uint64_t n = 0;
    for (LaidOutPage& page : laid) {
        page.inner = frame_new(Size{Abs::pt(400), Abs::pt(700)}, FrameKind::Hard);
        for (int i = 0; i < 30; ++i) {
            Frame line = frame_new(Size{Abs::pt(400), Abs::pt(20)});
            Content elem = content_set_location(content_new<StrongElem>({std::nullopt, content_empty_static()}),
                                                Location{++n, 0x5});
            frame_push(line, Point{}, Tag::start(elem, false));
            frame_push(line, Point{}, Tag::end(Location{n, 0x5}, Hash128{n, 0}));
            frame_push_frame(page.inner, Point{Abs::zero(), Abs::pt(20.0 * i)}, std::move(line));
        }
        page.margin = AbsSides{Abs::pt(70), Abs::pt(70), Abs::pt(70), Abs::pt(70)};
    }
    // What the compiles before dropped is freed on its own thread; the
    // pages are timed without that beside them.
    memo::freed_entries_settle();
    const auto start = std::chrono::steady_clock::now();
    CowVec<Page> pages;
    for (LaidOutPage& page : laid) pages.push_back(finalize_page(t.engine, counter, tags, std::move(page)).value());
    const PagedIntrospectorPtr introspector = introspect_pages(pages);
    const double took = ms_since(start);
    return introspector->elements().size() == 3000 ? took : -1;
}

VELMO_BENCH_PROGRAM(page_bench) {
    bool smoke = false;
    bool test_lines = false;
    bool floor_only = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
        else if (std::strcmp(argv[i], "--test-lines") == 0) test_lines = true;
        else if (std::strcmp(argv[i], "--floor-child") == 0) floor_only = true;
        else {
            std::fprintf(stderr, "usage: page_bench [--smoke] [--test-lines]\n");
            return 2;
        }
    }
    if (test_lines) set_inline_layout_for_testing(testing::test_lines());
    const int rounds = smoke ? 1 : 5;
    testing::MemoryWorld world(document_source(test_lines));
    world.add_font(testing::font_from_file(std::string(GLYVE_STORED_FONTS) + "/LibertinusSerif-Regular.otf"));
    if (floor_only) return floor_child(world);

    std::vector<double> one, eight, cpu_ratio, final, floors, ceilings, realizations;
    for (int r = 0; r < rounds; ++r) {
        const LayoutTiming t1 = layout_once(world, 1);
        const LayoutTiming t8 = layout_once(world, 8);
        if (t1.pages != 100 || t8.pages != 100) {
            std::fprintf(stderr, "expected 100 pages, got %zu and %zu\n", t1.pages, t8.pages);
            return 1;
        }
        one.push_back(t1.ms);
        eight.push_back(t8.ms);
        cpu_ratio.push_back(t8.cpu_ms / t1.cpu_ms);
        floors.push_back(floor_speedup(t1.cpu_ms));
        // Amdahl, had the realization stayed serial: it, then the rest at the
        // floor's pace.
        const double realization = realization_once(world);
        realizations.push_back(realization);
        ceilings.push_back(t1.ms / (realization + (t1.ms - realization) / floors.back()));
        final.push_back(finalise_hundred());
        if (final.back() < 0) return 1;
    }
    const double m1 = median(one), m8 = median(eight), mf = median(final);
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("page runs, 100 x 30 paragraphs%s: %.2f ms on 1 thread, %.2f ms on 8 (%.2fx, figure 4x; %zu hardware "
                "threads, load %.2f)\n",
                test_lines ? " with test lines" : "", m1, m8, m1 / m8, parallel_threads(), load[0]);
    std::printf("CPU time of the process on 8 threads over 1 thread's: %.2f\n", median(cpu_ratio));
    std::printf("the machine's floor, computing only: %.2fx\n", median(floors));
    std::printf("the realization alone, on the calling thread (the runs a break closes start beside it): %.2f ms; "
                "were it all before the runs, with the rest at the floor's pace at most %.2fx\n",
                median(realizations), median(ceilings));
    if (!smoke) {
        const std::vector<double> alone = floor_processes(1, test_lines);
        const std::vector<double> together = floor_processes(8, test_lines);
        if (!alone.empty() && !together.empty()) {
            const double slowdown = median(together) / alone.front();
            std::printf("the machine's floor for this layout: one thread's layout takes %.2fx as long in 8 processes at "
                        "once as in one alone (%.2f against %.2f ms), so 8 threads can be at most %.2fx faster\n",
                        slowdown, median(together), alone.front(), 8.0 / slowdown);
        } else {
            std::printf("the machine's floor for this layout: the floor processes did not run\n");
        }
    }
    std::printf("finalising and introspecting 100 pages: %.3f ms (figure 5 ms)\n", mf);
    if (!smoke && ((!test_lines && m1 / m8 < 4.0) || mf > 5.0)) return 4;
    return 0;
}

} // namespace glyve::page_bench
