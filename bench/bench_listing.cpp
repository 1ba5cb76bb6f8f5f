// list_code and list_math over the export benchmark document (150 KB of
// prose with formulas, code blocks, tables, lists, quotes, footnotes and
// diagrams), each the whole command through invoke_dispatch including its
// JSON: median of 20 runs, figure 5 ms; load_pdf_settings of a stored file,
// median of 20 runs of 100, figure 0.2 ms a call.
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/multicall.hpp"
#include "bench_support.h"
#include "lib/listing.h"
#include "lib/markdown.h"
#include "platform/headless/headless_platform.h"

namespace velmo::bench_listing {

double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// On a loaded machine the wall-clock median also counts the waits for a
// core; the median processor time and the fastest run show what the
// command itself takes.
struct Spread {
  double cpu_median, fastest;
};
Spread spread_ms(int runs, const std::function<void()>& fn) {
  std::vector<double> cpu, wall;
  fn();
  for (int i = 0; i < runs; ++i) {
    double c = cpu_ms();
    auto w = std::chrono::steady_clock::now();
    fn();
    wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w).count());
    cpu.push_back(cpu_ms() - c);
  }
  std::sort(cpu.begin(), cpu.end());
  return {(cpu[runs / 2 - 1] + cpu[runs / 2]) / 2, *std::min_element(wall.begin(), wall.end())};
}

VELMO_BENCH_PROGRAM(bench_listing) {
  velmo::bench::Fixture fixture;
  setenv("XDG_CONFIG_HOME", fixture.path().c_str(), 1);
  velmo::HeadlessPlatform platform;

  std::string doc = velmo::bench::export_benchmark_document(150 * 1024);
  std::string body = nlohmann::json{{"markdown", doc}}.dump();
  std::printf("document: %zu bytes\n", doc.size());
  // What the command's share is beside the parse and the request's decoding.
  double parse = velmo::bench::median_ms(20, [&] { velmo::parse_markdown(doc, velmo::EXPORT_MARKDOWN_FEATURES); });
  double arena_parse = velmo::bench::median_ms(20, [&] {
    velmo::MarkdownArena arena;
    velmo::parse_markdown(doc, velmo::EXPORT_MARKDOWN_FEATURES, arena);
  });
  double code = velmo::bench::median_ms(20, [&] { velmo::list_code_json(doc); });
  double math = velmo::bench::median_ms(20, [&] { velmo::list_math_json(doc); });
  double decode = velmo::bench::median_ms(20, [&] { nlohmann::json parsed = nlohmann::json::parse(body); });
  std::printf(
      "parse alone %.2f ms (into an arena %.2f ms); list_code_json %.2f ms, list_math_json %.2f ms; request JSON "
      "%.2f ms\n",
      parse, arena_parse, code, math, decode);
  int failed = 0;
  for (const char* command : {"list_code", "list_math"}) {
    std::string answer;
    auto run = [&] { answer = platform.run(command, body).text; };
    double median = velmo::bench::median_ms(20, run);
    Spread spread = spread_ms(20, run);
    std::printf("%s: %zu records, %zu bytes; processor time median %.2f ms, fastest run %.2f ms\n", command,
                nlohmann::json::parse(answer).size(), answer.size(), spread.cpu_median, spread.fastest);
    failed |= velmo::bench::report(command, median, 5);
  }

  auto saved = platform.run("save_pdf_settings", R"({"settings":["letter",18.5,["a","b","c"],["d","e","f"]]})");
  std::printf("stored: %s\n", saved.text.c_str());
  double median = velmo::bench::median_ms(20, [&] {
    for (int i = 0; i < 100; ++i) platform.run("load_pdf_settings", "{}");
  });
  failed |= velmo::bench::report("load_pdf_settings", median / 100, 0.2);
  return failed;
}

}  // namespace velmo::bench_listing
