// export_pdf_bench: one PDF export of a generated 150 KB document (about 100
// A4 pages: headings, paragraphs, lists, tables, code, quotes, alerts,
// footnotes, 40 formulas and 5 diagrams with committed SVGs, 10 images).
//
//   export_pdf_bench            measure and print the figures
//   export_pdf_bench --install  install the comparison tools with apt-get
//   export_pdf_bench --in-process  the in-process exports only (for profiling)
//   export_pdf_bench --in-process --edits N  N edits of that character, each
//                               to another letter, before the unchanged export
//
// `velmo-cmd export_pdf` as a fresh process, median of 3, against what
// Debian offers for the same job, each a fresh process, median of 3:
// pandoc with xelatex, pandoc with weasyprint, and pandoc's standalone HTML
// printed by headless chromium (both steps timed). A missing tool is
// reported and skipped. In this process: the cold export, a re-export after
// a one-character edit in the middle and an unchanged re-export, with
// conversion, the parse of the generated file, compilation and PDF writing
// apart; then the edited document once more from emptied caches. Exits
// non-zero when the unchanged export, or the export from empty caches,
// writes other bytes than the edited one.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/multicall.hpp"
#include "bench_support.h"
#include "glyve-pdf/src/convert.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve/src/compile.hpp"
#include "pdf/export_driver.h"
#include "pdf/export_world.h"

extern char** environ;

