// Find and replace in the active pane.
//
// One bar for the page searches the active pane: in WYSIWYG mode through the
// `velmo-search` plugin, which keeps the matches of the editor's document and
// draws them outside code blocks; code blocks draw their own, through a
// CodeMirror extension that each code-block editor carries and that the
// plugin hands the query, the case flag and the current match's offset; in
// source mode directly in the text area's value.
//
// A match never crosses a text block and is a list of parts, one per text
// node it touches, so that replacing it can keep the formatting of its first
// part. Occurrences do not overlap: after a hit the search goes on after it.
//
// Per transaction the plugin recomputes only the text blocks the transaction
// touched and maps the other matches and their decorations; the result equals
// a full recomputation (find.test.js checks it on random edits), and typing in
// a large document does not pay for its size.
import { StateEffect, StateField } from "@codemirror/state";
import { Decoration as CodeDecoration, EditorView as CodeView, ViewPlugin } from "@codemirror/view";
import { editorViewCtx } from "@milkdown/kit/core";
import { Plugin, PluginKey } from "@milkdown/kit/prose/state";
import { Decoration, DecorationSet } from "@milkdown/kit/prose/view";
import { $prose } from "@milkdown/kit/utils";
import { show_toast } from "../shell/services.js";
import { changed_ranges, touched } from "./local_sync.js";

export const search_key = new PluginKey("velmo-search");

const MATCH_CLASS = "search-match";
const CURRENT_CLASS = "search-match search-current";
const MAX_PREFILL = 100;

// ---------------------------------------------------------------- matching

// Lower case without changing the text's length, so offsets stay valid: a
// character whose lower case is longer ("İ") is compared as it is.
function fold(text) {
  const lower = text.toLowerCase();
  if (lower.length === text.length) return lower;
  let out = "";
  for (const char of text) {
    const folded = char.toLowerCase();
    out += folded.length === char.length ? folded : char;
  }
  return out;
}

const needle_of = (query, case_sensitive) => (case_sensitive ? query : fold(query));

// How many text blocks the search has read, for tests of the work a change costs.
export const search_counts = { blocks: 0 };

// The matches of one text block at `pos`, appended to `out`.
function block_matches(block, pos, needle, case_sensitive, out) {
  search_counts.blocks++;
  const nodes = [];
  let text = "";
  block.forEach((child, offset) => {
    if (!child.isText) return;
    nodes.push({ start: text.length, from: pos + 1 + offset, length: child.text.length });
    text += child.text;
  });
  if (text.length < needle.length) return;
  const haystack = case_sensitive ? text : fold(text);
  const code = block.type.spec.code ? pos : undefined;
  let node = 0;
  for (let at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.length)) {
    const end = at + needle.length;
    while (nodes[node].start + nodes[node].length <= at) node++;
    const parts = [];
    for (let n = node; n < nodes.length && nodes[n].start < end; n++) {
      const piece = nodes[n];
      const from = Math.max(at, piece.start) - piece.start + piece.from;
      const to = Math.min(end, piece.start + piece.length) - piece.start + piece.from;
      parts.push(code === undefined ? { from, to } : { from, to, block: code });
    }
    out.push(parts);
  }
}

function matches_between(doc, from, to, needle, case_sensitive, out) {
  doc.nodesBetween(from, to, (node, pos) => {
    if (!node.isTextblock) return true;
    block_matches(node, pos, needle, case_sensitive, out);
    return false;
  });
}

export function find_matches(doc, query, caseSensitive) {
  const matches = [];
  if (!query) return matches;
  matches_between(doc, 0, doc.content.size, needle_of(query, caseSensitive), caseSensitive, matches);
  return matches;
}

// ---------------------------------------------------------------- plugin

const EMPTY_SEARCH = Object.freeze({
  query: "",
  caseSensitive: false,
  matches: [],
  current: 0,
  decorations: DecorationSet.empty,
});

function decorations_of(match, class_name) {
  const spec = class_name === CURRENT_CLASS ? { current: true } : {};
  const out = [];
  for (const part of match) {
    if (part.block === undefined) out.push(Decoration.inline(part.from, part.to, { class: class_name }, spec));
  }
  return out;
}

