// Parse benchmark: builds a deterministic ~32 MB markup document (paragraphs
// with strong and emphasis, headings, lists, enums, terms, labels,
// references, links, raw blocks, embedded calls, closures, let/set/show
// rules and equations), parses it five times and prints the best rate, by
// the wall clock and by the thread's CPU time.
// Run on a Release build: build-release/bin/parse_bench [MEGABYTES]

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "glyve-syntax/src/parser.hpp"

namespace {

// A small fixed-seed generator, so every run parses the same text.
struct Rng {
    uint64_t state = 0x9e3779b97f4a7c15ull;
    uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
};

const char* const kWords[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit",
                              "sed", "do", "eiusmod", "tempor", "incididunt", "ut", "labore", "et", "dolore",
                              "magna", "aliqua", "enim", "ad", "minim", "veniam", "quis", "nostrud"};

void words(std::string& out, Rng& rng, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (i) out += ' ';
        out += kWords[rng.below(std::size(kWords))];
    }
}

void paragraph(std::string& out, Rng& rng) {
    for (int sentence = 0; sentence < 4; ++sentence) {
        words(out, rng, 4 + rng.below(6));
        switch (rng.below(8)) {
        case 0: out += " *"; words(out, rng, 2); out += "*"; break;
        case 1: out += " _"; words(out, rng, 2); out += "_"; break;
        case 2: out += " @fig-" + std::to_string(rng.below(100)); break;
        case 3: out += " https://example.org/page_(" + std::to_string(rng.below(9)) + ")"; break;
        case 4: out += " `code " + std::to_string(rng.below(9)) + "`"; break;
        case 5: out += " $x^2 + y_" + std::to_string(rng.below(9)) + "$"; break;
        case 6: out += " #emph[" ; words(out, rng, 2); out += "]"; break;
        default: out += " #link(\"https://example.org\")[site]"; break;
        }
        out += ". ";
    }
    out += "\n\n";
}

std::string document(std::size_t target) {
    Rng rng;
    std::string out;
    out.reserve(target + 4096);
    out += "#set page(paper: \"a4\", margin: 2cm)\n#set text(font: \"Libertinus Serif\", size: 11pt)\n";
    out += "#show heading: it => block(above: 1em)[#it.body]\n";
    out += "#let note(body, kind: \"info\") = box(inset: 4pt, stroke: 0.5pt)[*#kind:* #body]\n\n";
    std::size_t section = 0;
    while (out.size() < target) {
        ++section;
        out += "= Section " + std::to_string(section) + " <sec-" + std::to_string(section) + ">\n\n";
        for (int p = 0; p < 3; ++p) paragraph(out, rng);
        out += "- first item with *strong*\n- second item\n  continued below\n";
        out += "+ one\n+ two\n/ Term: a description of it\n\n";
        out += "```rust\nfn main() {\n    println!(\"hi\");\n}\n```\n\n";
        out += "#let total = range(" + std::to_string(rng.below(50)) + ").map(x => x * 2).sum()\n";
        out += "#note(kind: \"tip\")[The total is #total.]\n";
        out += "#if total > 10 [big] else [small]\n";
        out += "$ sum_(i=1)^n i = (n (n + 1)) / 2 $\n\n";
    }
    return out;
}

// The calling thread's CPU time: on a shared machine the wall clock also
// counts the time other processes held the core.
double thread_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 32;
    const std::string text = document(megabytes * 1000 * 1000);
    const double mb = static_cast<double>(text.size()) / 1e6;
    double best = 0;
    double best_cpu = 0;
    for (int run = 0; run < 5; ++run) {
        const double cpu_start = thread_cpu_seconds();
        const auto start = std::chrono::steady_clock::now();
        glyve::SyntaxNode root = glyve::parse(text);
        const auto end = std::chrono::steady_clock::now();
        const double cpu = thread_cpu_seconds() - cpu_start;
        const double seconds = std::chrono::duration<double>(end - start).count();
        std::printf("run %d: %.3f s, %.1f MB/s (cpu %.3f s, %.1f MB/s; %llu nodes)\n", run + 1, seconds, mb / seconds,
                    cpu, mb / cpu, static_cast<unsigned long long>(root.descendants()));
        best = std::max(best, mb / seconds);
        best_cpu = std::max(best_cpu, mb / cpu);
    }
    std::printf("parse: %.1f MB/s best of 5 over %.1f MB (by cpu time: %.1f MB/s)\n", best, mb, best_cpu);
    return 0;
}