namespace velmo::export_pdf_bench {

using Clock = std::chrono::steady_clock;

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A fresh process; its wall time in milliseconds, or a negative value when
// it did not run or failed.
double run_ms(const std::vector<std::string>& argv, const std::string& stdout_path = "/dev/null") {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms = ms_since(start);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

double median3(const std::function<double()>& once) {
  std::vector<double> runs;
  for (int i = 0; i < 3; ++i) {
    const double ms = once();
    if (ms < 0) return -1;
    runs.push_back(ms);
  }
  std::sort(runs.begin(), runs.end());
  return runs[1];
}

bool on_path(const char* program) {
  return run_ms({"sh", "-c", std::string("command -v ") + program + " >/dev/null"}) >= 0;
}

std::string section(int i) {
  std::string s = "## Section " + std::to_string(i) + "\n\n";
  s += "Paragraph " + std::to_string(i) +
       " has *emphasis*, **strong** text, `inline code` and a [link](https://example.org/" + std::to_string(i) +
       "). It goes on for a while so that the lines wrap and the page fills as prose does in a report; the words "
       "are plain and the sentences are of ordinary length, which is what the layout sees most.\n\n";
  s += "- item one of " + std::to_string(i) + "\n- item two\n  - nested item\n- item three\n\n";
  s += "| a | b | c |\n|---|:-:|--:|\n| 1 | 2 | 3 |\n| four | five | six |\n\n";
  s += "```python\ndef f" + std::to_string(i) + "(x):\n    return x * " + std::to_string(i) + "\n```\n\n";
  s += "> A quote in section " + std::to_string(i) + ".\n\n";
  if (i % 4 == 0) s += "> [!NOTE]\n> An alert body.\n\n";
  s += "A note here[^n" + std::to_string(i) + "].\n\n[^n" + std::to_string(i) + "]: The footnote text.\n\n";
  return s;
}

struct Document {
  std::string markdown;
  nlohmann::json formulas = nlohmann::json::object();
  nlohmann::json diagrams = nlohmann::json::object();
};

Document generate(const std::string& formula_svg, const std::string& diagram_svg) {
  Document d;
  for (int i = 0; d.markdown.size() < 150'000; ++i) {
    d.markdown += section(i);
    if (i < 40) {
      const std::string tex = "x_{" + std::to_string(i) + "} + y";
      d.markdown += "Inline $" + tex + "$ formula.\n\n";
      d.formulas["i:" + tex] = formula_svg;
    }
    if (i < 5) {
      const std::string code = "graph TD\n  A" + std::to_string(i) + " --> B";
      d.markdown += "```mermaid\n" + code + "\n```\n\n";
      d.diagrams[code] = diagram_svg;
    }
    if (i < 10) d.markdown += std::string("![image](images/") + (i % 2 ? "alpha.png" : "rotated.jpg") + ")\n\n";
  }
  return d;
}

VELMO_BENCH_PROGRAM(export_pdf_bench) {
  if (argc > 1 && std::string(argv[1]) == "--install") {
    return std::system(
               "apt-get install -y pandoc texlive-xetex lmodern texlive-latex-recommended "
               "texlive-fonts-recommended weasyprint chromium") == 0 ? 0 : 1;
  }
  velmo::bench::Fixture fixture;
  const std::string dir = fixture.path();
  Document doc = generate(read_all(VELMO_BENCH_FORMULA), read_all(VELMO_BENCH_DIAGRAM));
  velmo::PdfExportOptions options;
  options.paper = "a4";
  options.margin_mm = 22;
  options.header = {"", "", "{title}"};
  options.footer = {"", "{page} / {pages}", ""};
  options.title = "Benchmark";
  options.base_dir = VELMO_BENCH_IMAGES;
  for (auto& [k, v] : doc.formulas.items()) options.formulas[k] = v.get<std::string>();
  for (auto& [k, v] : doc.diagrams.items()) options.diagrams[k] = v.get<std::string>();

  // In this process: cold, edited, unchanged.
  std::string last_pdf;
  glyve::memo::Stats memo_before = glyve::memo::stats();
  auto in_process = [&](const std::string& markdown) {
    velmo::ExportContext ctx;
    auto t0 = Clock::now();
    std::string text = velmo::export_main_text(markdown, options, ctx);
    const double convert = ms_since(t0);
    // The generated main file is parsed afresh by every export, as the
    // export command does: part of the export's time.
    const auto tp = Clock::now();
    velmo::ExportWorld::Files files;
    for (auto& f : ctx.files) files.emplace(f.name, glyve::Bytes::from_vector(std::move(f.bytes)));
    velmo::ExportWorld world(glyve::source_new(velmo::export_main_id(), glyve::Str(std::move(text))),
                             std::move(files));
    const double parse = ms_since(tp);
    auto t1 = Clock::now();
    glyve::Warned compiled = glyve::compile(world);
    const double compile = ms_since(t1);
    double write = 0;
    if (compiled.ok()) {
      auto t2 = Clock::now();
      auto pdf = glyve::pdf_from_document_kept(compiled.document_ref(), glyve::PdfOptions{});
      write = ms_since(t2);
      last_pdf = pdf ? std::move(pdf).value() : std::string();
    }
    std::printf("  convert %.1f ms, parse %.1f ms, compile %.1f ms, write %.1f ms%s\n", convert, parse, compile,
                write, compiled.ok() ? "" : " (compile failed)");
    // What the caches did, counted since the previous export.
    const glyve::memo::Stats now = glyve::memo::stats();
    std::printf("  memo: %llu hits, %llu misses, %llu failed validations; %zu entries, %.0f MB\n",
                static_cast<unsigned long long>(now.hits - memo_before.hits),
                static_cast<unsigned long long>(now.misses - memo_before.misses),
                static_cast<unsigned long long>(now.failed_validations - memo_before.failed_validations),
                now.entries, now.weight / 1e6);
    memo_before = now;
    return convert + parse + compile + write;
  };
  std::printf("document: %zu bytes, 40 formulas, 5 diagrams, 10 images\n", doc.markdown.size());
  std::printf("cold export:\n");
  const double cold = in_process(doc.markdown);
  std::string edited = doc.markdown;
  const std::size_t middle = edited.find("Paragraph", edited.size() / 2) + 1;
  edited[middle] = edited[middle] == 'a' ? 'e' : 'a';
  std::printf("one-character edit:\n");
  const double edit = in_process(edited);
  // More edits, for profiling: a sequence of distinct letters, so that none
  // is a document the caches have seen.
  const int edits = argc > 3 && std::string(argv[2]) == "--edits" ? std::atoi(argv[3]) : 1;
  for (int i = 1; i < edits; ++i) {
    edited[middle] = static_cast<char>('b' + i % 20);
    in_process(edited);
  }
  const std::string edited_pdf = last_pdf;
  std::printf("unchanged:\n");
  const double unchanged = in_process(edited);
  // Nothing of the file may depend on what the caches held before.
  const bool same_again = !last_pdf.empty() && last_pdf == edited_pdf;
  std::printf("unchanged export: %s\n", same_again ? "the same bytes" : "OTHER BYTES");
  std::printf("edit %.1f %% of cold (figure 10 %%), unchanged %.1f %% (figure 5 %%)\n", 100 * edit / cold,
              100 * unchanged / cold);
  // Nor on what the edits reused: the edited document exported with every
  // cache emptied gives the same file.
  glyve::memo::clear();
  std::printf("edited, caches emptied:\n");
  in_process(edited);
  const bool same_fresh = !last_pdf.empty() && last_pdf == edited_pdf;
  std::printf("edited export against one from empty caches: %s\n", same_fresh ? "the same bytes" : "OTHER BYTES");
  if (!same_again || !same_fresh) return 1;
  if (argc > 1 && std::string(argv[1]) == "--in-process") return 0;

  // Fresh processes.
  const std::string md = dir + "/doc.md";
  velmo::bench::write_file(md, doc.markdown);
  const std::string request = dir + "/request.json";
  velmo::bench::write_file(
      request, nlohmann::json{{"path", dir + "/out.pdf"},
                              {"markdown", doc.markdown},
                              {"options", {{"paper", "a4"}, {"marginMm", 22}, {"header", {"", "", "{title}"}},
                                           {"footer", {"", "{page} / {pages}", ""}}, {"title", "Benchmark"},
                                           {"date", ""}, {"baseDir", VELMO_BENCH_IMAGES},
                                           {"formulas", doc.formulas}, {"diagrams", doc.diagrams}}}}
                   .dump());
  const double velmo_ms = median3([&] { return run_ms({VELMO_CMD_PATH, "--json-file", request, "export_pdf"}); });
  std::printf("velmo-cmd export_pdf: %.0f ms\n", velmo_ms);

  struct Tool {
    const char* name;
    const char* program;
    std::function<double()> once;
  };
  const std::string html = dir + "/doc.html";
  // The images beside the document, as velmo's base folder gives them; the
  // HTML carries them inside, so that chromium prints them too.
  const std::string resources = std::string("--resource-path=") + VELMO_BENCH_IMAGES;
  std::vector<Tool> tools = {
      {"pandoc + xelatex", "xelatex",
       [&] { return run_ms({"pandoc", "-f", "gfm+tex_math_dollars", resources, "--pdf-engine=xelatex", md, "-o", dir + "/x.pdf"}); }},
      {"pandoc + weasyprint", "weasyprint",
       [&] { return run_ms({"pandoc", "-f", "gfm+tex_math_dollars", resources, "--pdf-engine=weasyprint", md, "-o", dir + "/w.pdf"}); }},
      {"pandoc html + chromium", "chromium", [&] {
         const double a = run_ms({"pandoc", "-f", "gfm+tex_math_dollars", resources, "-s", "--self-contained", md, "-o", html});
         if (a < 0) return a;
         const double b = run_ms({"chromium", "--headless", "--disable-gpu", "--no-sandbox",
                                  "--print-to-pdf=" + dir + "/c.pdf", html});
         return b < 0 ? b : a + b;
       }}};
  double fastest = -1;
  for (const Tool& tool : tools) {
    if (!on_path("pandoc") || !on_path(tool.program)) {
      std::printf("%s: not installed, skipped (export_pdf_bench --install)\n", tool.name);
      continue;
    }
    const double ms = median3(tool.once);
    if (ms < 0) {
      std::printf("%s: failed, skipped\n", tool.name);
      continue;
    }
    std::printf("%s: %.0f ms (%.1f× velmo)\n", tool.name, ms, ms / velmo_ms);
    if (fastest < 0 || ms < fastest) fastest = ms;
  }
  if (fastest > 0) std::printf("fastest comparison / velmo: %.1f× (figure 15×)\n", fastest / velmo_ms);
  return 0;
}

}  // namespace velmo::export_pdf_bench
