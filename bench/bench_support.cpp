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
  if (!mkdtemp(base.data())) throw std::runtime_error("mkdtemp failed");
  path_ = base;
}

Fixture::~Fixture() {
  std::error_code ec;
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
  return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

int report(const char* name, double median, double limit_ms) {
  bool ok = median <= limit_ms;
  std::printf("%s: median %.2f ms (figure %g ms) %s\n", name, median, limit_ms, ok ? "ok" : "TOO SLOW");
  return ok ? 0 : 1;
}

}  // namespace velmo::bench
