// How writing feels in the WYSIWYG editor: faint Markdown markers around the
// cursor, the focus block and typewriter scrolling, composed text between
// backticks turned into inline code, and the paste rules (plain multi-line
// text as a code block, middle-click paste of the primary selection).
//
// Everything here runs per keystroke, so it looks only at the cursor's block
// and its top-level ancestor, never at the whole document. The markers are
// widgets, not text: they never enter the document, its Markdown or its
// undo history. Whether they show is a flag of the plugin's state, switched
// by transactions carrying the `velmo-markers` meta that stay out of the
// undo history; it is off after a document is loaded and on again from the
// first key or mouse press. The plugin's state holds the flag and the
// decoration set, built anew only when the document, the selection or the
// flag changes.
import { editorCtx, parserCtx } from "@milkdown/kit/core";
import { Slice } from "@milkdown/kit/prose/model";
import { Plugin, PluginKey } from "@milkdown/kit/prose/state";
import { Decoration, DecorationSet } from "@milkdown/kit/prose/view";
import { $prose } from "@milkdown/kit/utils";
import { invoke } from "../shell/services.js";
import { text_selection_near } from "./math.js";

export const MARKERS_META = "velmo-markers";
export const experience_key = new PluginKey("velmo-editing-experience");
export const composition_key = new PluginKey("velmo-composition-inline-code");
export const paste_key = new PluginKey("velmo-paste-as-code-block");

const MIDDLE_BUTTON = 1;
const MIDDLE_PASTE_WINDOW_MS = 500;
const TYPEWRITER_LINE = 0.4;

const MARKERS = {
  strong: () => ["**", "**"],
  emphasis: () => ["*", "*"],
  inlineCode: () => ["`", "`"],
  strike_through: () => ["~~", "~~"],
  link: (mark) => ["[", `](${mark.attrs.href ?? ""})`],
};

export const markers_shown = (state) => experience_key.getState(state).shown;

export function show_markers(view) {
  if (markers_shown(view.state)) return;
  view.dispatch(view.state.tr.setMeta(MARKERS_META, true).setMeta("addToHistory", false));
}

export function hide_markers(view) {
  view.dispatch(view.state.tr.setMeta(MARKERS_META, false).setMeta("addToHistory", false));
}

// A marker at `pos`, placed relative to `base` (the start of the content of
// the top-level block holding it); its key names the document position.
function marker_widget(pos, side, text, base) {
  return Decoration.widget(
    pos - base,
    () => {
      const span = document.createElement("span");
      span.className = "syntax-marker";
      span.textContent = text;
      return span;
    },
    { side, key: `marker-${side}-${pos}-${text}` },
  );
}

// The run of the cursor's block whose consecutive inline nodes all carry
// `mark` and whose range holds the cursor offset (both ends included), as
// offsets in the block.
function mark_run(parent, mark, offset) {
  const holds = (run) => run !== null && offset >= run.start && offset <= run.end;
  let run = null;
  let hit = null;
  parent.forEach((child, at) => {
    if (hit) return;
    if (mark.isInSet(child.marks)) {
      run = { start: run ? run.start : at, end: at + child.nodeSize };
      return;
    }
    if (holds(run)) hit = run;
    run = null;
  });
  return hit ?? (holds(run) ? run : null);
}

function marker_decorations(state, base) {
  const $cursor = state.selection.$from;
  const parent = $cursor.parent;
  const block_start = $cursor.start();
  const found = [];
  if (parent.type.name === "heading") {
    const level = parent.attrs.level || 1;
    found.push(marker_widget(block_start, -1, `${"#".repeat(level)} `, base));
  }
  if (!parent.inlineContent) return found;
  const runs = [];
  for (const mark of $cursor.marks()) {
    const texts = MARKERS[mark.type.name];
    const run = texts ? mark_run(parent, mark, $cursor.parentOffset) : null;
    if (run) runs.push({ ...run, texts: texts(mark) });
  }
  // Outer runs open first and close last, so nested markers read as Markdown.
  runs.sort((a, b) => b.end - b.start - (a.end - a.start));
  for (const run of runs) found.push(marker_widget(block_start + run.start, -1, run.texts[0], base));
  for (const run of runs.reverse()) found.push(marker_widget(block_start + run.end, 1, run.texts[1], base));
  return found;
}

