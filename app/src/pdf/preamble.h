// The fixed preamble of every PDF export's main source, and the page header
// and footer built from three text cells with the placeholders "{page}",
// "{pages}", "{title}" and "{date}".
//
// The preamble is 43 lines; the title literal, the header and the footer
// never hold a line end (literals escape it, markup text turns it into a
// space), so the body that follows the preamble and one line feed always
// starts on line 45, which error messages count from.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace velmo {

inline constexpr std::size_t PREAMBLE_LINES = 43;

// The preamble with its five holes filled: the title as a Glyve string
// literal, the paper name, the margin in millimetres, the header and the
// footer markup.
std::string fill_preamble(std::string_view title_literal, std::string_view paper, std::string_view margin,
                          std::string_view header, std::string_view footer);

// "none" when every cell is blank (or there is none); else the three cells
// in a grid of left, centred and right-aligned text.
std::string header_footer_markup(std::span<const std::string> cells, std::string_view title, std::string_view date);

// Cell `index` (a missing one is empty) as a content block: its text as
// markup, the placeholders replaced (case-sensitive, tried in the order
// page, pages, title, date), any other brace escaped.
std::string expand_page_template(std::span<const std::string> cells, std::string_view title, std::string_view date,
                                 std::size_t index);

}  // namespace velmo
