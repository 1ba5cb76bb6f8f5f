/*
 * Sets up a benchmark's input on disk or in memory, times a callable and turns its median into an
 * exit code. A Fixture owns its folder for its lifetime, so it must outlive the runs that read
 * from it. Timing and verdict are separate steps: median_ms gives a number and report compares it
 * with the limit.
 */
#include "bench_support.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace velmo::bench {

Fixture::Fixture() {
  std::string base = std::filesystem::temp_directory_path().string() + "/velmo-bench-XXXXXX";
  // mkdtemp overwrites the six X's in place, so path_ is taken only afterwards.
  if (!mkdtemp(base.data())) throw std::runtime_error("mkdtemp failed");
  path_ = base;
}

Fixture::~Fixture() {
  std::error_code ec;
  // With ec, a file system error while deleting doesn't throw out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

double median_ms(int runs, const std::function<void()>& fn) {
  fn();
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    fn();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  std::size_t n = times.size();
  // An even count averages the middle two: 20 runs give times[9] and times[10]. runs must be at
  // least 1.
  return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

std::string export_benchmark_document(std::size_t bytes) {
  const char* langs[] = {"python", "cpp", "sql", "js", "rust", "haskell", "go", "bash"};
  std::string doc = "# Export benchmark\n\n";
  char buf[2048];
  // The size is checked before each section, so the document ends on a whole one, usually a little
  // past bytes.
  for (int i = 0; doc.size() < bytes; ++i) {
    // i = 4 gives n = 1, repeating section 1's formulas and fenced code; footnote labels keep i
    // and stay unique.
    int n = i % 5 == 4 ? i - 3 : i;
    std::snprintf(buf, sizeof buf,
                  "## Section %d\n\n"
                  "Some *prose* with **emphasis**, a [link](https://example.org/%d) and inline math $a_{%d} + b^2$ "
                  "that runs over\na soft line break, `code with $dollars$`, and a footnote[^f%d].\n\n"
                  "$$\n\\sum_{k=0}^{%d} \\frac{k^2}{%d + 1}\n$$\n\n"
                  "```%s\nfn section_%d(x) {\n    return x * %d; // comment\n}\n```\n\n"
                  "| column | value |\n|---|---|\n| $x_%d$ | %d |\n| plain | text |\n\n"
                  "- item one with $\\alpha_%d$\n- item two\n  ```%s\n  nested %d\n  ```\n\n"
                  "> A quote with $\\beta$ and text.\n\n"
                  "```mermaid\ngraph TD\n  A%d --> B%d\n```\n\n"
                  "    indented code %d\n\n"
                  "[^f%d]: The note with $\\gamma_%d$.\n\n    Its second paragraph with $\\delta$.\n\n",
                  i, i, n, i, n, n, langs[n % 8], n, n, n, n, n, langs[(n + 3) % 8], n, i, i, i, i, n);
    doc += buf;
  }
  return doc;
}

int report(const char* name, double median, double limit_ms) {
  bool ok = median <= limit_ms;
  std::printf("%s: median %.2f ms (figure %g ms) %s\n", name, median, limit_ms, ok ? "ok" : "TOO SLOW");
  return ok ? 0 : 1;
}

}  // namespace velmo::bench
