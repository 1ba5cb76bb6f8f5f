#include "lib/markdown.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
// The node record itself, for what the public interface keeps back: a
// footnote definition's name, a task item's box once the item is ours to
// render (cmark-gfm 0.29.0.gfm.6); and the HTML renderer's buffer with its
// escaping, for the markup of our own nodes.
#include <cmark-gfm/houdini.h>
#include <cmark-gfm/node.h>
#include <cmark-gfm/render.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "lib/text.h"

namespace velmo {
namespace {

constexpr std::array<std::string_view, 5> ALERT_KINDS = {"note", "tip", "important", "warning", "caution"};

// cmark-gfm's node types and extensions are process-wide: the types are
// numbered on registration, so ours are registered once, before any parse.
struct Extensions {
  cmark_syntax_extension* math = nullptr;
  cmark_syntax_extension* alert = nullptr;
  cmark_node_type math_type = CMARK_NODE_NONE;
  cmark_node_type alert_type = CMARK_NODE_NONE;
  cmark_syntax_extension* strikethrough = nullptr;
  cmark_syntax_extension* table = nullptr;
  cmark_syntax_extension* autolink = nullptr;
  cmark_syntax_extension* tasklist = nullptr;
  // Renders task lists in GitHub's markup; set on their nodes only for the
  // HTML renderer, never by a parse.
  cmark_syntax_extension* task_list_html = nullptr;
};
const Extensions& extensions();

bool is_inline_type(cmark_node_type type) { return (type & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_INLINE; }
bool is_block_type(cmark_node_type type) { return (type & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_BLOCK; }

// --- Dollar math --------------------------------------------------------
//
// The scans read the inline parser's whole text (the paragraph's or the
// cell's) directly; the cursor is put where the match ends.

constexpr std::size_t NONE = std::string_view::npos;

std::size_t run_length(std::string_view text, std::size_t pos, char c) {
  std::size_t end = text.find_first_not_of(c, pos);
  return (end == NONE ? text.size() : end) - pos;
}

// The position after the code span that a run of `length` backticks at
// `pos` opens, or NONE when no run of that length closes it.
std::size_t code_span_end(std::string_view text, std::size_t pos, std::size_t length) {
  for (std::size_t q = pos + length;;) {
    q = text.find('`', q);
    if (q == NONE) return NONE;
    std::size_t n = run_length(text, q, '`');
    if (n == length) return q + n;
    q += n;
  }
}

// The position of the closing run of `length` dollars for a formula whose
// TeX starts at `pos`, or NONE.
std::size_t math_closer(std::string_view text, std::size_t pos, std::size_t length) {
  for (std::size_t q = pos;;) {
    q = text.find_first_of("\\`$", q);
    if (q == NONE) return NONE;
    if (text[q] == '\\') {
      q = std::min(q + 2, text.size());
    } else if (text[q] == '`') {
      std::size_t n = run_length(text, q, '`');
      std::size_t end = code_span_end(text, q, n);
      q = end == NONE ? q + n : end;
    } else {
      std::size_t n = run_length(text, q, '$');
      if (n == length) return q;
      q += n;
    }
  }
}

// Appends `node` to `parent` even where cmark-gfm's rules would refuse it:
// a table cell accepts only the node kinds cmark-gfm knows, and a formula in
// a cell would be dropped. The cell briefly answers with our rule instead.
void append_inline(cmark_node* parent, cmark_node* node, cmark_syntax_extension* self) {
  if (cmark_node_append_child(parent, node)) return;
  cmark_syntax_extension* own = cmark_node_get_syntax_extension(parent);
  cmark_node_set_syntax_extension(parent, self);
  cmark_node_append_child(parent, node);
  cmark_node_set_syntax_extension(parent, own);
}

cmark_node* match_math(cmark_syntax_extension* self, cmark_parser*, cmark_node* parent, unsigned char character,
                       cmark_inline_parser* in) {
  if (character != '$') return nullptr;
  const Extensions& ext = extensions();
  const cmark_chunk* chunk = cmark_inline_parser_get_chunk(in);
  std::string_view input(reinterpret_cast<const char*>(chunk->data), static_cast<std::size_t>(chunk->len));
  auto start = static_cast<std::size_t>(cmark_inline_parser_get_offset(in));
  std::size_t run = run_length(input, start, '$');
  std::size_t close = (run == 1 || run == 2) ? math_closer(input, start + run, run) : NONE;
  // The tree's own allocator, which may be an arena's.
  cmark_mem* mem = parent->content.mem;
  if (close == NONE) {
    // The whole run is text, so its second dollar never opens a formula.
    cmark_node* text = cmark_node_new_with_mem(CMARK_NODE_TEXT, mem);
    cmark_node_set_literal(text, std::string(run, '$').c_str());
    cmark_inline_parser_set_offset(in, static_cast<int>(start + run));
    return text;
  }
  // The display flag is the content's first byte; the TeX follows.
  std::string content(1, run == 2 ? 'd' : 'i');
  content += input.substr(start + run, close - start - run);
  cmark_node* math = cmark_node_new_with_mem_and_ext(ext.math_type, mem, self);
  cmark_node_set_string_content(math, content.c_str());
  cmark_inline_parser_set_offset(in, static_cast<int>(close + run));
  // The parser appends what we return; appending first lets a table cell
  // keep it (the parser's second append then fails harmlessly or moves the
  // node to where it already is).
  append_inline(parent, math, self);
  return math;
}

const char* math_type_string(cmark_syntax_extension*, cmark_node*) { return "math"; }

// Formulas hold nothing; a table cell that borrows this rule holds inlines.
int math_can_contain(cmark_syntax_extension*, cmark_node* node, cmark_node_type child) {
  return cmark_node_get_type(node) != extensions().math_type && is_inline_type(child);
}

// --- Alerts -------------------------------------------------------------

const char* alert_type_string(cmark_syntax_extension*, cmark_node*) { return "alert"; }

int alert_can_contain(cmark_syntax_extension*, cmark_node*, cmark_node_type child) {
  return is_block_type(child) && child != CMARK_NODE_ITEM;
}

bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The marker's length at the start of `text` and its kind, or 0.
std::size_t match_alert_marker(std::string_view text, std::string_view& kind) {
  if (text.substr(0, 2) != "[!") return 0;
  std::size_t close = text.find(']', 2);
  if (close == std::string_view::npos) return 0;
  std::string_view word = text.substr(2, close - 2);
  for (std::string_view k : ALERT_KINDS) {
    if (!ascii_iequal(word, k)) continue;
    kind = k;
    std::size_t end = close + 1;
    while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
    return end;
  }
  return 0;
}

void make_alert(cmark_node* quote) {
  cmark_node* para = cmark_node_first_child(quote);
  if (!para || cmark_node_get_type(para) != CMARK_NODE_PARAGRAPH) return;
  // cmark splits the paragraph's leading text at the brackets.
  std::string lead;
  for (cmark_node* n = cmark_node_first_child(para); n && cmark_node_get_type(n) == CMARK_NODE_TEXT;
       n = cmark_node_next(n)) {
    lead += cmark_node_get_literal(n);
  }
  std::string_view kind;
  std::size_t cut = match_alert_marker(lead, kind);
  if (cut == 0) return;
  bool text_left = cut < lead.size();
  while (cut > 0) {
    cmark_node* n = cmark_node_first_child(para);
    std::string_view literal = cmark_node_get_literal(n);
    if (literal.size() <= cut) {
      cut -= literal.size();
      cmark_node_free(n);
    } else {
      cmark_node_set_literal(n, std::string(literal.substr(cut)).c_str());
      cut = 0;
    }
  }
  if (!text_left) {
    cmark_node* first = cmark_node_first_child(para);
    if (first && (cmark_node_get_type(first) == CMARK_NODE_SOFTBREAK ||
                  cmark_node_get_type(first) == CMARK_NODE_LINEBREAK)) {
      cmark_node_free(first);
    }
  }
  if (!cmark_node_first_child(para)) cmark_node_free(para);

  const Extensions& ext = extensions();
  cmark_node_set_type(quote, ext.alert_type);
  cmark_node_set_syntax_extension(quote, ext.alert);
  cmark_node_set_string_content(quote, std::string(kind).c_str());
}

void convert_alerts(cmark_node* document) {
  std::vector<cmark_node*> quotes;
  walk_markdown(document, NodeWalk::BlocksOnly, [&](cmark_node* n) {
    if (cmark_node_get_type(n) == CMARK_NODE_BLOCK_QUOTE) quotes.push_back(n);
  });
  for (cmark_node* q : quotes) make_alert(q);
}

// --- HTML of our nodes ---------------------------------------------------
//
// cmark-gfm's HTML renderer hands a node that carries an extension to that
// extension's render function, before and after its children; what it
// writes itself around them (paragraphs, tight lists) stays its own.

void html_cr(cmark_strbuf* html) {
  if (html->size > 0 && html->ptr[html->size - 1] != '\n') cmark_strbuf_putc(html, '\n');
}

void html_escaped(cmark_strbuf* html, std::string_view text) {
  houdini_escape_html0(html, reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<bufsize_t>(text.size()),
                       0);
}

// A formula that no picture replaced: its TeX as written, between its dollars.
void math_html(cmark_syntax_extension*, cmark_html_renderer* renderer, cmark_node* node, cmark_event_type event,
               int) {
  if (event != CMARK_EVENT_ENTER) return;
  bool display = math_is_display(node);
  std::string_view dollars = display ? "$$" : "$";
  cmark_strbuf* html = renderer->html;
  cmark_strbuf_puts(html, display ? "<span class=\"math math-display\">" : "<span class=\"math math-inline\">");
  cmark_strbuf_put(html, reinterpret_cast<const std::uint8_t*>(dollars.data()), static_cast<bufsize_t>(dollars.size()));
  html_escaped(html, math_tex(node));
  cmark_strbuf_put(html, reinterpret_cast<const std::uint8_t*>(dollars.data()), static_cast<bufsize_t>(dollars.size()));
  cmark_strbuf_puts(html, "</span>");
}

constexpr std::array<const char*, 5> ALERT_TITLES = {"Note", "Tip", "Important", "Warning", "Caution"};

void alert_html(cmark_syntax_extension*, cmark_html_renderer* renderer, cmark_node* node, cmark_event_type event,
                int) {
  cmark_strbuf* html = renderer->html;
  if (event == CMARK_EVENT_EXIT) {
    html_cr(html);
    cmark_strbuf_puts(html, "</div>\n");
    return;
  }
  std::string_view kind = alert_kind(node);
  std::size_t index = 0;
  while (index + 1 < ALERT_KINDS.size() && ALERT_KINDS[index] != kind) ++index;
  html_cr(html);
  cmark_strbuf_puts(html, "<div class=\"markdown-alert markdown-alert-");
  cmark_strbuf_puts(html, ALERT_KINDS[index].data());
  cmark_strbuf_puts(html, "\">\n<p class=\"markdown-alert-title\">");
  cmark_strbuf_puts(html, ALERT_TITLES[index]);
  cmark_strbuf_puts(html, "</p>\n");
}

// A list holding task items, and those items: the list as cmark-gfm writes
// it with GitHub's class, an item with a box of GitHub's class.
void task_list_html(cmark_syntax_extension*, cmark_html_renderer* renderer, cmark_node* node, cmark_event_type event,
                    int) {
  cmark_strbuf* html = renderer->html;
  bool entering = event == CMARK_EVENT_ENTER;
  if (cmark_node_get_type(node) == CMARK_NODE_ITEM) {
    if (!entering) {
      cmark_strbuf_puts(html, "</li>\n");
      return;
    }
    html_cr(html);
    cmark_strbuf_puts(html, node->as.list.checked
                                ? "<li><input type=\"checkbox\" class=\"task-list-item-checkbox\" checked=\"\" "
                                  "disabled=\"\" /> "
                                : "<li><input type=\"checkbox\" class=\"task-list-item-checkbox\" disabled=\"\" /> ");
    return;
  }
  bool bullet = cmark_node_get_list_type(node) == CMARK_BULLET_LIST;
  if (!entering) {
    cmark_strbuf_puts(html, bullet ? "</ul>\n" : "</ol>\n");
    return;
  }
  html_cr(html);
  int start = cmark_node_get_list_start(node);
  if (bullet) {
    cmark_strbuf_puts(html, "<ul class=\"contains-task-list\">\n");
  } else if (start == 1) {
    cmark_strbuf_puts(html, "<ol class=\"contains-task-list\">\n");
  } else {
    std::string open = "<ol start=\"" + std::to_string(start) + "\" class=\"contains-task-list\">\n";
    cmark_strbuf_puts(html, open.c_str());
  }
}

const Extensions& extensions() {
  static const Extensions ext = [] {
    Extensions e;
    cmark_gfm_core_extensions_ensure_registered();
    e.strikethrough = cmark_find_syntax_extension("strikethrough");
    e.table = cmark_find_syntax_extension("table");
    e.autolink = cmark_find_syntax_extension("autolink");
    e.tasklist = cmark_find_syntax_extension("tasklist");

    e.math = cmark_syntax_extension_new("velmo-math");
    e.math_type = cmark_syntax_extension_add_node(1);
    cmark_syntax_extension_set_match_inline_func(e.math, match_math);
    cmark_syntax_extension_set_get_type_string_func(e.math, math_type_string);
    cmark_syntax_extension_set_can_contain_func(e.math, math_can_contain);
    cmark_syntax_extension_set_html_render_func(e.math, math_html);
    cmark_llist* special = cmark_llist_append(cmark_get_default_mem_allocator(), nullptr,
                                              reinterpret_cast<void*>(static_cast<std::uintptr_t>('$')));
    cmark_syntax_extension_set_special_inline_chars(e.math, special);

    e.alert = cmark_syntax_extension_new("velmo-alert");
    e.alert_type = cmark_syntax_extension_add_node(0);
    cmark_syntax_extension_set_get_type_string_func(e.alert, alert_type_string);
    cmark_syntax_extension_set_can_contain_func(e.alert, alert_can_contain);
    cmark_syntax_extension_set_html_render_func(e.alert, alert_html);

    e.task_list_html = cmark_syntax_extension_new("velmo-task-list-html");
    cmark_syntax_extension_set_html_render_func(e.task_list_html, task_list_html);
    return e;
  }();
  return ext;
}

// --- Arenas --------------------------------------------------------------
//
// cmark's allocator has no context argument, so its functions find the
// arena through the thread: an arena is current on the thread that made it
// for as long as it lives, which is also where its tree is read.

thread_local MarkdownArena* current_arena = nullptr;

constexpr std::size_t ARENA_ALIGN = alignof(std::max_align_t);
constexpr std::size_t BLOCK_HEADER = ARENA_ALIGN;
// The regions' chunks are kept by their thread for its next arena, so a
// parse neither maps fresh pages nor touches the allocator per chunk; a
// block larger than a chunk gets one of its own, which is not kept.
constexpr std::size_t CHUNK_BYTES = std::size_t{1} << 20;
constexpr std::size_t KEPT_CHUNKS = 8;

constexpr std::size_t round_up(std::size_t n) { return (n + ARENA_ALIGN - 1) & ~(ARENA_ALIGN - 1); }

void* arena_calloc(std::size_t count, std::size_t size) {
  assert(current_arena && "a tree of an arena is used only on the arena's thread while it lives");
  if (size != 0 && count > SIZE_MAX / size) std::abort();  // as cmark's own allocator does
  return current_arena->allocate(count * size);
}
void* arena_realloc(void* block, std::size_t size) {
  assert(current_arena && "a tree of an arena is used only on the arena's thread while it lives");
  return current_arena->reallocate(block, size);
}
// Blocks go when their arena does.
void arena_free(void*) {}

cmark_mem arena_mem = {arena_calloc, arena_realloc, arena_free};

bool type_string_is(cmark_node* node, const char* name) {
  return std::strcmp(cmark_node_get_type_string(node), name) == 0;
}

}  // namespace

void MarkdownTreeFree::operator()(cmark_node* node) const { cmark_node_free(node); }

struct MarkdownArena::Chunk {
  Chunk* next;
  std::size_t size;
};

namespace {

struct SpareChunks {
  MarkdownArena::Chunk* list = nullptr;
  std::size_t count = 0;
  ~SpareChunks() {
    while (list) {
      MarkdownArena::Chunk* next = list->next;
      std::free(list);
      list = next;
    }
  }
};
thread_local SpareChunks spare_chunks;

}  // namespace

MarkdownArena::Region::~Region() {
  while (chunks) {
    Chunk* older = chunks->next;
    if (chunks->size == CHUNK_BYTES && spare_chunks.count < KEPT_CHUNKS) {
      chunks->next = spare_chunks.list;
      spare_chunks.list = chunks;
      ++spare_chunks.count;
    } else {
      std::free(chunks);
    }
    chunks = older;
  }
}

char* MarkdownArena::Region::take(std::size_t size) {
  std::size_t bytes = BLOCK_HEADER + round_up(size);
  if (static_cast<std::size_t>(end - next) < bytes) {
    const std::size_t start = round_up(sizeof(Chunk));
    Chunk* fresh;
    if (start + bytes > CHUNK_BYTES) {
      fresh = static_cast<Chunk*>(std::malloc(start + bytes));
      if (!fresh) std::abort();  // as cmark's own allocator does
      // Behind the newest chunk, whose free space stays in use.
      *fresh = Chunk{chunks ? chunks->next : nullptr, start + bytes};
      (chunks ? chunks->next : chunks) = fresh;
      char* block = reinterpret_cast<char*>(fresh) + start;
      std::memcpy(block, &size, sizeof size);
      return block;
    }
    if (spare_chunks.list) {
      fresh = spare_chunks.list;
      spare_chunks.list = fresh->next;
      --spare_chunks.count;
    } else {
      fresh = static_cast<Chunk*>(std::malloc(CHUNK_BYTES));
      if (!fresh) std::abort();
    }
    *fresh = Chunk{chunks, CHUNK_BYTES};
    chunks = fresh;
    next = reinterpret_cast<char*>(fresh) + start;
    end = reinterpret_cast<char*>(fresh) + CHUNK_BYTES;
  }
  char* block = next;
  next += bytes;
  std::memcpy(block, &size, sizeof size);
  return block;
}

MarkdownArena::MarkdownArena() {
  assert(!current_arena && "one arena at a time on a thread");
  current_arena = this;
}

MarkdownArena::~MarkdownArena() { current_arena = nullptr; }

void* MarkdownArena::allocate(std::size_t size) {
  char* header = size == sizeof(cmark_node) ? nodes_.take(size) : blocks_.take(size);
  std::memset(header + BLOCK_HEADER, 0, size);
  return header + BLOCK_HEADER;
}

void* MarkdownArena::reallocate(void* block, std::size_t size) {
  if (!block) return blocks_.take(size) + BLOCK_HEADER;
  char* header = static_cast<char*>(block) - BLOCK_HEADER;
  std::size_t old;
  std::memcpy(&old, header, sizeof old);
  if (size <= old) return block;
  // The newest block of the current chunk grows where it is.
  std::size_t bytes = BLOCK_HEADER + round_up(size);
  if (header + BLOCK_HEADER + round_up(old) == blocks_.next && static_cast<std::size_t>(blocks_.end - header) >= bytes) {
    blocks_.next = header + bytes;
    std::memcpy(header, &size, sizeof size);
    return block;
  }
  char* grown = blocks_.take(size) + BLOCK_HEADER;
  std::memcpy(grown, block, old);
  return grown;
}

namespace {

// Whether the text holds a bracket, one byte and a bracket: what every task
// list marker ("[ ]", "[x]", "[X]") is, and more.
bool may_hold_task_marker(std::string_view text) {
  for (std::size_t at = text.find('['); at != std::string_view::npos && at + 2 < text.size();
       at = text.find('[', at + 1)) {
    if (text[at + 2] == ']') return true;
  }
  return false;
}

cmark_node* parse_with(std::string_view text, MarkdownFeatures features, cmark_mem* mem) {
  const Extensions& ext = extensions();
  // cmark-gfm marks the characters that start an extension's inline in one
  // process-wide table, set when a parse begins its inlines and cleared when
  // it ends them; a parse running beside another would lose its dollars,
  // tildes and autolinks halfway. Parses are short; they take turns.
  static std::mutex one_parse_at_a_time;
  std::lock_guard lock(one_parse_at_a_time);
  int options = CMARK_OPT_DEFAULT;
  if (features.has(MarkdownFeature::Footnotes)) options |= CMARK_OPT_FOOTNOTES;
  cmark_parser* parser = cmark_parser_new_with_mem(options, mem);
  // Every extension attached is asked about every line or every inline of
  // the text, which for a long document adds up to milliseconds: one whose
  // syntax cannot occur in the text (no tilde, no task marker) would find
  // nothing, and is left out.
  if (features.has(MarkdownFeature::Strikethrough) && text.find('~') != std::string_view::npos)
    cmark_parser_attach_syntax_extension(parser, ext.strikethrough);
  if (features.has(MarkdownFeature::Tables)) cmark_parser_attach_syntax_extension(parser, ext.table);
  if (features.has(MarkdownFeature::Autolinks)) cmark_parser_attach_syntax_extension(parser, ext.autolink);
  if (features.has(MarkdownFeature::TaskLists) && may_hold_task_marker(text))
    cmark_parser_attach_syntax_extension(parser, ext.tasklist);
  if (features.has(MarkdownFeature::DollarMath)) cmark_parser_attach_syntax_extension(parser, ext.math);
  cmark_parser_feed(parser, text.data(), text.size());
  cmark_node* tree = cmark_parser_finish(parser);
  cmark_parser_free(parser);
  if (features.has(MarkdownFeature::Alerts)) convert_alerts(tree);
  return tree;
}

}  // namespace

MarkdownTree parse_markdown(std::string_view text, MarkdownFeatures features) {
  return MarkdownTree(parse_with(text, features, cmark_get_default_mem_allocator()));
}

cmark_node* parse_markdown(std::string_view text, MarkdownFeatures features, MarkdownArena& arena) {
  assert(current_arena == &arena && "an arena serves the thread that made it, the newest one");
  (void)arena;
  return parse_with(text, features, &arena_mem);
}

cmark_node* new_text_node(cmark_node* near, std::string_view literal) {
  cmark_node* text = cmark_node_new_with_mem(CMARK_NODE_TEXT, near->content.mem);
  cmark_node_set_literal(text, std::string(literal).c_str());
  return text;
}

cmark_node* new_paragraph_node(cmark_node* near, std::string_view literal) {
  cmark_node* para = cmark_node_new_with_mem(CMARK_NODE_PARAGRAPH, near->content.mem);
  cmark_node_append_child(para, new_text_node(near, literal));
  return para;
}

void walk_markdown(cmark_node* root, NodeWalk scope, void (*visit)(void*, cmark_node*), void* context) {
  for (cmark_node* node = root; node;) {
    visit(context, node);
    cmark_node* child = node->first_child;
    if (child && (scope == NodeWalk::Everything || is_block_type(static_cast<cmark_node_type>(child->type)))) {
      node = child;
      continue;
    }
    while (node != root && !node->next) node = node->parent;
    node = node == root ? nullptr : node->next;
  }
}

bool is_math_node(cmark_node* node) { return cmark_node_get_type(node) == extensions().math_type; }

bool math_is_display(cmark_node* node) {
  return is_math_node(node) && *cmark_node_get_string_content(node) == 'd';
}

std::string_view math_tex(cmark_node* node) {
  if (!is_math_node(node)) return {};
  return std::string_view(cmark_node_get_string_content(node)).substr(1);
}

bool is_alert_node(cmark_node* node) { return cmark_node_get_type(node) == extensions().alert_type; }

std::string_view alert_kind(cmark_node* node) {
  if (!is_alert_node(node)) return {};
  std::string_view kind = cmark_node_get_string_content(node);
  for (std::string_view k : ALERT_KINDS) {
    if (k == kind) return k;
  }
  return {};
}

std::string_view footnote_name(cmark_node* node) {
  if (cmark_node_get_type(node) == CMARK_NODE_FOOTNOTE_REFERENCE) node = node->parent_footnote_def;
  if (!node || cmark_node_get_type(node) != CMARK_NODE_FOOTNOTE_DEFINITION) return {};
  return std::string_view(reinterpret_cast<const char*>(node->as.literal.data),
                          static_cast<std::size_t>(node->as.literal.len));
}

GfmNodeKind gfm_node_kind(cmark_node* node) {
  cmark_syntax_extension* owner = cmark_node_get_syntax_extension(node);
  if (!owner) return GfmNodeKind::None;
  const Extensions& ext = extensions();
  if (owner == ext.table) {
    if (type_string_is(node, "table")) return GfmNodeKind::Table;
    if (type_string_is(node, "table_cell")) return GfmNodeKind::TableCell;
    return GfmNodeKind::TableRow;  // "table_row" or "table_header"
  }
  if (owner == ext.strikethrough) return GfmNodeKind::Strikethrough;
  if (owner == ext.tasklist && cmark_node_get_type(node) == CMARK_NODE_ITEM) return GfmNodeKind::TaskItem;
  return GfmNodeKind::None;
}

bool table_row_is_header(cmark_node* row) { return cmark_gfm_extensions_get_table_row_is_header(row) != 0; }
bool task_item_checked(cmark_node* item) { return cmark_gfm_extensions_get_tasklist_item_checked(item); }
std::uint16_t table_columns(cmark_node* table) { return cmark_gfm_extensions_get_table_columns(table); }
const std::uint8_t* table_alignments(cmark_node* table) { return cmark_gfm_extensions_get_table_alignments(table); }

std::string code_language_key(std::string_view info) {
  std::string key;
  for (char c : first_word(info)) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '#' || c == '+' || c == '-' || c == '.' ||
                c == '_';
    if (keep) key += c;
  }
  return key;
}

bool is_mermaid_info(std::string_view info) { return ascii_iequals(first_word(info), "mermaid"); }

std::string code_block_key(std::string_view language_key, std::string_view code) {
  std::string key;
  key.reserve(language_key.size() + 1 + code.size());
  key += language_key;
  key += '\0';
  key += code;
  return key;
}

MarkdownHtml::~MarkdownHtml() { cmark_get_default_mem_allocator()->free(text_); }

MarkdownHtml markdown_html(cmark_node* document) {
  const Extensions& ext = extensions();
  std::vector<cmark_node*> task_items;
  walk_markdown(document, NodeWalk::BlocksOnly, [&](cmark_node* node) {
    if (gfm_node_kind(node) == GfmNodeKind::TaskItem) task_items.push_back(node);
  });
  // The box is read from the node itself once the item is ours.
  for (cmark_node* item : task_items) {
    cmark_node_set_syntax_extension(item, ext.task_list_html);
    cmark_node_set_syntax_extension(cmark_node_parent(item), ext.task_list_html);
  }
  return MarkdownHtml(cmark_render_html_with_mem(document, CMARK_OPT_DEFAULT, nullptr, cmark_get_default_mem_allocator()));
}

std::string formula_key(bool display, std::string_view tex) {
  std::string key = display ? "d:" : "i:";
  key += trim_white_space(tex);
  return key;
}

}  // namespace velmo