function all_decorations(doc, matches, current) {
  const decorations = [];
  matches.forEach((match, index) => decorations.push(...decorations_of(match, index === current ? CURRENT_CLASS : MATCH_CLASS)));
  return DecorationSet.create(doc, decorations);
}

const clamp_current = (current, count) => Math.max(0, Math.min(current, count - 1));

// The text blocks of `doc` around the ranges, as sorted, merged [from, to].
function touched_blocks(doc, ranges) {
  const blocks = [];
  const size = doc.content.size;
  for (const [from, to] of ranges) {
    doc.nodesBetween(Math.max(0, from - 1), Math.min(size, to + 1), (node, pos) => {
      if (!node.isTextblock) return true;
      blocks.push([pos, pos + node.nodeSize]);
      return false;
    });
  }
  blocks.sort((a, b) => a[0] - b[0]);
  const merged = [];
  for (const block of blocks) {
    const last = merged[merged.length - 1];
    if (last && block[0] <= last[1]) last[1] = Math.max(last[1], block[1]);
    else merged.push(block);
  }
  return merged;
}

const inside = (blocks, pos) => blocks.some(([from, to]) => pos >= from && pos <= to);

function map_match(match, mapping) {
  const parts = [];
  for (const part of match) {
    const from = mapping.map(part.from, 1);
    const to = mapping.map(part.to, -1);
    if (to - from !== part.to - part.from) return null;
    parts.push(part.block === undefined ? { from, to } : { from, to, block: mapping.map(part.block, 1) });
  }
  return parts;
}

// The first match of `matches` (sorted) starting at or after `pos`.
function first_at(matches, pos) {
  let low = 0;
  let high = matches.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (matches[mid][0].from < pos) low = mid + 1;
    else high = mid;
  }
  return low;
}

function same_matches(a, b) {
  if (a.length !== b.length) return false;
  return a.every((match, m) => {
    const other = b[m];
    if (match.length !== other.length) return false;
    return match.every((part, p) => part.from === other[p].from && part.to === other[p].to && part.block === other[p].block);
  });
}

const shift_match = (match, delta) =>
  match.map((part) =>
    part.block === undefined
      ? { from: part.from + delta, to: part.to + delta }
      : { from: part.from + delta, to: part.to + delta, block: part.block + delta },
  );

// The search after a document change with the same query: the touched text
// blocks searched again, every other match and decoration mapped. Before the
// first change positions are unchanged and after the last one they move by
// the change in size, so only the matches between go through the mapping.
// `current` tells where the old current match went (-1: searched again).
function update_matches(search, tr) {
  const doc = tr.doc;
  const ranges = changed_ranges([tr], touched);
  const blocks = touched_blocks(doc, ranges);
  const needle = needle_of(search.query, search.caseSensitive);
  const fresh = [];
  for (const [from, to] of blocks) matches_between(doc, from, to, needle, search.caseSensitive, fresh);
  let low = Number.POSITIVE_INFINITY;
  let high = Number.NEGATIVE_INFINITY;
  for (const [from, to] of [...ranges, ...blocks]) {
    low = Math.min(low, from);
    high = Math.max(high, to);
  }
  const delta = doc.content.size - tr.before.content.size;
  const old = search.matches;
  const head_end = first_at(old, low);
  const tail_start = Math.max(head_end, first_at(old, high - delta));
  const between = [];
  // The old matches of the touched blocks, mapped: when the search finds
  // them again unchanged, as typing beside a match does, their decorations
  // stay as mapped.
  const again = [];
  let unchanged = true;
  const old_current = old[search.current];
  let current_at = null;
  for (let i = head_end; i < tail_start; i++) {
    const mapped = map_match(old[i], tr.mapping);
    if (!mapped) unchanged = false;
    else if (inside(blocks, mapped[0].from)) again.push(mapped);
    else between.push(mapped);
    if (mapped && old[i] === old_current) current_at = mapped;
  }
  unchanged &&= same_matches(again, fresh);
  if (!unchanged && current_at && inside(blocks, current_at[0].from)) current_at = null;
  const middle = between.concat(unchanged ? again : fresh).sort((a, b) => a[0].from - b[0].from);
  const tail = [];
  for (let i = tail_start; i < old.length; i++) tail.push(delta === 0 ? old[i] : shift_match(old[i], delta));
  const matches = old.slice(0, head_end).concat(middle, tail);
  let current = -1;
  if (search.current < head_end) current = search.current;
  else if (search.current >= tail_start) current = search.current - tail_start + head_end + middle.length;
  else if (current_at) current = head_end + middle.indexOf(current_at);
  let decorations = search.decorations.map(tr.mapping, doc);
  if (unchanged) return { matches, decorations, current };
  for (const [from, to] of blocks) decorations = decorations.remove(decorations.find(from, to));
  const added = [];
  for (const match of fresh) added.push(...decorations_of(match, MATCH_CLASS));
  decorations = decorations.add(doc, added);
  return { matches, decorations, current };
}

