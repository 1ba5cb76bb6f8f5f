// What the benchmark programs share: a temporary fixture folder and timing.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace velmo::bench {

class Fixture {
 public:
  Fixture();
  ~Fixture();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void write_file(const std::string& path, const std::string& content);

// Runs `fn` `runs` times after one warm-up run; the median in milliseconds.
double median_ms(int runs, const std::function<void()>& fn);

// The export benchmark document, about `bytes` long: sections of about 1 KB
// with prose, inline and display math, fenced code in eight languages,
// tables, lists with nested code, quotes, mermaid and indented blocks and
// footnotes with a second paragraph; every fifth section repeats an earlier
// one's code and formulas, as documents do.
std::string export_benchmark_document(std::size_t bytes);

// Prints the result line and gives the exit code: 0 within the figure.
int report(const char* name, double median, double limit_ms);

}  // namespace velmo::bench
