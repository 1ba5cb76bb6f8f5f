// The native side's one Markdown parser: cmark-gfm, configured per use.
//
// Each caller names the constructs it wants recognised (`MarkdownFeatures`);
// everything else is plain CommonMark with cmark's default options, no smart
// punctuation. Strikethrough, tables, bare-address autolinks and task lists
// are cmark-gfm's own extensions; footnotes are its option. Two constructs
// are ours, since cmark-gfm has neither:
//
// - Dollar math: a run of exactly two dollars opens a display formula, a
//   single dollar an inline one; each is closed by the next run of the same
//   length in the same paragraph (soft line breaks included). Longer runs and
//   escaped dollars are text, a code span that begins inside the formula
//   hides its dollars, and the TeX between the runs is kept as written. This
//   follows the editor, so what it shows as a formula is one in the exports.
// - Alerts: a block quote whose first paragraph starts with the editor's
//   marker ("[!NOTE]" … "[!CAUTION]", any letter case, then blanks and the
//   line break) becomes an alert node of that kind; the marker is removed,
//   and so is the paragraph when nothing else was in it. The rest of the
//   marker's line stays content, as the editor shows it.
//
// The tree owns its nodes; the extensions it points at live for the process.
// Every cmark-gfm parse of the program goes through `parse_markdown`: the
// parser keeps process-wide state while it reads inlines, so parses are
// serialised here.
// cmark-gfm's headers stay in the .cpp files that walk the tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

struct cmark_node;

namespace velmo {

enum class MarkdownFeature : std::uint8_t {
  Strikethrough,
  Tables,
  Autolinks,
  TaskLists,
  Footnotes,
  Alerts,
  DollarMath,
};

class MarkdownFeatures {
 public:
  constexpr MarkdownFeatures() = default;
  constexpr MarkdownFeatures(std::initializer_list<MarkdownFeature> features) {
    for (MarkdownFeature f : features) bits_ |= bit(f);
  }
  constexpr bool has(MarkdownFeature f) const { return (bits_ & bit(f)) != 0; }
  constexpr MarkdownFeatures without(MarkdownFeature f) const {
    MarkdownFeatures less = *this;
    less.bits_ &= ~bit(f);
    return less;
  }

 private:
  static constexpr unsigned bit(MarkdownFeature f) { return 1u << static_cast<unsigned>(f); }
  unsigned bits_ = 0;
};

// What the PDF export and the HTML rendering recognise.
inline constexpr MarkdownFeatures EXPORT_MARKDOWN_FEATURES = {
    MarkdownFeature::Strikethrough, MarkdownFeature::Tables,  MarkdownFeature::Autolinks, MarkdownFeature::TaskLists,
    MarkdownFeature::Footnotes,     MarkdownFeature::Alerts, MarkdownFeature::DollarMath};

struct MarkdownTreeFree {
  void operator()(cmark_node* node) const;
};
using MarkdownTree = std::unique_ptr<cmark_node, MarkdownTreeFree>;

// The document node of `text`. Parsing never fails; calls from several
// threads take turns.
MarkdownTree parse_markdown(std::string_view text, MarkdownFeatures features);

// Memory for trees that are only read, then dropped whole: a parse into it
// makes no allocation of its own per node and dropping the tree frees
// nothing node by node. For callers that walk a large document once (the
// listings), where malloc and free were a third of the time.
// An arena serves the thread that made it, for as long as it lives, and is
// the only one on that thread meanwhile.
class MarkdownArena {
 public:
  MarkdownArena();
  ~MarkdownArena();
  MarkdownArena(const MarkdownArena&) = delete;
  MarkdownArena& operator=(const MarkdownArena&) = delete;

  // Zeroed, aligned for any node record.
  void* allocate(std::size_t size);
  // Grows the newest block in place when it can, else copies.
  void* reallocate(void* block, std::size_t size);

  struct Chunk;  // kept by the thread between arenas

 private:
  // Chunks of memory handed out front to back; each block is preceded by
  // its size, for reallocation.
  struct Region {
    Chunk* chunks = nullptr;  // newest first
    char* next = nullptr;
    char* end = nullptr;
    char* take(std::size_t size);
    ~Region();
  };

