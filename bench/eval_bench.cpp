// Module evaluation: a generated 10,000-line document of paragraphs with
// strong, emphasized and raw text and links, labelled headings, list and
// enumeration items, `let` bindings, loops and arithmetic over arrays and
// dictionaries. Cold evaluation (empty caches; parsing done before and
// reported on its own) has a figure of 100 ms on one core; re-evaluating
// the unchanged source, a cache hit with validation, 1 ms. Prints the
// figures, the source throughput and the memo stats; exits non-zero when a
// median is above its figure. `--smoke` runs one round and checks nothing.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "glyve-eval/src/eval.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve/testing/memory_world.hpp"

using namespace glyve;

namespace {

std::string document(int lines) {
    std::string out = "#let total = 0\n";
    for (int i = 0; i * 10 < lines; ++i) {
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
        out += "\n";
    }
    return out;
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int rounds = smoke ? 1 : 9;
    const std::string text = document(10000);

    testing::MemoryWorld world;
    world.set_file("/main.glv", text);
    const auto parse_start = std::chrono::steady_clock::now();
    const Source source = world.source(world.main()).value();
    const double parse_ms = ms_since(parse_start);

    const Traced traced;
    const Route route;
    const auto eval = [&](Sink& sink) {
        return eval_source(Tracked<World>(world), world.library(), Tracked<Traced>(traced), TrackedSink(sink),
                           Tracked<Route>(route), source);
    };

    std::vector<double> cold;
    std::vector<double> warm;
    for (int r = 0; r < rounds; ++r) {
        memo::clear();
        Sink sink;
        const auto start = std::chrono::steady_clock::now();
        const SourceResult<Module> module = eval(sink);
        cold.push_back(ms_since(start));
        if (!module) {
            std::fprintf(stderr, "evaluation failed: %s\n", module.error()[0].message.to_string().c_str());
            return 1;
        }
        Sink again;
        const auto hit_start = std::chrono::steady_clock::now();
        const SourceResult<Module> hit = eval(again);
        warm.push_back(ms_since(hit_start));
        if (!hit) return 1;
    }

    const double cold_ms = median(cold);
    const double warm_ms = median(warm);
    const double mb = static_cast<double>(text.size()) / 1e6;
    std::printf("source: %zu lines, %.2f MB; parse %.2f ms\n",
                static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), mb, parse_ms);
    std::printf("cold evaluation: %.2f ms median (figure 100 ms), %.1f MB/s\n", cold_ms, mb / (cold_ms / 1000.0));
    std::printf("cached evaluation: %.3f ms median (figure 1 ms)\n", warm_ms);
    const memo::Stats stats = memo::stats();
    std::printf("memo: %llu hits, %llu misses, %llu failed validations, %zu entries, %zu bytes\n",
                static_cast<unsigned long long>(stats.hits), static_cast<unsigned long long>(stats.misses),
                static_cast<unsigned long long>(stats.failed_validations), stats.entries, stats.weight);
    if (smoke) return 0;
    return cold_ms <= 100.0 && warm_ms <= 1.0 ? 0 : 1;
}
