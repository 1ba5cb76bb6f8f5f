// Highlighting throughput: 10,000 lines each of Python and JSON through the
// built-in definitions and Glyve Light, on one thread, parse and style
// together. Prints lines per second for each and fails when either is under
// 10,000. Then the raw element's highlighting of the Python text, twice: the
// repeated call is a memo hit and must take at most 1 ms. `--smoke` runs 200
// lines of each and checks only that the pieces cover the text.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-library/src/foundations/raw_elem.hpp"
#include "glyve-library/src/text/raw/builtin.hpp"
#include "glyve-library/src/text/raw/highlight.hpp"

namespace glyve::highlight_bench {

std::vector<std::string> python_lines(std::size_t n) {
    static const char* block[] = {
        "import os",
        "",
        "@dataclass",
        "class Point(Base):",
        "    \"\"\"A point in the plane.\"\"\"",
        "    def __init__(self, x: float, y: float = 0.0) -> None:",
        "        self.x = x  # horizontal",
        "        self.y = y",
        "    def norm(self):",
        "        return (self.x ** 2 + self.y ** 2) ** 0.5 if self.x else abs(self.y)",
        "for i in range(10):",
        "    print(f'{i}: {Point(i, 2 * i).norm():.3f}', end=\"\\n\")",
    };
    std::vector<std::string> out;
    for (std::size_t i = 0; out.size() < n; ++i) out.emplace_back(block[i % std::size(block)]);
    return out;
}

std::vector<std::string> json_lines(std::size_t n) {
    std::vector<std::string> out{"["};
    while (out.size() + 1 < n) {
        out.emplace_back("  {\"id\": " + std::to_string(out.size()) + ", \"name\": \"item\\u0041\", \"tags\": [\"a\", \"b\"],");
        out.emplace_back("   \"price\": 12.5e-1, \"active\": true, \"parent\": null},");
    }
    out.emplace_back("]");
    return out;
}

// Lines per second; false when the pieces do not cover a line.
bool run(const char* token, const std::vector<std::string>& lines, double& per_second) {
    const glyve::hl::SyntaxSetPtr& set = glyve::raw_builtin_syntaxes();
    const auto start = std::chrono::steady_clock::now();
    glyve::hl::ParseState state(set, *set->find_by_token(token));
    glyve::hl::Highlighter h(glyve::raw_default_theme());
    glyve::hl::ScopeStack stack;
    std::size_t bytes = 0;
    for (const std::string& line : lines) {
        auto ops = state.parse_line(line);
        if (!ops) return false;
        std::size_t covered = 0;
        for (const auto& piece : glyve::hl::highlight_line(h, stack, line, *ops)) covered += piece.second.size();
        if (covered != line.size()) return false;
        bytes += covered;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    per_second = static_cast<double>(lines.size()) / seconds;
    std::printf("%-6s %zu lines, %zu bytes in %.3f s: %.0f lines/s\n", token, lines.size(), bytes, seconds, per_second);
    return true;
}

VELMO_BENCH_PROGRAM(highlight_bench) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const std::size_t n = smoke ? 200 : 10000;
    glyve::raw_builtin_syntaxes();
    double py = 0, json = 0;
    if (!run("py", python_lines(n), py) || !run("json", json_lines(n), json)) {
        std::printf("pieces do not cover the text\n");
        return 1;
    }
    std::string text;
    for (const std::string& line : python_lines(n)) text += line + "\n";
    glyve::RawElem::Fields fields{.text = glyve::Str(text)};
    fields.lang = glyve::RawLang(glyve::Str("py"));
    const glyve::Content raw = glyve::content_new<glyve::RawElem>(std::move(fields));
    glyve::RawHighlightOptions options;
    options.theme = &glyve::raw_default_theme();
    const auto cold_start = std::chrono::steady_clock::now();
    const std::size_t cold_lines = glyve::highlight_raw(raw, glyve::StyleChain(), options).size();
    const auto hit_start = std::chrono::steady_clock::now();
    const std::size_t hit_lines = glyve::highlight_raw(raw, glyve::StyleChain(), options).size();
    const auto hit_end = std::chrono::steady_clock::now();
    const double cold_ms = std::chrono::duration<double, std::milli>(hit_start - cold_start).count();
    const double hit_ms = std::chrono::duration<double, std::milli>(hit_end - hit_start).count();
    std::printf("raw    %zu lines: first call %.1f ms, repeated call %.3f ms\n", cold_lines, cold_ms, hit_ms);
    if (cold_lines != hit_lines) return 1;
    if (smoke) return 0;
    const bool ok = py >= 10000 && json >= 10000 && hit_ms <= 1.0;
    std::printf("%s (figures: at least 10000 lines/s each, a repeated call at most 1 ms)\n", ok ? "ok" : "too slow");
    return ok ? 0 : 1;
}

} // namespace glyve::highlight_bench
