// Opening large documents.
//
// The Markdown tokenizer's time grows faster than the text: a 1 MB document
// takes about ten times as long as ten parts of 100 KB. A long text is
// therefore parsed in parts cut where a new top-level block starts for
// certain, and the parts' blocks are joined into one document, which is the
// document the whole text gives. Texts where a construct may reach from one
// part into another are parsed whole (see `markdown_parts`).
//
// A document's Markdown is written once, and of a changed document only its
// changed blocks are written again; the dirty check after each pause in
// typing reads the length of the text (`measure_length`, from the last
// document measured and the blocks that changed) and, when that agrees, its
// hash (`measure`, from the blocks' own), instead of the joined text.
import { ParserReady, SerializerReady, parserCtx, serializerCtx } from "@milkdown/kit/core";
import { Fragment } from "@milkdown/kit/prose/model";
import { PluginKey } from "@milkdown/kit/prose/state";
import { joined_sum, joined_sums, text_sum } from "./text_sum.js";

export const PART_SIZE = 16 * 1024;

// Link and footnote definitions apply to the whole document.
const DEFINITION = "]:";
const BLANK = /^[ \t]*$/;
// The fences of code and formulas: backticks and dollars take no such sign
// in the rest of the opening line, tildes take anything.
const FENCE = /^( {0,3})(`{3,}|~{3,}|\${2,})(.*)$/;
const CLOSING_FENCE = /^ {0,3}(`{3,}|~{3,}|\${2,})[ \t]*$/;
// A list marker after a blank line continues the list (loosely).
const LIST_MARKER = /^(?:[-+*]|\d{1,9}[.)])(?:[ \t]|$)/;
// An HTML block may run over blank lines or hold fence-like lines.
const HTML_START = /^ {0,3}</;

function fence_opening(line) {
  const match = FENCE.exec(line);
  if (!match) return null;
  const [, indent, sequence, rest] = match;
  const sign = sequence[0];
  if (sign !== "~" && rest.includes(sign)) return null;
  return { indent: indent.length, sign, size: sequence.length };
}

function closes(fence, line) {
  const match = CLOSING_FENCE.exec(line);
  return match !== null && match[1][0] === fence.sign && match[1].length >= fence.size;
}

// The text cut into parts of at least `size` characters, each starting with
// a line that begins a top-level block whatever came before it: a line at
// the margin, after a blank line, outside fenced code and formulas, that is
// no list item. A fence opened with two or three spaces may belong to a list
// item, and a line starting with "<" may open an HTML block; after either,
// what is open is no longer known for certain, and the rest stays one part.
export function markdown_parts(text, size = PART_SIZE) {
  if (!may_cut(text, size)) return [text];
  return [...part_ranges(text, size)].map(([from, to]) => text.slice(from, to));
}

const may_cut = (text, size) => text.length > size && !text.includes(DEFINITION) && !text.includes("\r");

// The parts as ranges of the text, one after the other as they are cut: a
// part ends before the line end that precedes the next one.
function* part_ranges(text, size) {
  let start = 0;
  let line_start = 0;
  let first_line = true;
  let previous_blank = false;
  let has_text = false;
  let fence = null;
  while (line_start <= text.length) {
    const found = text.indexOf("\n", line_start);
    const end = found < 0 ? text.length : found;
    const line = text.slice(line_start, end);
    const blank = BLANK.test(line);
    if (fence !== null) {
      if (closes(fence, line)) fence = null;
    } else {
      const starts_block =
        !first_line && previous_blank && line !== "" && line[0] !== " " && line[0] !== "\t" && !LIST_MARKER.test(line);
      if (starts_block && has_text && line_start - start >= size) {
        yield [start, line_start - 1];
        start = line_start;
        has_text = false;
      }
      if (HTML_START.test(line)) break;
      const opening = fence_opening(line);
      if (opening !== null && opening.indent >= 2) break;
      fence = opening;
      if (!blank) has_text = true;
    }
    previous_blank = blank;
    first_line = false;
    line_start = end + 1;
  }
  yield [start, text.length];
}

// The document of `text`, parsed by `parse` part by part.
export function parse_in_parts(parse, text, size = PART_SIZE) {
  const parts = markdown_parts(text, size);
  if (parts.length === 1) return parse(text);
  const blocks = [];
  let first = null;
  for (const part of parts) {
    const doc = parse(part);
    if (!doc || typeof doc === "string") return parse(text);
    first ??= doc;
    doc.forEach((block) => blocks.push(block));
  }
  return first.type.create(first.attrs, Fragment.fromArray(blocks));
}

