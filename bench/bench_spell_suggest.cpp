// spell_suggest through invoke_dispatch in mode both (it_IT, then en_US) with
// Debian's dictionaries, for the 200 committed misspellings of
// fixtures/misspellings.tsv (100 English, 100 Italian, one letter dropped,
// inserted or swapped): the first request (which loads both dictionaries)
// printed apart, then every word once; median and 95th percentile per
// request, figure 50 ms for the median.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/multicall.hpp"
#include "bench_support.h"
#include "lib/json_out.h"
#include "platform/headless/headless_platform.h"

VELMO_BENCH_PROGRAM(bench_spell_suggest) {
  std::ifstream in(VELMO_MISSPELLINGS);
  std::vector<std::string> words;
  for (std::string line; std::getline(in, line);) {
    auto tab = line.find('\t');
    if (tab != std::string::npos) words.push_back(line.substr(tab + 1));
  }
  if (words.size() != 200) {
    std::fprintf(stderr, "bench_spell_suggest: %s: expected 200 words, found %zu\n", VELMO_MISSPELLINGS, words.size());
    return 2;
  }
  velmo::HeadlessPlatform platform;
  auto ask = [&](const std::string& word) {
    std::string body = "{\"word\":" + velmo::json_string(word) + ",\"languages\":[\"it_IT\",\"en_US\"]}";
    auto start = std::chrono::steady_clock::now();
    velmo::CommandOutcome outcome = platform.run("spell_suggest", body);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (outcome.kind != velmo::CommandOutcome::Kind::Json || outcome.text == "[]") {
      std::fprintf(stderr, "bench_spell_suggest: %s: %s\n", word.c_str(), outcome.text.c_str());
    }
    return ms;
  };
  std::printf("first request (loads both dictionaries): %.1f ms\n", ask("perch\u00E8"));
  std::vector<double> times;
  for (const std::string& word : words) times.push_back(ask(word));
  std::sort(times.begin(), times.end());
  std::printf("200 misspellings: 95th percentile %.2f ms, slowest %.2f ms\n", times[189], times.back());
  return velmo::bench::report("bench_spell_suggest", times[100], 50);
}
