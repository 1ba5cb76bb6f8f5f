/*
 * Answers from the constant set where it applies, and otherwise searches the regex over the
 * character's one to four UTF-8 bytes.
 */
#include "glyve-layout/src/inline/coverage.hpp"

#include "glyve-utils/src/unicode.hpp"

namespace glyve {

bool coverage_matches(const Covers& covers, char32_t c) {
    if (std::holds_alternative<LatinInCjk>(covers)) return latin_in_cjk_covers(c);
    char bytes[4];
    const std::size_t len = encode_utf8(c, bytes);
    return std::get<Regex>(covers).search(std::string_view(bytes, len)).has_value();
}

} // namespace glyve