// The Markdown of a document, written block by block: top-level blocks
// never change, so a block written once is written again only when it is
// new, and a keystroke costs one block however long the document is. The
// writer puts one blank line between top-level blocks and carries nothing
// from one to the next, except between lists, whose markers it varies so
// that they stay apart: a run of lists is therefore written as one unit.
// The units are written together, a separating paragraph after each, and
// cut apart at those paragraphs; should a unit's own text hold that
// paragraph, the document is written whole.
const SEPARATOR = "\uE000velmo\uE001";
const SEPARATOR_CUT = `\n\n${SEPARATOR}\n\n`;

const is_list = (node) => node.type.name === "bullet_list" || node.type.name === "ordered_list";

// The units of a document: `each(index, count)` for each run of `count`
// top-level blocks from `index`, between `from` and `to` (block indexes
// where units start or end). The writer leaves out a last paragraph that is
// empty (the one the trailing plugin keeps after a last block that is no
// paragraph).
const written_blocks = (doc) => {
  const last = doc.lastChild;
  return last.type.name === "paragraph" && last.content.size === 0 ? doc.childCount - 1 : doc.childCount;
};

function each_unit(doc, each, from = 0, to = written_blocks(doc)) {
  let index = from;
  while (index < to) {
    let end = index + 1;
    if (is_list(doc.child(index))) while (end < to && is_list(doc.child(end))) end++;
    each(index, end - index);
    index = end;
  }
}

// The top-level blocks in which two documents differ: from `start` to
// `end` in `doc`, to `old_end` in `old`; the blocks around are the same
// nodes in both.
export function changed_blocks(old, doc) {
  const before = old.content.content;
  const after = doc.content.content;
  let start = 0;
  const shorter = Math.min(before.length, after.length);
  while (start < shorter && before[start] === after[start]) start++;
  let old_end = before.length;
  let end = after.length;
  while (old_end > start && end > start && before[old_end - 1] === after[end - 1]) {
    old_end--;
    end--;
  }
  return { start, old_end, end };
}

const blocks_of = (doc, index, count) => Array.from({ length: count }, (_, i) => doc.child(index + i));

// A regular expression anchored at the end would read the whole text.
const ends_with_line_end = (text) => {
  const last = text.charCodeAt(text.length - 1);
  return last === 10 || last === 13;
};

const UNIT_GAP_SUM = text_sum("\n\n");
const LINE_END_SUM = text_sum("\n");

