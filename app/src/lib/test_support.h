// Fixtures for the native tests: a temporary folder removed afterwards, and
// small helpers to fill it.
#pragma once

#include <string>
#include <string_view>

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

}  // namespace velmo::testing
