/*
 * Assembles the Glyve preamble and the page header and footer that go into it. fill_preamble joins
 * the fixed pieces with five values, which it inserts exactly as given, so callers escape them
 * beforehand. header_footer_markup produces two of those values: it decides between "none" and a
 * grid of three cells, and has expand_page_template turn each cell into a content block. Text from
 * cells, title and date goes through append_glyve_markup, so that it stays text and does not act
 * as markup.
 */
#include "pdf/preamble.h"

#include <array>

#include "lib/text.h"
#include "pdf/escape.h"

namespace velmo {
namespace {

// The preamble text, verbatim, split at its five holes: the title literal,
// the paper, the margin, the header and the footer.
constexpr std::array<std::string_view, 6> PREAMBLE_PIECES = {
    R"glv(#set document(title: )glv",
    R"glv()
#set page(paper: ")glv",
    R"glv(", margin: )glv",
    R"glv(mm, header: )glv",
    R"glv(, footer: )glv",
    R"glv()
#set text(font: ("Open Sans", "Libertinus Serif", "DejaVu Sans Mono"), size: 10.5pt, lang: "en")
#set par(leading: 0.75em, spacing: 1.15em)
#show heading: set block(above: 1.4em, below: 0.7em)
#show heading.where(level: 1): set text(size: 22pt)
#show heading.where(level: 1): it => [#it #v(-0.55em) #line(length: 100%, stroke: 0.6pt + luma(205))]
#show heading.where(level: 2): set text(size: 17pt)
#show heading.where(level: 2): it => [#it #v(-0.55em) #line(length: 100%, stroke: 0.6pt + luma(205))]
#show heading.where(level: 3): set text(size: 14pt)
#show heading.where(level: 4): set text(size: 12pt)
#show heading.where(level: 5): set text(size: 10.5pt)
#show heading.where(level: 6): set text(size: 10.5pt, fill: luma(110))
#show raw: set text(font: ("DejaVu Sans Mono",), size: 8.8pt)
#show raw.where(block: false): it => box(fill: luma(240), inset: (x: 3pt), outset: (y: 3pt), radius: 2pt, it)
#show raw.where(block: true): it => block(width: 100%, fill: luma(246), stroke: 0.5pt + luma(222), radius: 3pt, inset: 9pt, it)
#show link: set text(fill: rgb("#1a5fb4"))
#set table(stroke: 0.5pt + luma(190), inset: 6pt)
#show table.cell.where(y: 0): set text(weight: "bold")
#show table: set block(above: 1em, below: 1em)
#set list(indent: 0.4em, body-indent: 0.6em, marker: ([•], [‣], [–]))
#set enum(indent: 0.4em, body-indent: 0.6em)
#let bq(body) = block(width: 100%, inset: (left: 12pt, y: 2pt), stroke: (left: 2.5pt + luma(200)), text(fill: luma(100), body))
#let alert(kind, title, body) = {
  let color = (note: rgb("#0969da"), tip: rgb("#1a7f37"), important: rgb("#8250df"), warning: rgb("#9a6700"), caution: rgb("#cf222e")).at(kind)
  block(width: 100%, breakable: false, inset: (left: 12pt, y: 2pt), stroke: (left: 2.5pt + color), {
    text(fill: color, weight: "bold", title)
    parbreak()
    body
  })
}
#let fitimg(path, ratio: 1.0, caption: none) = layout(size => context {
  let img = image(path)
  let natural = measure(img)
  let w = calc.min(natural.width, size.width) * ratio
  let h = w * (natural.height / natural.width)
  let max-h = page.height * 0.6
  if h > max-h { w = w * (max-h / h) }
  block(breakable: false, width: 100%, align(center, {
    image(path, width: w)
    if caption != none { v(0.3em); text(size: 9pt, fill: luma(110), caption) }
  }))
})
)glv",
};

}  // namespace

std::string fill_preamble(std::string_view title_literal, std::string_view paper, std::string_view margin,
                          std::string_view header, std::string_view footer) {
  // The order has to match the holes in PREAMBLE_PIECES. The pieces already hold the quotes around
  // the paper and the "mm" after the margin, so those come bare as a4 and 22, while the title
  // brings its own quotes.
  const std::array<std::string_view, 5> values = {title_literal, paper, margin, header, footer};
  std::string out(PREAMBLE_PIECES[0]);
  // Each value is followed by the piece after its hole, so there must be exactly one more piece
  // than values.
  for (std::size_t i = 0; i < values.size(); ++i) {
    out += values[i];
    out += PREAMBLE_PIECES[i + 1];
  }
  return out;
}

std::string header_footer_markup(std::span<const std::string> cells, std::string_view title, std::string_view date) {
  // Stays true for an empty span, which therefore gives "none" too. The test looks at the cells as
  // written: a cell "{title}" is not blank even when the title is empty.
  bool blank = true;
  for (const std::string& cell : cells) blank = blank && trim_white_space(cell).empty();
  if (blank) return "none";
  std::string out =
      "context text(size: 8.5pt, fill: luma(110), grid(columns: (1fr, 1fr, 1fr), align: (left, center, right), ";
  // Runs to three whatever the number of cells, because the grid has three columns; a missing cell
  // becomes "[]" and keeps the others in their place.
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) out += ", ";
    out += expand_page_template(cells, title, date, i);
  }
  out += "))";
  return out;
}

std::string expand_page_template(std::span<const std::string> cells, std::string_view title, std::string_view date,
                                 std::size_t index) {
  // A view into the caller's string, so nothing is copied; an index past the end gives an empty
  // cell and the result "[]".
  std::string_view cell = index < cells.size() ? std::string_view(cells[index]) : std::string_view();
  std::string out = "[";
  std::size_t pos = 0;
  bool after_counter = false;
  while (pos < cell.size()) {
    // Glyve would take a semicolon right after a counter call as the call's
    // end and drop it.
    if (after_counter && cell[pos] == ';') {
      out += "\\;";
      ++pos;
    }
    // Only the character directly after a counter call needs the special case. In "{page}; ;" the
    // first semicolon is escaped here and the second is handled as ordinary text.
    after_counter = false;
    std::size_t brace = cell.find('{', pos);
    // Writes the plain text up to the next brace, or to the end of the cell when there is none. It
    // may be empty, as between two adjacent placeholders.
    append_glyve_markup(out, cell.substr(pos, brace == std::string_view::npos ? std::string_view::npos : brace - pos));
    if (brace == std::string_view::npos) break;
    std::string_view rest = cell.substr(brace);
    // The closing brace is part of the comparison, so "{pages}" does not match here. The steps of
    // 6 and 7 below are the lengths of the placeholders, braces included.
    if (rest.starts_with("{page}")) {
      out += "#counter(page).display()";
      pos = brace + 6;
      after_counter = true;
    } else if (rest.starts_with("{pages}")) {
      out += "#counter(page).final().first()";
      pos = brace + 7;
      after_counter = true;
    } else if (rest.starts_with("{title}")) {
      // The title goes straight to the output and `pos` moves on in the cell, so a title "{page}"
      // is printed as those characters and does not become a counter.
      append_glyve_markup(out, title);
      pos = brace + 7;
    } else if (rest.starts_with("{date}")) {
      append_glyve_markup(out, date);
      pos = brace + 6;
    } else {
      // Only the brace is consumed and the scan resumes right behind it. "{titles}" thus becomes
      // "\{titles\}", and in "{{page}" the second brace still starts a placeholder.
      out += "\\{";
      pos = brace + 1;
    }
  }
  out += "]";
  return out;
}

}  // namespace velmo
