// render_html over the export benchmark document (150 KB) with its maps: a
// MathJax-sized SVG for every formula, a diagram SVG for every mermaid
// block, a highlight for every code block.
//
// - in process: the whole command through invoke_dispatch (JSON included),
//   median of 20; figure 10 ms. The page alone is printed beside it.
// - as a fresh process: `velmo-cmd --json-file F render_html` against
//   `pandoc -f gfm -t html5 -s` of the same Markdown, median of 5 each in
//   the same run; figure: velmo-cmd at least 20 times faster.
//
// The floors are printed beside them, measured in the same run: cmark-gfm's
// own parse and HTML of the document with the same extensions, in process;
// `/bin/true`, velmo-cmd answering a command that does not exist (its
// start-up) and Debian's `cmark-gfm` program on the Markdown, as fresh
// processes. The machine's load is printed before and after.
//
// `--smoke` renders a small document once in process and once through
// velmo-cmd and checks that every marker was replaced.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <nlohmann/json.hpp>

#include "bench/multicall.hpp"
#include "bench_support.h"
#include "lib/listing.h"
#include "lib/markdown.h"
#include "lib/render_html.h"
#include "lib/text.h"
#include "platform/headless/headless_platform.h"

extern char** environ;

namespace velmo::bench_render_html {

using Json = nlohmann::json;

// About the size of what MathJax writes for a short formula.
std::string formula_svg(int n) {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(3 + n % 7) +
                    ".2ex\" height=\"2.1ex\" style=\"vertical-align: -0.5ex;\" viewBox=\"0 -750 1400 950\">"
                    "<g stroke=\"currentColor\" fill=\"currentColor\" stroke-width=\"0\">";
  for (int i = 0; i < 6; ++i)
    svg += "<path data-c=\"1D44E\" d=\"M33 157Q33 258 109 349T280 441Q331 441 370 392Q386 422 416 422Q429 422 439 "
           "414T449 394Q449 381 412 234T374 68Q374 43 381 35T402 26Q411 27 422 35Q443 55 463 131Z\"/>";
  return svg + "</g></svg>";
}

std::string diagram_svg(int n) {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100%\" viewBox=\"0 0 120 " +
                    std::to_string(200 + n % 50) + "\" style=\"max-width: 120px;\"><g class=\"root\">";
  for (int i = 0; i < 30; ++i)
    svg += "<g class=\"node\"><rect x=\"0\" y=\"0\" width=\"80\" height=\"40\" rx=\"4\"/>"
           "<text x=\"40\" y=\"20\">A" + std::to_string(i) + "</text></g>";
  return svg + "</g></svg>";
}

std::string highlight(std::string_view code) {
  std::string out = "<span class=\"hl-keyword\">";
  for (char c : code) {
    if (c == '<') out += "&lt;";
    else if (c == '&') out += "&amp;";
    else if (c == '\n') out += "</span>\n<span class=\"hl-keyword\">";
    else out += c;
  }
  return out + "</span>";
}

std::string stylesheet() {
  std::string css = ":root { --bg: #ffffff; --fg: #1f2328; --muted: #59636e; --border: #d1d9e0; }\n";
  for (int i = 0; i < 40; ++i) css += ".markdown-body .rule" + std::to_string(i) + "{margin:1em 0;padding:0 1em}";
  return css;
}

// The request of an export: the document and the maps its pre-rendering fills.
Json request_for(const std::string& doc) {
  Json diagrams = Json::object(), formulas = Json::object(), highlights = Json::object();
  int n = 0;
  for (const Json& f : Json::parse(velmo::list_math_json(doc)))
    formulas[velmo::formula_key(f["display"], f["tex"].get<std::string>())] = formula_svg(n++);
  for (const Json& c : Json::parse(velmo::list_code_json(doc))) {
    std::string code = c["code"];
    highlights[velmo::code_block_key(c["lang"].get<std::string>(), code)] = highlight(code);
  }
  velmo::MarkdownTree tree = velmo::parse_markdown(doc, velmo::EXPORT_MARKDOWN_FEATURES);
  velmo::walk_markdown(tree.get(), velmo::NodeWalk::BlocksOnly, [&](cmark_node* node) {
    if (cmark_node_get_type(node) != CMARK_NODE_CODE_BLOCK) return;
    const char* info = cmark_node_get_fence_info(node);
    if (!info || !velmo::is_mermaid_info(info)) return;
    diagrams[std::string(velmo::trim_white_space(cmark_node_get_literal(node)))] = diagram_svg(n++);
  });
  return {{"markdown", doc},   {"baseDir", nullptr},     {"title", "Export benchmark"}, {"css", stylesheet()},
          {"diagrams", diagrams}, {"formulas", formulas}, {"highlights", highlights}};
}

// Runs the program to its end, its output and errors on the null device;
// its exit status (-1 when it could not run or a signal ended it) and the
// processor time it took.
int run_quietly(const std::vector<std::string>& argv, double& cpu_ms) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  auto ms = [](timeval t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  cpu_ms = ms(usage.ru_utime) + ms(usage.ru_stime);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Median wall and processor time of `runs` fresh processes. On a loaded
// machine the wall clock also counts the waits for a core.
struct ProcessTimes {
  double wall, cpu;
};
ProcessTimes process_medians(int runs, const std::vector<std::string>& argv, bool& failed) {
  std::vector<double> wall, cpu;
  for (int i = 0; i < runs; ++i) {
    double c = 0;
    auto start = std::chrono::steady_clock::now();
    failed |= run_quietly(argv, c) != 0;
    wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    cpu.push_back(c);
  }
  return {median(wall), median(cpu)};
}

double cpu_now_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

bool all_markers_replaced(const std::string& page) { return page.find("VELMO") == std::string::npos; }

// The three load averages, as `uptime` prints them.
std::string load_average() {
  std::FILE* f = std::fopen("/proc/loadavg", "r");
  if (!f) return "unknown";
  double one = 0, five = 0, fifteen = 0;
  int read = std::fscanf(f, "%lf %lf %lf", &one, &five, &fifteen);
  std::fclose(f);
  if (read != 3) return "unknown";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f, %.2f, %.2f", one, five, fifteen);
  return text;
}

// cmark-gfm alone, as its program runs it: parse with the four extensions
// and footnotes, then HTML.
void cmark_gfm_html(const std::string& doc) {
  cmark_gfm_core_extensions_ensure_registered();
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_FOOTNOTES);
  for (const char* name : {"table", "strikethrough", "autolink", "tasklist"})
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
  cmark_parser_feed(parser, doc.data(), doc.size());
  cmark_node* root = cmark_parser_finish(parser);
  char* html = cmark_render_html(root, CMARK_OPT_DEFAULT, cmark_parser_get_syntax_extensions(parser));
  std::free(html);
  cmark_node_free(root);
  cmark_parser_free(parser);
}

VELMO_BENCH_PROGRAM(bench_render_html) {
  const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
  velmo::bench::Fixture fixture;
  velmo::HeadlessPlatform platform;

  std::string doc = velmo::bench::export_benchmark_document(smoke ? 8 * 1024 : 150 * 1024);
  Json request = request_for(doc);
  std::string body = request.dump();
  std::string body_file = fixture.path() + "/request.json";
  std::string markdown_file = fixture.path() + "/doc.md";
  velmo::bench::write_file(body_file, body);
  velmo::bench::write_file(markdown_file, doc);
  std::printf("document: %zu bytes; %zu formulas, %zu diagrams, %zu highlights; request %zu bytes\n", doc.size(),
              request["formulas"].size(), request["diagrams"].size(), request["highlights"].size(), body.size());

  const std::vector<std::string> velmo_cmd = {VELMO_CMD_PATH, "--json-file", body_file, "render_html"};
  if (smoke) {
    velmo::CommandOutcome out = platform.run("render_html", body);
    bool ok = out.kind == velmo::CommandOutcome::Kind::Json && all_markers_replaced(Json::parse(out.text));
    double cpu = 0;
    ok = ok && run_quietly(velmo_cmd, cpu) == 0;
    std::printf("render_html smoke: %s\n", ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
  }

  std::printf("load average before: %s\n", load_average().c_str());
  // The request's copies are made beforehand, as the page's request arrives
  // whole: the figure is the command's, not the copy's.
  constexpr int RUNS = 20;
  std::vector<std::string> bodies(RUNS + 1, body);
  std::size_t next_body = 0;
  std::string page;
  std::vector<double> command_cpu;
  double command = velmo::bench::median_ms(RUNS, [&] {
    double c = cpu_now_ms();
    page = platform.run("render_html", std::move(bodies[next_body++])).text;
    command_cpu.push_back(cpu_now_ms() - c);
  });
  bodies.clear();
  auto diagrams = request["diagrams"].get<velmo::TextMap>();
  auto formulas = request["formulas"].get<velmo::TextMap>();
  auto highlights = request["highlights"].get<velmo::TextMap>();
  std::string css = request["css"];
  velmo::HtmlPageRequest direct{doc, nullptr, "Export benchmark", css, &diagrams, &formulas, &highlights};
  double alone = velmo::bench::median_ms(RUNS, [&] { velmo::render_markdown_html(direct); });
  double floor = velmo::bench::median_ms(RUNS, [&] { cmark_gfm_html(doc); });
  std::printf("page %zu bytes, markers all replaced: %s; processor time of the command %.2f ms; the page alone "
              "(no JSON) %.2f ms; cmark-gfm's own parse and HTML of the document %.2f ms\n",
              page.size(), all_markers_replaced(Json::parse(page)) ? "yes" : "NO", median(command_cpu), alone, floor);
  int failed = velmo::bench::report("render_html in process", command, 10);

  bool run_failed = false;
  ProcessTimes fresh = process_medians(5, velmo_cmd, run_failed);
  ProcessTimes pandoc = process_medians(5, {"pandoc", "-f", "gfm", "-t", "html5", "-s", markdown_file}, run_failed);
  double ratio = pandoc.wall / fresh.wall;
  std::printf("velmo-cmd render_html as a fresh process: median %.2f ms (processor %.2f ms); pandoc -f gfm -t html5 "
              "-s: median %.2f ms (processor %.2f ms); %.1f times faster, by processor time %.1f (figure 20) %s\n",
              fresh.wall, fresh.cpu, pandoc.wall, pandoc.cpu, ratio, pandoc.cpu / fresh.cpu,
              ratio >= 20 && !run_failed ? "ok" : "TOO SLOW");
  if (run_failed) std::printf("a run failed\n");

  bool floor_failed = false;  // what these answer is not looked at
  ProcessTimes nothing = process_medians(5, {"/bin/true"}, floor_failed);
  ProcessTimes start = process_medians(5, {VELMO_CMD_PATH, "no_such_command"}, floor_failed);
  ProcessTimes cmark = process_medians(5,
                                       {"cmark-gfm", "--extension", "table", "--extension", "strikethrough",
                                        "--extension", "autolink", "--extension", "tasklist", "--extension",
                                        "footnotes", markdown_file},
                                       floor_failed);
  std::printf("floors as fresh processes, medians of 5: /bin/true %.2f ms (processor %.2f ms); velmo-cmd's start "
              "(a command that does not exist) %.2f ms (processor %.2f ms); the cmark-gfm program on the Markdown "
              "%.2f ms (processor %.2f ms)\n",
              nothing.wall, nothing.cpu, start.wall, start.cpu, cmark.wall, cmark.cpu);
  std::printf("load average after: %s\n", load_average().c_str());
  return failed | (ratio >= 20 && !run_failed ? 0 : 1);
}

}  // namespace velmo::bench_render_html
