// Terminal output natively: a shell running `cat` of a 200 MB text file on
// tmpfs, through the PTY, the output reader and Base64, into a sink that
// counts the "term-data" payloads. Prints MB/s of shell output; exits 1
// below the figure.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "bench/multicall.hpp"
#include "platform/headless/headless_platform.h"

VELMO_BENCH_PROGRAM(bench_term_native) {
  constexpr std::size_t SIZE = 200u << 20;
  constexpr double FIGURE_MB_S = 100;
  std::string path = "/dev/shm/velmo-bench-term-" + std::to_string(getpid()) + ".txt";
  {
    std::string line = "the quick brown fox jumps over the lazy dog 0123456789 abcdefghijklmnopqrstuvwxyz\n";
    std::string block;
    while (block.size() < (1u << 20)) block += line;
    block.resize(1u << 20);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 2;
    for (std::size_t i = 0; i < SIZE / block.size(); ++i) std::fwrite(block.data(), 1, block.size(), f);
    std::fclose(f);
  }
  setenv("SHELL", "/bin/sh", 1);
  velmo::HeadlessPlatform platform;
  std::mutex mutex;
  std::condition_variable cv;
  std::size_t encoded = 0;
  bool done = false;
  platform.set_event_sink([&](std::string_view event, const std::string& payload) {
    std::lock_guard lock(mutex);
    if (event == "term-data") encoded += payload.size();
    if (payload.find("\"ZZ") != std::string::npos || event == "term-exit") done = true;
    cv.notify_all();
  });
  platform.run("term_start", R"({"id":0,"rows":50,"cols":200})");
  auto began = std::chrono::steady_clock::now();
  // The shell exits after cat: the reader's end marks the last byte.
  platform.run("term_write", R"({"id":0,"data":"stty -echo -opost; exec cat )" + path + R"(\n"})");
  {
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return done; });
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  platform.run("term_stop", R"({"id":0})");
  std::remove(path.c_str());
  double mb_s = SIZE / 1e6 / seconds;
  std::printf("bench_term_native: %.0f MB/s (%.2f s for 200 MB, %.0f MB of payloads; figure %.0f MB/s)\n", mb_s,
              seconds, encoded / 1e6, FIGURE_MB_S);
  return mb_s >= FIGURE_MB_S ? 0 : 1;
}
