#pragma once
// `BundlePath`: where a file of a multi-file bundle goes, inside the
// bundle. Always rooted ("/css/site.css"): components separated by single
// slashes, at least one, none empty, ".", ".." or holding a backslash, no
// trailing slash. The asset and the explicit document element both read
// their path through `args_expect_bundle_path`, so the rules live once, in
// `bundle_path_parse`: "." and empty parts are skipped, a leading "/"
// restarts at the root, ".." drops the previous part and may not climb
// above the root. Only "/" separates: a backslash is refused rather than
// guessed at, with the path as it would read with forward slashes.

#include <string_view>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/str.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

class Args;
class DebugFormatter;

class BundlePath {
public:
    // Empty: only the field record of an element made by the engine holds
    // one before its path is written.
    BundlePath() = default;
    // Only `bundle_path_parse` makes one; `path` is already normalised.
    static BundlePath from_normalised(Str path) noexcept { return BundlePath(std::move(path)); }

    const Str& str() const noexcept { return path_; }
    friend bool operator==(const BundlePath& a, const BundlePath& b) noexcept { return a.path_ == b.path_; }

private:
    explicit BundlePath(Str path) noexcept : path_(std::move(path)) {}
    Str path_;
};

// The normalised path of `text`, or one of "path `{}` would escape the
// bundle root", "path must not contain a backslash" (with its hint) and
// "path must have at least one component"; the placeholders are string
// literals.
Result<BundlePath, HintedString> bundle_path_parse(std::string_view text);

// Takes the first positional argument (a string or symbol) as a bundle
// path: "missing argument: path" without one, the cast error naming string,
// or the parse failure at the value's span.
SourceResult<BundlePath> args_expect_bundle_path(Args& args);

// Element-field traits: hashed and compared as the string, read back as it.
void field_hash(Sip13Hasher128& h, const BundlePath& v);
bool field_eq(const BundlePath& a, const BundlePath& b);
Value field_into_value(const BundlePath& v);
template <class T>
struct FieldInput;
template <>
struct FieldInput<BundlePath> {
    static CastInfo input() { return CastInfo::of_kind(ValueKind::Str); }
};
// `BundlePath("/a.css")`.
void bundle_path_debug(const BundlePath& v, DebugFormatter& f);

} // namespace glyve
