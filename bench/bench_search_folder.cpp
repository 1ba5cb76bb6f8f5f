// search_folder over 20,000 Markdown files of about 4 KB in 200 folders over
// four levels, case-insensitive, about 300 matching lines, warm cache:
// median of 5 runs, figure 1.5 s.
#include <sys/stat.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/multicall.hpp"
#include "bench_support.h"
#include "platform/headless/headless_platform.h"

VELMO_BENCH_PROGRAM(bench_search_folder) {
  velmo::bench::Fixture fixture;
  // 4 + 16 + 60 + 120 = 200 folders, four levels deep.
  std::vector<std::string> folders;
  std::vector<std::string> level{fixture.path()};
  for (int fanout : {4, 4, 4, 2}) {
    std::vector<std::string> next;
    for (const std::string& parent : level) {
      for (int i = 0; i < fanout && folders.size() + next.size() < 200; ++i) {
        next.push_back(parent + "/Folder " + std::to_string(i));
        mkdir(next.back().c_str(), 0755);
      }
    }
    folders.insert(folders.end(), next.begin(), next.end());
    level = next;
  }

  std::mt19937 rng(42);
  const char* words[] = {"the", "editor", "keeps", "Markdown", "notes", "folder", "search", "line", "text",
                         "Quick", "brown", "fox", "jumps", "over", "lazy", "dog", "caf\u00E9", "na\u00EFve"};
  int matches = 0;
  const int files = 20'000;
  for (int f = 0; f < files; ++f) {
    std::string text;
    // One file in ten holds non-ASCII words, the rest plain ASCII.
    std::size_t word_count = f % 10 == 0 ? std::size(words) : std::size(words) - 2;
    while (text.size() < 4000) {
      for (int w = 0; w < 10; ++w) {
        text += words[rng() % word_count];
        text += ' ';
      }
      // About 300 of the ~1,300,000 lines hold the searched word.
      if (rng() % 4300 == 0) {
        text += "QuOkKa ";
        ++matches;
      }
      text += "\n";
    }
    const std::string& folder = folders[static_cast<std::size_t>(f) % folders.size()];
    velmo::bench::write_file(folder + "/note " + std::to_string(f) + ".md", text);
  }
  std::printf("%zu folders, %d files, %d matching lines\n", folders.size(), files, matches);

  velmo::HeadlessPlatform platform;
  std::string body = "{\"root\":\"" + fixture.path() + "\",\"query\":\"quokka\",\"caseSensitive\":false}";
  std::size_t size = 0;
  double median = velmo::bench::median_ms(5, [&] { size = platform.run("search_folder", body).text.size(); });
  std::printf("answer: %zu bytes\n", size);
  return velmo::bench::report("bench_search_folder", median, 1500);
}
