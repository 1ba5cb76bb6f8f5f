// velmo-cmd: runs one command through the dispatcher without a window.
//
//   velmo-cmd [--arg TEXT]... [--header NAME=VALUE]... [--body-file FILE] [--json-file FILE] [--out FILE]
//             [--resources DIR] COMMAND [JSON]
//
// The body is JSON (`{}` when omitted), the JSON text of --json-file (for
// bodies beyond the system's limit on one argument) or, with --body-file,
// the file's raw bytes. --arg gives the start-up arguments (what `initial_file` reads).
// Prints the JSON result (exit 0), the raw bytes (to --out, else stdout) or
// the error as a JSON string (exit 1). Events go to stderr as
// "event NAME PAYLOAD". Usage errors exit 2.
//
// --resources names the application's resources folder (by default
// "../share/velmo" beside the executable's folder, when it exists).
//
// The two PDF commands (export_pdf, print_pdf) run in velmo-cmd-pdf, this
// driver with the PDF engine, which velmo-cmd finds beside itself and runs
// in its place with the same arguments: the engine's libraries (fonts,
// images, PDF and their TLS stack, some thirty) were most of what the
// dynamic loader did at every start, and no other command uses them.
//
// Test builds also take --now MS: the platform's clock then stands at MS
// milliseconds after the epoch (negative: before it) for this one call; and
// --ca-file FILE, a CA that HTTPS transfers trust besides the stored roots;
// and --opener PROG, the program `print_pdf` opens its file with.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/clock.h"
#include "lib/http_client.h"
#include "lib/json_out.h"
#include "platform/headless/headless_platform.h"
#ifdef VELMO_CMD_WITH_PDF
#include "pdf/pdf_commands.h"
#endif

