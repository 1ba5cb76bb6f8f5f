// Every user command of the workbench is an action: an id with one handler in
// `action_table`. The native menu, the toolbar, the palette, the status bar's
// buttons and some editor keys all go through `run_action`, so a command
// behaves the same however it is given:
//
//   run_action(id)
//     terminal focused and id in TERMINAL_CONTROL_CHARS → write the control
//       character to the terminal; nothing else (not even a toolbar refresh)
//     otherwise → await the handler (an unknown id has none); a failure
//       becomes an error toast with its text; then refresh_toolbar()
//
// Actions do not wait for each other: a second one may start while the first
// waits on a dialog or a command.
//
// This module also holds the window-level input that belongs to no single
// feature: files dropped on the window and the window's close request.
import { editor_view, insert_table, pane_body } from "../editor/setup.js";
import { set_code_block_action_runner } from "../editor/code_blocks.js";
import { toggle_body_class } from "../editor/experience.js";
import { insert_front_matter } from "../editor/frontmatter.js";
import { import_dropped_images, insert_image, remote_images } from "../editor/images.js";
import { set_source_mode } from "../editor/source.js";
import { set_spellcheck_mode } from "../editor/spell.js";
import {
  edit_default_pdf_settings,
  export_html_file,
  export_pandoc_file,
  export_pdf_file,
  print_document,
} from "../output/export.js";
import { show_search_panel } from "../sidebar/outline.js";
import { choose_folder, current_folder, selected_folder, toggle_sidebar_visibility } from "../sidebar/tree.js";
import { is_browser_open } from "../tools/browser.js";
import { open_http_panel, run_http_send } from "../tools/http.js";
import {
  can_add_terminal,
  hide_terminal_panel,
  new_terminal,
  paste_dropped_paths,
  point_in_terminal_panel,
  restart_terminal_in,
  send_to_current_terminal,
  show_terminal_panel,
  terminal_count,
  terminal_has_focus,
  terminal_panel_visible,
  toggle_browser_cell,
} from "../tools/terminal.js";
import { show_about } from "./about.js";
import { autosave_now, new_document, open_with_dialog, save_document, toggle_autosave } from "./documents.js";
import { show_help } from "./help.js";
import { show_history } from "./history.js";
import { active_pane, close_document, focus_pane, pane_count, panes, swap_panes, switch_pane, toggle_split } from "./panes.js";
import { confirm_discard, invoke, show_error, window_close } from "../shell/services.js";
import { cancel_session_save } from "./session.js";
import { THEMES, set_theme } from "./themes.js";

const SPELL_MODES = ["off", "en", "it", "both"];

// What a focused terminal receives instead of these actions: the control
// character of each one's shortcut letter.
export const TERMINAL_CONTROL_CHARS = Object.freeze({
  new: "\x0e",
  open: "\x0f",
  save: "\x13",
  close_pane: "\x17",
  print: "\x10",
  quit: "\x11",
});

const with_active = (fn) => () => fn(active_pane());

export const action_table = new Map([
  ["new", new_document],
  ["open", open_with_dialog],
  ["open_folder", choose_folder],
  ["search_folder", show_search_panel],
  ["save", with_active((pane) => save_document(pane, false))],
  ["save_as", with_active((pane) => save_document(pane, true))],
  ["history", show_history],
  ["http_send", with_active((pane) => run_http_send(editor_view(pane)))],
  ["http_panel", open_http_panel],
  ["autosave", toggle_autosave],
  ["remote_images", remote_images],
  ["close_pane", with_active(close_document)],
  ["toggle_terminal", toggle_terminal_panel],
  ["toggle_browser", () => toggle_browser_cell()],
  ["restart_terminal", () => restart_terminal_in(terminal_start_folder())],
  ["split_terminal", () => new_terminal(terminal_start_folder())],
  ["toggle_split", toggle_split],
  ["switch_pane", switch_pane],
  ["swap_panes", swap_panes],
  ...SPELL_MODES.map((mode) => [`spell_${mode}`, () => set_spellcheck_mode(mode)]),
  ["insert_image", with_active(insert_image)],
  ["insert_table", with_active(insert_table)],
  ["insert_front_matter", with_active(insert_front_matter)],
  ["help", show_help],
  ["about", show_about],
  ["export_html", with_active((pane) => export_html_file(pane_body(pane), pane.path))],
  ["export_pdf", with_active((pane) => export_pdf_file(pane_body(pane), pane.path))],
  ["export_docx", with_active((pane) => export_pandoc_file(pane_body(pane), pane.path, "docx"))],
  ["export_odt", with_active((pane) => export_pandoc_file(pane_body(pane), pane.path, "odt"))],
  ["pdf_settings", edit_default_pdf_settings],
  ["print", with_active((pane) => print_document(pane_body(pane), pane.path))],
  // Goes through the close request like the window's own close button.
  ["quit", () => window_close()],
  ["toggle_sidebar", toggle_sidebar_visibility],
  ["source", with_active((pane) => set_source_mode(pane, !pane.sourceMode))],
  ["focus", () => toggle_body_class("focus-mode")],
  ["typewriter", () => toggle_body_class("typewriter")],
  ...THEMES.map(({ name }) => [`theme_${name}`, () => set_theme(name)]),
]);

