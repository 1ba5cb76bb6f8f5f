#pragma once
// `VirtualPath`: the rooted path of a file inside its project or package.
//
// The text always starts with "/" and its components are separated by single
// slashes; no component is empty, ".", ".." or contains a backslash. Paths
// are built by pushing the components of a text onto a base: a leading "/"
// restarts from the root, "." and empty pieces are skipped, ".." removes the
// last component and fails with `Escapes` at the root, a component with a
// backslash fails with `Backslash`. Every operation returns a new path.

#include <optional>
#include <string_view>
#include <vector>

#include "glyve-utils/src/result.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

enum class PathError : uint8_t {
    Escapes,   // "path escapes project root"
    Backslash, // "path contains backslash"
};

std::string_view path_error_message(PathError error) noexcept;

class VirtualPath {
public:
    // The root "/".
    VirtualPath() : text_("/") {}
    static VirtualPath root() { return VirtualPath(); }

    // The text with its leading "/".
    std::string_view text() const noexcept { return text_.view(); }
    // The text without the leading "/" (empty for the root).
    std::string_view rootless() const;
    bool is_root() const noexcept { return text_.size() == 1; }

    // None for the root.
    std::optional<VirtualPath> parent() const;
    // The components after the leading "/"; empty for the root.
    std::vector<std::string_view> components() const;
    // The last component split at its last "."; none for the root. A last
    // component without "." or whose only "." is its first character is all
    // stem and has no extension; "a." has the stem "a" and an empty extension.
    std::optional<std::string_view> file_stem() const;
    std::optional<std::string_view> extension() const;

    friend bool operator==(const VirtualPath&, const VirtualPath&) = default;
    void hash(Sip13Hasher128& h) const noexcept { text_.hash(h); }

private:
    friend Result<VirtualPath, PathError> virtual_path_join(const VirtualPath& base, std::string_view path);
    Result<void, PathError> push(std::string_view component, bool first);
    std::optional<std::string_view> last_component() const;

    Str text_;
};

// Builds a path from "/" by pushing each component of `path`.
Result<VirtualPath, PathError> virtual_path_new(std::string_view path);
// Resolves `path` against the directory `base` (an absolute text ignores it).
Result<VirtualPath, PathError> virtual_path_join(const VirtualPath& base, std::string_view path);
inline Result<VirtualPath, PathError> virtual_path_normalize_join(const VirtualPath& base, std::string_view path) {
    return virtual_path_join(base, path);
}

} // namespace glyve