// The focus block and, while they show, the markers around the cursor: the
// set `DecorationSet.create` gives for them, put together from the cursor's
// top-level block alone. The focus decoration covers that block, so it is
// the document level's own; the markers lie inside it and form the block's
// subtree. `DecorationSet.create` on the document would look at every
// top-level block to find the one holding them.
export function cursor_decorations(state, shown) {
  const $cursor = state.selection.$from;
  if ($cursor.depth < 1) return DecorationSet.empty;
  const before = $cursor.before(1);
  const block = $cursor.node(1);
  const focus = Decoration.node(before, $cursor.after(1), { class: "focus-block" });
  const markers = shown ? marker_decorations(state, before + 1) : [];
  const inner = DecorationSet.create(block, markers);
  const children = inner === DecorationSet.empty ? [] : [before, before + block.nodeSize, inner];
  return new DecorationSet([focus], children);
}

export function typewriter_scroll(view) {
  if (!view.hasFocus() || !document.body.classList.contains("typewriter")) return;
  const scroller = view.dom.closest(".pane-scroller");
  if (!scroller) return;
  let caret;
  try {
    caret = view.coordsAtPos(view.state.selection.head);
  } catch {
    return;
  }
  if (!caret || !Number.isFinite(caret.top)) return;
  const box = scroller.getBoundingClientRect();
  scroller.scrollTop += caret.top - (box.top + TYPEWRITER_LINE * box.height);
}

export const editing_experience = $prose(
  () =>
    new Plugin({
      key: experience_key,
      state: {
        init: (_config, state) => ({ shown: true, set: cursor_decorations(state, true) }),
        apply: (tr, value, previous, state) => {
          const meta = tr.getMeta(MARKERS_META);
          const shown = meta === undefined ? value.shown : meta === true;
          if (shown === value.shown && !tr.docChanged && state.selection.eq(previous.selection)) return value;
          return { shown, set: cursor_decorations(state, shown) };
        },
      },
      props: {
        decorations: (state) => experience_key.getState(state).set,
        handleDOMEvents: {
          keydown: (view) => {
            show_markers(view);
            return false;
          },
          mousedown: (view) => {
            show_markers(view);
            return false;
          },
        },
      },
      view: () => ({
        update: (view, previous) => {
          if (previous.doc !== view.state.doc || !previous.selection.eq(view.state.selection)) typewriter_scroll(view);
        },
      }),
    }),
);

// Text composed through an input method that closes a backtick pair.
const BACKTICK_PAIR = /`[^`]+`$/;

export function composition_to_inline_code(view) {
  const { state } = view;
  const code = state.schema.marks.inlineCode;
  const { selection } = state;
  const $cursor = selection.$from;
  if (!code || !selection.empty || !$cursor.parent.isTextblock || $cursor.parent.type.spec.code) return;
  const before = $cursor.parent.textBetween(0, $cursor.parentOffset, undefined, "\ufffc");
  const match = BACKTICK_PAIR.exec(before);
  if (!match) return;
  const cursor = $cursor.pos;
  const open = cursor - match[0].length;
  if (state.doc.rangeHasMark(open, cursor, code)) return;
  const tr = state.tr.delete(cursor - 1, cursor).delete(open, open + 1);
  tr.addMark(open, cursor - 2, code.create()).removeStoredMark(code);
  view.dispatch(tr);
}

export const composition_inline_code = $prose(
  () =>
    new Plugin({
      key: composition_key,
      props: {
        handleDOMEvents: {
          compositionend: (view) => {
            setTimeout(() => composition_to_inline_code(view), 0);
            return false;
          },
        },
      },
    }),
);

// A line that Markdown would read as a heading, list item, quote, fence or
// table row.
const MARKDOWN_LINE = /^\s{0,3}(?:#{1,6}\s|[-*+]\s|\d+[.)]\s|>\s|```|~~~|\|.*\|\s*$)/;

