/*
 * Parses the built-in version text once, on the first call of compiler_version, and hands out the
 * same object afterwards. A text that does not parse raises a glyve_fault that names the problem,
 * so callers see no half-filled version.
 */
#include "glyve-utils/src/version.hpp"

#include <charconv>
#include <optional>
#include <string>

#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

constexpr std::string_view kVersionText = "0.15.1";

// A plain semantic version: three dot-separated decimal components, each
// fitting 32 bits, without leading zeros. Answers the problem, or none.
std::optional<std::string> parse_semver(std::string_view text, CompilerVersion& out) {
    uint32_t parts[3] = {};
    std::size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t end = i < 2 ? text.find('.', pos) : text.size();
        if (end == std::string_view::npos) return "expected three components";
        const std::string_view piece = text.substr(pos, end - pos);
        if (piece.empty()) return "empty component";
        if (piece.size() > 1 && piece[0] == '0') return "leading zero";
        auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), parts[i]);
        if (ec != std::errc() || ptr != piece.data() + piece.size()) return "invalid component";
        pos = end + 1;
    }
    out = CompilerVersion{text, parts[0], parts[1], parts[2]};
    return std::nullopt;
}

CompilerVersion build_version() {
    CompilerVersion v;
    if (auto problem = parse_semver(kVersionText, v)) {
        glyve_fault("failed to parse " + std::string(kVersionText) + " as semantic version number: " + *problem);
    }
    return v;
}

} // namespace

const CompilerVersion& compiler_version() {
    static const CompilerVersion version = build_version();
    return version;
}

} // namespace glyve
