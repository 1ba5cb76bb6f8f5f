// What a pane's editor tells its holder, and what it tells it about.
//
// The workbench registers one listener per pane when it creates the editor;
// the editor never reaches into the workbench. The listener hears:
//
// - `changed(change)`: the document's Markdown changed; the framework reports
//   that 200 ms after the last change that enters the undo history. The
//   change holds `differs_from(text)`, whether the full text (front matter
//   joined again) differs from a text, which writes the full text only when
//   length and hash agree; the range of top-level blocks written since the
//   last report (`blocks`, indexes in the new document, `to` excluded) and
//   whether any heading was written, removed or moved into or out of that
//   range (`headings`), so that steps that only care about the changed part
//   need not look at the rest;
// - `mode_changed(on)`: the pane entered (on true) or left source mode;
// - `front_added()`: front matter was added to a document that had none;
// - `open_document(path, in_other_pane)`: a relative link was followed;
// - `loaded({ text })`: a long document opened in steps (large.js) is now
//   wholly in the editor; `text` is its full text as the editor writes it.
//   Its appended parts are no change of the document: they are reported
//   neither here nor by `changed`.
//
// The changed range is kept as positions of the newest document, mapped
// through every later transaction, so a keystroke costs the same however
// long the document is.
import { Plugin, PluginKey } from "@milkdown/kit/prose/state";
import { $prose } from "@milkdown/kit/utils";
import { opening_key } from "./large.js";

export const changes_key = new PluginKey("velmo-changes");

const listeners = new WeakMap();

export const register_listener = (pane, listener) => listeners.set(pane, listener);
export const listener_of = (pane) => listeners.get(pane);

const has_heading = (doc, from, to) => {
  let found = false;
  doc.nodesBetween(from, to, (node) => {
    if (found) return false;
    if (node.type.name === "heading") found = true;
    return !found && !node.isTextblock;
  });
  return found;
};

// A step's writes, as the range it replaced before it and the range it wrote
// after it; a step that only changed marks or attributes touches its range.
function step_ranges(tr, i) {
  const before = tr.docs[i];
  const after = tr.docs[i + 1] ?? tr.doc;
  const ranges = [];
  tr.mapping.maps[i].forEach((old_from, old_to, from, to) => ranges.push({ old_from, old_to, from, to }));
  if (ranges.length === 0) {
    const { from = 0, to = from, pos } = tr.steps[i];
    const start = pos ?? from;
    const end = pos !== undefined ? pos + 1 : to;
    ranges.push({ old_from: start, old_to: end, from: start, to: end });
  }
  return ranges.map((range) => ({
    ...range,
    headings:
      has_heading(before, range.old_from, Math.min(before.content.size, range.old_to)) ||
      has_heading(after, range.from, Math.min(after.content.size, range.to)),
  }));
}

// The pending change of one editor: the written range in the newest
// document, or null, and the heading flag.
export function change_tracker() {
  let range = null;
  let headings = false;
  return {
    record(tr) {
      if (!tr.docChanged) return;
      // What plugins append to an opening's parts, or to a transaction that
      // wrote nothing (the trailing paragraph after a last code block), is
      // upkeep, not text.
      const root = tr.getMeta("appendedTransaction");
      const upkeep =
        tr.getMeta(opening_key) === true || (root !== undefined && (root.getMeta(opening_key) === true || !root.docChanged));
      tr.steps.forEach((_step, i) => {
        const map = tr.mapping.maps[i];
        if (range !== null) range = { from: map.map(range.from, -1), to: map.map(range.to, 1) };
        if (upkeep) return;
        for (const written of step_ranges(tr, i)) {
          headings ||= written.headings;
          range =
            range === null
              ? { from: written.from, to: written.to }
              : { from: Math.min(range.from, written.from), to: Math.max(range.to, written.to) };
        }
      });
    },
    // Whether anything but the parts of an opening was written since the
    // last `take`.
    written: () => range !== null,
    // The change so far, in top-level block indexes of `doc`; starts anew.
    take(doc) {
      const size = doc.content.size;
      const from = range === null ? 0 : Math.max(0, Math.min(size, range.from));
      const to = range === null ? 0 : Math.max(from, Math.min(size, range.to));
      const blocks =
        range === null
          ? { from: 0, to: 0 }
          : { from: doc.content.findIndex(from).index, to: Math.min(doc.childCount, doc.content.findIndex(to).index + 1) };
      const change = { blocks, headings };
      range = null;
      headings = false;
      return change;
    },
  };
}

// Records every document change, those kept out of the undo history too
// (the list labels they renumber are written anew as well), except the parts
// appended while a long document opens and the upkeep other plugins append;
// a fresh document, as on opening, starts with nothing pending.
export const track_changes = (tracker) =>
  $prose(
    () =>
      new Plugin({
        key: changes_key,
        state: {
          init: () => null,
          apply: (tr, value) => {
            tracker.record(tr);
            return value;
          },
        },
      }),
  );
