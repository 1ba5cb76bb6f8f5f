// Fixtures for the native tests: a temporary folder removed afterwards, and
// small helpers to fill it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmo::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder's canonical path (no links in it).
  const std::string& path() const { return path_; }
  // `relative` under the folder.
  std::string operator/(std::string_view relative) const;

 private:
  std::string path_;
};

void write_file(const std::string& path, std::string_view content);
std::string read_file(const std::string& path);
void make_dirs(const std::string& path);
void make_link(const std::string& target, const std::string& link);
bool exists(const std::string& path);  // without following a final link
void remove_tree(const std::string& path);

// A program found on PATH, run to its end with `input` on its standard
// input: what it wrote to standard output, and its exit status (-1 when a
// signal ended it). Standard error is the test's own.
struct ProgramRun {
  std::string out;
  int status = -1;
};
ProgramRun run_program(const std::vector<std::string>& argv, std::string_view input = {});

// The test peer (tests/support/http_peer.mjs) as a child process, serving
// `routes_json`; https with a CA made in `tls_dir` when that is given. It
// stops when this object closes its standard input.
class HttpPeer {
 public:
  HttpPeer(const std::string& script, const std::string& routes_json, const std::string& dir, bool tls);
  ~HttpPeer();
  HttpPeer(const HttpPeer&) = delete;
  HttpPeer& operator=(const HttpPeer&) = delete;

  int port() const { return port_; }
  std::string url(std::string_view path) const;
  std::string ca_file() const { return dir_ + "/ca.pem"; }
  // The peer's report lines so far ({"path", "sent", "finished"}), waiting
  // up to `wait_ms` for at least `at_least` of them.
  std::vector<std::string> reports(std::size_t at_least = 0, int wait_ms = 5000);

 private:
  std::string dir_;
  bool tls_;
  int pid_ = -1;
  int in_ = -1, out_ = -1;
  int port_ = 0;
  std::string pending_;
  std::vector<std::string> lines_;
  bool read_line(int wait_ms);
};

}  // namespace velmo::testing
