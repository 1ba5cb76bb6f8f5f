// Whole compilations of a generated project: a main file that includes 20
// chapters of 500 lines (10,000 lines), each importing a template module of
// functions and rules, laid out by a null layout so that the figures are
// those of evaluation and memoisation alone.
//
// Figures, each relative to the cold compilation (empty caches):
//   - after a one-character edit in one chapter: at most 10 %, with exactly
//     2 files evaluated (main and that chapter) where the cold one
//     evaluates 22;
//   - unchanged: at most 2 %, no file evaluated;
//   - the edit again with memoisation off (as under GLYVE_MEMO=off): at
//     least 90 %, since nothing is reused.
// Prints the medians, the files evaluated and each cache's hit rate (a
// single-file edit re-evaluates that file whole, by design: reported only);
// exits non-zero when a figure is missed. `--smoke` runs one round and
// checks only the file counts.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-layout/src/introspect/introspect.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve/src/compile.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve::compile_bench {

constexpr int kChapters = 20;
constexpr int kChapterLines = 500;

// Every name defined here is imported by chapter(), so renaming one breaks the import line there
// as well. tally folds with addition: the call in section 4 passes (1, 2, 3, 4) and gives 10.
std::string template_module() {
    return "#let note(body) = [*Note:* #body]\n"
           "#let boxed(title, body) = [_#title _: #body]\n"
           "#let tally(xs) = xs.fold(0, (a, b) => a + b)\n"
           "#let rules(body) = {\n"
           "  show \"TODO\": it => [*#it*]\n"
           "  show \"glyve\": [Glyve]\n"
           "  body\n"
           "}\n";
}

// The path is absolute, with the leading slash set_file() is given; main_file() strips it.
// Chapters count from 1, so the last is "/chapters/ch20.glv".
std::string chapter_path(int c) { return "/chapters/ch" + std::to_string(c) + ".glv"; }

// Builds one chapter whose text depends only on c, so repeated runs compile the same project. The
// chapter number goes into every label, which keeps labels such as <sec-7-0> distinct across
// chapters.
std::string chapter(int c) {
    std::string out = "#import \"../template.glv\": note, boxed, tally, rules\n#show: rules\n";
    int lines = 2;
    // The limit is tested only between sections, so a chapter ends on a whole one: two lines of
    // preamble plus 56 sections of 9 lines make 506 lines, slightly over kChapterLines.
    for (int i = 0; lines < kChapterLines; ++i) {
        const std::string n = std::to_string(c) + "-" + std::to_string(i);
        out += "= Section " + n + " <sec-" + n + ">\n";
        out += "Some *strong " + n + "* and _emph_ text about glyve with `raw` here, TODO.\n";
        out += "#note[remember " + n + "]\n";
        out += "#let v = tally((1, 2, 3, " + std::to_string(i) + "))\n";
        out += "#boxed[Total][#v items]\n";
        out += "#for x in (0, 1, 2) [- item #x of " + n + "\n]\n";
        // v is 6 + i, so sections 0 to 4 take the "small" branch and later ones "big".
        out += "#if v > 10 [big] else [small]\n";
        out += "\n";
        // Must equal the newlines appended above; the #for item contributes two of the nine.
        lines += 9;
    }
    return out;
}

// substr(1) drops the leading slash, making each include relative to the main file.
std::string main_file() {
    std::string out = "= Book\n";
    for (int c = 1; c <= kChapters; ++c) out += "#include \"" + chapter_path(c).substr(1) + "\"\n";
    return out;
}

// Ignores the content and returns one blank page with an introspector built from empty content.
// The signature has to fit the layout parameter of detail::compile_with.
SourceResult<PagedDocumentRef> null_layout(Engine&, const Content&, StyleChain) {
    CowVec<Page> pages;
    pages.push_back(Page{});
    return make_counted<const PagedDocument>(
        std::move(pages), introspect_build(IntrospectionIndexer{}, {std::nullopt}, {content_empty_static()}));
}

// Hit and miss totals per cache name at one moment. Only the difference between two snapshots says
// what a compilation did.
struct Snapshot {
    std::map<std::string, memo::Stats> caches;
};

Snapshot snapshot() {
    Snapshot s;
    for (const memo::CacheStats& c : memo::cache_stats()) {
        // Entries that share a name are added together, starting from zero on first sight.
        memo::Stats& t = s.caches[std::string(c.name)];
        t.hits += c.stats.hits;
        t.misses += c.stats.misses;
    }
    return s;
}

// A cache that is absent from the earlier snapshot counts from zero, and one still absent now
// yields 0. No memo::clear() may come between the two snapshots, since the subtraction is
// unsigned.
uint64_t misses_since(const Snapshot& before, const std::string& cache) {
    const Snapshot now = snapshot();
    const auto b = before.caches.find(cache);
    const auto n = now.caches.find(cache);
    if (n == now.caches.end()) return 0;
    return n->second.misses - (b == before.caches.end() ? 0 : b->second.misses);
}

