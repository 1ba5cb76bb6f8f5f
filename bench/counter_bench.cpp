// Counters: 5,000 numbered headings, each followed by a context display of
// the heading counter, laid out once (with the test lines) to build an
// introspector and then realized again against it, as the second pass of a
// compilation does before its layout. The figure is 100 ms for that
// realization on one core, with the heading counter's sequence computed once
// per pass (every other display reuses it).
//
// The document is evaluated once beforehand; each round empties the caches
// (a new pass meets a new introspector, so nothing of an earlier one
// holds), lays out the first pass untimed and times the second's
// realization.
//
// Prints the median, the sequence computations and reuses of the last
// round and the load; exits non-zero when the median is above its figure,
// a display does not read its heading's number or the sequence is computed
// more than once. `--smoke` runs one round and checks all but the median.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-eval/src/eval.hpp"
#include "glyve-layout/src/flow/testing/test_lines.hpp"
#include "glyve-layout/src/pages/layout_document.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/target.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve::counter_bench {

constexpr int kHeadings = 5000;

// `display` false: the same document with a context of plain text in place
// of each display, the pass's cost without counters (printed beside).
std::string document(bool display) {
    // A fixed hanging indent: the automatic one would measure each number
    // through layout, which is not what is timed.
    std::string out = "#set heading(numbering: \"1.\", hanging-indent: 0pt)\n";
    for (int i = 0; i < kHeadings; ++i) {
        out += "= Heading " + std::to_string(i) + "\n";
        out += display ? "#context counter(heading).display()\n\n" : "#context [1.]\n\n";
    }
    return out;
}

memo::Stats sequence_stats() {
    for (const memo::CacheStats& c : memo::cache_stats()) {
        if (c.name == "counter_sequence") return c.stats;
    }
    return {};
}

// The texts of the pass's paragraphs, in order: the displays' numbers (or
// the plain contexts' text).
void paragraph_texts(const Content& c, std::vector<std::string>& out) {
    if (content_is<TextElem>(c)) {
        out.emplace_back(content_fields<TextElem>(c).text.view());
    } else if (content_is<SequenceElem>(c)) {
        for (const Content& child : content_fields<SequenceElem>(c).children) paragraph_texts(child, out);
    } else if (content_is<StyledElem>(c)) {
        paragraph_texts(content_fields<StyledElem>(c).child, out);
    } else if (content_is<ParElem>(c)) {
        paragraph_texts(content_fields<ParElem>(c).body, out);
    }
}

// Each heading's display reads its own number.
bool displays_right(const std::vector<Pair>& realized) {
    std::vector<std::string> texts;
    for (const Pair& pair : realized) {
        if (content_is<ParElem>(*pair.content)) paragraph_texts(*pair.content, texts);
    }
    if (texts.size() != static_cast<std::size_t>(kHeadings)) return false;
    for (int i = 0; i < kHeadings; ++i) {
        if (texts[i] != std::to_string(i + 1) + ".") return false;
    }
    return true;
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Measured {
    double median = 0;
    uint64_t computed = 0;
    uint64_t reused = 0;
    int failure = 0;
};

Measured measure(bool display, int rounds) {
    Measured m;
    testing::MemoryWorld world;
    world.set_file("/main.glv", document(display));
    const Source source = world.source(world.main()).value();
    Sink eval_sink;
    const Traced traced;
    const Route root;
    SourceResult<Module> module = eval_source(Tracked<World>(world), world.library(), Tracked<Traced>(traced),
                                              TrackedSink(eval_sink), Tracked<Route>(root), source);
    if (!module) {
        std::fprintf(stderr, "evaluation failed: %s\n", module.error()[0].message.to_string().c_str());
        m.failure = 1;
        return m;
    }
    const Content content = std::move(module).value().into_content();
    Styles paged;
    paged.push_back(StyleEntry(Property{&TargetElem::kElement, 0, PropertyValue::of(Target::Paged), Span::detached()}));
    const StyleChain library_styles(world.library()->styles, nullptr);
    const StyleChain base = library_styles.chain(paged);

    std::vector<double> times;
    uint64_t computed = 0;
    uint64_t reused = 0;
    for (int r = 0; r < rounds; ++r) {
        memo::clear();
        Sink first_sink;
        Engine first{Tracked<World>(world),   world.library(), Tracked<Introspector>(empty_introspector()),
                     Tracked<Traced>(traced), TrackedSink(first_sink), Route()};
        SourceResult<PagedDocumentRef> previous = layout_document(first, content, base);
        if (!previous) {
            std::fprintf(stderr, "the first pass failed: %s\n", previous.error()[0].message.to_string().c_str());
            m.failure = 1;
            return m;
        }
        const memo::Stats before = sequence_stats();
        Sink sink;
        Engine engine{Tracked<World>(world),   world.library(), Tracked<Introspector>((*previous)->introspector()),
                      Tracked<Traced>(traced), TrackedSink(sink), Route()};
        SplitLocator locator(locator_root());
        const auto start = std::chrono::steady_clock::now();
        SourceResult<RealizedDocument> pass = realize_document(engine, locator, content, base);
        times.push_back(ms_since(start));
        if (!pass) {
            std::fprintf(stderr, "the second pass failed: %s\n", pass.error()[0].message.to_string().c_str());
            m.failure = 1;
            return m;
        }
        if (!sink.delayed.empty()) {
            std::fprintf(stderr, "a display failed: %s\n", sink.delayed[0].message.to_string().c_str());
            m.failure = 2;
            return m;
        }
        if (display && !displays_right(pass->pairs)) {
            std::fprintf(stderr, "a display does not read its heading's number\n");
            m.failure = 2;
            return m;
        }
        const memo::Stats after = sequence_stats();
        computed = after.misses - before.misses;
        reused = after.hits - before.hits;
    }
    std::sort(times.begin(), times.end());
    m.median = times[times.size() / 2];
    m.computed = computed;
    m.reused = reused;
    return m;
}

VELMO_BENCH_PROGRAM(counter_bench) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    set_inline_layout_for_testing(testing::test_lines());
    const int rounds = smoke ? 1 : 7;
    const Measured counters = measure(true, rounds);
    if (counters.failure) return counters.failure;
    const Measured plain = smoke ? Measured{} : measure(false, rounds);
    if (plain.failure) return plain.failure;
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("counter displays, %d headings: %.2f ms median of %d second passes (figure 100 ms; "
                "%.2f ms with plain contexts), counter_sequence computed %llu, reused %llu, load %.2f\n",
                kHeadings, counters.median, rounds, plain.median, static_cast<unsigned long long>(counters.computed),
                static_cast<unsigned long long>(counters.reused), load[0]);
    if (counters.computed != 1) {
        std::fprintf(stderr, "the heading counter's sequence was computed %llu times in one pass\n",
                     static_cast<unsigned long long>(counters.computed));
        return 3;
    }
    if (!smoke && counters.median > 100.0) return 4;
    return 0;
}

} // namespace glyve::counter_bench
