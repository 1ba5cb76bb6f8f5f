// YAML front matter in its own area above the editor.
// FIXME: not_available_yet: documents are not split yet, so `front` stays null.
import { not_available_yet } from "../workbench/not_yet.js";

export function set_front_matter(pane, front, _open = false) {
  pane.front = front;
  pane.frontEl.hidden = front === null;
}

export const insert_front_matter = () => not_available_yet("insert_front_matter");