void print_hit_rates(const char* label, const Snapshot& before) {
    const Snapshot now = snapshot();
    for (const auto& [name, stats] : now.caches) {
        const auto b = before.caches.find(name);
        const uint64_t hits = stats.hits - (b == before.caches.end() ? 0 : b->second.hits);
        const uint64_t misses = stats.misses - (b == before.caches.end() ? 0 : b->second.misses);
        // Skips caches that were idle in this interval, which also keeps the percentage below from
        // dividing by zero.
        if (hits + misses == 0) continue;
        std::printf("  %-9s %-16s %6llu hits %6llu misses (%.1f %% hits)\n", label, name.c_str(),
                    static_cast<unsigned long long>(hits), static_cast<unsigned long long>(misses),
                    100.0 * static_cast<double>(hits) / static_cast<double>(hits + misses));
    }
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. The input must not be empty; with 7
// rounds the result is element 3, with one round element 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// `evaluated` is the number of eval_source misses during the compilation, taken as the count of
// files evaluated.
struct Timed {
    double ms;
    uint64_t evaluated;
};

// Compiles once and ends the process with status 2 on failure. A null label suppresses the
// hit-rate lines.
Timed timed_compile(const World& world, const char* label) {
    const Snapshot before = snapshot();
    const auto start = std::chrono::steady_clock::now();
    const Warned warned = detail::compile_with(world, &null_layout);
    // The clock stops before the second snapshot and the printing, so neither is in the figure.
    const double ms = ms_since(start);
    if (!warned.ok()) {
        std::fprintf(stderr, "compile_bench: %s compilation failed: %s\n", label,
                     warned.errors().front().message.to_string().c_str());
        std::exit(2);
    }
    if (label) print_hit_rates(label, before);
    return Timed{ms, misses_since(before, "eval_source")};
}

VELMO_BENCH_PROGRAM(compile_bench) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int rounds = smoke ? 1 : 7;
    const bool memo_was_on = memo::enabled();
    // Forced on because the cold, edited and unchanged figures all depend on the caches, whatever
    // the setting at entry; that setting is restored after the rounds.
    memo::set_enabled(true);

    testing::MemoryWorld world(main_file());
    world.set_file("/template.glv", template_module());
    std::vector<std::string> chapters;
    for (int c = 1; c <= kChapters; ++c) {
        chapters.push_back(chapter(c));
        world.set_file(chapter_path(c), chapters.back());
    }
    const std::string edited_path = chapter_path(7);
    // Index 6 is chapter 7, as the vector counts from 0. The reference stays valid because nothing
    // is appended to the vector after this.
    std::string& edited = chapters[6];
    // Points at the "o" of the first "Some", which is plain text, so swapping in another letter
    // keeps the length and the markup intact.
    const std::size_t at = edited.find("Some *strong") + 1;

    std::vector<double> cold, edit, unchanged, off;
    uint64_t cold_files = 0, edit_files = 0, unchanged_files = 0;
    // The order within a round matters: the cold run fills the caches that the edited run draws
    // on, and the unchanged run repeats the edited source exactly.
    for (int r = 0; r < rounds; ++r) {
        const bool report = r == rounds - 1;
        memo::clear();
        const Timed c = timed_compile(world, report ? "cold" : nullptr);
        // One character changes, a different one each round.
        edited[at] = static_cast<char>('a' + r % 26);
        world.set_file(edited_path, edited);
        const Timed e = timed_compile(world, report ? "edited" : nullptr);
        const Timed u = timed_compile(world, report ? "unchanged" : nullptr);
        memo::set_enabled(false);
        // Upper case makes this text differ from the edit just compiled: round 0 goes from "Same"
        // to "SAme". The next round's cold run starts from this text, so its lower-case letter is
        // again a real change.
        edited[at] = static_cast<char>('A' + r % 26);
        world.set_file(edited_path, edited);
        const Timed o = timed_compile(world, nullptr);
        // Has to be back on before the next round's cold run, which would otherwise leave nothing
        // for the edited run to reuse.
        memo::set_enabled(true);
        cold.push_back(c.ms);
        edit.push_back(e.ms);
        unchanged.push_back(u.ms);
        off.push_back(o.ms);
        // Overwritten each round, so the counts printed and checked are those of the last round.
        cold_files = c.evaluated;
        edit_files = e.evaluated;
        unchanged_files = u.evaluated;
    }
    memo::set_enabled(memo_was_on);

    const double c = median(cold), e = median(edit), u = median(unchanged), o = median(off);
    std::printf("compile_bench: %d chapters x %d lines, null layout, %d round%s\n", kChapters, kChapterLines, rounds,
                rounds == 1 ? "" : "s");
    std::printf("  cold      %8.2f ms  %llu files evaluated\n", c, static_cast<unsigned long long>(cold_files));
    std::printf("  edited    %8.2f ms  %5.1f %% of cold (figure <= 10 %%)  %llu files evaluated\n", e, 100 * e / c,
                static_cast<unsigned long long>(edit_files));
    std::printf("  unchanged %8.2f ms  %5.1f %% of cold (figure <= 2 %%)  %llu files evaluated\n", u, 100 * u / c,
                static_cast<unsigned long long>(unchanged_files));
    std::printf("  memo off  %8.2f ms  %5.1f %% of cold (figure >= 90 %%)\n", o, 100 * o / c);

    // The cold count is the 20 chapters plus the main file and the template. This check applies to
    // smoke runs too.
    bool ok = cold_files == kChapters + 2 && edit_files == 2 && unchanged_files == 0;
    if (!ok) std::printf("compile_bench: files evaluated differ from 22 / 2 / 0\n");
    if (smoke) return ok ? 0 : 1;
    // Ratios of medians, not medians of per-round ratios. With a cold median of 200 ms, the edit
    // may take 20 ms, the unchanged run 4 ms, and the run without memoisation must take at least
    // 180 ms.
    if (e > 0.10 * c || u > 0.02 * c || o < 0.90 * c) {
        std::printf("compile_bench: a figure is missed\n");
        ok = false;
    }
    return ok ? 0 : 1;
}

} // namespace glyve::compile_bench
