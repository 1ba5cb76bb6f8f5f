#pragma once
// Rarely taken paths kept out of their callers' main code: the report of an
// internal error of an export, the message of a citation style that cannot
// make a bibliography, and the character class text shaping splits on.

#include <optional>
#include <source_location>
#include <string_view>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

class Regex;

// "{path}:{line}:{column}", the path relative to the source tree (the
// build machine's checkout prefix is stripped, so users never see it).
Str location_display(const std::source_location& location);
// "internal error: {message} (occurred at {location})" with the hint
// "please report this as a bug".
HintedString internal_error(std::string_view message,
                            const std::source_location& location = std::source_location::current());
// "CSL style \"{title}\" is not suitable for bibliographies" for a built-in
// style, without the title for one read from a file.
Str csl_style_unsuitable_error(std::optional<std::string_view> builtin_title);
// One character that is none of · – — ‘ ’ “ ” ‥ … ‧ ⸺, compiled once.
const Regex& shaping_regex();

} // namespace glyve
