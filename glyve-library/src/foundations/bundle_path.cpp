/*
 * Turns the text of a bundle path into its normalised form, and adapts that form to argument
 * reading, element fields and debug output. The parser walks the text slash by slash and grows
 * `out`, which starts as the bare root and has no trailing slash once it holds a component;
 * comparing it with `/` is thus the test for having none. Reading an argument runs the parser and
 * pins a failure to the argument's span. The field and debug functions use the stored string
 * without normalising again.
 */
#include "glyve-library/src/foundations/bundle_path.hpp"

#include <string>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/repr.hpp"

namespace glyve {

namespace {

HintedString bundle_path_failure(std::string message) {
    return hinted_from_message(Str(message));
}

} // namespace

Result<BundlePath, HintedString> bundle_path_parse(std::string_view text) {
    std::string out = "/";
    std::size_t start = 0;
    bool first = true;
    while (true) {
        const std::size_t slash = text.find('/', start);
        const std::string_view part = text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() && first && !text.empty()) {
            out = "/";
        } else if (part.empty() || part == ".") {
            // skipped
        } else if (part == "..") {
            // Checked at each step, not on the final result: `a/../../b` fails at the second `..`,
            // although a component follows.
            if (out == "/") {
                return err(bundle_path_failure("path `" + repr_string_literal(text).to_string() +
                                               "` would escape the bundle root"));
            }
            // `/a/b` is cut at 2 and becomes `/a`; `/a` is cut at 0 and keeps one character, so
            // the root slash survives.
            const std::size_t cut = out.rfind('/');
            out.resize(cut == 0 ? 1 : cut);
        } else {
            if (part.find('\\') != std::string_view::npos) {
                std::string forward(text);
                for (char& c : forward) {
                    if (c == '\\') c = '/';
                }
                // The hint converts the whole text, not just this part, so `a\b/c\d` is suggested
                // as `a/b/c/d`.
                HintedString failure = hinted_from_message("path must not contain a backslash");
                failure.push_back(Str("use forward slashes instead: `" + repr_string_literal(forward).to_string() + "`"));
                return err(std::move(failure));
            }
            if (out != "/") out += '/';
            out += part;
        }
        first = false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    // Reached with nothing left for an empty text, `/`, `.` and `a/..` alike.
    if (out == "/") return err(hinted_from_message("path must have at least one component"));
    return BundlePath::from_normalised(Str(out));
}

SourceResult<BundlePath> args_expect_bundle_path(Args& args) {
    Spanned<Str> text = TRY(args_expect_spanned<Str>(args, "path"));
    Result<BundlePath, HintedString> path = bundle_path_parse(text.value.view());
    if (!path) return err(hinted_error_at(text.span, std::move(path).error()));
    return std::move(path).value();
}

void field_hash(Sip13Hasher128& h, const BundlePath& v) { h.write_str(v.str().view()); }
bool field_eq(const BundlePath& a, const BundlePath& b) { return a == b; }
Value field_into_value(const BundlePath& v) { return Value(v.str()); }

void bundle_path_debug(const BundlePath& v, DebugFormatter& f) {
    f.write("BundlePath(");
    f.write_quoted(v.str().view());
    f.write(")");
}

} // namespace glyve
