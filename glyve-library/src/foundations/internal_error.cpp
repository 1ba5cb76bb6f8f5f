/*
 * Builds the texts for internal errors and unsuitable citation styles, and holds the one shared
 * shaping pattern. internal_error renders the location through location_display, wraps it in a
 * message and appends the hint last, so readers find the message at index 0 and the hint at index
 * 1.
 */
#include "glyve-library/src/foundations/internal_error.hpp"

#include <string>

#include "glyve-library/src/foundations/regex.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

Str location_display(const std::source_location& location) {
    std::string_view path = location.file_name();
#ifdef GLYVE_SOURCE_ROOT
    constexpr std::string_view root = GLYVE_SOURCE_ROOT "/";
    // The root ends in a slash, so with a root of /src/tree a path under /src/tree2 keeps its
    // prefix. substr clamps to the path's length, so a shorter path simply fails to match.
    if (path.substr(0, root.size()) == root) path.remove_prefix(root.size());
#endif
    // A compiler cache may hand the compiler paths relative to the build
    // folder, which sits in the tree: "../glyve-library/…".
    while (path.starts_with("../") || path.starts_with("./")) path.remove_prefix(path.find('/') + 1);
    return Str(std::string(path) + ":" + std::to_string(location.line()) + ":" + std::to_string(location.column()));
}

HintedString internal_error(std::string_view message, const std::source_location& location) {
    std::string text = "internal error: ";
    text += message;
    text += " (occurred at ";
    text += location_display(location).view();
    text += ")";
    HintedString out = hinted_from_message(Str(text));
    out.push_back(Str("please report this as a bug"));
    return out;
}

Str csl_style_unsuitable_error(std::optional<std::string_view> builtin_title) {
    if (!builtin_title) return Str("CSL style is not suitable for bibliographies");
    return Str("CSL style \"" + std::string(*builtin_title) + "\" is not suitable for bibliographies");
}

const Regex& shaping_regex() {
    // Built once, thread-safely, and kept for the run.
    static const Regex* const compiled = [] {
        Result<Regex, Str> r = Regex::compile("[^\u00b7\u2013\u2014\u2018\u2019\u201c\u201d\u2025-\u2027\u2e3a]");
        if (!r) glyve_fault("the shaping pattern does not compile");
        // Never deleted, so the returned reference stays valid even in code that runs during
        // static destruction.
        return new Regex(std::move(r).value());
    }();
    return *compiled;
}

} // namespace glyve
