/*
 * Converts package versions, version bounds and package specifications between text and structs,
 * and compares a version with a bound. A specification is cut at its first `/` and then at its
 * first `:`, and the tail goes to the version reader. Versions and bounds both pull their numbers
 * from a `VersionPieces`, which hands out one piece per call, so the reads must run from major to
 * patch. A failure returns at once with a finished message, and nothing after the bad part is
 * looked at.
 */
#include "glyve-syntax/src/package.hpp"

#include <charconv>

#include "glyve-utils/src/unicode.hpp"

namespace glyve {

namespace {

Str message(std::string_view a, std::string_view b = {}, std::string_view c = {}, std::string_view d = {},
            std::string_view e = {}) {
    Str out(a);
    out += b;
    out += c;
    out += d;
    out += e;
    return out;
}

// A decimal number that fits 32 bits: one optional leading "+", then digits
// only (leading zeros allowed).
std::optional<uint32_t> component_number(std::string_view piece) noexcept {
    if (piece.starts_with('+')) piece.remove_prefix(1);
    if (piece.empty()) return std::nullopt;
    // Checking the digits by hand refuses a second sign: "-1" and "++1" both fail on the first
    // character left after the optional "+". What can still fail below is a number that is too
    // large.
    for (char c : piece)
        if (c < '0' || c > '9') return std::nullopt;
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // "4294967295" passes; "4294967296" makes `from_chars` report out of range.
    if (ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    return value;
}

// An empty piece gets the same message as a malformed one, unlike in `package_version_component`:
// "0." gives "`` is not a valid minor version bound".
Result<uint32_t, Str> bound_component(std::string_view piece, std::string_view kind) {
    if (const std::optional<uint32_t> n = component_number(piece)) return *n;
    return err(message("`", piece, "` is not a valid ", kind, " version bound"));
}

} // namespace

std::string package_version_display(const PackageVersion& version) {
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
}

std::string package_spec_display(const PackageSpec& spec) {
    std::string out = "@";
    out += spec.namespace_.view();
    out += "/";
    out += spec.name.view();
    out += ":";
    out += package_version_display(spec.version);
    return out;
}

std::string version_bound_display(const VersionBound& bound) {
    std::string out = std::to_string(bound.major);
    if (bound.minor) {
        out += '.';
        out += std::to_string(*bound.minor);
        // Nested under the minor, so a bound that holds a patch without a minor prints its major
        // alone.
        if (bound.patch) {
            out += '.';
            out += std::to_string(*bound.patch);
        }
    }
    return out;
}

std::optional<std::string_view> VersionPieces::next() noexcept {
    if (!rest_) return std::nullopt;
    const std::string_view rest = *rest_;
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos) {
        // An empty optional marks the text as used up. A text that ends in a dot goes the other
        // way and leaves an empty view behind, so "1." yields "1", then "", then nothing.
        rest_.reset();
        return rest;
    }
    rest_ = rest.substr(dot + 1);
    return rest.substr(0, dot);
}

Result<uint32_t, Str> package_version_component(VersionPieces& pieces, std::string_view kind) {
    const std::optional<std::string_view> piece = pieces.next();
    if (!piece || piece->empty()) return err(message("version number is missing ", kind, " version"));
    if (const std::optional<uint32_t> n = component_number(*piece)) return *n;
    return err(message("`", *piece, "` is not a valid ", kind, " version"));
}

Result<PackageVersion, Str> package_version_from_str(std::string_view text) {
    VersionPieces pieces(text);
    PackageVersion v;
    v.major = TRY(package_version_component(pieces, "major"));
    v.minor = TRY(package_version_component(pieces, "minor"));
    v.patch = TRY(package_version_component(pieces, "patch"));
    // Only the fourth piece is quoted, not the whole tail: "0.1.0.4.5" reports `4`.
    if (const std::optional<std::string_view> fourth = pieces.next())
        return err(message("version number has unexpected fourth component: `", *fourth, "`"));
    return v;
}

Result<VersionBound, Str> version_bound_from_str(std::string_view text) {
    VersionPieces pieces(text);
    VersionBound bound;
    // The dereference relies on the first `next()` giving a piece for every text, even an empty
    // one, because the constructor always sets `rest_`.
    bound.major = TRY(bound_component(*pieces.next(), "major"));
    if (const std::optional<std::string_view> minor = pieces.next()) {
        bound.minor = TRY(bound_component(*minor, "minor"));
        if (const std::optional<std::string_view> patch = pieces.next()) {
            bound.patch = TRY(bound_component(*patch, "patch"));
            if (const std::optional<std::string_view> fourth = pieces.next())
                return err(message("version bound has unexpected fourth component: `", *fourth, "`"));
        }
    }
    return bound;
}

Result<PackageSpec, Str> package_spec_from_str(std::string_view text) {
    if (!text.starts_with('@')) return err(Str("package specification must start with '@'"));
    std::string_view rest = text.substr(1);

    const std::size_t slash = rest.find('/');
    // Without a slash, `substr(0, npos)` takes all of `rest`: "@lab" gets the namespace "lab",
    // then fails on the missing name because `rest` is emptied below.
    const std::string_view namespace_ = rest.substr(0, slash);
    if (namespace_.empty()) return err(Str("package specification is missing namespace"));
    if (!is_ident(namespace_)) return err(message("`", namespace_, "` is not a valid package namespace"));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);

    const std::size_t colon = rest.find(':');
    const std::string_view name = rest.substr(0, colon);
    if (name.empty()) return err(Str("package specification is missing name"));
    if (!is_ident(name)) return err(message("`", name, "` is not a valid package name"));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);

    if (rest.empty()) return err(Str("package specification is missing version"));
    PackageVersion version = TRY(package_version_from_str(rest));
    return PackageSpec{Str(namespace_), Str(name), version};
}

bool version_at_least(const PackageVersion& version, const VersionBound& bound) noexcept {
    // The first component that differs decides: 0.15.1 meets the bound 0.14.9 because 15 is above
    // 14, and the patch 9 is not compared.
    if (version.major != bound.major) return version.major > bound.major;
    if (!bound.minor) return true;
    if (version.minor != *bound.minor) return version.minor > *bound.minor;
    if (!bound.patch) return true;
    return version.patch >= *bound.patch;
}

} // namespace glyve
