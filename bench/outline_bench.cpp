// Outline entry lines: 2,000 numbered headings of levels 1 to 3 listed by
// one outline with automatic indentation, each line built by `indented`
// with a stand-in `layout_frame` (5pt per character of the prefix). The
// first pass (no prefix records yet) runs untimed; its records are placed
// in an introspector, and the second pass, which queries them and builds
// the prefix-width table, is timed. The figure is 30 ms for that pass on one
// core, with the table computed once per pass (every other entry reuses it).
//
// Prints the median, the table computations of the last round and the
// entries' hanging indents; exits non-zero when the median is above its
// figure, the table is computed more than once a pass, or an entry of one
// level hangs differently from another. `--smoke` runs one round and checks
// all but the median.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-layout/src/introspect/introspect.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/plain_text.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/model/heading.hpp"
#include "glyve-library/src/model/outline.hpp"

namespace glyve::outline_bench {

constexpr int kHeadings = 2000;
constexpr Location kOutline{0x0ff, 0x1};

SourceResult<Frame> five_pt_per_char(Engine&, const Content& content, Locator&, StyleChain, const LayoutRegion&) {
    Str plain;
    content_plain_text_into(content, plain);
    Frame frame;
    frame.size = Size{Abs::pt(5.0 * double(plain.view().size())), Abs::pt(10)};
    return frame;
}

struct Line {
    Content entry;
    Content prefix;
    Content inner;
};

// Levels 1, 2, 3, 3, 2, 3, ... numbered "1", "1.1", "1.1.1", as a numbered
// document would show them.
std::vector<Line> lines() {
    std::vector<Line> out;
    uint64_t n[3] = {0, 0, 0};
    constexpr uint64_t kPattern[] = {1, 2, 3, 3, 2, 3};
    for (int i = 0; i < kHeadings; ++i) {
        const uint64_t level = kPattern[i % 6];
        ++n[level - 1];
        for (uint64_t l = level; l < 3; ++l) n[l] = 0;
        std::string number = std::to_string(n[0]);
        for (uint64_t l = 1; l < level; ++l) number += "." + std::to_string(n[l]);
        Content body = text_content_new(Str("Section " + std::to_string(i)));
        Content heading = content_new<HeadingElem>({.level = heading_level_custom(level), .body = body});
        out.push_back({content_new<OutlineEntry>({PositiveUsize{level}, heading, std::nullopt}),
                       text_content_new(Str(number)), body});
    }
    return out;
}

memo::Stats widths_stats() {
    for (const memo::CacheStats& c : memo::cache_stats()) {
        if (c.name == "outline_prefix_widths") return c.stats;
    }
    return {};
}

struct Pass {
    std::vector<Content> records;
    std::vector<double> hangs; // per line
    bool ok = true;
};

Pass build_lines(testing::TestEngine& t, const std::vector<Line>& all) {
    Pass pass;
    pass.records.reserve(all.size());
    pass.hangs.reserve(all.size());
    for (const Line& line : all) {
        SourceResult<Content> out = outline_entry_indented(line.entry, t.engine, t.context(), Span::detached(),
                                                           line.prefix, line.inner, Length{Abs::zero(), Em::of(0.5)});
        if (!out) {
            pass.ok = false;
            continue;
        }
        const Content& body = content_fields<BlockElem>(*out).body->value().content;
        const ContentList& seq = content_fields<SequenceElem>(body).children;
        pass.records.push_back(seq[0]);
        pass.hangs.push_back(-content_fields<HElem>(seq[1]).amount.rel.abs.abs.to_pt());
    }
    return pass;
}

VELMO_BENCH_PROGRAM(outline_bench) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int rounds = smoke ? 1 : 9;

    testing::TestEngine t;
    t.routines.layout_frame = &five_pt_per_char;
    Content outline = content_new<OutlineElem>({});
    content_header_mut(outline).location_present = 1;
    content_header_mut(outline).location = kOutline;
    Styles styles;
    style_push(styles, TextElem::kElement, kTextSizeField, TextSize{Length{Abs::pt(11), Em::zero()}});
    style_push(styles, OutlineEntry::kElement, kOutlineEntryOutlineProperty, std::optional<Content>(outline));
    t.context_value = Context(std::nullopt, StyleChain(styles, nullptr));
    const std::vector<Line> all = lines();

    std::vector<double> times;
    uint64_t computed = 0;
    Pass timed;
    for (int round = 0; round < rounds; ++round) {
        memo::clear();
        t.engine.introspector = Tracked<Introspector>(empty_introspector());
        const Pass first = build_lines(t, all);
        IntrospectionIndexer indexer;
        uint64_t n = 0;
        for (Content record : first.records) {
            content_header_mut(record).location_present = 1;
            content_header_mut(record).location = Location{0x1000 + n, 0x2};
            introspect_start(indexer, record, 1, Point{});
            introspect_end(indexer, record.header().location, Hash128{n++, 3});
        }
        const PagedIntrospectorPtr known = introspect_build(std::move(indexer), {std::nullopt}, {content_empty_static()});
        t.engine.introspector = Tracked<Introspector>(*known);
        t.sink = Sink();

        const memo::Stats before = widths_stats();
        const auto start = std::chrono::steady_clock::now();
        timed = build_lines(t, all);
        const auto end = std::chrono::steady_clock::now();
        const memo::Stats after = widths_stats();
        computed = after.misses - before.misses;
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        if (!first.ok || !timed.ok) {
            std::fprintf(stderr, "outline_bench: an entry line failed\n");
            return 2;
        }
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];

    // Every entry of one level hangs alike from the second pass on.
    double hang[3] = {-1, -1, -1};
    bool aligned = true;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const uint64_t level = content_fields<OutlineEntry>(all[i].entry).level.value;
        if (hang[level - 1] < 0) hang[level - 1] = timed.hangs[i];
        aligned = aligned && hang[level - 1] == timed.hangs[i];
    }

    std::printf("outline entry lines, %d headings: %.2f ms median of %d second passes (figure 30 ms); "
                "prefix-width tables computed: %llu; hanging indents by level: %.1fpt %.1fpt %.1fpt\n",
                kHeadings, median, rounds, static_cast<unsigned long long>(computed), hang[0], hang[1], hang[2]);
    if (computed != 1) {
        std::fprintf(stderr, "outline_bench: the prefix-width table was computed %llu times in one pass\n",
                     static_cast<unsigned long long>(computed));
        return 3;
    }
    if (!aligned) {
        std::fprintf(stderr, "outline_bench: entries of one level hang differently\n");
        return 3;
    }
    if (!smoke && median > 30.0) return 4;
    return 0;
}

} // namespace glyve::outline_bench
