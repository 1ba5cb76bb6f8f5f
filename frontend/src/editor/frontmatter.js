// YAML front matter: cut off the document before it reaches the editor,
// edited in the pane's own area above it, and joined again on the way out.
//
// The editor never sees the front matter, so neither its undo history nor
// its Markdown writer can change it; `pane.front` is the one copy (null when
// the document has none, "" for fences that enclose nothing). Split and join
// are inverse for what the join writes: splitting a joined text gives back
// the same front and body.
import { listener_of } from "./changes.js";
import { set_source_mode } from "./source.js";

const FRONT_MATTER = /^---[ \t]*\r?\n(?:([\s\S]*?)\r?\n)?---[ \t]*(?:\r?\n|$)/;
const NEW_FRONT_MATTER = "title: ";

export function split_front_matter(text) {
  const unmarked = text.startsWith("\uFEFF") ? text.slice(1) : text;
  const match = FRONT_MATTER.exec(unmarked);
  if (!match) return { front: null, body: unmarked };
  const rest = unmarked.slice(match[0].length);
  const body = rest.startsWith("\r\n") ? rest.slice(2) : rest.startsWith("\n") ? rest.slice(1) : rest;
  return { front: match[1] ?? "", body };
}

// What `join_front_matter` puts before a body that is empty or not.
export function front_matter_prefix(front, body_empty) {
  if (front === null || front === undefined) return "";
  const fenced = front === "" ? "---\n---\n" : `---\n${front}\n---\n`;
  return body_empty ? fenced : `${fenced}\n`;
}

export const join_front_matter = (front, body) => front_matter_prefix(front, body === "") + body;

export function set_front_matter(pane, front, open = false) {
  pane.front = front;
  pane.frontEl.hidden = front === null;
  front_textarea(pane).value = front ?? "";
  if (open) pane.frontEl.open = true;
}

const front_textarea = (pane) => pane.frontEl.querySelector("textarea");

// Action handler: adds front matter to the active pane, or opens what it has.
export async function insert_front_matter(pane) {
  if (!pane) return;
  await set_source_mode(pane, false);
  if (pane.front === null) {
    set_front_matter(pane, NEW_FRONT_MATTER, true);
    listener_of(pane)?.front_added();
  }
  pane.frontEl.open = true;
  const area = front_textarea(pane);
  area.focus();
  area.setSelectionRange(area.value.length, area.value.length);
}
