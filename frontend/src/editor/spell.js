// Spell checking of the panes' editors.
// FIXME: not_available_yet: the mode is not applied or sent to the native side yet.
import { not_available_yet } from "../workbench/not_yet.js";
import { read_pref } from "../workbench/services.js";

const MODES = ["off", "en", "it", "both"];

// The stored mode; other texts are ignored.
export function restored_spellcheck_mode() {
  const stored = read_pref("spellcheck");
  return MODES.includes(stored) ? stored : "both";
}

export function apply_spellcheck(_pane) {}

export const set_spellcheck_mode = (mode) => not_available_yet(`spell_${mode}`);
