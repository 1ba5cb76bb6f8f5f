#pragma once
// Highlighting of raw text into raw lines.
//
// The text is split into lines at every line terminator (tabs expanded by
// grapheme clusters first when it holds any); each line becomes a `RawLine`
// with its number, the line count and a body of styled pieces. Three ways
// lead there: plain lines (no theme, or no definition for the language),
// the engine's own parser for the tags "glv", "glyve", "glvc" and "glvm",
// and a syntax definition: the element's loaded ones (folded outermost
// first), then the built-in set. A piece in a colour other than the theme's
// default foreground gets a text fill (or, for HTML output, the routines'
// colour hook); bold, italic and underline wrap it in strong, emphasis and
// underline, in that order from the inside.
//
// A line the definition cannot parse (a search over its budget) keeps its
// text as a plain body and the parse and highlight states of before it, so
// that the line still shows and later lines still highlight.
//
// Tab expansion checks its arithmetic: a tab size is at most 256, and an
// expansion whose result would pass the string cap leaves the text as it is.
//
// The result is memoised on the element's hash, the chain and the options.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glyve-highlight/src/syntax.hpp"
#include "glyve-highlight/src/theme.hpp"
#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/styles.hpp"

namespace glyve {

inline constexpr std::size_t kRawMaxTabSize = 256;

// Each tab replaced by spaces up to the next multiple of `size` (removed
// for 0), columns counted in grapheme clusters and reset by every line
// terminator. None when the result would pass `max_bytes`.
std::optional<std::string> raw_expand_tabs(std::string_view text, std::size_t size, std::size_t max_bytes);

struct RawHighlightOptions {
    std::size_t tab_size = 2;
    // Null: no highlighting (theme none).
    const hl::Theme* theme = nullptr;
    // How HTML output colours a piece (the routines' slot 8); not part of
    // the memo key, like the routines table itself.
    Content (*html_color)(Content content, const Color& color) = nullptr;
};

// The raw lines of `raw` (a `RawElem`) under `styles`.
std::vector<Content> highlight_raw(const Content& raw, const StyleChain& styles, const RawHighlightOptions& options);

// The syntax path alone, over the lines of `text`, with any definition.
std::vector<Content> raw_highlight_syntax_for_testing(std::string_view text, const hl::SyntaxSetPtr& set,
                                                      std::size_t syntax, const hl::Theme& theme);

} // namespace glyve
