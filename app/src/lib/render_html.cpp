// One parse, then the passes in a fixed order over nodes collected before
// any of them changes: local images to data URLs, diagrams, formulas, sized
// and SVG images, highlighted code. Then cmark-gfm writes the body and one
// pass over it swaps the markers for what they stand for, straight into the
// page.
//
// Nodes inside an image are left alone by the passes that make markers: the
// renderer writes an image's content as its `alt` attribute, where inserted
// markup would break out of the attribute.
#include "lib/render_html.h"

#include <cmark-gfm.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <unordered_map>
#include <vector>

#include "lib/base64.h"
#include "lib/byte_words.h"
#include "lib/document_images.h"
#include "lib/json_out.h"
#include "lib/markdown.h"
#include "lib/text.h"

namespace velmo {
namespace {

std::string_view node_text(const char* text) { return text ? std::string_view(text) : std::string_view(); }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// `text` at `at` reads `lower` (lower case) in any ASCII case.
bool has_at(std::string_view text, std::size_t at, std::string_view lower) {
  if (at > text.size() || text.size() - at < lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i)
    if (ascii_lower(text[at + i]) != lower[i]) return false;
  return true;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// --- The page's text ---------------------------------------------------
//
// Written once: as it stands, or straight as the characters of the JSON
// string that answers the command (a page of megabytes is then not held
// twice). The last characters written are kept as they stand, for the
// tests the marker pass makes on what precedes a marker.
class PageText {
 public:
  PageText(std::string& out, bool json) : out_(out), json_(json) {}

  void append(std::string_view text) {
    if (text.empty()) return;
    if (json_) {
      json_append_string_content(out_, text);
    } else {
      out_.append(text);
    }
    keep_tail(text);
  }
  void append(char c) { append(std::string_view(&c, 1)); }
  // `text`, which `spelled` (when not empty) holds as JSON already.
  void append(std::string_view text, std::string_view spelled) {
    if (!json_ || spelled.empty()) return append(text);
    out_.append(spelled);
    keep_tail(text);
  }

  bool ends_with(std::string_view text) const { return std::string_view(tail_).ends_with(text); }
  // "<p>" is written the same in both forms.
  void drop_paragraph_open() {
    out_.resize(out_.size() - 3);
    tail_.clear();
  }

 private:
  void keep_tail(std::string_view text) {
    if (text.size() >= 3) {
      tail_.assign(text.substr(text.size() - 3));
    } else {
      tail_ += text;
      if (tail_.size() > 3) tail_.erase(0, tail_.size() - 3);
    }
  }

  std::string& out_;
  bool json_;
  std::string tail_;
};

// --- Markers -------------------------------------------------------------

enum class Kind : std::uint8_t { Code, Image, Formula, Diagram };
constexpr std::array<std::string_view, 4> KIND_NAMES = {"CODE", "IMAGE", "MATH", "MERMAID"};
constexpr std::size_t TOKEN_DIGITS = 16;

// What one marker stands for: `open`, the content, `close`. The content is
// (the end of) a map's value, which outlives the call; `spelled`, when
// known, is the same as the request's JSON spelled it, which the page as
// JSON copies rather than escape the content again: most of the page is
// these pictures.
struct Insert {
  std::string open;
  std::string_view content;
  std::string_view close;
  std::string_view spelled;

  std::size_t size() const { return open.size() + content.size() + close.size(); }
};

class Markers {
 public:
  explicit Markers(std::string_view markdown) : token_(choose_token(markdown)) {}

  // The marker text of the next insert of `kind`.
  std::string add(Kind kind, Insert insert) {
    std::vector<Insert>& list = lists_[static_cast<std::size_t>(kind)];
    std::string marker = "VELMO";
    marker += KIND_NAMES[static_cast<std::size_t>(kind)];
    marker += std::to_string(list.size());
    marker += 'X';
    marker += token_;
    marker += "END";
    list.push_back(std::move(insert));
    return marker;
  }

  std::size_t inserted_bytes() const {
    std::size_t n = 0;
    for (const auto& list : lists_)
      for (const Insert& insert : list) n += insert.size();
    return n;
  }

  // Appends `html` with every marker replaced; a code or diagram marker
  // that fills a paragraph takes the paragraph's tags with it (in a tight
  // list the renderer writes none).
  void write(std::string_view html, PageText& out) const {
    std::size_t pos = 0;
    for (std::size_t at; (at = html.find(token_, pos)) != std::string_view::npos;) {
      std::size_t start = 0;
      const Insert* insert = nullptr;
      Kind kind{};
      if (html.compare(at + TOKEN_DIGITS, 3, "END") == 0) insert = find(html, at, start, kind);
      if (!insert) {
        out.append(html.substr(pos, at + 1 - pos));
        pos = at + 1;
        continue;
      }
      std::size_t after = at + TOKEN_DIGITS + 3;
      out.append(html.substr(pos, start - pos));
      bool block = kind == Kind::Code || kind == Kind::Diagram;
      bool bare = false;
      if (block && out.ends_with("<p>") && html.compare(after, 4, "</p>") == 0) {
        out.drop_paragraph_open();
        after += 4;
      } else if (block) {
        // On lines of its own, as the renderer writes a block.
        bare = true;
        if (!out.ends_with("\n")) out.append('\n');
      }
      out.append(insert->open);
      out.append(insert->content, insert->spelled);
      out.append(insert->close);
      if (bare && html.compare(after, 1, "\n") != 0) out.append('\n');
      pos = after;
    }
    out.append(html.substr(pos));
  }

 private:
  static std::string choose_token(std::string_view markdown) {
    std::random_device random;
    char digits[TOKEN_DIGITS + 1];
    do {
      std::uint64_t value = (std::uint64_t{random()} << 32) ^ random();
      std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
    } while (markdown.find(std::string_view(digits, TOKEN_DIGITS)) != std::string_view::npos);
    return std::string(digits, TOKEN_DIGITS);
  }

  // The insert of the marker whose token starts at `at`: "VELMO", a kind's
  // name and its number (as written, no leading zero) and "X" before it.
  const Insert* find(std::string_view html, std::size_t at, std::size_t& start, Kind& kind) const {
    if (at == 0 || html[at - 1] != 'X') return nullptr;
    std::size_t digits_end = at - 1, digits_start = digits_end;
    while (digits_start > 0 && html[digits_start - 1] >= '0' && html[digits_start - 1] <= '9') --digits_start;
    std::string_view digits = html.substr(digits_start, digits_end - digits_start);
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return nullptr;
    std::size_t number = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (ec != std::errc()) return nullptr;
    std::string_view before = html.substr(0, digits_start);
    for (std::size_t k = 0; k < KIND_NAMES.size(); ++k) {
      std::string_view name = KIND_NAMES[k];
      if (!before.ends_with(name) || !before.substr(0, before.size() - name.size()).ends_with("VELMO")) continue;
      const std::vector<Insert>& list = lists_[k];
      if (number >= list.size()) return nullptr;
      start = digits_start - name.size() - 5;
      kind = static_cast<Kind>(k);
      return &list[number];
    }
    return nullptr;
  }

  std::string token_;
  std::array<std::vector<Insert>, 4> lists_;
};

// --- Tree changes --------------------------------------------------------

// The new nodes come from the tree's arena, where a node taken out stays
// until the arena goes.
bool replace_with_text(cmark_node* node, const std::string& text) {
  cmark_node* t = new_text_node(node, text);
  if (!cmark_node_insert_before(node, t)) {
    cmark_node_free(t);
    return false;
  }
  cmark_node_free(node);
  return true;
}

bool replace_with_paragraph(cmark_node* block, const std::string& text) {
  cmark_node* para = new_paragraph_node(block, text);
  if (!cmark_node_insert_before(block, para)) {
    cmark_node_free(para);
    return false;
  }
  cmark_node_free(block);
  return true;
}

// --- Images --------------------------------------------------------------

std::string_view mime_for_extension(std::string_view extension) {
  if (extension == "png") return "image/png";
  if (extension == "jpg") return "image/jpeg";
  if (extension == "gif") return "image/gif";
  if (extension == "webp") return "image/webp";
  return "image/svg+xml";
}

// The text of an image's text nodes, joined.
std::string alt_text(cmark_node* image) {
  std::string alt;
  walk_markdown(image, NodeWalk::Everything, [&](cmark_node* n) {
    if (cmark_node_get_type(n) == CMARK_NODE_TEXT) alt += node_text(cmark_node_get_literal(n));
  });
  return alt;
}

// The image's content as the renderer writes it into `alt`: texts, code and
// inline HTML as written, line breaks as blanks.
std::string rendered_alt_text(cmark_node* image) {
  std::string alt;
  walk_markdown(image, NodeWalk::Everything, [&](cmark_node* n) {
    switch (cmark_node_get_type(n)) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_CODE:
      case CMARK_NODE_HTML_INLINE:
        alt += node_text(cmark_node_get_literal(n));
        break;
      case CMARK_NODE_SOFTBREAK:
      case CMARK_NODE_LINEBREAK:
        alt += ' ';
        break;
      default:
        break;
    }
  });
  return alt;
}

// The renderer's own test of a link or image address (its safe mode writes
// an empty one instead): scripts, files and data other than four raster
// image types are unsafe.
bool is_renderer_safe_url(std::string_view url) {
  if (has_at(url, 0, "data:image/png") || has_at(url, 0, "data:image/gif") || has_at(url, 0, "data:image/jpeg") ||
      has_at(url, 0, "data:image/webp")) {
    return true;
  }
  return !(has_at(url, 0, "javascript:") || has_at(url, 0, "vbscript:") || has_at(url, 0, "file:") ||
           has_at(url, 0, "data:"));
}

void append_title_part(std::string& out, std::string_view title) {
  if (title.empty()) return;
  out += " title=\"";
  append_escaped_html(out, title);
  out += '"';
}

// The width an image's alternative text asks for, in percent, when it is a
// ratio between 0.1 and 4 written with a full stop.
std::optional<long long> sized_percentage(std::string_view alt) {
  if (alt.find('.') == std::string_view::npos) return std::nullopt;
  std::optional<double> ratio = read_finite_number(trim_white_space(alt));
  if (!ratio || *ratio < 0.1 || *ratio > 4) return std::nullopt;
  return std::min(std::llround(*ratio * 100), 100LL);
}

struct ImageNode {
  cmark_node* node;
  bool in_image;
  bool inlined_svg = false;
};

struct CodeNode {
  cmark_node* node;
  bool diagram;
};

struct FormulaNode {
  cmark_node* node;
  bool in_image;
};

bool inside_image(cmark_node* node) {
  for (cmark_node* p = cmark_node_parent(node); p; p = cmark_node_parent(p))
    if (cmark_node_get_type(p) == CMARK_NODE_IMAGE) return true;
  return false;
}

const std::string* lookup(const TextMap* map, const std::string& key) {
  if (!map) return nullptr;
  auto found = map->find(key);
  return found == map->end() ? nullptr : &found->second;
}

std::string_view spelling(const JsonSpellings* spellings, const std::string* value) {
  if (!spellings) return {};
  auto found = spellings->find(value);
  return found == spellings->end() ? std::string_view() : found->second;
}

// Safety of the map entries already tested: a formula written many times is
// scanned once.
class SafetyCache {
 public:
  bool safe(const std::string* markup) {
    auto [it, fresh] = known_.try_emplace(markup, false);
    if (fresh) it->second = is_safe_markup(*markup);
    return it->second;
  }