// Moves the current class from the match at `previous` (-1: none drawn) to
// the match at `current`.
function restyle_current(decorations, doc, matches, previous, current) {
  const was = matches[previous];
  const drawn = was ? decorations.find(was[0].from, was[was.length - 1].to, (spec) => spec.current === true) : [];
  const plain = drawn.map((decoration) => Decoration.inline(decoration.from, decoration.to, { class: MATCH_CLASS }));
  // `remove` empties the array it is given as it goes.
  let set = decorations.remove(drawn).add(doc, plain);
  const match = matches[current];
  if (!match) return set;
  for (const part of match) {
    if (part.block !== undefined) continue;
    const same = set.find(part.from, part.to).filter((d) => d.from === part.from && d.to === part.to);
    set = set.remove(same);
  }
  return set.add(doc, decorations_of(match, CURRENT_CLASS));
}

function apply_search(tr, search) {
  const meta = tr.getMeta(search_key);
  if (!meta && !tr.docChanged) return search;
  const next = { ...search, ...(meta ?? {}) };
  if (meta && meta.current === undefined && ("query" in meta || "caseSensitive" in meta)) next.current = 0;
  const new_query =
    meta &&
    (("query" in meta && meta.query !== search.query) ||
      ("caseSensitive" in meta && meta.caseSensitive !== search.caseSensitive));
  if (!next.query) return { ...EMPTY_SEARCH, caseSensitive: next.caseSensitive };
  let matches = search.matches;
  let decorations = search.decorations;
  if (new_query || !search.query) {
    matches = find_matches(tr.doc, next.query, next.caseSensitive);
    next.current = clamp_current(next.current, matches.length);
    return { ...next, matches, decorations: all_decorations(tr.doc, matches, next.current) };
  }
  // Where the current class is drawn now, in the new list of matches.
  let drawn = search.current;
  if (tr.docChanged) ({ matches, decorations, current: drawn } = update_matches(search, tr));
  next.current = clamp_current(next.current, matches.length);
  if (drawn !== next.current) decorations = restyle_current(decorations, tr.doc, matches, drawn, next.current);
  return { ...next, matches, decorations };
}

// Code-block editors on the page, with what each last received.
const code_editors = new Map();
// The editors whose search the code blocks follow.
const prose_views = new Set();

export const search_plugin = $prose(
  () =>
    new Plugin({
      key: search_key,
      state: {
        init: () => EMPTY_SEARCH,
        apply: apply_search,
      },
      props: {
        decorations: (state) => search_key.getState(state).decorations,
      },
      view: (view) => {
        prose_views.add(view);
        return {
          update: (updated) => {
            sync_code_block_search(updated);
            after_update?.(updated);
          },
          destroy: () => prose_views.delete(view),
        };
      },
    }),
);

let after_update = null;

// ---------------------------------------------------------------- code blocks

const set_code_search = StateEffect.define();

const code_search_field = StateField.define({
  create: () => ({ query: "", caseSensitive: false, offset: -1, decorations: CodeDecoration.none }),
  update(search, tr) {
    let next = search;
    for (const effect of tr.effects) if (effect.is(set_code_search)) next = { ...next, ...effect.value };
    if (next === search && !tr.docChanged) return search;
    return { ...next, decorations: code_decorations(tr.state, next) };
  },
  provide: (field) => CodeView.decorations.from(field, (search) => search.decorations),
});

