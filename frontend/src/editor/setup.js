// The editor of a pane and the operations that move text into and out of it.
//
// The panes see only this module's interface: `create_pane_editor` builds the
// editor on the pane's `.pane-editor` element with the pane's listener
// (changes.js), which hears the blocks written whenever its Markdown
// changes, with the dirty check against a text; the framework reports that
// 200 ms after the last document change that enters the undo history, so
// nothing is serialised per keystroke, and the whole text only when the
// check cannot tell without it. The other functions read
// and replace the pane's text; the front matter never enters the editor (see
// frontmatter.js).
//
// The plugins are registered in a fixed order, because the framework and
// ProseMirror give earlier plugins the first word on keys, pastes and
// decorations: presets, the alert blockquote that takes the preset's place,
// history and listener, the framework's components, our editing plugins,
// the gap cursor, formulas, find, and last the trailing paragraph. Typed
// characters enter as transactions (typing.js), and the block typed into is
// laid out on its own (held_block.js). The mends
// of markdown.js follow the plugin each one amends; the preset's upkeep that
// walked the whole document on every change gives way to local_sync.js, and
// large.js parses long texts in parts and writes each document once.
//
// The commonmark preset is used without its "remark-preserve-empty-line"
// plugin: with it an empty paragraph would be written as "<br />", which the
// documents this editor writes must not contain.
import { Editor, editorViewCtx, parserCtx, rootCtx, serializerCtx } from "@milkdown/kit/core";
import { codeBlockComponent, codeBlockConfig } from "@milkdown/kit/component/code-block";
import { imageBlockComponent, imageBlockConfig } from "@milkdown/kit/component/image-block";
import { imageInlineComponent, inlineImageConfig } from "@milkdown/kit/component/image-inline";
import { listItemBlockComponent, listItemBlockConfig } from "@milkdown/kit/component/list-item-block";
import { history, historyProviderConfig } from "@milkdown/kit/plugin/history";
import { listener as markdown_listener, listenerCtx } from "@milkdown/kit/plugin/listener";
import { trailing } from "@milkdown/kit/plugin/trailing";
import { upload, uploadConfig } from "@milkdown/kit/plugin/upload";
import { commonmark, remarkPreserveEmptyLinePlugin } from "@milkdown/kit/preset/commonmark";
import { gfm, insertTableCommand } from "@milkdown/kit/preset/gfm";
import { gapCursor } from "@milkdown/kit/prose/gapcursor";
import { Selection } from "@milkdown/kit/prose/state";
import { $prose, callCommand, replaceAll } from "@milkdown/kit/utils";
import { toggle_browser_cell } from "../tools/terminal.js";
import { open_url, show_error, show_toast } from "../shell/services.js";
import { alert_blockquote } from "./alerts.js";
import { change_tracker, listener_of, register_listener, track_changes } from "./changes.js";
import { attach_editor_context_menu } from "./context_menu.js";
import {
  composition_inline_code,
  editing_experience,
  hide_markers,
  paste_plugin,
  suppress_middle_click_paste,
} from "./experience.js";
import { code_block_config } from "./code_blocks.js";
import { search_plugin } from "./find.js";
import { front_matter_prefix, join_front_matter, set_front_matter, split_front_matter } from "./frontmatter.js";
import { image_display_url, upload_image, upload_pasted_images } from "./images.js";
import { large_documents, open_in_steps, opening_in_progress, opening_parts, stop_opening, waiting_text } from "./large.js";
import { WHOLE_DOCUMENT_UPKEEP, local_list_order, local_table_alignment } from "./local_sync.js";
import {
  escape_text_before_space,
  image_block_keeping_alt,
  list_item_without_placeholder,
  remark_keep_meaning,
} from "./markdown.js";
import { math_plugins } from "./math.js";
import { set_source_mode } from "./source.js";
import { spellcheck_dictionaries } from "./spell.js";
import { held_block } from "./held_block.js";
import { joined_sum, same_sum, text_sum } from "./text_sum.js";
import { typed_text } from "./typing.js";

