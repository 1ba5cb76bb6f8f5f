// Resolving a table into its cell grid: a 10-column table of a header row
// and 1,000 rows (10,000 automatically placed cells, a horizontal line
// after every tenth row) under the PDF preamble's set rule
// (`stroke: 0.5pt + luma(190), inset: 6pt`), synthesized as realization
// does: 15 ms on one core; with a fill function shading odd rows,
// `(x, y) => if calc.rem(y, 2) == 1 { luma(245) }` (the library has no
// `calc.odd` yet; it does the same work), 40 ms. Thread CPU time, medians
// of 9 rounds after two of each outside the figures.
//
// Prints the medians; exits non-zero when one is above its figure.
// `--smoke` runs one round and checks nothing.


#include <cstdio>
#include <cstring>
#include <string>

#include "bench/multicall.hpp"
#include "glyve-eval/src/eval.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve-library/src/layout/grid/resolve.hpp"
#include "glyve-library/src/model/table.hpp"
#include "glyve/src/engine_routines.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve::cell_grid_bench {

Value eval_code(const testing::MemoryWorld& world, std::string_view code) {
    Sink sink;
    const Context context;
    const Route route;
    SourceResult<Value> out = eval_string(Tracked<World>(world), world.library(), TrackedSink(sink),
                                          Tracked<Introspector>(empty_introspector()), Tracked<Context>(context),
                                          Tracked<Route>(route), Str(code), EvalSpan::single(Span::detached()),
                                          EvalMode::Code, Scope());
    if (!out) {
        std::fprintf(stderr, "cell_grid_bench: %s\n", out.error()[0].message.to_string().c_str());
        std::exit(2);
    }
    return std::move(out).value();
}

VELMO_BENCH_PROGRAM(cell_grid_bench) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int rounds = smoke ? 1 : 9;
    const testing::MemoryWorld world;
    testing::TestEngine t;
    t.routines = engine_routines();

    // The set rule's styles, read as the set rule reads its arguments.
    Args args;
    args.items.push_back(Arg{Str("stroke"), eval_code(world, "0.5pt + luma(190)"), Span::detached(), Span::detached()});
    args.items.push_back(Arg{Str("inset"), eval_code(world, "6pt"), Span::detached(), Span::detached()});
    SourceResult<Styles> set = TableElem::kElement.set(t.engine, args);
    if (!set) return 2;
    const Styles styles = std::move(set).value();
    const StyleChain chain(styles, nullptr);
    const std::string children =
        "table.header(..range(10).map(i => [H#i])), "
        "..(for r in range(1000) { range(10).map(i => [#(r * 10 + i)]); if calc.rem(r, 10) == 9 { (table.hline(),) } })";
    const Content plain = eval_code(world, "table(columns: 10, " + children + ")").content();
    const Content filled =
        eval_code(world, "table(columns: 10, fill: (x, y) => if calc.rem(y, 2) == 1 { luma(245) }, " + children + ")")
            .content();

    const auto synthesis_ms = [&](const Content& table) {
        return bench::median(rounds, [&] {
            Content copy = table;
            const double start = bench::thread_cpu_ns();
            SourceResult<std::monostate> out = resolve_table_cell_grid(copy, t.engine, chain);
            const double ns = bench::thread_cpu_ns() - start;
            if (!out) {
                std::fprintf(stderr, "cell_grid_bench: %s\n", out.error()[0].message.to_string().c_str());
                std::exit(2);
            }
            bench::keep(copy);
            return ns / 1e6;
        });
    };
    // Two rounds of each outside the figures: built-once defaults, and the
    // heap grown to its steady size (its first growth is page faults,
    // which thread time counts).
    for (const Content* table : {&filled, &plain, &filled, &plain}) {
        Content copy = *table;
        bench::keep(resolve_table_cell_grid(copy, t.engine, chain));
    }
    const double plain_ms = synthesis_ms(plain);
    const double filled_ms = synthesis_ms(filled);
    const bool met = bench::print_figures({
        {"table of 10,000 cells, preamble rules", plain_ms, 15, "ms"},
        {"the same with a fill function", filled_ms, 40, "ms"},
    });
    if (smoke) return 0;
    return met ? 0 : 1;
}

} // namespace glyve::cell_grid_bench