 private:
  std::unordered_map<const std::string*, bool> known_;
};

}  // namespace

void append_escaped_html(std::string& out, std::string_view text) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view entity;
    switch (text[i]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = "&quot;"; break;
      default: continue;
    }
    out.append(text.substr(from, i - from));
    out += entity;
    from = i + 1;
  }
  out.append(text.substr(from));
}

std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped_html(out, text);
  return out;
}

namespace {

// Where the scan of is_safe_markup stands: the text between tags, a tag, or
// a quoted value in a tag.
enum class MarkupPlace : std::uint8_t { Text, Tag, Quoted };

// The first byte from `i` on that the scan acts on where it stands, or the
// end: "<" and ":" everywhere (the names and schemes are refused wherever
// they stand); in a tag also the quotes, its end and an "o" that may start an
// event handler; in a quoted value its closing quote. Skipped eight bytes at
// a time, as most of an SVG is none of them.
std::size_t next_stop(std::string_view markup, std::size_t i, MarkupPlace place, char quote) {
  using namespace byte_words;
  auto stops = [&](std::uint64_t w) {
    std::uint64_t mask = equal(w, '<') | equal(w, ':');
    if (place == MarkupPlace::Tag)
      mask |= equal(w, '"') | equal(w, '\'') | equal(w, '>') | equal(w | (ONES * 0x20), 'o');
    else if (place == MarkupPlace::Quoted)
      mask |= equal(w, static_cast<unsigned char>(quote));
    return mask;
  };
  const auto* p = reinterpret_cast<const unsigned char*>(markup.data());
  for (; markup.size() - i >= 8; i += 8)
    if (std::uint64_t mask = stops(load(p + i))) return i + first(mask);
  for (; i < markup.size(); ++i) {  // the last bytes one by one, through the same test
    unsigned char word[8] = {p[i]};
    if (stops(load(word)) & 0xFF) return i;
  }
  return i;
}

bool is_blank(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// An event handler's name ("on" and letters, any case) starting at `at`, in
// a tag, with its "=" after blanks.
bool is_event_handler_at(std::string_view markup, std::size_t at) {
  if (at + 1 >= markup.size() || ascii_lower(markup[at + 1]) != 'n') return false;
  char before = markup[at - 1];
  if (!is_blank(before) && before != '"' && before != '\'' && before != '/') return false;
  std::size_t j = at + 2;
  while (j < markup.size() && is_ascii_letter(markup[j])) ++j;
  if (j == at + 2) return false;
  while (j < markup.size() && is_blank(markup[j])) ++j;
  return j < markup.size() && markup[j] == '=';
}

}  // namespace

bool is_safe_markup(std::string_view markup) {
  // One pass: the names after "<" and the schemes before ":" count wherever
  // they stand; event handlers only in a tag outside quoted values (a value
  // left open runs to the end).
  MarkupPlace place = MarkupPlace::Text;
  char quote = 0;
  for (std::size_t at = 0; (at = next_stop(markup, at, place, quote)) < markup.size(); ++at) {
    char c = markup[at];
    if (c == '<') {
      if (has_at(markup, at + 1, "script") || has_at(markup, at + 1, "iframe") || has_at(markup, at + 1, "embed") ||
          has_at(markup, at + 1, "object")) {
        return false;
      }
      if (place == MarkupPlace::Text) place = MarkupPlace::Tag;
    } else if (c == ':') {
      if ((at >= 10 && has_at(markup, at - 10, "javascript")) ||
          (at >= 4 && has_at(markup, at - 4, "data") && has_at(markup, at + 1, "text/html"))) {
        return false;
      }
    } else if (place == MarkupPlace::Quoted) {
      place = MarkupPlace::Tag;  // the closing quote
    } else if (c == '"' || c == '\'') {
      place = MarkupPlace::Quoted;
      quote = c;
    } else if (c == '>') {
      place = MarkupPlace::Text;
    } else if (is_event_handler_at(markup, at)) {
      return false;
    }
  }
  return true;
}

bool is_usable_highlight(std::string_view html) {
  constexpr std::string_view CLOSE = "</span>";
  constexpr std::string_view OPEN = "<span class=\"hl-";
  for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    if (html.compare(at, CLOSE.size(), CLOSE) == 0) continue;
    if (html.compare(at, OPEN.size(), OPEN) != 0) return false;
    std::size_t i = at + OPEN.size();
    while (i < html.size() && (is_ascii_letter(html[i]) || (html[i] >= '0' && html[i] <= '9') || html[i] == '-')) ++i;
    if (html.compare(i, 2, "\">") != 0) return false;
  }
  return true;
}

