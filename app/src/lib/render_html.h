// `render_html`: a Markdown body as one self-contained HTML page, for the
// HTML export and the version history's preview.
//
// Nothing is run and nothing is fetched. Local images are inlined as data
// URLs (only with a document folder, only from inside it); diagrams,
// formulas and highlighted code come from the maps the front end filled,
// and each is used only after a test that it carries no script: an SVG must
// pass `is_safe_markup`, a highlight may hold nothing but our highlight
// spans. Everything else is cmark-gfm's HTML in its safe mode, so raw HTML
// of the document never reaches the page.
//
// What replaces a node is held apart and the node becomes a text marker,
// "VELMO{KIND}{n}X{token}END"; once the renderer has written the body, the
// markers are swapped for their HTML in one pass. The token is 16 random
// hex digits that the Markdown does not hold, so text of the document never
// reads as a marker, not even inside an attribute.
#pragma once

#include <string>
#include <string_view>

#include "lib/args.h"
#include "lib/command.h"

namespace velmo {

struct HtmlPageRequest {
  std::string_view markdown;
  const std::string* base_dir = nullptr;  // null: no image is inlined
  std::string_view title;
  std::string_view css;
  // Null: empty.
  const TextMap* diagrams = nullptr;    // trimmed diagram source → SVG
  const TextMap* formulas = nullptr;    // "d:{TeX}" or "i:{TeX}" → SVG
  const TextMap* highlights = nullptr;  // "{language key}\0{code}" → highlighted HTML
  // The maps' values as the request's JSON spelled them
  // (Args::text_map_spellings): the page as JSON copies them. Null: none.
  const JsonSpellings* diagram_spellings = nullptr;
  const JsonSpellings* formula_spellings = nullptr;
  const JsonSpellings* highlight_spellings = nullptr;
};

std::string render_markdown_html(const HtmlPageRequest& request);
// The same page as the JSON string that answers the command.
std::string render_markdown_html_json(const HtmlPageRequest& request);

// "&" "<" ">" and '"' as entities; the apostrophe stays.
std::string escape_html(std::string_view text);
void append_escaped_html(std::string& out, std::string_view text);

// Whether pre-rendered markup may go into the page: none of "<script",
// "javascript:", "<iframe", "<embed", "<object" or "data:text/html" in any
// ASCII case, and no event-handler attribute ("on" and letters, then "=")
// inside a tag outside quoted values.
bool is_safe_markup(std::string_view markup);

// Whether highlighted code holds only text and our spans: every "<" opens
// `<span class="hl-{letters, digits, hyphens}">` or is "</span>".
bool is_usable_highlight(std::string_view html);

void cmd_render_html(CommandCall& call);

}  // namespace velmo
