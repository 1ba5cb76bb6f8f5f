#pragma once
// ToUnicode CMaps: each code of a font to the text it was drawn for.
//
// Codes are one byte (Type 3 fonts) or two (CIDs under Identity-H); texts
// are UTF-8 and are written as UTF-16BE, with surrogate pairs past the BMP.
// Runs of codes whose single characters rise with them become `bfrange`
// entries, the rest `bfchar`; every block holds at most 100 entries, as
// PostScript's CMap operators require.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace glyve::pdfw {

// `entries` sorted by code, each code once, no empty text.
std::string to_unicode_cmap(const std::vector<std::pair<uint32_t, std::string>>& entries, int code_bytes);

} // namespace glyve::pdfw
