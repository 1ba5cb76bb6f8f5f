#pragma once
// The plain text of content, in document order: an element that has the
// plain-text capability adds its own text (text, symbols, spaces, smart
// quotes, raw text), then every field it holds itself, in field-table
// order, adds the text of the content in it (arrays item by item, nested
// ones too). Nothing else adds anything: breaks, labels, strings in other
// fields and fields left to styles are silent. It never fails.

#include "glyve-library/src/foundations/content.hpp"

namespace glyve {

void content_plain_text_into(const Content& content, Str& out);

} // namespace glyve
