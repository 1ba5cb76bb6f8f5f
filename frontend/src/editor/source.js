// Source mode: the pane's document as plain Markdown in a text area, with an
// undo history of its own, and the cursor carried across each switch.
//
// The WYSIWYG document and the Markdown text share no coordinates, so the
// cursor travels as a short piece of the text around it (an anchor), found
// again on the other side by counting the occurrences before it; when no
// anchor of at least three non-blank characters can be had or found, the
// position moves proportionally instead. Nothing here fails: positions are
// clamped to the document.
//
// The text area's history is a list of snapshots (value and selection):
//
//   reset ──▶ [current] ── input ≥ 250 ms after the last ──▶ append (≤ 200 kept)
//                       ── input < 250 ms after the last ──▶ overwrite current
//                       ── Ctrl/Meta+Z, Y, Shift+Z ────────▶ move and restore
//
// A restore dispatches a bubbling `input` so that the pane's dirty check,
// autosave and the find bar see it; the history itself ignores that event.
import { listener_of } from "./changes.js";
import { scroll_textarea_to } from "./find.js";
import { split_front_matter } from "./frontmatter.js";
import { text_selection_near } from "./math.js";
import { editor_view, load_pane_text, pane_text } from "./setup.js";

const MERGE_WINDOW_MS = 250;
const MAX_SNAPSHOTS = 200;
const ANCHOR_LENGTHS = [24, 12, 6];
const MAX_ANCHOR = 24;
const MIN_NON_BLANK = 3;
const SYNTAX_CHARS = new Set(["*", "_", "`", "~", "[", "]", "(", ")", "<", ">", "#", "|", "\\"]);

export function attach_source_undo(textarea) {
  let snapshots = [];
  let index = 0;
  let last_input = 0;
  let restoring = false;

  const current = () => ({ value: textarea.value, start: textarea.selectionStart, end: textarea.selectionEnd });
  const reset = () => {
    snapshots = [current()];
    index = 0;
    last_input = 0;
  };

  textarea.addEventListener("input", () => {
    if (restoring) return;
    const now = Date.now();
    snapshots.length = index + 1;
    if (now - last_input < MERGE_WINDOW_MS && index > 0) {
      snapshots[index] = current();
    } else {
      snapshots.push(current());
      if (snapshots.length > MAX_SNAPSHOTS) snapshots.shift();
      index = snapshots.length - 1;
    }
    last_input = now;
  });

  textarea.addEventListener("keydown", (event) => {
    if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
    const key = event.key.toLowerCase();
    let step;
    if (key === "z" && !event.shiftKey) step = -1;
    else if (key === "y" || (key === "z" && event.shiftKey)) step = 1;
    else return;
    event.preventDefault();
    index = Math.min(Math.max(index + step, 0), snapshots.length - 1);
    const { value, start, end } = snapshots[index];
    textarea.value = value;
    textarea.setSelectionRange(start, end);
    last_input = 0;
    restoring = true;
    try {
      textarea.dispatchEvent(new Event("input", { bubbles: true }));
    } finally {
      restoring = false;
    }
  });

  reset();
  return { reset };
}

// Occurrences of `piece` in `text`, overlapping ones included.
export function count_occurrences(text, piece) {
  if (piece === "") return 0;
  let count = 0;
  for (let at = text.indexOf(piece); at >= 0; at = text.indexOf(piece, at + 1)) count++;
  return count;
}

// Where occurrence number n + 1 of `piece` starts (overlapping search), or -1.
export function nth_index_of(text, piece, n) {
  if (piece === "") return -1;
  let seen = 0;
  for (let at = text.indexOf(piece); at >= 0; at = text.indexOf(piece, at + 1)) {
    if (seen++ === n) return at;
  }
  return -1;
}

const non_blank = (text) => text.replace(/\s/g, "").length;
const block_text = (node) => node.textBetween(0, node.content.size, "", "");

// The text of every text block that starts before `limit`.
function text_blocks_before(doc, limit) {
  const texts = [];
  doc.nodesBetween(0, limit, (node, pos) => {
    if (pos >= limit) return false;
    if (!node.isTextblock) return true;
    texts.push(block_text(node));
    return false;
  });
  return texts;
}

