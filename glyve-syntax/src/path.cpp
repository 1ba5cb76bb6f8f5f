/*
 * Builds rooted paths from text and takes them apart again. A new path is a join onto the root;
 * the join cuts its text at slashes and feeds the pieces in order to push, which edits a copy, so
 * a failure leaves the base as it was. The readers rely on the shape push keeps: a leading slash,
 * and no trailing one except in the root. The views they return point into the path's own text and
 * must not outlive it.
 */
#include "glyve-syntax/src/path.hpp"

#include "glyve-utils/src/fault.hpp"

namespace glyve {

std::string_view path_error_message(PathError error) noexcept {
    switch (error) {
    case PathError::Escapes: return "path escapes project root";
    case PathError::Backslash: return "path contains backslash";
    }
    // Reached only when the value is none of the enumerators.
    return "path error";
}

std::string_view VirtualPath::rootless() const {
    const std::string_view t = text_.view();
    if (t.empty() || t[0] != '/') glyve_fault("path to start with slash");
    return t.substr(1);
}

Result<void, PathError> VirtualPath::push(std::string_view component, bool first) {
    if (component.empty()) {
        if (first) text_ = Str("/");
        return {};
    }
    if (component == ".") return {};
    if (component == "..") {
        if (is_root()) return err(PathError::Escapes);
        const std::size_t slash = text_.view().rfind('/');
        // "/a/b" has its last slash at 2 and becomes "/a"; "/a" has it at 0, where one character
        // is kept so that the root stays "/" and not an empty text.
        text_.truncate(slash == 0 ? 1 : slash);
        return {};
    }
    if (component.find('\\') != std::string_view::npos) return err(PathError::Backslash);
    // The root already ends in a slash; a second one would give "//a".
    if (!is_root()) text_.push_back('/');
    text_.append(component);
    return {};
}

Result<VirtualPath, PathError> virtual_path_join(const VirtualPath& base, std::string_view path) {
    VirtualPath out = base;
    bool first = true;
    std::size_t pos = 0;
    while (true) {
        const std::size_t slash = path.find('/', pos);
        const std::string_view piece = path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
        // Only a text that starts with "/" has an empty first piece that
        // means the root; the empty text itself changes nothing.
        TRY(out.push(piece, first && slash != std::string_view::npos));
        first = false;
        if (slash == std::string_view::npos) break;
        // After a trailing slash pos equals path.size(), which substr accepts: the last piece is
        // empty and push skips it.
        pos = slash + 1;
    }
    return out;
}

Result<VirtualPath, PathError> virtual_path_new(std::string_view path) {
    return virtual_path_join(VirtualPath::root(), path);
}

std::optional<VirtualPath> VirtualPath::parent() const {
    if (is_root()) return std::nullopt;
    VirtualPath out = *this;
    const std::size_t slash = text_.view().rfind('/');
    out.text_.truncate(slash == 0 ? 1 : slash);
    return out;
}

std::vector<std::string_view> VirtualPath::components() const {
    std::vector<std::string_view> out;
    const std::string_view rest = rootless();
    std::size_t pos = 0;
    while (pos < rest.size()) {
        std::size_t slash = rest.find('/', pos);
        if (slash == std::string_view::npos) slash = rest.size();
        out.push_back(rest.substr(pos, slash - pos));
        pos = slash + 1;
    }
    return out;
}

std::optional<std::string_view> VirtualPath::last_component() const {
    if (is_root()) return std::nullopt;
    const std::string_view t = text_.view();
    // The leading slash means rfind always finds one.
    return t.substr(t.rfind('/') + 1);
}

std::optional<std::string_view> VirtualPath::file_stem() const {
    auto last = last_component();
    if (!last) return std::nullopt;
    // Only the last component is searched, so the dot in "/dir.d/plain" does not count.
    const std::size_t dot = last->rfind('.');
    if (dot == std::string_view::npos || dot == 0) return *last;
    return last->substr(0, dot);
}

std::optional<std::string_view> VirtualPath::extension() const {
    auto last = last_component();
    if (!last) return std::nullopt;
    const std::size_t dot = last->rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    // For "a." the start equals the size, which gives an empty view: an empty extension, distinct
    // from none.
    return last->substr(dot + 1);
}

} // namespace glyve
