// Spell checking of the panes' editors.
//
// The web view underlines misspellings by the editor element's `spellcheck`
// and `lang`, with the languages the native side gave its checker
// (`set_spellcheck`); suggestions for the word under a right-click come from
// the native dictionaries (`spell_suggest`), asked in the mode's order.
import { editorViewCtx } from "@milkdown/kit/core";
import { invoke, read_pref, write_pref } from "../shell/services.js";

const MODES = ["off", "en", "it", "both"];

// The dictionaries of each mode, in the order they are asked.
const LANGUAGES = Object.freeze({
  off: [],
  en: ["en_US"],
  it: ["it_IT"],
  both: ["it_IT", "en_US"],
});

let mode = "both";
// Every pane the mode was applied to; the editor keeps no list of the
// workbench's panes, and a closed pane is let go.
const applied = new Set();

// The stored mode; other texts are ignored.
export function restored_spellcheck_mode() {
  const stored = read_pref("spellcheck");
  return MODES.includes(stored) ? stored : "both";
}

export const spellcheck_languages = (which) => LANGUAGES[which] ?? [];

export function apply_spellcheck(pane) {
  const element = pane?.editorEl;
  if (!element) return;
  if (![...applied].some((ref) => ref.deref() === pane)) applied.add(new WeakRef(pane));
  element.spellcheck = mode !== "off";
  element.lang = mode === "it" ? "it" : "en";
}

// The dictionaries of the current mode, for the editor's suggestions.
export function spellcheck_dictionaries() {
  return spellcheck_languages(mode);
}

export const spellcheck_mode = () => mode;

export function set_spellcheck_mode(next) {
  if (!MODES.includes(next)) return;
  mode = next;
  for (const ref of [...applied]) {
    const pane = ref.deref();
    if (pane) apply_spellcheck(pane);
    else applied.delete(ref);
  }
  // The underlining follows when it follows; nothing waits for it.
  invoke("set_spellcheck", { languages: spellcheck_languages(next) }).catch(() => {});
  write_pref("spellcheck", next);
}

const WORD_CHAR = /[\p{L}\p{M}]/u;

// The character (one or two code units) ending at `index`, or "".
function char_before(text, index) {
  if (index <= 0) return "";
  const low = text.charCodeAt(index - 1);
  if (index >= 2 && low >= 0xdc00 && low <= 0xdfff) return text.slice(index - 2, index);
  return text.slice(index - 1, index);
}

function char_after(text, index) {
  if (index >= text.length) return "";
  const code = text.codePointAt(index);
  return String.fromCodePoint(code);
}

// The word under the pointer and the native suggestions for it, or null.
// Only letters and combining marks make a word: apostrophes, hyphens and
// digits end it, so "dell'anno" gives "anno" at its second word.
export async function spelling_suggestions_at(editor, event, dictionaries) {
  const languages = dictionaries();
  if (languages.length === 0) return null;
  const view = editor.ctx.get(editorViewCtx);
  const found = view.posAtCoords({ left: event.clientX, top: event.clientY });
  if (!found) return null;
  const $pos = view.state.doc.resolve(found.pos);
  const parent = $pos.parent;
  if (!parent.isTextblock || parent.type.spec.code) return null;
  // One character per inline leaf keeps text offsets equal to positions.
  const text = parent.textBetween(0, parent.content.size, "", "\ufffc");
  let start = $pos.parentOffset;
  let end = start;
  for (let c = char_before(text, start); c && WORD_CHAR.test(c); c = char_before(text, start)) start -= c.length;
  for (let c = char_after(text, end); c && WORD_CHAR.test(c); c = char_after(text, end)) end += c.length;
  if (start === end) return null;
  const word = text.slice(start, end);
  const suggestions = await invoke("spell_suggest", { word, languages });
  if (!Array.isArray(suggestions) || suggestions.length === 0) return null;
  const base = $pos.start();
  return { from: base + start, to: base + end, suggestions };
}
