// Page start-up. Loading sets up what has no order of its own (element
// references, sizes restored by their owners, the status bar's version, the
// sidebar, the hand-overs to the terminal panes and the HTTP runner, and the
// update check, which is not awaited); then twelve steps run in this order:
//
//    1 "menu" subscription (awaited)      7 first pane, outline, spelling
//    2 palette, toolbar, theme picker     8 find bar
//    3 text and sidebar zoom              9 spell-check mode
//    4 drop, zoom, close, focus          10 titles, status, toolbar
//    5 theme                             11 session recovery (awaited)
//    6 autosave, remote images, spelling 12 start-up file or last folder
//
// A failing step is logged and the start goes on, so one broken feature does
// not leave the page without its panes.
import { install_page_context_menu } from "../editor/context_menu.js";
import { restore_remote_images } from "../editor/images.js";
import { create_find_bar } from "../editor/find.js";
import { apply_spellcheck, restored_spellcheck_mode, set_spellcheck_mode } from "../editor/spell.js";
import { set_outline_root } from "../sidebar/outline.js";
import { init_sidebar, reopen_last_folder } from "../sidebar/tree.js";
import { init_http_panel, set_document_path_getter } from "../tools/http.js";
import { restart_terminal_in, set_terminal_folder_provider } from "../tools/terminal.js";
import {
  handle_close_request,
  handle_drop,
  install_toolbar,
  refresh_toolbar,
  run_action,
  terminal_start_folder,
} from "./actions.js";
import {
  before_delete,
  close_deleted_documents,
  open_document,
  restore_autosave,
  watch_external_changes,
} from "./documents.js";
import { create_palette } from "./palette.js";
import { active_pane, create_pane, init_panes, refresh_titles, set_find_bar, show_first_pane } from "./panes.js";
import { invoke, listen, on_close_requested, on_drag_drop, read_pref, show_error } from "../shell/services.js";
import { recover_session } from "./session.js";
import { fill_status_version, refresh_status, schedule_status } from "./status.js";
import { install_theme_picker, set_theme } from "./themes.js";
import { check_for_update } from "./update.js";
import { install_zoom_handlers, restore_zoom } from "./zoom.js";

async function step(what, run) {
  try {
    return await run();
  } catch (error) {
    console.error(`start-up: ${what}:`, error);
    return undefined;
  }
}

function sidebar_hooks(find_bar) {
  const command = (name) => (folder) => invoke(name, { path: folder }).catch(show_error);
  return {
    onOpenFile: (path, other) => open_document(path, other).catch(show_error),
    onOpenMatch: (path, query, other) =>
      open_document(path, other)
        .then(() => find_bar().openWith(query))
        .catch(show_error),
    // The pane of a file goes only once the file has gone to the Trash, so
    // a failed move keeps its edits: onBeforeDelete only holds its autosave
    // back, onDeleted (paths moved) closes it.
    onBeforeDelete: (path) => before_delete(path),
    onDeleted: (paths, failed) => close_deleted_documents(paths, failed).catch(show_error),
    onOpenTerminal: (folder) => restart_terminal_in(folder).catch(show_error),
    onOpenFileManager: command("open_in_file_manager"),
    onOpenCodeEditor: command("open_in_code_editor"),
  };
}

function on_load() {
  let find_bar = null;
  init_panes(document.getElementById("panes"));
  fill_status_version();
  install_page_context_menu();
  init_sidebar(sidebar_hooks(() => find_bar));
  set_terminal_folder_provider(terminal_start_folder);
  set_document_path_getter(() => active_pane()?.path ?? null);
  init_http_panel().catch(show_error);
  check_for_update();
  document.addEventListener("selectionchange", schedule_status);
  document.getElementById("terminal-toggle").addEventListener("click", () => run_action("toggle_terminal"));
  document.getElementById("browser-toggle").addEventListener("click", () => run_action("toggle_browser"));
  return (controller) => {
    find_bar = controller;
  };
}

export async function start() {
  const keep_find_bar = on_load();

  await step("menu", () => listen("menu", (id) => run_action(id)));
  await step("palette and toolbar", () => {
    create_palette(run_action);
    install_toolbar();
    install_theme_picker();
  });
  await step("zoom", restore_zoom);
  await step("window handlers", async () => {
    await on_drag_drop(handle_drop);
    install_zoom_handlers();
    await on_close_requested(handle_close_request);
    await watch_external_changes();
  });
  await step("theme", () => set_theme(read_pref("theme")));
  const mode = await step("preferences", () => {
    restore_autosave();
    restore_remote_images();
    return restored_spellcheck_mode();
  });
  await step("first pane", async () => {
    const pane = await create_pane();
    show_first_pane(pane);
    set_outline_root(pane.editorEl);
    apply_spellcheck(pane);
  });
  await step("find bar", () => {
    const controller = create_find_bar(active_pane);
    set_find_bar(controller);
    keep_find_bar(controller);
  });
  await step("spell-check mode", () => set_spellcheck_mode(mode ?? "both"));
  await step("titles", () => {
    refresh_titles();
    refresh_status();
    refresh_toolbar();
  });
  await step("session recovery", recover_session);
  await step("start-up file", open_start_file);
}

async function open_start_file() {
  const path = await invoke("initial_file").catch(() => null);
  if (typeof path === "string" && path !== "") {
    await open_document(path, false).catch(show_error);
  } else {
    await reopen_last_folder();
  }
}