const UNDO_GROUP_DELAY_MS = 250;

const IMAGE_TEXTS = {
  uploadButton: "Upload image",
  confirmButton: "OK",
  uploadPlaceholderText: "or paste a URL or a path",
  imageIcon: "▣",
};
const IMAGE_BLOCK_TEXTS = { ...IMAGE_TEXTS, captionPlaceholderText: "Caption", captionIcon: "Aa" };
const TASK_LABELS = { checked: "☑", unchecked: "☐" };
const BULLET_LABEL = "•";

export const RELATIVE_LINK_NEEDS_PATH = "Save the document first to follow relative links";

// The preset's list less both entries of the empty-line plugin; the whole
// list, with a warning, when the preset no longer has them as expected.
export function commonmark_preset(preset = commonmark) {
  const dropped = new Set([remarkPreserveEmptyLinePlugin.options, remarkPreserveEmptyLinePlugin.plugin]);
  const kept = preset.filter((plugin) => !dropped.has(plugin));
  if (kept.length === preset.length - 2) return kept;
  console.warn("velmo: remarkPreserveEmptyLinePlugin not removed from the commonmark preset");
  return preset;
}

const gap_cursor = $prose(() => gapCursor());

function configure(ctx, pane, listener, tracker) {
  ctx.set(rootCtx, pane.editorEl);
  escape_text_before_space(ctx);
  ctx.update(historyProviderConfig.key, (config) => ({ ...config, newGroupDelay: UNDO_GROUP_DELAY_MS }));
  // The framework's document report comes when its Markdown report would,
  // without writing the whole text: the listener compares sums first.
  ctx.get(listenerCtx).updated(() => {
    // The framework also reports what other plugins append to the parts of
    // an opening; that is no change of the text.
    if (!tracker.written()) return;
    const change = tracker.take(ctx.get(editorViewCtx).state.doc);
    listener.changed({ ...change, differs_from: (text) => pane_text_differs(pane, text) });
  });
  const image_hooks = {
    onUpload: (file) => upload_image(file, pane.path),
    proxyDomURL: (source) => image_display_url(source, pane.path),
  };
  ctx.update(codeBlockConfig.key, code_block_config);
  ctx.update(imageBlockConfig.key, (config) => ({ ...config, ...IMAGE_BLOCK_TEXTS, ...image_hooks }));
  ctx.update(inlineImageConfig.key, (config) => ({ ...config, ...IMAGE_TEXTS, ...image_hooks }));
  ctx.update(uploadConfig.key, (config) => ({
    ...config,
    uploader: (files, schema) => upload_pasted_images(files, schema, pane.path),
  }));
  ctx.update(listItemBlockConfig.key, (config) => ({
    ...config,
    renderLabel: ({ label, listType, checked }) => {
      if (checked === true) return TASK_LABELS.checked;
      if (checked === false) return TASK_LABELS.unchecked;
      return listType === "bullet" ? BULLET_LABEL : label;
    },
  }));
}

export async function create_pane_editor(pane, listener) {
  register_listener(pane, listener);
  const tracker = change_tracker();
  const editor = await Editor.make()
    .config((ctx) => configure(ctx, pane, listener, tracker))
    .use(commonmark_preset().filter((plugin) => !WHOLE_DOCUMENT_UPKEEP.includes(plugin)))
    .use(local_list_order)
    .use(gfm.map((plugin) => (WHOLE_DOCUMENT_UPKEEP.includes(plugin) ? local_table_alignment : plugin)))
    .use(list_item_without_placeholder)
    .use(remark_keep_meaning)
    .use(large_documents)
    .use(alert_blockquote)
    .use(history)
    .use(markdown_listener)
    .use(track_changes(tracker))
    .use(codeBlockComponent)
    .use(listItemBlockComponent)
    .use(imageBlockComponent)
    .use(image_block_keeping_alt)
    .use(imageInlineComponent)
    .use(upload)
    .use(editing_experience)
    .use(paste_plugin)
    .use(composition_inline_code)
    .use(typed_text)
    .use(held_block)
    .use(gap_cursor)
    .use(math_plugins)
    .use(search_plugin)
    .use(trailing)
    .create();
  attach_element_behaviour(pane, editor);
  return editor;
}