namespace {

// The body with its markers, as cmark-gfm writes it. The tree lives in an
// arena: a parse into the heap spent a third of its time in malloc, and the
// walks over its scattered nodes waited on the cache.
MarkdownHtml write_body(const HtmlPageRequest& request, Markers& markers) {
  MarkdownArena arena;
  cmark_node* root = parse_markdown(request.markdown, EXPORT_MARKDOWN_FEATURES, arena);

  std::vector<ImageNode> images;
  std::vector<CodeNode> code_blocks;
  std::vector<FormulaNode> formulas;
  walk_markdown(root, NodeWalk::Everything, [&](cmark_node* node) {
    cmark_node_type type = cmark_node_get_type(node);
    if (type == CMARK_NODE_IMAGE) {
      images.push_back({node, inside_image(node)});
    } else if (type == CMARK_NODE_CODE_BLOCK) {
      code_blocks.push_back({node, is_mermaid_info(node_text(cmark_node_get_fence_info(node)))});
    } else if (is_math_node(node)) {
      formulas.push_back({node, inside_image(node)});
    }
  });

  // Local images, as data URLs.
  if (request.base_dir) {
    for (ImageNode& image : images) {
      std::optional<DocumentImage> loaded =
          load_document_image(*request.base_dir, node_text(cmark_node_get_url(image.node)));
      if (!loaded) continue;
      std::string url = "data:";
      url += mime_for_extension(loaded->extension);
      url += ";base64,";
      base64_append(url, loaded->bytes);
      cmark_node_set_url(image.node, url.c_str());
      image.inlined_svg = loaded->extension == "svg";
    }
  }

  SafetyCache safety;

  // Diagrams.
  for (const CodeNode& block : code_blocks) {
    if (!block.diagram) continue;
    std::string source(trim_white_space(node_text(cmark_node_get_literal(block.node))));
    const std::string* svg = lookup(request.diagrams, source);
    if (!svg || !safety.safe(svg)) continue;
    SizedSvgHead sized = svg_dimensions_head(*svg);
    std::string_view spelled = spelling(request.diagram_spellings, svg);
    // No escape writes ">", so the spelling holds the tag's end at the same
    // place in its text.
    if (sized.rest != 0) {
      std::size_t gt = spelled.find('>');
      spelled = gt == std::string_view::npos ? std::string_view() : spelled.substr(gt);
    }
    Insert insert{"<figure class=\"diagram\">" + sized.head, std::string_view(*svg).substr(sized.rest), "</figure>",
                  spelled};
    replace_with_paragraph(block.node, markers.add(Kind::Diagram, std::move(insert)));
  }

  // Formulas.
  for (const FormulaNode& formula : formulas) {
    if (formula.in_image) continue;
    bool display = math_is_display(formula.node);
    const std::string* svg = lookup(request.formulas, formula_key(display, math_tex(formula.node)));
    if (!svg || !safety.safe(svg)) continue;
    Insert insert{display ? "<span class=\"math math-display\">" : "<span class=\"math math-inline\">", *svg,
                  "</span>", spelling(request.formula_spellings, svg)};
    replace_with_text(formula.node, markers.add(Kind::Formula, std::move(insert)));
  }

  // Sized images, and inlined SVGs (which the renderer's address test would
  // drop).
  for (const ImageNode& image : images) {
    if (image.in_image) continue;
    std::string_view url = node_text(cmark_node_get_url(image.node));
    std::string_view title = node_text(cmark_node_get_title(image.node));
    std::string html = "<img src=\"";
    if (std::optional<long long> percent = sized_percentage(alt_text(image.node))) {
      if (image.inlined_svg || is_renderer_safe_url(url)) append_escaped_html(html, url);
      html += "\" alt=\"\"";
      append_title_part(html, title);
      html += " style=\"max-width: " + std::to_string(*percent) + "%;\">";
    } else if (image.inlined_svg) {
      append_escaped_html(html, url);
      html += "\" alt=\"";
      append_escaped_html(html, rendered_alt_text(image.node));
      html += '"';
      append_title_part(html, title);
      html += '>';
    } else {
      continue;
    }
    replace_with_text(image.node, markers.add(Kind::Image, Insert{std::move(html), {}, {}, {}}));
  }

  // Highlighted code.
  for (const CodeNode& block : code_blocks) {
    if (block.diagram) continue;
    std::string language = code_language_key(node_text(cmark_node_get_fence_info(block.node)));
    const std::string* highlight =
        lookup(request.highlights, code_block_key(language, node_text(cmark_node_get_literal(block.node))));
    if (!highlight || !is_usable_highlight(*highlight)) continue;
    Insert insert{"<pre><code class=\"language-" + language + "\">", *highlight, "</code></pre>",
                  spelling(request.highlight_spellings, highlight)};
    replace_with_paragraph(block.node, markers.add(Kind::Code, std::move(insert)));
  }

  return markdown_html(root);
}

// The page, as it stands or as a JSON string.
std::string write_page(const HtmlPageRequest& request, bool json) {
  Markers markers(request.markdown);
  MarkdownHtml rendered = write_body(request, markers);
  std::string_view body = rendered.text();

  constexpr std::string_view HEAD =
      "<!doctype html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>";
  constexpr std::string_view STYLE = "</title>\n<style>\n";
  constexpr std::string_view OPEN_BODY = "\n</style>\n</head>\n<body>\n<article class=\"markdown-body\">\n";
  constexpr std::string_view TAIL = "</article>\n</body>\n</html>\n";
  std::size_t size = HEAD.size() + escape_html(request.title).size() + STYLE.size() + request.css.size() +
                     OPEN_BODY.size() + body.size() + markers.inserted_bytes() + TAIL.size();
  std::string out;
  // Quotes and line ends are most of what JSON escapes; what is reserved
  // and never written costs no memory.
  out.reserve(json ? size + size / 4 + 3 : size);
  if (json) out += '"';
  PageText page(out, json);
  page.append(HEAD);
  page.append(escape_html(request.title));
  page.append(STYLE);
  page.append(request.css);
  page.append(OPEN_BODY);
  markers.write(body, page);
  page.append(TAIL);
  if (json) out += '"';
  return out;
}

}  // namespace

std::string render_markdown_html(const HtmlPageRequest& request) { return write_page(request, false); }

std::string render_markdown_html_json(const HtmlPageRequest& request) { return write_page(request, true); }

void cmd_render_html(CommandCall& call) {
  const Args& args = call.args;
  HtmlPageRequest request;
  request.markdown = args.text("markdown");
  request.base_dir = args.optional_text("baseDir");
  request.title = args.text("title");
  request.css = args.text("css");
  request.diagrams = args.text_map("diagrams");
  request.formulas = args.text_map("formulas");
  request.highlights = args.text_map("highlights");
  request.diagram_spellings = args.text_map_spellings("diagrams");
  request.formula_spellings = args.text_map_spellings("formulas");
  request.highlight_spellings = args.text_map_spellings("highlights");
  call.answer_json(render_markdown_html_json(request));
}

}  // namespace velmo