function code_decorations(state, search) {
  if (!search.query) return CodeDecoration.none;
  const text = state.doc.toString();
  const haystack = search.caseSensitive ? text : fold(text);
  const needle = needle_of(search.query, search.caseSensitive);
  const ranges = [];
  for (let at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.length)) {
    const class_name = at === search.offset ? CURRENT_CLASS : MATCH_CLASS;
    ranges.push(CodeDecoration.mark({ class: class_name }).range(at, at + needle.length));
  }
  return CodeDecoration.set(ranges);
}

const code_registry = ViewPlugin.define((code_view) => {
  code_editors.set(code_view, null);
  // A code block drawn after the last search still shows the matches.
  queueMicrotask(() => {
    for (const view of prose_views) sync_code_block_search(view);
  });
  return { destroy: () => code_editors.delete(code_view) };
});

// The extension each code-block editor carries.
export const code_block_search = [code_search_field, code_registry];

// Hands every code-block editor inside the editor the query and where the
// current match starts in it (-1: elsewhere), when that differs from what it
// last received.
export function sync_code_block_search(view) {
  const search = search_key.getState(view.state);
  if (!search) return;
  const first = search.matches[search.current]?.[0];
  const current_dom = first?.block !== undefined ? view.nodeDOM(first.block) : null;
  for (const [code_view, last] of code_editors) {
    if (!view.dom.contains(code_view.dom)) continue;
    const offset = current_dom?.contains(code_view.dom) ? first.from - first.block - 1 : -1;
    if (last && last.query === search.query && last.caseSensitive === search.caseSensitive && last.offset === offset) {
      continue;
    }
    const sent = { query: search.query, caseSensitive: search.caseSensitive, offset };
    code_editors.set(code_view, sent);
    code_view.dispatch({ effects: set_code_search.of(sent) });
  }
}

// ---------------------------------------------------------------- the bar

const element = (id) => document.getElementById(id);

// Offsets of the non-overlapping occurrences in a text area's value.
function source_matches(text, query, case_sensitive) {
  const offsets = [];
  if (!query) return offsets;
  const haystack = case_sensitive ? text : fold(text);
  const needle = needle_of(query, case_sensitive);
  for (let at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.length)) offsets.push(at);
  return offsets;
}

// Replaces a match's parts from the last to the first; the first takes the
// replacement with the marks found there.
function replace_parts(tr, match, replacement) {
  for (let i = match.length - 1; i >= 0; i--) {
    const { from, to } = match[i];
    if (i === 0 && replacement) {
      const marks = tr.doc.nodeAt(from)?.marks ?? [];
      tr.replaceWith(from, to, tr.doc.type.schema.text(replacement, marks));
    } else {
      tr.delete(from, to);
    }
  }
}

// Where F3 belongs to someone else.
const F3_ELSEWHERE = "#terminal-panel, dialog, .confirm-overlay";

