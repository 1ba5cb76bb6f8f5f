// A started page with its real editor, and helpers that type, place the
// cursor and read the document the way a person would change it.
import { TextSelection } from "@milkdown/kit/prose/state";
import { vi } from "vitest";
import { install_fake_native } from "./fake_native.js";
import { load_page } from "./page.js";

// The cursor's place in a fixture text; taken out before the test sees it.
export const CARET = "‸";

// Starts the workbench once; the modules stay loaded for the file's tests.
export async function start_page(handlers = {}) {
  load_page();
  const native = install_fake_native({ initial_file: () => null, clear_session: () => null, ...handlers });
  // Start-up logs the features that are not built yet; that is expected here.
  const quiet = vi.spyOn(console, "error").mockImplementation(() => {});
  await (await import("../workbench/start.js")).start();
  quiet.mockRestore();
  const panes = await import("../workbench/panes.js");
  const setup = await import("../editor/setup.js");
  const pane = panes.active_pane();
  return { native, pane, panes, setup, view: () => setup.editor_view(pane) };
}

// Loads Markdown as an opened file would be, the cursor where CARET stands
// (the document's start without one). Taking the caret out stays out of the
// undo history, so the document is as freshly opened.
export function open_text(setup, pane, markdown) {
  setup.load_pane_text(pane, markdown, true);
  const view = setup.editor_view(pane);
  if (!markdown.includes(CARET)) return view;
  let found = null;
  view.state.doc.descendants((node, pos) => {
    if (found !== null) return false;
    if (!node.isText) return true;
    const at = node.text.indexOf(CARET);
    if (at >= 0) found = pos + at;
    return false;
  });
  if (found === null) throw new Error(`no caret in the document of ${JSON.stringify(markdown)}`);
  const tr = view.state.tr.delete(found, found + CARET.length);
  view.dispatch(tr.setSelection(TextSelection.create(tr.doc, found)).setMeta("addToHistory", false));
  return view;
}

// Types text as keystrokes do: each character through the input rules first.
export function type_text(view, text) {
  for (const char of text) {
    const { from, to } = view.state.selection;
    const fallback = () => view.state.tr.insertText(char, from, to);
    const handled = view.someProp("handleTextInput", (handle) => handle(view, from, to, char, fallback));
    if (!handled) view.dispatch(fallback());
  }
}

// Node names of the document's top-level blocks.
export const block_names = (view) => {
  const names = [];
  view.state.doc.forEach((node) => names.push(node.type.name));
  return names;
};