namespace {

[[noreturn]] void usage(const char* problem) {
  std::fprintf(stderr, "velmo-cmd: %s\n", problem);
  std::fprintf(stderr,
               "usage: velmo-cmd [--arg TEXT]... [--header NAME=VALUE]... [--body-file FILE] [--json-file FILE] "
               "[--out FILE] [--resources DIR] COMMAND [JSON]\n");
  std::exit(2);
}

#ifdef VELMO_TEST_HOOKS
constexpr std::int64_t MAX_NOW_MS = 9'000'000'000'000;  // about the year 2255
#endif

bool write_all(std::FILE* f, const void* data, std::size_t size) {
  return std::fwrite(data, 1, size, f) == size && std::fflush(f) == 0;
}

// Leaves without running static destructors: tasks still running on the
// runtime's threads must not see the process's objects torn down under them.
[[noreturn]] void finish(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

#ifndef VELMO_CMD_WITH_PDF
bool is_pdf_command(std::string_view name) { return name == "export_pdf" || name == "print_pdf"; }

// Runs velmo-cmd-pdf, from this program's folder, in this process.
[[noreturn]] void run_pdf_driver(char** argv) {
  std::string program(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", program.data(), program.size());
  program.resize(n > 0 && static_cast<std::size_t>(n) < program.size() ? static_cast<std::size_t>(n) : 0);
  program = program.substr(0, program.rfind('/') + 1) + VELMO_CMD_PDF_PROGRAM;
  std::fflush(stdout);
  std::fflush(stderr);
  ::execv(program.c_str(), argv);
  std::fprintf(stderr, "velmo-cmd: %s: %s\n", program.c_str(), std::strerror(errno));
  std::exit(2);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> startup_args;
  std::map<std::string, std::string> headers;
  const char* body_file = nullptr;
  const char* json_file = nullptr;
  const char* out_file = nullptr;
  const char* resources = nullptr;
  std::vector<std::string> positional;
  std::optional<std::int64_t> now_ms;
  std::string opener;

  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* option) -> const char* {
      if (i + 1 >= argc) usage((std::string(option) + " needs a value").c_str());
      return argv[++i];
    };
    if (!positional.empty()) {
      positional.push_back(a);
    } else if (a == "--arg") {
      startup_args.push_back(value("--arg"));
    } else if (a == "--header") {
      std::string h = value("--header");
      auto eq = h.find('=');
      if (eq == std::string::npos || eq == 0) usage("--header wants NAME=VALUE");
      std::string name = h.substr(0, eq);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      headers[name] = h.substr(eq + 1);
    } else if (a == "--body-file") {
      body_file = value("--body-file");
    } else if (a == "--json-file") {
      json_file = value("--json-file");
    } else if (a == "--out") {
      out_file = value("--out");
    } else if (a == "--resources") {
      resources = value("--resources");
#ifdef VELMO_TEST_HOOKS
    } else if (a == "--now") {
      std::string_view text = value("--now");
      std::int64_t ms = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
      // The clock counts nanoseconds: keep well inside what it can hold.
      if (text.empty() || ec != std::errc() || end != text.data() + text.size() || ms > MAX_NOW_MS || ms < -MAX_NOW_MS)
        usage("--now wants milliseconds since the epoch");
      now_ms = ms;
    } else if (a == "--ca-file") {
      velmo::set_test_ca_file(value("--ca-file"));
    } else if (a == "--opener") {
      opener = value("--opener");
#endif
    } else if (a == "--") {
      if (i + 1 < argc) positional.push_back(argv[++i]);
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      usage(("unknown option " + a).c_str());
    } else {
      positional.push_back(a);
    }
  }
  if (positional.empty()) usage("no command given");
  if (positional.size() > 2) usage("too many arguments");
  if ((positional.size() == 2) + (body_file != nullptr) + (json_file != nullptr) > 1)
    usage("give one of JSON, --json-file and --body-file");
#ifndef VELMO_CMD_WITH_PDF
  if (is_pdf_command(positional[0])) run_pdf_driver(argv);
#endif

  velmo::RequestBody body = velmo::JsonBody{positional.size() == 2 ? positional[1] : "{}"};
  for (const char* file : {body_file, json_file}) {
    if (!file) continue;
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
      std::fprintf(stderr, "velmo-cmd: %s: %s\n", file, std::strerror(errno));
      std::exit(2);
    }
    // Read in one piece: a body of megabytes grown step by step was fresh
    // pages at every step.
    std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (file == json_file) {
      body = velmo::JsonBody{std::move(bytes)};
    } else {
      body = velmo::RawBody(bytes.begin(), bytes.end());
    }
  }

#ifdef VELMO_CMD_WITH_PDF
  velmo::install_pdf_commands(std::move(opener));
#endif
  velmo::HeadlessPlatform platform(std::move(startup_args));
  if (resources) platform.set_resource_folder(resources);
  if (now_ms)
    platform.set_clock_for_testing(std::make_unique<velmo::FixedClock>(velmo::wall_time_from_milliseconds(*now_ms)));
  velmo::CommandOutcome outcome = platform.run(positional[0], std::move(body), std::move(headers));

  using Kind = velmo::CommandOutcome::Kind;
  switch (outcome.kind) {
    case Kind::Json:
      outcome.text += '\n';
      if (!write_all(stdout, outcome.text.data(), outcome.text.size())) finish(1);
      finish(0);
    case Kind::Bytes: {
      std::FILE* f = stdout;
      if (out_file) {
        f = std::fopen(out_file, "wb");
        if (!f) {
          std::fprintf(stderr, "velmo-cmd: %s: %s\n", out_file, std::strerror(errno));
          finish(1);
        }
      }
      bool ok = write_all(f, outcome.bytes.data(), outcome.bytes.size());
      if (out_file) ok = std::fclose(f) == 0 && ok;
      finish(ok ? 0 : 1);
    }
    case Kind::Error:
    case Kind::NotFound: {
      std::string line = velmo::json_string(outcome.text);
      line += '\n';
      write_all(stdout, line.data(), line.size());
      finish(1);
    }
  }
  finish(1);
}