export function source_offset_for_selection(pane, text) {
  const { doc, selection } = editor_view(pane).state;
  const $head = selection.$head;
  const parent = $head.parent;
  const own = block_text(parent);
  const before = parent.textBetween(0, $head.parentOffset, "", "");
  const at_start = $head.parentOffset === 0;
  const base = at_start ? own.slice(0, MAX_ANCHOR) : before.slice(-MAX_ANCHOR);
  const earlier_blocks = parent.isTextblock && $head.depth > 0 ? text_blocks_before(doc, $head.before()) : [];

  for (const length of ANCHOR_LENGTHS) {
    const anchor = at_start ? base.slice(0, length) : base.slice(-length);
    if (non_blank(anchor) < MIN_NON_BLANK) break;
    let earlier = earlier_blocks.reduce((sum, block) => sum + count_occurrences(block, anchor), 0);
    if (!at_start) earlier += count_occurrences(before.slice(0, -1), anchor);
    const at = nth_index_of(text, anchor, earlier);
    if (at >= 0) return at_start ? at : at + anchor.length;
  }
  return Math.round(($head.pos / Math.max(1, doc.content.size)) * text.length);
}

// The longest run without a Markdown syntax character that ends (direction
// -1) or starts (direction 1) at `offset`, within the line.
function plain_run(text, offset, direction) {
  let at = offset;
  if (direction < 0) {
    while (at > 0 && text[at - 1] !== "\n" && !SYNTAX_CHARS.has(text[at - 1])) at--;
    return text.slice(at, offset);
  }
  while (at < text.length && text[at] !== "\n" && !SYNTAX_CHARS.has(text[at])) at++;
  return text.slice(offset, at);
}

export function place_cursor_from_source(pane, text, offset) {
  const view = editor_view(pane);
  const { doc } = view.state;
  const normalized = text.replace(/\r\n?/g, "\n");
  const normalized_offset = text.slice(0, offset).replace(/\r\n?/g, "\n").length;
  const { body } = split_front_matter(normalized);
  const body_offset = Math.max(0, normalized_offset - (normalized.length - body.length));

  const before = plain_run(body, body_offset, -1);
  const after = plain_run(body, body_offset, 1);
  const at_end = non_blank(before) >= MIN_NON_BLANK;
  const anchor = at_end ? before.slice(-MAX_ANCHOR) : after.slice(0, MAX_ANCHOR);

  let target = Math.round((body_offset / Math.max(1, body.length)) * doc.content.size);
  if (non_blank(anchor) >= MIN_NON_BLANK) {
    let skip = count_occurrences(body.slice(0, at_end ? body_offset - 1 : body_offset), anchor);
    let found = false;
    doc.descendants((node, pos) => {
      if (found) return false;
      if (!node.isTextblock) return true;
      const own = block_text(node);
      const count = count_occurrences(own, anchor);
      if (count > skip) {
        target = pos + 1 + nth_index_of(own, anchor, skip) + (at_end ? anchor.length : 0);
        found = true;
      } else {
        skip -= count;
      }
      return false;
    });
  }

  const selection = text_selection_near(doc, Math.min(target, doc.content.size));
  view.dispatch(view.state.tr.setSelection(selection).scrollIntoView());
  view.focus();
  requestAnimationFrame(() => center_selection(pane, view));
}

function center_selection(pane, view) {
  const scroller = pane.editorEl.closest(".pane-scroller");
  if (!scroller) return;
  let caret;
  try {
    caret = view.coordsAtPos(view.state.selection.from);
  } catch {
    return;
  }
  const box = scroller.getBoundingClientRect();
  scroller.scrollTop += caret.top - (box.top + box.height / 2);
}

export async function set_source_mode(pane, on) {
  if (pane.sourceMode === on) return;
  const source = pane.sourceEl;
  let offset;
  if (on) {
    const text = pane_text(pane);
    source.value = text;
    pane.sourceUndo.reset();
    offset = source_offset_for_selection(pane, text);
  } else {
    offset = source.selectionStart;
    load_pane_text(pane, source.value, false);
  }

  pane.sourceMode = on;
  pane.editorEl.hidden = on;
  source.hidden = !on;
  // The source holds the front matter too: its area would be a second copy.
  if (on) pane.frontEl.hidden = true;

  if (on) {
    source.focus();
    scroll_textarea_to(source, offset);
  } else {
    place_cursor_from_source(pane, source.value, offset);
  }
  listener_of(pane)?.mode_changed(on);
}