// Listeners on the pane's editor element and its scroller.
function attach_element_behaviour(pane, editor) {
  const element = pane.editorEl;
  const view = () => editor.ctx.get(editorViewCtx);
  attach_editor_context_menu(editor, element, spellcheck_dictionaries);
  // The markers that appear once the cursor is in a link shift it while the
  // button is down; the click then lands beside the link, so the link under
  // the press counts too.
  let pressed_link = null;
  element.addEventListener(
    "mousedown",
    (event) => {
      pressed_link = event.target instanceof Element ? event.target.closest("a[href]") : null;
    },
    true,
  );
  element.addEventListener("click", (event) => follow_link_click(pane, event, pressed_link));
  suppress_middle_click_paste(element);
  // Bubbling, so the editor's own key handling has run first.
  element.addEventListener("keydown", (event) => {
    if (event.key === "Tab" && !event.ctrlKey && !event.altKey && !event.metaKey) event.preventDefault();
  });
  // The web view may keep drawing a selection that the editor has moved;
  // putting the range back once the pointer is released redraws it.
  element.addEventListener("pointerup", (event) => {
    const in_field = event.target instanceof Element && event.target.closest("input, textarea") !== null;
    requestAnimationFrame(() => {
      if (in_field) return;
      const selection = document.getSelection();
      if (!selection || selection.rangeCount === 0 || !element.contains(selection.anchorNode)) return;
      const range = selection.getRangeAt(0);
      selection.removeRange(range);
      selection.addRange(range);
    });
  });
  const scroller = element.closest(".pane-scroller");
  scroller?.addEventListener("click", (event) => {
    if (pane.sourceMode) return;
    const target = event.target;
    if (view().dom.contains(target) || pane.frontEl.contains(target)) return;
    if (document.getSelection()?.isCollapsed === false) return;
    const current = view();
    current.focus();
    current.dispatch(current.state.tr.setSelection(Selection.atEnd(current.state.doc)).scrollIntoView());
  });
}

function follow_link_click(pane, event, pressed_link) {
  if (!event.ctrlKey && !event.metaKey) return;
  const link = (event.target instanceof Element ? event.target.closest("a[href]") : null) ?? pressed_link;
  if (!link || !pane.editorEl.contains(link)) return;
  event.preventDefault();
  follow_link(pane, link.getAttribute("href"), event.shiftKey).catch(show_error);
}

export async function follow_link(pane, address, in_other_pane) {
  if (address.startsWith("#")) {
    scroll_to_heading(pane.editorEl, address.slice(1));
    return;
  }
  if (/^https?:/i.test(address)) {
    await toggle_browser_cell(address);
    return;
  }
  if (/^mailto:/i.test(address)) {
    await open_url(address);
    return;
  }
  if (pane.path === null) {
    show_toast(RELATIVE_LINK_NEEDS_PATH, "error");
    return;
  }
  const path = resolve_relative_link(pane.path, address);
  if (path !== null) await listener_of(pane).open_document(path, in_other_pane);
}

const decode = (text) => {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
};

