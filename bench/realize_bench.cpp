// Realization: the evaluation benchmark's 10,000-line document (paragraphs
// with strong, emphasized and raw text and links, labelled headings, list
// and enumeration items, code, equations), with ten set and show rules
// near its top, realized as a document: the figure is 100 ms on one core.
// The document is evaluated once beforehand; each round realizes it with a
// fresh locator and fresh arenas.
//
// Prints the median, the pair count and the load of the run; exits
// non-zero when the median is above its figure. `--smoke` runs one round
// and checks nothing.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "glyve-eval/src/eval.hpp"
#include "glyve-library/src/foundations/target.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve-realize/src/realize.hpp"
#include "glyve/testing/memory_world.hpp"

using namespace glyve;

namespace {

std::string document(int lines) {
    std::string out = "#let total = 0\n#let scale(x, by: 2) = x * by + 1\n";
    int rules = 0;
    for (int i = 0; i * 20 < lines; ++i) {
        const std::string n = std::to_string(i);
        out += "= Section " + n + " <sec-" + n + ">\n";
        out += "Some *strong " + n + "* and _emph_ text with `raw " + n + "` and https://example.org/" + n + " here.\n";
        out += "- item " + n + "\n";
        out += "- item " + n + " again\n";
        out += "+ enum " + n + "\n";
        out += "#let v" + n + " = " + n + " * 2 + 1\n";
        out += "#for x in (1, 2, 3, v" + n + ") { total += x }\n";
        out += "#if v" + n + " > 10 [big] else [small]\n";
        out += "#let f" + n + "(x, y: " + n + ") = x + y * scale(x)\n";
        out += "A paragraph of plain words that runs on for a while " + n + ".\n";
        out += "Another line of the same paragraph with a label <p-" + n + ">.\n";
        if (rules < 10) {
            out += "#show heading: it => [#it #v" + n + "]\n";
            out += "#show \"word" + n + "\": \"term\"\n";
            rules += 2;
        } else {
            out += "More text in between " + n + ".\n\n";
        }
        out += "The sum $x^2 + y_" + n + " / 2$ and $a' = √b$ inline.\n";
        out += "$ x_(i = 0)^" + n + " (i + 1) / (2 i) $\n";
        out += "\n\n\n\n\n\n";
    }
    return out;
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int rounds = smoke ? 1 : 9;
    testing::MemoryWorld world;
    world.set_file("/main.glv", document(10000));
    const Source source = world.source(world.main()).value();
    Sink eval_sink;
    const Traced traced;
    const Route root;
    SourceResult<Module> module = eval_source(Tracked<World>(world), world.library(), Tracked<Traced>(traced),
                                              TrackedSink(eval_sink), Tracked<Route>(root), source);
    if (!module) {
        std::fprintf(stderr, "evaluation failed: %s\n", module.error()[0].message.to_string().c_str());
        return 1;
    }
    const Content content = std::move(module).value().into_content();
    Styles paged;
    paged.push_back(StyleEntry(Property{&TargetElem::kElement, 0, PropertyValue::of(Target::Paged), Span::detached()}));
    const StyleChain base(paged, nullptr);

    std::vector<double> times;
    std::size_t pairs = 0;
    for (int r = 0; r < rounds; ++r) {
        memo::clear();
        Sink sink;
        Engine engine{Tracked<World>(world),   world.library(), Tracked<Introspector>(empty_introspector()),
                      Tracked<Traced>(traced), TrackedSink(sink), Route()};
        Arenas arenas;
        DocumentMeta meta;
        RealizeKind kind = RealizeKind::of_document(meta);
        SplitLocator locator(locator_root());
        const auto start = std::chrono::steady_clock::now();
        SourceResult<std::vector<Pair>> out = realize(kind, engine, locator, arenas, content, base);
        times.push_back(ms_since(start));
        if (!out) {
            std::fprintf(stderr, "realization failed: %s\n", out.error()[0].message.to_string().c_str());
            return 1;
        }
        pairs = out.value().size();
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("realize 10,000 lines, ten rules: %.2f ms median of %d (figure 100 ms), %zu pairs, load %.2f\n",
                median, rounds, pairs, load[0]);
    if (smoke) return 0;
    return median <= 100.0 ? 0 : 1;
}
