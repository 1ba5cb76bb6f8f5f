// The session file: a copy of the unsaved documents, so that the next start
// can offer them back after a crash or a forced end.
//
// The native side only stores, returns and removes the text; what goes in is
// decided here: the dirty panes in pane order, each as {path, content},
// without blank Untitled ones. No dirty pane means no file. Every failure
// while editing is ignored: the documents are still in their panes.
import { pane_text } from "../editor/setup.js";
import { record_file_time } from "./documents.js";
import { active_pane, add_pane, focus_pane, load_document, panes, refresh_titles } from "./panes.js";
import { ask, invoke } from "../shell/services.js";

const SAVE_DELAY_MS = 1000;
// As many as there are panes.
const MAX_RECOVERED = 2;

let save_timer = null;

export async function save_session_now() {
  const tabs = panes()
    .filter((pane) => pane.dirty)
    .map((pane) => ({ path: pane.path, content: pane_text(pane) }))
    .filter((tab) => tab.path !== null || tab.content.trim() !== "");
  try {
    if (tabs.length > 0) await invoke("save_session", { json: JSON.stringify({ tabs }) });
    else await invoke("clear_session");
  } catch {
    // Ignored: the next change tries again.
  }
}

export function schedule_session_save() {
  cancel_session_save();
  save_timer = setTimeout(() => {
    save_timer = null;
    save_session_now();
  }, SAVE_DELAY_MS);
}

export function cancel_session_save() {
  if (save_timer !== null) clearTimeout(save_timer);
  save_timer = null;
}

// The usable entries of a session text, at most two; anything that is not
// such a text gives none.
export function session_entries(text) {
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    return [];
  }
  const tabs = value !== null && typeof value === "object" ? value.tabs : undefined;
  if (!Array.isArray(tabs)) return [];
  return tabs
    .filter(
      (tab) =>
        tab !== null &&
        typeof tab === "object" &&
        typeof tab.content === "string" &&
        (tab.path === null || typeof tab.path === "string"),
    )
    .map((tab) => ({ path: tab.path, content: tab.content }))
    .slice(0, MAX_RECOVERED);
}

const read_file = (path) => invoke("read_text_file", { path }).catch(() => null);

export const recovery_question = (count) =>
  `Recover ${count === 1 ? "1 unsaved document" : `${count} unsaved documents`} from the previous session?`;

const clear_session = () => invoke("clear_session").catch(() => {});

// Once at start-up, after the first pane exists.
export async function recover_session() {
  let text;
  try {
    text = await invoke("load_session");
  } catch {
    return;
  }
  if (typeof text !== "string" || text === "") return;

  const offered = [];
  for (const entry of session_entries(text)) {
    // Saved after all: the file holds exactly this text.
    if (entry.path !== null && (await read_file(entry.path)) === entry.content) continue;
    offered.push(entry);
  }
  if (offered.length === 0) {
    await clear_session();
    return;
  }
  let recover;
  try {
    recover = await ask(recovery_question(offered.length), { kind: "info", okLabel: "Recover", cancelLabel: "Discard" });
  } catch {
    // A question that could not be asked keeps the file for the next start.
    return;
  }
  if (!recover) {
    await clear_session();
    return;
  }

  const first = active_pane();
  for (const [index, entry] of offered.entries()) {
    const pane = index === 0 ? first : await add_pane();
    const on_disk = entry.path === null ? "" : ((await read_file(entry.path)) ?? "");
    await load_document(pane, entry.path, entry.content);
    if (entry.path !== null) await record_file_time(pane);
    pane.savedMarkdown = on_disk;
    pane.dirty = true;
  }
  refresh_titles();
  focus_pane(first);
}