export function block_writer(serialize) {
  const written = new WeakMap();
  const entry_at = (doc, index, count) => {
    const entry = written.get(doc.child(index));
    if (entry === undefined || entry.nodes.length !== count) return undefined;
    for (let i = 1; i < count; i++) if (entry.nodes[i] !== doc.child(index + i)) return undefined;
    return entry;
  };
  // The entries of the units between two block indexes, the units not yet
  // written written first; null when they cannot be written apart.
  const entries_in = (doc, from, to) => {
    const entries = [];
    const missing = [];
    each_unit(
      doc,
      (index, count) => {
        const entry = entry_at(doc, index, count);
        if (entry === undefined) missing.push({ at: entries.length, nodes: blocks_of(doc, index, count) });
        entries.push(entry);
      },
      from,
      to,
    );
    if (missing.length === 0) return entries;
    const separator = doc.type.schema.nodes.paragraph.create(null, doc.type.schema.text(SEPARATOR));
    const written_together = serialize(doc.type.create(doc.attrs, missing.flatMap((unit) => [...unit.nodes, separator])));
    const texts = written_together.slice(0, -(SEPARATOR.length + 3)).split(SEPARATOR_CUT);
    if (texts.length !== missing.length || !written_together.endsWith(`\n\n${SEPARATOR}\n`)) return null;
    missing.forEach(({ at, nodes }, i) => {
      const entry = { nodes, text: texts[i], sum: null };
      written.set(nodes[0], entry);
      entries[at] = entry;
    });
    return entries;
  };
  const entries_of = (doc) => entries_in(doc, 0, written_blocks(doc));
  // Each unit's text and the blank line after it.
  const spread = (entries) => entries.reduce((total, entry) => total + entry.text.length + 2, 0);
  // The last document measured whole or from the one before: the spread of
  // its units, and its text's length.
  let last = null;
  const write = (doc) => {
    if (doc.childCount < 2) return serialize(doc);
    const entries = entries_of(doc);
    if (entries === null) return serialize(doc);
    const markdown = entries.map((entry) => entry.text).join("\n\n");
    return markdown === "" || ends_with_line_end(markdown) ? markdown : `${markdown}\n`;
  };
  // The sum of what `write` gives (text_sum.js), from the units' own sums:
  // after a keystroke, the changed unit's text is all that is read.
  write.measure = (doc) => {
    if (doc.childCount < 2) return text_sum(write(doc));
    const entries = entries_of(doc);
    if (entries === null) return text_sum(serialize(doc));
    const measured = measure_entries(entries);
    last = { doc, spread: spread(entries), length: measured.length };
    return measured;
  };
  // The length alone, which the dirty check compares first: from the last
  // document measured, only the units in the blocks that changed are read.
  // The text's end (its last unit and line end) lies in the blocks that
  // stayed, or the document is measured whole.
  write.measure_length = (doc) => {
    if (doc.childCount < 2) return write(doc).length;
    if (last !== null && last.doc === doc) return last.length;
    if (last !== null && doc.childCount >= 4 && last.doc.childCount >= 4) {
      const old = last.doc;
      const { start, old_end, end } = changed_blocks(old, doc);
      // Out to where units start and end in both documents.
      let from = start;
      while (from > 0 && is_list(doc.child(from - 1))) from--;
      let to = end;
      let old_to = old_end;
      while (to < doc.childCount && is_list(doc.child(to))) {
        to++;
        old_to++;
      }
      if (to <= doc.childCount - 2 && old_to <= old.childCount - 2) {
        const before = entries_in(old, from, old_to);
        const after = entries_in(doc, from, to);
        if (before !== null && after !== null) {
          const changed = spread(after) - spread(before);
          last = { doc, spread: last.spread + changed, length: last.length + changed };
          return last.length;
        }
      }
    }
    return write.measure(doc).length;
  };
  const measure_entries = (entries) => {
    const sums = [];
    let line_end_last = false;
    entries.forEach((entry, i) => {
      if (i > 0) {
        sums.push(UNIT_GAP_SUM);
        line_end_last = true;
      }
      entry.sum ??= text_sum(entry.text);
      sums.push(entry.sum);
      if (entry.text !== "") line_end_last = ends_with_line_end(entry.text);
    });
    const sum = joined_sums(sums);
    return sum.length === 0 || line_end_last ? sum : joined_sum(sum, LINE_END_SUM);
  };
  return write;
}

// Documents never change, so the Markdown of one is written once, and so is
// its sum.
export function remembering(serialize) {
  const written = new WeakMap();
  const measured = new WeakMap();
  const remembered = (doc) => {
    let markdown = written.get(doc);
    if (markdown === undefined) {
      markdown = serialize(doc);
      written.set(doc, markdown);
    }
    return markdown;
  };
  remembered.measure = (doc) => {
    let sum = measured.get(doc);
    if (sum === undefined) {
      sum = serialize.measure === undefined ? text_sum(remembered(doc)) : serialize.measure(doc);
      measured.set(doc, sum);
    }
    return sum;
  };
  remembered.measure_length = (doc) => {
    const known = measured.get(doc) ?? written.get(doc);
    if (known !== undefined) return known.length;
    return serialize.measure_length === undefined ? remembered(doc).length : serialize.measure_length(doc);
  };
  return remembered;
}

// Installs both before the plugins registered later take the parser or the
// writer: they wait for the same moments and go on after this one.
export const large_documents = (ctx) => () =>
  Promise.all([
    ctx.wait(ParserReady).then(() => ctx.update(parserCtx, (parse) => (text) => parse_in_parts(parse, text))),
    ctx.wait(SerializerReady).then(() => ctx.update(serializerCtx, (serialize) => remembering(block_writer(serialize)))),
  ]);

// Opening a long document in steps.
//
// Even in parts the tokenizer takes some 20 µs a character on a busy machine,
// so a 5 MB text kept the page from its next frame for minutes. An opened
// text longer than a few screens is shown from its first parts at once; the
// other parts are parsed and appended after it in steps of a few tens of
// milliseconds, so that the page draws and takes keys between them. Until the
// last part is in, the document's text is the Markdown of what the editor
// holds followed by the parts still waiting (`waiting_text`): saving,
// autosave, source mode and the dirty check lose nothing. The appended
// blocks enter neither the undo history nor the framework's change report;
// `done` is called once the whole text is in. Loading anything else into the
// editor, or destroying it, stops the steps (`stop_opening`).
export const OPENING_SIZE = 2 * 1024;
const OPENING_PART = 1024;
const STEP_MS = 30;
// After the first frame the page first answers what came meanwhile.
const FIRST_STEP_DELAY_MS = 100;

