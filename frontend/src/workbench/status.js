// The status bar: word and character counts of the active pane, refreshed
// 200 ms after the last request, and the application's version.
//
// Words are maximal runs of non-white-space characters, characters are
// UTF-16 code units. The WYSIWYG text has its blocks separated by a line
// break and each non-text leaf (an image, a hard break) as one blank. The
// counts walk the text once without building lists of words, so that a
// 1 MB document stays cheap.
//
// The WYSIWYG counts are kept per top-level block: blocks are immutable, so
// an unchanged block is the same object and keeps its counts, and a refresh
// after typing reads the text of the changed blocks only; the document's
// sum is that of the document before, less the blocks that went, plus the
// new ones. The sum is what
// the whole text gives: every block holding text or a blank opens with its
// line break (the first one of the document excepted), so no word runs from
// one block into the next.
import { Fragment } from "@milkdown/kit/prose/model";
import { changed_blocks } from "../editor/large.js";
import { editor_view } from "../editor/setup.js";
import { active_pane } from "./panes.js";
import { version_label } from "./update.js";

const STATUS_DELAY_MS = 200;
const SEPARATOR = "  ·  ";

let timer = null;

export function schedule_status() {
  if (timer !== null) clearTimeout(timer);
  timer = setTimeout(() => {
    timer = null;
    refresh_status();
  }, STATUS_DELAY_MS);
}

// The code units that JavaScript's \s matches.
function is_space(code) {
  if (code <= 32) return code === 32 || (code >= 9 && code <= 13);
  if (code < 160) return false;
  return (
    code === 160 ||
    code === 0x1680 ||
    (code >= 0x2000 && code <= 0x200a) ||
    code === 0x2028 ||
    code === 0x2029 ||
    code === 0x202f ||
    code === 0x205f ||
    code === 0x3000 ||
    code === 0xfeff
  );
}

export function count_words(text) {
  let words = 0;
  let in_word = false;
  for (let i = 0; i < text.length; i++) {
    const space = is_space(text.charCodeAt(i));
    if (!space && !in_word) words++;
    in_word = !space;
  }
  return words;
}

export function status_text(text, selected) {
  return counts_text(
    { words: count_words(text), characters: text.length },
    { words: count_words(selected), characters: selected.length },
  );
}

function counts_text(all, selected) {
  const parts = [];
  if (selected.words > 0) parts.push(`${selected.words} selected (${selected.characters} characters)`);
  parts.push(all.words === 1 ? "1 word" : `${all.words} words`, `${all.characters} characters`);
  return parts.join(SEPARATOR);
}

// Nodes that the text gives a line break of their own: text blocks and the
// leaf blocks, which read as a blank.
const takes_break = (node) => node.isBlock && (node.isTextblock || node.isLeaf);

// The counts of a fragment's text between two positions, with the line break
// before its first text block counted (`characters` then includes it).
function range_counts(fragment, from, to) {
  let breaks = false;
  fragment.nodesBetween(from, to, (node) => {
    if (breaks) return false;
    breaks = takes_break(node);
    return !breaks;
  });
  const text = fragment.textBetween(from, to, "\n", " ");
  return { words: count_words(text), characters: text.length + (breaks ? 1 : 0) };
}

const block_counts = new WeakMap();

function counts_of_block(block) {
  let counts = block_counts.get(block);
  if (!counts) {
    counts = range_counts(Fragment.from(block), 0, block.nodeSize);
    block_counts.set(block, counts);
  }
  return counts;
}

// The counts of `doc.textBetween(from, to, "\n", " ")`: the blocks wholly in
// the range from the cache, the one or two cut by it counted afresh.
export function text_counts(doc, from, to) {
  let words = 0;
  let characters = 0;
  let pos = 0;
  for (let i = 0; i < doc.childCount && pos < to; i++) {
    const block = doc.child(i);
    const end = pos + block.nodeSize;
    if (end > from) {
      const counts =
        from <= pos && end <= to ? counts_of_block(block) : range_counts(doc.content, Math.max(from, pos), Math.min(to, end));
      words += counts.words;
      characters += counts.characters;
    }
    pos = end;
  }
  return { words, characters: Math.max(0, characters - 1) };
}

const NO_COUNTS = { words: 0, characters: 0 };
// The last document counted, with the sum of its blocks' counts.
let last_counts = { doc: null, sum: NO_COUNTS };

// A whole document's counts, from the document counted before: only its
// top-level blocks that are not the same nodes are looked at.
export function document_counts(doc) {
  const { doc: old, sum } = last_counts;
  if (old !== doc) {
    let words = 0;
    let characters = 0;
    const add = (block, sign) => {
      const counts = counts_of_block(block);
      words += sign * counts.words;
      characters += sign * counts.characters;
    };
    if (old === null) {
      doc.forEach((block) => add(block, 1));
    } else {
      const { start, old_end, end } = changed_blocks(old, doc);
      ({ words, characters } = sum);
      for (let i = start; i < old_end; i++) add(old.child(i), -1);
      for (let i = start; i < end; i++) add(doc.child(i), 1);
    }
    last_counts = { doc, sum: { words, characters } };
  }
  return { words: last_counts.sum.words, characters: Math.max(0, last_counts.sum.characters - 1) };
}

function pane_status(pane) {
  if (pane.sourceMode) {
    const { value, selectionStart, selectionEnd } = pane.sourceEl;
    return status_text(value, value.slice(selectionStart, selectionEnd));
  }
  const { doc, selection } = editor_view(pane).state;
  const selected = selection.empty ? NO_COUNTS : text_counts(doc, selection.from, selection.to);
  return counts_text(document_counts(doc), selected);
}

export function refresh_status() {
  const pane = active_pane();
  const element = document.getElementById("status-text");
  if (!pane || !element) return;
  element.textContent = pane_status(pane);
}

// Filled once, when the version arrives; empty when it cannot be read.
export async function fill_status_version() {
  const label = await version_label();
  const element = document.getElementById("status-version");
  if (element) element.textContent = label ? `v${label}` : "";
}