export function resolve_relative_link(document_path, link) {
  if (!link || link.startsWith("#") || link.startsWith("//") || /^[A-Za-z][A-Za-z0-9+.-]*:/.test(link)) return null;
  const cut = link.split("#")[0].split("?")[0];
  if (cut === "") return null;
  const target = decode(cut);
  const separator = document_path.includes("\\") && !document_path.includes("/") ? "\\" : "/";
  const split = (path) => path.split(/[/\\]/);
  const absolute = /^[/\\]/.test(target) || /^[A-Za-z]:/.test(target);
  const parts = absolute ? split(target) : [...split(document_path).slice(0, -1), ...split(target)];
  const kept = [];
  for (const part of parts) {
    if (part === "..") {
      if (kept.length > 1) kept.pop();
    } else if (part === ".") {
      continue;
    } else if (part === "") {
      if (kept.length === 0) kept.push(part);
    } else {
      kept.push(part);
    }
  }
  return kept.join(separator);
}

export function heading_slug(text) {
  return text
    .trim()
    .toLowerCase()
    .replace(/[^\p{L}\p{N}\s_-]/gu, "")
    .replace(/\s/g, "-");
}

// A heading's own text, without the syntax markers shown beside the cursor.
function heading_text(heading) {
  let text = "";
  const walker = document.createTreeWalker(heading, NodeFilter.SHOW_TEXT);
  while (walker.nextNode()) {
    if (!walker.currentNode.parentElement?.closest(".syntax-marker")) text += walker.currentNode.data;
  }
  return text;
}

export function scroll_to_heading(element, fragment) {
  const wanted = decode(fragment).toLowerCase();
  const seen = new Map();
  for (const heading of element.querySelectorAll("h1, h2, h3, h4, h5, h6")) {
    const slug = heading_slug(heading_text(heading));
    const repeats = seen.get(slug) ?? 0;
    seen.set(slug, repeats + 1);
    if ((repeats === 0 ? slug : `${slug}-${repeats}`) === wanted) {
      heading.scrollIntoView({ block: "start" });
      return true;
    }
  }
  return false;
}

export function editor_view(pane) {
  return pane.editor.ctx.get(editorViewCtx);
}

// The writer remembers the Markdown of each document (large.js), so opening
// a file, the dirty check and entering source mode write it once. While a
// long document is being opened, the parts still waiting follow it.
export function editor_markdown(pane) {
  const view = editor_view(pane);
  const markdown = pane.editor.ctx.get(serializerCtx)(view.state.doc);
  const waiting = waiting_text(view);
  return waiting === "" ? markdown : `${markdown}\n${waiting}`;
}

// The full document text.
export function pane_text(pane) {
  return pane.sourceMode ? pane.sourceEl.value : join_front_matter(pane.front, editor_markdown(pane));
}

// Whether the full document text differs from `text`: lengths first, then
// hashes (text_sum.js), so that the text is built and compared only when
// both agree, as after undoing back to the saved text.
export function pane_text_differs(pane, text) {
  if (pane.sourceMode) return pane.sourceEl.value !== text;
  const view = editor_view(pane);
  if (opening_in_progress(view)) return pane_text(pane) !== text;
  return text_differs(pane.editor.ctx.get(serializerCtx), view.state.doc, pane.front, text);
}

// The same for a document written by the editor's writer (large.js) with
// its front matter.
export function text_differs(write, doc, front, text) {
  const body_length = write.measure_length(doc);
  const prefix = front_matter_prefix(front, body_length === 0);
  if (prefix.length + body_length !== text.length) return true;
  if (!same_sum(joined_sum(text_sum(prefix), write.measure(doc)), sum_of_text(text))) return true;
  return join_front_matter(front, write(doc)) !== text;
}

// The saved text stays the same string until the next save or load.
let last_text_sum = { text: null, sum: null };

function sum_of_text(text) {
  if (last_text_sum.text !== text) last_text_sum = { text, sum: text_sum(text) };
  return last_text_sum.sum;
}

// The document without its front matter, as export and print take it.
export function pane_body(pane) {
  return pane.sourceMode ? split_front_matter(pane.sourceEl.value).body : editor_markdown(pane);
}