// The meta of the transactions that append waiting parts.
export const opening_key = new PluginKey("velmo-opening");

const openings = new WeakMap();

// The text cut into what is shown at once and the parts that follow it,
// which are cut as the steps take them (`rest`, null when there are none):
// the first joined to the waiting text with a line end gives the text.
export function opening_parts(text) {
  if (text.length <= 2 * OPENING_SIZE || !may_cut(text, OPENING_PART)) return { first: text, rest: null };
  const ranges = part_ranges(text, OPENING_PART);
  let first_end = 0;
  while (first_end < OPENING_SIZE) {
    const { value, done } = ranges.next();
    if (done) break;
    first_end = value[1];
  }
  if (first_end >= text.length) return { first: text, rest: null };
  return { first: text.slice(0, first_end), rest: { text, at: first_end + 1, ranges } };
}

// The next waiting part, its text and where the text after it starts; null
// after the last.
function next_part(rest) {
  const { value, done } = rest.ranges.next();
  if (done) return null;
  const [from, to] = value;
  return { text: rest.text.slice(from, to), after: to + 1 };
}

export function waiting_text(view) {
  const opening = openings.get(view);
  return opening === undefined ? "" : opening.rest.text.slice(opening.rest.at);
}

export const opening_in_progress = (view) => openings.has(view);

export function stop_opening(view) {
  const opening = openings.get(view);
  if (opening === undefined) return;
  clearTimeout(opening.timer);
  openings.delete(view);
}

// After the blocks, in place of the empty paragraph that the trailing plugin
// keeps after a last block that is neither a paragraph nor a heading, unless
// the cursor is in it. The same transaction adds that paragraph again where
// the new last block needs it: the plugin's own transaction would count as
// an edit.
const needs_trailing = (block) => block.type.name !== "paragraph" && block.type.name !== "heading";

function append_blocks(view, blocks) {
  const { state } = view;
  const { doc, selection } = state;
  const last = doc.lastChild;
  const last_from = doc.content.size - last.nodeSize;
  const trailing =
    doc.childCount > 1 && last.type.name === "paragraph" && last.content.size === 0 && selection.from < last_from;
  if (needs_trailing(blocks[blocks.length - 1])) blocks.push(doc.type.schema.nodes.paragraph.create());
  const tr = state.tr.replaceWith(trailing ? last_from : doc.content.size, doc.content.size, Fragment.fromArray(blocks));
  view.dispatch(tr.setMeta("addToHistory", false).setMeta(opening_key, true));
}

// `parse` gives a part's document, or nothing when it cannot; the parts after
// a part that cannot be read wait on, in the text, without steps. Each part's
// blocks are written (`write`) as they come, so that the writer, which keeps
// what it wrote per block, has the whole text ready once the last is in.
export function open_in_steps(view, { parse, write }, rest, done, step_ms = STEP_MS) {
  stop_opening(view);
  if (rest === null) return;
  const opening = { rest, timer: null };
  openings.set(view, opening);
  let part = next_part(rest);
  // Each step parses for at least as long as the page took between the last
  // two (drawing what was appended, which grows with the document, and
  // answering the user): the steps then take at most half of the time, and
  // their number stays in proportion to the text.
  let last_end = null;
  const step = () => {
    if (openings.get(view) !== opening) return;
    const start = performance.now();
    const budget = Math.max(step_ms, last_end === null ? 0 : start - last_end);
    const blocks = [];
    let after = rest.at;
    while (part !== null && (blocks.length === 0 || performance.now() - start < budget)) {
      const doc = parse(part.text);
      if (!doc || typeof doc === "string") break;
      write(doc);
      doc.forEach((block) => blocks.push(block));
      after = part.after;
      part = next_part(rest);
    }
    if (blocks.length > 0) {
      append_blocks(view, blocks);
      rest.at = after;
    }
    if (openings.get(view) !== opening) return;
    if (part === null) {
      openings.delete(view);
      done();
    } else if (blocks.length > 0) {
      last_end = performance.now();
      opening.timer = setTimeout(step, 0);
    }
  };
  // The first frame shows the first part before any step runs.
  requestAnimationFrame(() => {
    if (openings.get(view) === opening) opening.timer = setTimeout(step, FIRST_STEP_DELAY_MS);
  });
}
