// list_dir of a folder of 10,000 entries, the whole command through
// invoke_dispatch including its JSON: median of 20 runs, figure 30 ms.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "bench/multicall.hpp"
#include "bench_support.h"
#include "platform/headless/headless_platform.h"

VELMO_BENCH_PROGRAM(bench_list_dir) {
  velmo::bench::Fixture fixture;
  const std::string& d = fixture.path();
  const char* stems[] = {"Notes", "draft", "\u00C9t\u00E9", "\u0391\u03A3", "r\u00E9sum\u00E9", "Zebra", "\u65E5\u8A18"};
  char name[128];
  // 7 and 3 share no factor, so each stem gets both extension cases: "Notes" is .MD at i = 0 and
  // .md at i = 7. The index keeps the names distinct.
  for (int i = 0; i < 6000; ++i) {
    std::snprintf(name, sizeof name, "/%s %d.%s", stems[i % 7], i, i % 3 == 0 ? "MD" : "md");
    velmo::bench::write_file(d + name, "");
  }
  for (int i = 0; i < 1000; ++i) {
    std::snprintf(name, sizeof name, "/%s folder %d", stems[i % 7], i);
    mkdir((d + name).c_str(), 0755);
  }
  const char* others[] = {"png", "pdf", "docx"};
  // These reuse the stems and numbers of the first Markdown files, so such a pair differs only in
  // its extension, as "Notes 0.MD" and "Notes 0.png".
  for (int i = 0; i < 3000; ++i) {
    std::snprintf(name, sizeof name, "/%s %d.%s", stems[i % 7], i, others[i % 3]);
    velmo::bench::write_file(d + name, "");
  }

  velmo::HeadlessPlatform platform;
  // The path goes into the JSON unescaped, so it must hold no quote or backslash.
  std::string body = "{\"path\":\"" + d + "\"}";
  std::size_t size = 0;
  double median = velmo::bench::median_ms(20, [&] {
    auto out = platform.run("list_dir", body);
    size = out.text.size();
  });
  std::printf("answer: %zu bytes\n", size);
  return velmo::bench::report("bench_list_dir", median, 30);
}