export const looks_like_markdown = (line) => MARKDOWN_LINE.test(line);

export function paste_as_code_block(view, text) {
  const plain = text.replace(/\r\n?/g, "\n").replace(/\n+$/, "");
  const { state } = view;
  const type = state.schema.nodes.code_block;
  if (!type || !plain.includes("\n")) return false;
  if (plain.split("\n").some(looks_like_markdown)) return false;
  if (state.selection.$from.parent.type.spec.code) return false;
  view.dispatch(state.tr.replaceSelectionWith(type.create(null, state.schema.text(plain))).scrollIntoView());
  return true;
}

const code_editor_of = (element) => element?.closest?.(".cm-editor") ?? null;

// Text from the primary selection or the clipboard, at the cursor.
export function insert_pasted_text(editor, view, text) {
  if (code_editor_of(document.activeElement)) {
    document.execCommand("insertText", false, text);
    return;
  }
  if (paste_as_code_block(view, text)) return;
  const doc = editor.ctx.get(parserCtx)(text);
  if (!doc || typeof doc === "string") return;
  view.dispatch(view.state.tr.replaceSelection(Slice.maxOpen(doc.content)).scrollIntoView());
}

function middle_click_paste(ctx, view, event) {
  event.preventDefault();
  const code_editor = code_editor_of(event.target);
  if (code_editor) {
    code_editor.querySelector(".cm-content")?.focus();
  } else {
    const at = view.posAtCoords({ left: event.clientX, top: event.clientY });
    if (at) view.dispatch(view.state.tr.setSelection(text_selection_near(view.state.doc, at.pos)));
  }
  invoke("primary_get")
    .then((text) => {
      if (typeof text === "string" && text !== "") insert_pasted_text(ctx.get(editorCtx), view, text);
    })
    .catch(() => {});
}

export const paste_plugin = $prose((ctx) => {
  let last_middle_press = -Infinity;
  return new Plugin({
    key: paste_key,
    props: {
      handleDOMEvents: {
        mousedown: (_view, event) => {
          if (event.button === MIDDLE_BUTTON) last_middle_press = Date.now();
          return false;
        },
        auxclick: (view, event) => {
          if (event.button !== MIDDLE_BUTTON) return false;
          middle_click_paste(ctx, view, event);
          return true;
        },
      },
      handlePaste: (view, event) => {
        if (Date.now() - last_middle_press <= MIDDLE_PASTE_WINDOW_MS) {
          event.preventDefault();
          return true;
        }
        const data = event.clipboardData;
        if (!data) return false;
        if ([...(data.types ?? [])].includes("text/html") || data.getData("text/html")) return false;
        if (code_editor_of(event.target)) return false;
        const text = data.getData("text/plain");
        if (!text || !paste_as_code_block(view, text)) return false;
        event.preventDefault();
        return true;
      },
    },
  });
});

// The web view pastes the primary selection on a middle click by itself;
// that paste is cancelled here, and the paste plugin does its own instead.
export function suppress_middle_click_paste(element) {
  let last_middle = -Infinity;
  const record = (event) => {
    if (event.button === MIDDLE_BUTTON) last_middle = Date.now();
  };
  for (const type of ["mousedown", "mouseup", "auxclick"]) element.addEventListener(type, record, true);
  const cancel = (event) => {
    if (Date.now() - last_middle > MIDDLE_PASTE_WINDOW_MS) return;
    event.preventDefault();
    event.stopPropagation();
  };
  element.addEventListener("paste", cancel, true);
  element.addEventListener(
    "beforeinput",
    (event) => {
      if (event.inputType?.startsWith("insertFromPaste")) cancel(event);
    },
    true,
  );
}

// Focus and typewriter modes: page-wide, for every pane.
export function toggle_body_class(name) {
  document.body.classList.toggle(name);
}
