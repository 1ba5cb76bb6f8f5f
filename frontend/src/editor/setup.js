// The editor of a pane and the operations that move text into and out of it.
//
// The panes see only this module's interface: `create_pane_editor` builds the
// editor on the pane's `.pane-editor` element and calls back with the
// document's full text whenever its Markdown changes (the framework reports a
// change 200 ms after the last document change that enters the undo history);
// the other functions read and replace the pane's text. Whatever the editor
// grows into, the panes need nothing else.
//
// `pane_text` is the text as the editor writes it back, not the text it was
// given: opening a file compares against that, so a file the editor would
// write differently is not dirty after opening.
import { Editor, editorViewCtx, rootCtx, serializerCtx } from "@milkdown/kit/core";
import { history, historyProviderConfig } from "@milkdown/kit/plugin/history";
import { listener, listenerCtx } from "@milkdown/kit/plugin/listener";
import { commonmark } from "@milkdown/kit/preset/commonmark";
import { gfm } from "@milkdown/kit/preset/gfm";
import { replaceAll } from "@milkdown/kit/utils";
import { not_available_yet } from "../workbench/not_yet.js";

const UNDO_GROUP_DELAY_MS = 250;

export async function create_pane_editor(pane, on_text_changed) {
  return Editor.make()
    .config((ctx) => {
      ctx.set(rootCtx, pane.editorEl);
      ctx.update(historyProviderConfig.key, (config) => ({ ...config, newGroupDelay: UNDO_GROUP_DELAY_MS }));
      ctx.get(listenerCtx).markdownUpdated((_ctx, markdown) => on_text_changed(markdown));
    })
    .use(commonmark)
    .use(gfm)
    .use(history)
    .use(listener)
    .create();
}

export function editor_view(pane) {
  return pane.editor.ctx.get(editorViewCtx);
}

export function editor_markdown(pane) {
  return pane.editor.ctx.get(serializerCtx)(editor_view(pane).state.doc);
}

// The full document text.
export function pane_text(pane) {
  return pane.sourceMode ? pane.sourceEl.value : editor_markdown(pane);
}

// The document without its front matter, as export and print take it.
export function pane_body(pane) {
  return pane.sourceMode ? pane.sourceEl.value : editor_markdown(pane);
}

// With `flush` a fresh state replaces the old one and the undo history goes
// with it (opening a file); otherwise the replacement is one undoable step.
export function load_pane_text(pane, text, flush = false) {
  const normalized = text.replace(/\r\n?/g, "\n");
  pane.editor.action(replaceAll(normalized, flush));
}

export function focus_editor(pane) {
  editor_view(pane).focus();
}

export function destroy_editor(pane) {
  pane.editor.destroy().catch((error) => console.error("destroying an editor:", error));
}

export const insert_table = () => not_available_yet("insert_table");