  // Nodes apart from their texts: a walk over the tree then reads memory in
  // the order it was written, where the walks of a large tree had waited on
  // the cache.
  Region nodes_;
  Region blocks_;
};

// As above, the nodes in `arena`: the tree lives until the arena does and
// is never freed. It is changed only with nodes made by the two functions
// below and through cmark-gfm's setters, which take their memory from the
// node's tree; a node taken out of it with `cmark_node_free` stays in the
// arena until the arena goes.
cmark_node* parse_markdown(std::string_view text, MarkdownFeatures features, MarkdownArena& arena);

// A text node holding `literal`, or a paragraph holding one, for the tree
// that holds `near`: made from that tree's memory, the arena's when the tree
// is in one. Not yet in the tree.
cmark_node* new_text_node(cmark_node* near, std::string_view literal);
cmark_node* new_paragraph_node(cmark_node* near, std::string_view literal);

// Calls `visit(context, node)` for `root` and every node under it in
// document order, a node before its children; with `BlocksOnly`, the
// inlines of paragraphs, headings and cells (most of a tree) are not
// entered. Reads the links directly, where an iterator costs a call into
// cmark-gfm per step.
enum class NodeWalk : std::uint8_t { Everything, BlocksOnly };
void walk_markdown(cmark_node* root, NodeWalk scope, void (*visit)(void* context, cmark_node* node), void* context);
template <class Visit>
void walk_markdown(cmark_node* root, NodeWalk scope, Visit&& visit) {
  walk_markdown(
      root, scope, [](void* context, cmark_node* node) { (*static_cast<std::remove_reference_t<Visit>*>(context))(node); },
      &visit);
}

// Formulas (inline nodes).
bool is_math_node(cmark_node* node);
bool math_is_display(cmark_node* node);
std::string_view math_tex(cmark_node* node);

// Alerts (block nodes holding blocks, like the quote they were).
bool is_alert_node(cmark_node* node);
// "note", "tip", "important", "warning" or "caution".
std::string_view alert_kind(cmark_node* node);

// Footnotes: the name of a definition, and of the definition that a
// reference points at (cmark-gfm numbers the references themselves). Names
// match case-insensitively, so "[^B]" names the definition "[^b]": "b".
std::string_view footnote_name(cmark_node* node);

// The tree as HTML, written by cmark-gfm's renderer with its default
// options: raw HTML becomes "<!-- raw HTML omitted -->" and addresses that
// fail its safe-URL test are dropped. What cmark-gfm does not write itself
// comes in GitHub's markup: an alert as a `div` of the classes
// "markdown-alert markdown-alert-{kind}" opened by a title paragraph of
// class "markdown-alert-title"; a list holding task items with the class
// "contains-task-list", each task item opened by a disabled box of class
// "task-list-item-checkbox"; a formula as a `span` of the classes
// "math math-inline" or "math math-display" holding its TeX, escaped,
// between its dollars. Marks the task lists' nodes for this, so the tree
// is for rendering only afterwards.
class MarkdownHtml {
 public:
  explicit MarkdownHtml(char* text) : text_(text) {}
  ~MarkdownHtml();
  MarkdownHtml(const MarkdownHtml&) = delete;
  MarkdownHtml& operator=(const MarkdownHtml&) = delete;
  std::string_view text() const { return text_; }

 private:
  char* text_;  // cmark-gfm's own buffer, kept rather than copied
};
MarkdownHtml markdown_html(cmark_node* document);

// Keys of the pre-rendered pictures and highlights. The front end builds its
// maps from what `list_code` and `list_math` answer, and the exports look the
// entries up, so all of them build keys only here.
//
// A code block's language: the first word of its info string, ASCII letters
// in lower case, keeping only a–z, digits and "#+-._" (so "{.sql}" gives
// ".sql", and an info in another script gives nothing).
std::string code_language_key(std::string_view info);
// Whether the first word of a code block's info string is "mermaid", in any
// ASCII case: a diagram, never highlighted.
bool is_mermaid_info(std::string_view info);
// "{language key}\0{code}", the code exactly as parsed.
std::string code_block_key(std::string_view language_key, std::string_view code);
// "d:{TeX}" (display) or "i:{TeX}", the TeX trimmed of Unicode white space.
std::string formula_key(bool display, std::string_view tex);

// The node kinds of cmark-gfm's extensions, which its public headers leave
// undeclared. A task item is a list item; its box is `task_item_checked`.
enum class GfmNodeKind : std::uint8_t { None, Table, TableRow, TableCell, Strikethrough, TaskItem };
GfmNodeKind gfm_node_kind(cmark_node* node);
bool table_row_is_header(cmark_node* row);
bool task_item_checked(cmark_node* item);
// The columns of a table and their alignments: 'l', 'c', 'r' or 0 (none),
// `columns` entries.
std::uint16_t table_columns(cmark_node* table);
const std::uint8_t* table_alignments(cmark_node* table);

}  // namespace velmo
