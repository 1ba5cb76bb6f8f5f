// Module evaluation: a generated 10,000-line document of paragraphs with
// strong, emphasized and raw text and links, labelled headings, list and
// enumeration items, `let` bindings, loops and arithmetic over arrays and
// dictionaries, function definitions and calls, method calls, closures,
// set and show rules and equations. Cold evaluation (empty caches; parsing
// done before and reported on its own) has a figure of 100 ms on one core;
// re-evaluating the unchanged source, a cache hit with validation, 1 ms.
//
// Two more figures: a loop calling a pure closure 10,000 times with 100
// distinct arguments, which must miss the closure cache 100 times and hit
// it 9,900 times; and the hand-off to a stack segment (a parked segment
// thread runs the call while the caller waits), figure 20 µs.
//
// Prints the figures, the source throughput and the memo stats; exits
// non-zero when a median is above its figure or the cache counts differ.
// `--smoke` runs one round and checks nothing.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-eval/src/eval.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/model/markup_elems.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-utils/src/stack.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve::eval_bench {

std::string document(int lines) {
    std::string out = "#let total = 0\n#let scale(x, by: 2) = x * by + 1\n#let inc = (a) => a + 1\n";
    for (int i = 0; i * 20 < lines; ++i) {
        const std::string n = std::to_string(i);
        out += "= Section " + n + " <sec-" + n + ">\n";
        out += "Some *strong " + n + "* and _emph_ text with `raw " + n + "` and https://example.org/" + n + " here.\n";
        out += "- item " + n + "\n";
        out += "+ enum " + n + "\n";
        out += "#let v" + n + " = " + n + " * 2 + 1\n";
        out += "#let d" + n + " = (a: " + n + ", b: v" + n + ", c: (v" + n + ", 1) + (2,))\n";
        out += "#for x in (1, 2, 3, v" + n + ") { total += x }\n";
        out += "#for (k, val) in (a: v" + n + ", b: 2) { total = total + val * 2 }\n";
        out += "#if v" + n + " > 10 [big] else [small]\n";
        out += "#let f" + n + "(x, y: " + n + ") = x + y * scale(x)\n";
        out += "#let w" + n + " = f" + n + "(v" + n + ", y: 3) + scale(" + n + ", by: 3)\n";
        out += "#let m" + n + " = (v" + n + ", 3, 1).map(inc).filter(x => x > 2).len() + \"ab" + n + "\".len()\n";
        out += "#let c" + n + " = (s) => s + w" + n + "\n";
        out += "#{ total += c" + n + "(m" + n + ") + d" + n + ".at(\"a\") + d" + n + ".keys().len() }\n";
        out += "#show heading: it => [#it #v" + n + "]\n";
        out += "#show strong: set block(above: 1pt)\n";
        out += "#set block(spacing: " + n + "pt)\n";
        out += "The sum $x^2 + y_" + n + " / 2$ and $a' = √b$ inline.\n";
        out += "$ x_(i = 0)^" + n + " (i + 1) / (2 i) $\n";
        out += "\n";
    }
    return out;
}

const testing::OwnedLibrary& bench_library() {
    static const testing::OwnedLibrary* library = [] {
        Scope global;
        scope_define(global, "range", Value(Func::native(array_range_native())));
        scope_define(global, "repr", Value(Func::native(repr_native())));
        scope_define(global, "heading", Value(Func::element(HeadingElem::kElement)));
        scope_define(global, "strong", Value(Func::element(StrongElem::kElement)));
        scope_define(global, "par", Value(Func::element(ParElem::kElement)));
        scope_define(global, "block", Value(Func::element(BlockElem::kElement)));
        return testing::make_library(std::move(global)).release();
    }();
    return *library;
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

memo::Stats cache(std::string_view name) {
    for (const memo::CacheStats& c : memo::cache_stats()) {
        if (c.name == name) return c.stats;
    }
    return {};
}

struct Evaluator {
    testing::MemoryWorld world;
    std::optional<Source> source;
    Traced traced;
    Route route;

    explicit Evaluator(const std::string& text) {
        world.set_library(bench_library());
        world.set_file("/main.glv", text);
    }
    SourceResult<Module> eval(Sink& sink) {
        if (!source) source = world.source(world.main()).value();
        return eval_source(Tracked<World>(world), world.library(), Tracked<Traced>(traced), TrackedSink(sink),
                           Tracked<Route>(route), *source);
    }
};

bool report_failure(const SourceResult<Module>& module) {
    if (module) return false;
    std::fprintf(stderr, "evaluation failed: %s\n", module.error()[0].message.to_string().c_str());
    return true;
}

// Microseconds per hand-off of an empty call to a parked segment thread.
double hand_off_us(int calls) {
    auto nothing = [](void*) {};
    grow_stack_run(nothing, nullptr); // parks one thread
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) grow_stack_run(nothing, nullptr);
    return ms_since(start) * 1000.0 / calls;
}

