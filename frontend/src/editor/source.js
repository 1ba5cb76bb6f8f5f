// Source mode: the pane's Markdown in a text area with its own undo history.
// FIXME: not_available_yet: panes stay in WYSIWYG mode until source mode is built.
import { not_available_yet } from "../workbench/not_yet.js";

export function attach_source_undo(_textarea) {
  return { reset() {} };
}

export async function set_source_mode(pane, on) {
  if (on === pane.sourceMode) return;
  return not_available_yet("source");
}
