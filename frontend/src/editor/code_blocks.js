// The configuration of the code-block component: the language list, the
// highlight colours (the themes' --hl-* variables), the keys inside a code
// block, the diagram preview of mermaid blocks and the extensions that join
// code blocks to find and replace and to the HTTP runner.
//
// Every language loads lazily, in a chunk of its own; PHP is our own entry
// in plain mode (PHP code without a surrounding page), and Mermaid has a
// tokenizer that only skips lines, so it names the block for the preview
// without colouring it.
import { copyLineDown, copyLineUp, moveLineDown, moveLineUp, toggleComment } from "@codemirror/commands";
import {
  getIndentation,
  HighlightStyle,
  indentString,
  LanguageDescription,
  LanguageSupport,
  StreamLanguage,
  syntaxHighlighting,
} from "@codemirror/language";
import { languages as language_data } from "@codemirror/language-data";
import { Prec } from "@codemirror/state";
import { EditorView, keymap } from "@codemirror/view";
import { tags as t } from "@lezer/highlight";
import { escape_html_text, is_mermaid_language, render_mermaid_svg } from "../output/prerender.js";
import { send_request_buttons } from "../tools/http.js";
import { code_block_search } from "./find.js";

export const CODE_BLOCK_TEXTS = {
  expandIcon: "▾",
  searchIcon: "",
  clearSearchIcon: "✕",
  copyIcon: "",
  copyText: "Copy",
  searchPlaceholder: "Search language",
  noResultText: "No results",
  previewLabel: "Preview",
  previewLoading: "Rendering diagram...",
  previewToggleButton: (preview_only) => (preview_only ? "Edit" : "Hide"),
};

const mermaid_language = StreamLanguage.define({
  name: "mermaid",
  token(stream) {
    stream.skipToEnd();
    return null;
  },
});

export const code_languages = [
  ...language_data.filter((language) => language.name !== "PHP"),
  LanguageDescription.of({
    name: "PHP",
    extensions: ["php", "php3", "php4", "php5", "php7", "phtml"],
    load: () => import("@codemirror/lang-php").then(({ php }) => php({ plain: true })),
  }),
  LanguageDescription.of({
    name: "Mermaid",
    alias: ["mermaid"],
    load: async () => new LanguageSupport(mermaid_language),
  }),
];

export const code_highlight_style = HighlightStyle.define([
  { tag: [t.keyword, t.modifier, t.controlKeyword], color: "var(--hl-keyword)" },
  { tag: [t.string, t.regexp, t.special(t.string)], color: "var(--hl-string)" },
  { tag: [t.comment, t.lineComment, t.blockComment], color: "var(--hl-comment)", fontStyle: "italic" },
  { tag: [t.number, t.bool, t.null, t.atom], color: "var(--hl-number)" },
  {
    tag: [t.function(t.variableName), t.function(t.propertyName), t.definition(t.variableName)],
    color: "var(--hl-fn)",
  },
  { tag: [t.typeName, t.className, t.namespace], color: "var(--hl-type)" },
  { tag: [t.propertyName, t.attributeName, t.tagName], color: "var(--hl-prop)" },
  { tag: [t.operator, t.punctuation], color: "var(--hl-op)" },
]);

// Every line at what the block's language computes for it: blank lines
// lose their indentation, lines it has no answer for and lines already
// right are left alone. One transaction, so one undo step.
export function reindent_code_block(view) {
  const { state } = view;
  const changes = [];
  for (let n = 1; n <= state.doc.lines; n++) {
    const line = state.doc.line(n);
    const current = /^[ \t]*/.exec(line.text)[0];
    let wanted;
    if (current.length === line.text.length) {
      wanted = "";
    } else {
      const columns = getIndentation(state, line.from);
      if (columns === null) continue;
      wanted = indentString(state, columns);
    }
    if (wanted !== current) changes.push({ from: line.from, to: line.from + current.length, insert: wanted });
  }
  if (changes.length) view.dispatch({ changes, userEvent: "indent" });
  return true;
}

// With nothing selected, the cursor's line with its break (none after the
// last line) goes to the clipboard through the browser's own cut.
export function cut_line(view) {
  const { state } = view;
  if (!state.selection.main.empty) return false;
  const line = state.doc.lineAt(state.selection.main.head);
  const to = line.number < state.doc.lines ? line.to + 1 : line.to;
  view.dispatch({ selection: { anchor: line.from, head: to } });
  document.execCommand("cut");
  return true;
}

// The editor imports nothing of the workbench: the action table hands its
// runner over when it loads, and until then a key asks for nothing.
let action_runner = () => {};
export const set_code_block_action_runner = (run) => {
  action_runner = run;
};
const run_action = (id) => action_runner(id);

const send_http_request = () => {
  run_action("http_send");
  return true;
};

export const code_block_keymap = [
  { key: "Mod-Shift-c", run: toggleComment },
  { key: "Mod-Alt-f", run: reindent_code_block },
  { key: "Alt-Shift-f", run: reindent_code_block },
  { key: "Mod-Alt-r", run: send_http_request },
  { key: "Mod-Shift-ArrowUp", run: copyLineUp },
  { key: "Mod-Shift-ArrowDown", run: copyLineDown },
  { key: "Alt-Shift-ArrowUp", run: moveLineUp },
  { key: "Alt-Shift-ArrowDown", run: moveLineDown },
  { key: "Mod-x", run: cut_line },
];

// The component's preview: mermaid blocks with code get their diagram
// (or the renderer's message, as text), everything else none.
export function render_code_preview(language, code, apply) {
  if (!is_mermaid_language(language) || code.trim() === "") return null;
  render_mermaid_svg(code).then(
    (svg) => apply(`<div class="mermaid-diagram">${svg}</div>`),
    (error) => apply(`<div class="mermaid-error">${escape_html_text(error?.message ?? error)}</div>`),
  );
  return undefined;
}

export const code_block_extensions = () => [
  syntaxHighlighting(code_highlight_style),
  EditorView.lineWrapping,
  EditorView.contentAttributes.of({ spellcheck: "false" }),
  Prec.high(keymap.of(code_block_keymap)),
  code_block_search,
  send_request_buttons(() => run_action("http_send")),
];

// What `configure` merges into the component's configuration.
export const code_block_config = (config) => ({
  ...config,
  ...CODE_BLOCK_TEXTS,
  languages: code_languages,
  renderPreview: render_code_preview,
  extensions: code_block_extensions(),
});