VELMO_BENCH_PROGRAM(eval_bench) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int rounds = smoke ? 1 : 9;
    const std::string text = document(10000);

    Evaluator doc(text);
    const auto parse_start = std::chrono::steady_clock::now();
    doc.source = doc.world.source(doc.world.main()).value();
    const double parse_ms = ms_since(parse_start);

    std::vector<double> cold;
    std::vector<double> warm;
    for (int r = 0; r < rounds; ++r) {
        memo::clear();
        Sink sink;
        const auto start = std::chrono::steady_clock::now();
        const SourceResult<Module> module = doc.eval(sink);
        cold.push_back(ms_since(start));
        if (report_failure(module)) return 1;
        Sink again;
        const auto hit_start = std::chrono::steady_clock::now();
        const SourceResult<Module> hit = doc.eval(again);
        warm.push_back(ms_since(hit_start));
        if (report_failure(hit)) return 1;
    }
    const memo::Stats stats = memo::stats();

    // The closure cache: 100 distinct arguments, 10,000 calls.
    memo::clear();
    Evaluator loop("#let sq(x) = x * x + 1\n#let r = 0\n#let j = 0\n"
                   "#for i in range(10000) { r += sq(j); j += 1; if j == 100 { j = 0 } }\n");
    const memo::Stats closure_before = cache("call_closure");
    Sink loop_sink;
    if (report_failure(loop.eval(loop_sink))) return 1;
    const memo::Stats closure_after = cache("call_closure");
    const uint64_t misses = closure_after.misses - closure_before.misses;
    const uint64_t hits = closure_after.hits - closure_before.hits;

    std::vector<double> hand_offs;
    for (int r = 0; r < rounds; ++r) hand_offs.push_back(hand_off_us(smoke ? 100 : 10000));

    const double cold_ms = median(cold);
    const double warm_ms = median(warm);
    const double hand_off = median(hand_offs);
    const double mb = static_cast<double>(text.size()) / 1e6;
    std::printf("source: %zu lines, %.2f MB; parse %.2f ms\n",
                static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), mb, parse_ms);
    std::printf("cold evaluation: %.2f ms median (figure 100 ms), %.1f MB/s\n", cold_ms, mb / (cold_ms / 1000.0));
    std::printf("cached evaluation: %.3f ms median (figure 1 ms)\n", warm_ms);
    std::printf("memo: %llu hits, %llu misses, %llu failed validations, %zu entries, %zu bytes\n",
                static_cast<unsigned long long>(stats.hits), static_cast<unsigned long long>(stats.misses),
                static_cast<unsigned long long>(stats.failed_validations), stats.entries, stats.weight);
    std::printf("closure cache over 10,000 calls with 100 arguments: %llu misses, %llu hits (figure 100 / 9,900)\n",
                static_cast<unsigned long long>(misses), static_cast<unsigned long long>(hits));
    std::printf("stack segment hand-off: %.2f us median (figure 20 us)\n", hand_off);
    if (smoke) return 0;
    return cold_ms <= 100.0 && warm_ms <= 1.0 && misses == 100 && hits == 9900 && hand_off <= 20.0 ? 0 : 1;
}

} // namespace glyve::eval_bench
