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

// Prints the result line and gives the exit code: 0 within the figure.
int report(const char* name, double median, double limit_ms);

}  // namespace velmo::bench