// With `flush` a fresh state replaces the old one and the undo history goes
// with it (opening a file), and a long text is opened in steps (large.js),
// its listener told when the whole text is in; otherwise the replacement is
// one undoable step.
export function load_pane_text(pane, text, flush = false) {
  const { front, body } = split_front_matter(text.replace(/\r\n?/g, "\n"));
  const view = editor_view(pane);
  stop_opening(view);
  set_front_matter(pane, front);
  const { first, rest } = flush ? opening_parts(body) : { first: body, rest: null };
  pane.editor.action(replaceAll(first, flush));
  hide_markers(view);
  const { ctx } = pane.editor;
  const steps = { parse: ctx.get(parserCtx), write: ctx.get(serializerCtx) };
  open_in_steps(view, steps, rest, () => listener_of(pane)?.loaded?.({ text: pane_text(pane) }));
}

// Whether the whole text of the pane's document is in the editor.
export const pane_loaded = (pane) => !opening_in_progress(editor_view(pane));

export function focus_editor(pane) {
  editor_view(pane).focus();
}

export function destroy_editor(pane) {
  stop_opening(editor_view(pane));
  pane.editor.destroy().catch((error) => console.error("destroying an editor:", error));
}

// The Insert table dialog.

const TABLE_LIMITS = { row: 50, col: 20 };

// A field's value as a table dimension: rounded, 1 for zero or no number,
// then kept within 1 and the limit.
export function table_dimension(value, limit) {
  const rounded = Math.round(Number(value));
  const usable = Number.isFinite(rounded) && rounded !== 0 ? rounded : 1;
  return Math.min(limit, Math.max(1, usable));
}

export function ask_table_size() {
  const dialog = document.getElementById("table-dialog");
  const form = document.getElementById("table-form");
  const rows = document.getElementById("table-rows");
  const cols = document.getElementById("table-cols");
  const cancel = document.getElementById("table-cancel");
  return new Promise((resolve) => {
    const finish = (size) => {
      form.removeEventListener("submit", on_submit);
      cancel.removeEventListener("click", on_cancel);
      dialog.removeEventListener("cancel", on_dialog_cancel);
      if (dialog.open) dialog.close();
      resolve(size);
    };
    const on_submit = (event) => {
      event.preventDefault();
      finish({ row: table_dimension(rows.value, TABLE_LIMITS.row), col: table_dimension(cols.value, TABLE_LIMITS.col) });
    };
    const on_cancel = () => finish(null);
    const on_dialog_cancel = (event) => {
      event.preventDefault();
      finish(null);
    };
    form.addEventListener("submit", on_submit);
    cancel.addEventListener("click", on_cancel);
    dialog.addEventListener("cancel", on_dialog_cancel);
    dialog.showModal();
    rows.select();
  });
}

// Action handler, on the active pane.
export async function insert_table(pane) {
  if (!pane) return;
  await set_source_mode(pane, false);
  const size = await ask_table_size();
  if (!size) return;
  const view = editor_view(pane);
  const from = view.state.selection.from;
  pane.editor.action(callCommand(insertTableCommand.key, size));
  put_cursor_in_table(view, from);
  focus_editor(pane);
}

// The framework's command leaves the cursor where it was when the table goes
// after a non-empty text; the new table is the first one from there on.
function put_cursor_in_table(view, from) {
  const { doc, selection } = view.state;
  const in_cell = (depth) => /^table_(header|cell)$/.test(selection.$from.node(depth).type.name);
  for (let depth = selection.$from.depth; depth > 0; depth--) if (in_cell(depth)) return;
  let table = null;
  doc.nodesBetween(Math.max(0, from - 1), doc.content.size, (node, pos) => {
    if (table !== null) return false;
    if (node.type.name === "table" && pos >= from - 1) table = pos;
    return table === null;
  });
  if (table === null) return;
  const cell = Selection.findFrom(doc.resolve(table + 1), 1, true);
  if (cell) view.dispatch(view.state.tr.setSelection(cell).scrollIntoView());
}