export async function run_action(id) {
  if (terminal_has_focus() && Object.hasOwn(TERMINAL_CONTROL_CHARS, id)) {
    await send_to_current_terminal(TERMINAL_CONTROL_CHARS[id]);
    return;
  }
  const handler = action_table.get(id);
  try {
    if (handler) await handler();
  } catch (error) {
    show_error(error);
  }
  refresh_toolbar();
}

// The code blocks' keys and buttons run their actions through this table.
set_code_block_action_runner(run_action);

export function refresh_toolbar() {
  const toolbar = document.getElementById("toolbar");
  if (!toolbar) return;
  const pane = active_pane();
  const body = document.body.classList;
  const app = document.getElementById("app");
  const pressed = {
    source: pane?.sourceMode === true,
    focus: body.contains("focus-mode"),
    typewriter: body.contains("typewriter"),
    toggle_sidebar: app !== null && !app.classList.contains("no-sidebar"),
    toggle_split: pane_count() === 2,
  };
  for (const button of toolbar.querySelectorAll("[data-action]")) {
    const id = button.dataset.action;
    if (id === "swap_panes") button.hidden = pane_count() < 2;
    if (!Object.hasOwn(pressed, id)) continue;
    button.classList.toggle("active", pressed[id]);
    button.setAttribute("aria-pressed", String(pressed[id]));
  }
}

// Clicks on the toolbar run their action; pressing a button never takes the
// keyboard focus, so the editor or terminal keeps it while the action runs.
export function install_toolbar() {
  const toolbar = document.getElementById("toolbar");
  toolbar.addEventListener("mousedown", (event) => {
    if (event.target.closest("button")) event.preventDefault();
  });
  toolbar.addEventListener("click", (event) => {
    const button = event.target.closest("[data-action]");
    if (button && toolbar.contains(button)) run_action(button.dataset.action);
  });
}

// The text before the last "/" or "\" when that separator is not the first character.
function folder_of(path) {
  const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  return cut > 0 ? path.slice(0, cut) : null;
}

export function terminal_start_folder() {
  const path = active_pane()?.path;
  return selected_folder() ?? current_folder() ?? (path ? folder_of(path) : null);
}

export async function toggle_terminal_panel() {
  if (terminal_panel_visible()) {
    const browser_only = terminal_count() === 0 && is_browser_open();
    if (browser_only || (terminal_has_focus() && can_add_terminal())) {
      await new_terminal(terminal_start_folder());
      return;
    }
    await hide_terminal_panel();
    const pane = active_pane();
    if (pane) focus_pane(pane);
    return;
  }
  await show_terminal_panel(terminal_start_folder());
}

// A drop on the window: `position` is in physical pixels of the view.
export async function handle_drop(event) {
  if (event.type !== "drop") return;
  const ratio = window.devicePixelRatio || 1;
  const x = event.position.x / ratio;
  const y = event.position.y / ratio;
  try {
    if (point_in_terminal_panel(x, y)) {
      await paste_dropped_paths(event.paths, x, y);
      return;
    }
    const pane = active_pane();
    if (!pane || pane.sourceMode) return;
    const view = editor_view(pane);
    const nodes = await import_dropped_images(event.paths, view.state.schema, pane.path);
    if (nodes.length === 0) return;
    const at = view.posAtCoords({ left: x, top: y });
    const pos = at ? at.pos : view.state.selection.to;
    view.dispatch(view.state.tr.replaceWith(pos, pos, nodes).scrollIntoView());
  } catch (error) {
    show_error(error);
  }
}

export const CLOSE_QUESTION_ONE = "You have unsaved changes. Discard them?";
export const close_question_many = (count) => `${count} documents have unsaved changes. Discard them?`;

// The window's close request; `event.preventDefault()` keeps the window.
export async function handle_close_request(event) {
  for (const pane of [...panes()]) {
    try {
      await autosave_now(pane);
    } catch {
      // Autosave reports its own failures; the question below still follows.
    }
  }
  const dirty = panes().filter((pane) => pane.dirty).length;
  if (dirty > 0) {
    let discard = false;
    try {
      discard = await confirm_discard(dirty === 1 ? CLOSE_QUESTION_ONE : close_question_many(dirty));
    } catch {
      // A question that could not be asked keeps the documents.
    }
    if (!discard) {
      event.preventDefault();
      return;
    }
  }
  cancel_session_save();
  await invoke("clear_session").catch(() => {});
}
