/*
 * Decides whether a path may be used by splitting it into components and testing those.
 * ensure_path_allowed applies the extension and folder tests first to the text as received, then
 * to what realpath makes of it, or, when the path does not resolve but its folder does, to that
 * folder joined with the name. The views handed out by components and path_file_name point into
 * the caller's string, which must outlive them.
 */
#include "path_guard.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "text.h"

namespace velmo {

namespace {

enum class Part { Root, CurDir, Parent, Name };

struct Component {
  Part kind;
  std::string_view text;
};

// The components of a path by the system's rules: "/" separates; empty
// components and "." components after the first are dropped.
std::vector<Component> components(std::string_view path) {
  std::vector<Component> out;
  std::size_t i = 0;
  if (!path.empty() && path[0] == '/') {
    out.push_back({Part::Root, path.substr(0, 1)});
    i = 1;
  }
  // The bound is inclusive since i equals the size after a trailing slash or for an empty path;
  // that round reads an empty component and drops it. For "/a/b" the rounds start at 1 and 3, and
  // i = 5 ends the loop.
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view c = path.substr(i, j - i);
    if (c == ".") {
      // "./a" keeps its dot, while "/./a" loses it because Root is already in the list.
      if (out.empty()) out.push_back({Part::CurDir, c});
    } else if (c == "..") {
      out.push_back({Part::Parent, c});
    } else if (!c.empty()) {
      out.push_back({Part::Name, c});
    }
    i = j + 1;
  }
  return out;
}

std::optional<std::string> canonical(const std::string& path) {
  // Given a null buffer, realpath allocates the result with malloc, so it must go back through
  // free. It fails when a component does not exist.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

// The path without its last component, or nothing when only the root (or
// nothing) remains to take away.
std::optional<std::string> parent_path(std::string_view path) {
  auto parts = components(path);
  if (parts.empty() || parts.back().kind == Part::Root) return std::nullopt;
  parts.pop_back();
  std::string out;
  for (const Component& c : parts) {
    if (c.kind == Part::Root) {
      out += '/';
      continue;
    }
    // The root has already added its slash, so "/a/b" gives "/a" and not "//a".
    if (!out.empty() && out.back() != '/') out += '/';
    out += c.text;
  }
  return out;
}

bool passes(std::string_view path, const std::optional<Extensions>& extensions) {
  // No list skips this test, whereas an empty list refuses every path.
  if (extensions && !has_allowed_extension(path, *extensions)) return false;
  return !is_sensitive_path(path);
}

std::string refusal(const std::string& path) {
  return path + ": path not allowed";
}

}  // namespace

std::string_view path_file_name(std::string_view path) {
  auto parts = components(path);
  if (parts.empty() || parts.back().kind != Part::Name) return {};
  return parts.back().text;
}

std::string_view file_name_extension(std::string_view name, bool& has) {
  std::size_t dot = name.rfind('.');
  has = dot != std::string_view::npos && dot != 0;
  if (!has) return {};
  return name.substr(dot + 1);
}

bool has_allowed_extension(std::string_view path, Extensions extensions) {
  std::string_view name = path_file_name(path);
  if (name.empty()) return false;
  bool has = false;
  std::string_view ext = file_name_extension(name, has);
  if (!has || !is_valid_utf8(ext)) return false;
  for (std::string_view allowed : extensions)
    if (ascii_iequals(ext, allowed)) return true;
  return false;
}

bool is_sensitive_path(std::string_view path) {
  for (const Component& c : components(path)) {
    if (c.kind != Part::Name || !is_valid_utf8(c.text)) continue;
    for (std::string_view folder : SENSITIVE_FOLDERS)
      if (ascii_iequals(c.text, folder)) return true;
  }
  return false;
}

std::string join_path(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

std::optional<std::string> ensure_path_allowed(const std::string& path, std::optional<Extensions> extensions) {
  // A NUL byte would end the path early in every system call, so what the
  // system sees would not be what was checked.
  if (path.empty() || path.find('\0') != std::string::npos) return refusal(path);
  if (path[0] != '/') return refusal(path);
  if (!passes(path, extensions)) return refusal(path);

  if (auto resolved = canonical(path)) {
    if (!passes(*resolved, extensions)) return refusal(path);
    return std::nullopt;
  }
  struct stat st;
  // lstat looks at the link itself, so a link whose target is missing is still found here although
  // realpath failed.
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return refusal(path);
  if (auto parent = parent_path(path)) {
    if (auto resolved_parent = canonical(*parent)) {
      std::string_view name = path_file_name(path);
      // The name is empty when the path ends in "..".
      std::string joined = name.empty() ? *resolved_parent : join_path(*resolved_parent, name);
      if (!passes(joined, extensions)) return refusal(path);
    }
  }
  return std::nullopt;
}

}  // namespace velmo
