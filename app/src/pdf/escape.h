// Escaping of every text that the converters take from the document or the
// options into generated Glyve markup.
//
// Markup text: the 21 characters that mean something in Glyve markup get a
// backslash; every character at which Glyve ends a line (line feed, VT, FF,
// U+0085, U+2028, U+2029) becomes a space, so a text never cuts the line it
// stands on (a heading, a table cell, a page header); a carriage return is
// dropped. String literals: quotes, backslashes, tabs and line feeds are
// escaped, carriage returns dropped.
#pragma once

#include <string>
#include <string_view>

namespace velmo {

std::string escape_glyve_markup(std::string_view text);
void append_glyve_markup(std::string& out, std::string_view text);

// The text as a Glyve string literal, quotes included.
std::string escape_glyve_text(std::string_view text);
void append_glyve_text(std::string& out, std::string_view text);

}  // namespace velmo
