// The path guard: every path the page sends passes it before a command
// touches the file system.
//
// Allowed are absolute paths only, with an extension from the command's list
// (when it has one), and with no component naming a folder where users keep
// credentials or private settings (SENSITIVE_FOLDERS). The same tests run
// again on the canonical form, so a link or a ".." cannot lead out of what
// the plain text allowed; a dangling link is refused; a path that does not
// exist yet is tested as its canonical folder joined with its name. Every
// refusal reads "{path}: path not allowed" with the path as received. The
// guard only decides; the command then uses the path as received. It reads
// metadata only, and nothing holds the file between the check and its use.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmo {

inline constexpr std::array<std::string_view, 3> MARKDOWN_EXTENSIONS = {"md", "markdown", "txt"};
inline constexpr std::array<std::string_view, 4> WRITABLE_EXTENSIONS = {"md", "markdown", "txt", "html"};
inline constexpr std::array<std::string_view, 9> SENSITIVE_FOLDERS = {
    ".aws", ".ssh", ".kube", ".local", ".gnupg", ".config", ".mozilla", ".thunderbird", ".password-store"};

using Extensions = std::span<const std::string_view>;

// Nothing when allowed; else "{path}: path not allowed". Without
// `extensions`, no extension test is made.
std::optional<std::string> ensure_path_allowed(const std::string& path, std::optional<Extensions> extensions);

bool has_allowed_extension(std::string_view path, Extensions extensions);
bool is_sensitive_path(std::string_view path);

// The last component of `path` when it is a name; empty when there is none
// ("/", "/a/..").
std::string_view path_file_name(std::string_view path);
// The text after the last dot of a file name, unless that dot is its first
// character; `has` tells an empty extension ("notes.") from none ("notes").
std::string_view file_name_extension(std::string_view name, bool& has);

// `folder` joined with `name`: one "/" between them, none added after a
// trailing "/".
std::string join_path(std::string_view folder, std::string_view name);

}  // namespace velmo