export function create_find_bar(active_pane) {
  const bar = element("search-bar");
  const input = element("search-input");
  const count = element("search-count");
  const case_button = element("search-case");
  const replace_row = element("replace-row");
  const replace_input = element("replace-input");
  let case_sensitive = false;
  let offsets = [];
  let index = 0;

  const is_open = () => !bar.hidden;
  const pane = () => active_pane();
  const view_of = (editor) => (editor ? editor.ctx.get(editorViewCtx) : null);
  const active_view = () => view_of(pane()?.editor);
  const in_source = () => pane()?.sourceMode === true;
  const plugin_state = () => {
    const view = active_view();
    return view ? search_key.getState(view.state) : EMPTY_SEARCH;
  };

  function draw_count() {
    const query = input.value;
    let text = "";
    if (query) {
      const total = in_source() ? offsets.length : plugin_state().matches.length;
      const current = in_source() ? index : plugin_state().current;
      text = total === 0 ? "No results" : `${current + 1}/${total}`;
    }
    count.textContent = text;
  }

  function reveal() {
    const current = pane();
    if (!current) return;
    if (current.sourceMode) {
      const at = offsets[index];
      if (at === undefined) return;
      scroll_textarea_to(current.sourceEl, at, at + input.value.length);
      input.focus();
      return;
    }
    requestAnimationFrame(() => {
      current.el?.querySelector(".search-current")?.scrollIntoView({ block: "center" });
    });
  }

  function recompute_source() {
    const source = pane()?.sourceEl;
    offsets = source ? source_matches(source.value, input.value, case_sensitive) : [];
  }

  function search(with_reveal) {
    const query = input.value;
    active_view()?.dispatch(active_view().state.tr.setMeta(search_key, { query, caseSensitive: case_sensitive }));
    recompute_source();
    index = 0;
    draw_count();
    if (with_reveal) reveal();
  }

  function step(direction) {
    if (!input.value) return;
    if (in_source()) {
      if (offsets.length === 0) return;
      index = (index + direction + offsets.length) % offsets.length;
    } else {
      const view = active_view();
      const { matches, current } = plugin_state();
      if (!view || matches.length === 0) return;
      const next = (current + direction + matches.length) % matches.length;
      view.dispatch(view.state.tr.setMeta(search_key, { current: next }));
    }
    draw_count();
    reveal();
  }

  // An ordinary edit of the text area, so that its undo history records it.
  function edit_source(textarea, from, to, replacement) {
    textarea.focus();
    textarea.setSelectionRange(from, to);
    const command = typeof document.execCommand === "function" ? document.execCommand.bind(document) : () => false;
    const done = replacement ? command("insertText", false, replacement) : command("delete", false);
    if (!done) {
      textarea.setRangeText(replacement, from, to, "end");
      textarea.dispatchEvent(new Event("input", { bubbles: true }));
    }
    replace_input.focus();
  }

  function replace_current() {
    const query = input.value;
    const replacement = replace_input.value;
    if (!query) return;
    if (in_source()) {
      const at = offsets[index];
      if (at === undefined) return;
      edit_source(pane().sourceEl, at, at + query.length, replacement);
      recompute_source();
      const next = offsets.findIndex((offset) => offset >= at + replacement.length);
      index = next < 0 ? 0 : next;
    } else {
      const view = active_view();
      const { matches, current } = plugin_state();
      const match = matches[current];
      if (!view || !match) return;
      const start = match[0].from;
      const tr = view.state.tr;
      replace_parts(tr, match, replacement);
      view.dispatch(tr);
      const after = search_key.getState(view.state).matches;
      const next = after.findIndex((m) => m[0].from >= start + replacement.length);
      view.dispatch(view.state.tr.setMeta(search_key, { current: next < 0 ? 0 : next }));
    }
    draw_count();
    reveal();
  }

  function replace_all() {
    const query = input.value;
    const replacement = replace_input.value;
    if (!query) return;
    let replaced = 0;
    if (in_source()) {
      if (offsets.length === 0) return;
      const source = pane().sourceEl;
      const text = source.value;
      let out = "";
      let last = 0;
      for (const at of offsets) {
        out += text.slice(last, at) + replacement;
        last = at + query.length;
      }
      out += text.slice(last);
      replaced = offsets.length;
      const scroll = source.scrollTop;
      edit_source(source, 0, text.length, out);
      source.scrollTop = scroll;
      recompute_source();
      index = 0;
    } else {
      const view = active_view();
      const { matches } = plugin_state();
      if (!view || matches.length === 0) return;
      const tr = view.state.tr;
      for (let m = matches.length - 1; m >= 0; m--) replace_parts(tr, matches[m], replacement);
      view.dispatch(tr);
      replaced = matches.length;
    }
    draw_count();
    show_toast(replaced === 1 ? "Replaced 1 match" : `Replaced ${replaced} matches`);
  }

  function selected_text() {
    const current = pane();
    if (!current) return "";
    if (current.sourceMode) {
      const source = current.sourceEl;
      return source.value.slice(source.selectionStart, source.selectionEnd);
    }
    const view = active_view();
    if (!view) return "";
    const { from, to } = view.state.selection;
    return view.state.doc.textBetween(from, to, " ");
  }

  function open(with_replace, take_selection = true) {
    const selection = take_selection ? selected_text() : "";
    if (selection && selection.length <= MAX_PREFILL && !/[\r\n]/.test(selection)) input.value = selection;
    bar.hidden = false;
    if (with_replace) replace_row.hidden = false;
    input.focus();
    input.select();
    search(true);
  }

  function close() {
    if (!is_open()) return;
    bar.hidden = true;
    replace_row.hidden = true;
    const view = active_view();
    view?.dispatch(view.state.tr.setMeta(search_key, { query: "" }));
    const current = pane();
    if (current?.sourceMode) current.sourceEl.focus();
    else view?.focus();
  }

  after_update = (view) => {
    if (is_open() && view === active_view()) draw_count();
  };

  document.addEventListener(
    "keydown",
    (event) => {
      const key = event.key.toLowerCase();
      const command = (event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey;
      if (command && (key === "f" || key === "h")) {
        event.preventDefault();
        event.stopPropagation();
        open(key === "h");
        return;
      }
      if (event.key !== "F3" || event.ctrlKey || event.metaKey || event.altKey) return;
      if (event.target instanceof Element && event.target.closest(F3_ELSEWHERE)) return;
      event.preventDefault();
      if (is_open()) step(event.shiftKey ? -1 : 1);
      else open(false, input.value === "");
    },
    true,
  );
  input.addEventListener("input", () => search(true));
  input.addEventListener("keydown", (event) => {
    if (event.key === "Enter") {
      event.preventDefault();
      step(event.shiftKey ? -1 : 1);
    } else if (event.key === "Escape") {
      event.preventDefault();
      close();
    }
  });
  replace_input.addEventListener("keydown", (event) => {
    if (event.key === "Enter") {
      event.preventDefault();
      if (event.ctrlKey || event.metaKey) replace_all();
      else replace_current();
    } else if (event.key === "Escape") {
      event.preventDefault();
      close();
    }
  });
  element("replace-one").addEventListener("click", replace_current);
  element("replace-all").addEventListener("click", replace_all);
  element("search-prev").addEventListener("click", () => step(-1));
  element("search-next").addEventListener("click", () => step(1));
  element("search-close").addEventListener("click", close);
  case_button.addEventListener("click", () => {
    case_sensitive = !case_sensitive;
    case_button.classList.toggle("active", case_sensitive);
    case_button.setAttribute("aria-pressed", String(case_sensitive));
    search(true);
  });

  return {
    openWith(query) {
      input.value = query;
      bar.hidden = false;
      search(true);
    },
    onSourceInput() {
      if (!is_open() || !input.value) return;
      recompute_source();
      index = Math.max(0, Math.min(index, offsets.length - 1));
      draw_count();
    },
    refresh() {
      if (is_open()) search(false);
    },
    retarget(previous_editor) {
      if (!is_open()) return;
      const previous = view_of(previous_editor);
      previous?.dispatch(previous.state.tr.setMeta(search_key, { query: "" }));
      search(false);
    },
  };
}

// What a hidden copy of the text area needs to wrap its text the same way.
const MIRRORED = [
  "fontFamily",
  "fontSize",
  "fontWeight",
  "lineHeight",
  "letterSpacing",
  "tabSize",
  "paddingTop",
  "paddingRight",
  "paddingBottom",
  "paddingLeft",
  "borderLeftWidth",
  "borderRightWidth",
  "boxSizing",
];

// Selects from..to and scrolls so that the line of `from` sits in the middle.
// A text area cannot tell where a line of its own text lies, so a hidden
// mirror that wraps alike measures the height of the text before `from`.
export function scroll_textarea_to(textarea, from, to = from) {
  textarea.setSelectionRange(from, to);
  const style = getComputedStyle(textarea);
  const mirror = document.createElement("div");
  for (const property of MIRRORED) mirror.style[property] = style[property];
  const borders = (Number.parseFloat(style.borderLeftWidth) || 0) + (Number.parseFloat(style.borderRightWidth) || 0);
  const paddings = (Number.parseFloat(style.paddingLeft) || 0) + (Number.parseFloat(style.paddingRight) || 0);
  const width = style.boxSizing === "border-box" ? textarea.clientWidth + borders : textarea.clientWidth - paddings;
  Object.assign(mirror.style, {
    position: "absolute",
    visibility: "hidden",
    top: "0",
    left: "-99999px",
    whiteSpace: "pre-wrap",
    overflowWrap: "break-word",
    wordBreak: "break-word",
    width: `${Math.max(0, width)}px`,
  });
  mirror.textContent = textarea.value.slice(0, from);
  const mark = document.createElement("span");
  mark.textContent = "\u200b";
  mirror.append(mark);
  document.body.append(mirror);
  const top = mark.offsetTop;
  mirror.remove();
  textarea.scrollTop = Math.max(0, top - textarea.clientHeight / 2);
}
