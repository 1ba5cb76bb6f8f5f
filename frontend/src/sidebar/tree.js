// The sidebar: its frame (tabs, width, shown or hidden), the folder tree with
// its selection and right-click menu, and deleting files to the Trash.
//
// The tree lists only through `list_dir` and is updated in place: rows are
// matched by their `data-path`, so a refresh keeps expanded folders open and
// an unchanged folder costs no change to the page. Names and paths from disk
// go into text, `title` and `data-path` only, never into markup.
//
// Rows: <li><button class="tree-item [dir] [open] [active] [selected]"
// data-path title>name</button>[<ul hidden?> for a folder]</li>; a message
// row is <li class="empty">.
import { show_context_menu } from "../editor/context_menu.js";
import {
  confirm_danger,
  dialog_open,
  invoke,
  on_focus_changed,
  read_pref,
  show_error,
  write_pref,
} from "../shell/services.js";
import { init_folder_search, refresh_outline } from "./outline.js";
import { forget_recent_folder, init_recent_menu, read_recent_folders, remember_recent_folder } from "./recent.js";

const TEXTS = Object.freeze({
  no_files: "No Markdown files",
  copy_path: "Copy absolute path",
  delete: "Delete",
  delete_many: (count) => `Delete ${count} files`,
  open_terminal: "Open terminal here",
  open_file_manager: "Open in file manager",
  open_code_editor: (label) => `Open in ${label === "codium" ? "VSCodium" : "VS Code"}`,
  ask_one: (name) => `Move ${name} to the trash?`,
  ask_many: (count) => `Move ${count} files to the trash?`,
});

const REFRESH_PERIOD_MS = 2000;
const WIDTH_MIN = 180;
const WIDTH_MAX_SHARE = 0.6;
const WIDTH_RESET = 260;
const WIDTH_KEY_STEP = 16;

const state = {
  folder_root: null,
  selected_folder: null,
  selected_files: new Set(),
  selection_anchor: null,
  active_file_path: null,
  code_editor_label: null,
  tree_refreshing: false,
  // Raised by each folder opening, so that a listing of the folder shown
  // before never lands in the new tree.
  tree_generation: 0,
  sidebar_hooks: {},
};

const $ = (id) => document.getElementById(id);
const tree = () => $("tree");
const message_of = (error) => (error instanceof Error ? error.message : String(error));

export function last_path_component(path) {
  const parts = String(path)
    .split(/[/\\]/)
    .filter((part) => part !== "");
  return parts.length > 0 ? parts[parts.length - 1] : path;
}

export const current_folder = () => state.folder_root;
export const selected_folder = () => state.selected_folder;
export const sidebar_hooks = () => state.sidebar_hooks;

// Tabs and visibility.

export function select_sidebar_tab(tab) {
  for (const button of document.querySelectorAll("#sidebar .tabs .tab")) {
    button.classList.toggle("active", button.dataset.tab === tab);
  }
  for (const panel of document.querySelectorAll("#sidebar .panel")) {
    panel.hidden = panel.id !== `panel-${tab}`;
  }
  if (tab === "search") $("folder-search-input")?.focus();
}

export function show_sidebar() {
  $("app")?.classList.remove("no-sidebar");
}

export function toggle_sidebar_visibility() {
  $("app")?.classList.toggle("no-sidebar");
}

// Opening a folder.

export async function choose_folder() {
  const path = await dialog_open({ directory: true, multiple: false });
  if (typeof path === "string" && path !== "") await open_folder_in_sidebar(path);
}

export async function open_folder_in_sidebar(path) {
  show_sidebar();
  select_sidebar_tab("files");
  const name = $("folder-name");
  name.textContent = last_path_component(path);
  name.title = path;
  state.folder_root = path;
  state.selected_folder = null;
  const generation = ++state.tree_generation;
  tree().replaceChildren();
  const listed = await load_tree_level(tree(), path, true);
  // Another folder opened meanwhile: this one neither failed nor succeeded.
  if (generation !== state.tree_generation) return;
  if (listed) remember_recent_folder(path);
  else forget_recent_folder(path);
}

export async function reopen_last_folder() {
  const [first] = read_recent_folders();
  if (first !== undefined) await open_folder_in_sidebar(first);
}

// The tree.

function message_row(text) {
  const row = document.createElement("li");
  row.className = "empty";
  row.textContent = text;
  return row;
}

function build_tree_item(entry) {
  const row = document.createElement("li");
  const button = document.createElement("button");
  button.type = "button";
  button.className = "tree-item";
  button.textContent = entry.name;
  button.title = entry.path;
  button.dataset.path = entry.path;
  row.append(button);
  if (entry.is_dir) {
    button.classList.add("dir");
    if (entry.path === state.selected_folder) button.classList.add("selected");
    const nested = document.createElement("ul");
    nested.hidden = true;
    row.append(nested);
  } else {
    if (entry.path === state.active_file_path) button.classList.add("active");
    if (state.selected_files.has(entry.path)) button.classList.add("selected");
  }
  return row;
}

const row_button = (row) => row.firstElementChild;
const is_folder_row = (row) => row_button(row)?.classList.contains("dir") === true;

const row_path = (row) => row_button(row)?.getAttribute("data-path");

// The common case of a refresh, answered in one walk without building an
// index: the rows are the entries, in order. Gives the expanded folder rows
// then, else null.
function open_folders_if_unchanged(list, entries) {
  let row = list.firstElementChild;
  if (entries.length === 0) {
    const only = row !== null && row.nextElementSibling === null && row.classList.contains("empty");
    return only && row.textContent === TEXTS.no_files ? [] : null;
  }
  const open = [];
  for (const entry of entries) {
    if (row === null || row_path(row) !== entry.path) return null;
    const button = row_button(row);
    if (Boolean(entry.is_dir) !== button.classList.contains("dir")) return null;
    if (button.classList.contains("open")) open.push(row);
    row = row.nextElementSibling;
  }
  return row === null ? open : null;
}

// True when the folder was listed. Only where the DOM differs from the
// answer is it touched; expanded subfolders are reloaded together.
export async function load_tree_level(list, folder, report_errors) {
  const generation = state.tree_generation;
  let entries;
  try {
    entries = await invoke("list_dir", { path: folder });
  } catch (error) {
    if (report_errors && generation === state.tree_generation) list.replaceChildren(message_row(message_of(error)));
    return false;
  }
  if (generation !== state.tree_generation) return false;
  const open = open_folders_if_unchanged(list, entries);
  if (open) {
    await Promise.all(open.map((row) => load_tree_level(row.lastElementChild, row_path(row), false)));
    return true;
  }
  for (const row of [...list.children]) if (row.classList.contains("empty")) row.remove();

  const existing = new Map();
  for (const row of list.children) existing.set(row_path(row), row);
  const wanted = new Map(entries.map((entry) => [entry.path, entry]));
  for (const [path, row] of existing) {
    // A file replaced by a folder of the same name (or the reverse) needs a new row.
    const entry = wanted.get(path);
    if (!entry || Boolean(entry.is_dir) !== is_folder_row(row)) {
      row.remove();
      existing.delete(path);
    }
  }

  // `next` is always the list's n-th child: the rows before it are the
  // entries before n, in order.
  const reloads = [];
  let next = list.firstElementChild;
  for (const entry of entries) {
    const row = existing.get(entry.path) ?? build_tree_item(entry);
    if (row === next) next = next.nextElementSibling;
    else list.insertBefore(row, next);
    if (entry.is_dir && row_button(row).classList.contains("open")) {
      reloads.push(load_tree_level(row.lastElementChild, entry.path, false));
    }
  }
  if (entries.length === 0) list.append(message_row(TEXTS.no_files));
  await Promise.all(reloads);
  return true;
}

export async function refresh_tree() {
  if (state.folder_root === null || state.tree_refreshing) return;
  state.tree_refreshing = true;
  try {
    await load_tree_level(tree(), state.folder_root, false);
  } finally {
    state.tree_refreshing = false;
  }
}

export function set_active_file(path) {
  state.active_file_path = path ?? null;
  for (const button of tree()?.querySelectorAll(".tree-item") ?? []) {
    button.classList.toggle("active", button.dataset.path === state.active_file_path);
  }
}

// Selection.

function show_file_selection() {
  for (const button of tree().querySelectorAll(".tree-item:not(.dir)")) {
    button.classList.toggle("selected", state.selected_files.has(button.dataset.path));
  }
}

function select_folder(path) {
  state.selected_folder = path;
  for (const button of tree().querySelectorAll(".tree-item.dir")) {
    button.classList.toggle("selected", button.dataset.path === path);
  }
}

function clear_file_selection() {
  state.selected_files.clear();
  show_file_selection();
}

const visible_file_paths = () =>
  [...tree().querySelectorAll(".tree-item:not(.dir)")]
    .filter((button) => !button.closest("ul[hidden]"))
    .map((button) => button.dataset.path);

export function toggle_file_in_selection(path, range) {
  select_folder(null);
  const anchor = state.selection_anchor;
  if (range && anchor !== null) {
    const paths = visible_file_paths();
    const from = paths.indexOf(anchor);
    const to = paths.indexOf(path);
    if (from >= 0 && to >= 0) {
      state.selected_files = new Set(paths.slice(Math.min(from, to), Math.max(from, to) + 1));
      show_file_selection();
      return;
    }
  }
  if (state.selected_files.has(path)) state.selected_files.delete(path);
  else state.selected_files.add(path);
  state.selection_anchor = path;
  show_file_selection();
}

export const selected_files = () => [...state.selected_files];

function click_folder(button) {
  clear_file_selection();
  select_folder(button.dataset.path);
  const nested = button.nextElementSibling;
  if (nested.hidden) {
    nested.hidden = false;
    button.classList.add("open");
    return load_tree_level(nested, button.dataset.path, true);
  }
  nested.hidden = true;
  button.classList.remove("open");
  return undefined;
}

function click_file(button, event) {
  const path = button.dataset.path;
  if (event.ctrlKey || event.metaKey || event.shiftKey) {
    toggle_file_in_selection(path, event.shiftKey);
    return;
  }
  select_folder(null);
  state.selected_files = new Set([path]);
  state.selection_anchor = path;
  show_file_selection();
  state.sidebar_hooks.onOpenFile?.(path, event.altKey);
}

function on_tree_click(event) {
  const button = event.target instanceof Element ? event.target.closest(".tree-item") : null;
  if (!button || !tree().contains(button)) return;
  if (button.classList.contains("dir")) click_folder(button);
  else click_file(button, event);
}

// The right-click menu.

function copy_path(path) {
  // The primary selection is a real second clipboard here; both are best effort.
  return Promise.all([
    invoke("clipboard_set", { text: path }).catch(() => {}),
    invoke("primary_set", { text: path }).catch(() => {}),
  ]);
}

export function tree_menu_items(button) {
  const path = button.dataset.path;
  const hooks = state.sidebar_hooks;
  const copy = { label: TEXTS.copy_path, run: () => copy_path(path) };
  if (button.classList.contains("dir")) {
    select_folder(path);
    const items = [
      { label: TEXTS.open_terminal, run: () => hooks.onOpenTerminal?.(path) },
      { label: TEXTS.open_file_manager, run: () => hooks.onOpenFileManager?.(path) },
    ];
    if (state.code_editor_label !== null) {
      items.push({ label: TEXTS.open_code_editor(state.code_editor_label), run: () => hooks.onOpenCodeEditor?.(path) });
    }
    items.push(copy);
    return items;
  }
  if (!state.selected_files.has(path)) {
    state.selection_anchor = null;
    clear_file_selection();
  }
  const targets = state.selected_files.size > 1 ? [...state.selected_files] : [path];
  if (targets.length > 1) return [{ label: TEXTS.delete_many(targets.length), run: () => delete_files(targets) }];
  return [copy, { label: TEXTS.delete, run: () => delete_files(targets) }];
}

function on_tree_menu(event) {
  const button = event.target instanceof Element ? event.target.closest(".tree-item") : null;
  if (!button?.dataset.path) return;
  event.preventDefault();
  show_context_menu(tree_menu_items(button), event.clientX, event.clientY);
}

// Each file goes to the Trash on its own. Its pane is closed only once the
// move has succeeded (`onDeleted`), so a failed move keeps the document and
// its unsaved edits; `onBeforeDelete` holds back any save of it meanwhile.
export async function delete_files(paths) {
  if (paths.length === 0) return;
  const question = paths.length === 1 ? TEXTS.ask_one(last_path_component(paths[0])) : TEXTS.ask_many(paths.length);
  if (!(await confirm_danger(question, TEXTS.delete))) return;
  const hooks = state.sidebar_hooks;
  const moved = [];
  const failed = [];
  for (const path of paths) {
    hooks.onBeforeDelete?.(path);
    try {
      await invoke("delete_file", { path });
      moved.push(path);
    } catch (error) {
      show_error(error);
      failed.push(path);
    }
    state.selected_files.delete(path);
  }
  await hooks.onDeleted?.(moved, failed);
  state.selection_anchor = null;
  show_file_selection();
  await refresh_tree();
}

// Width.

const app = () => $("app");

// The width is read back from `--sidebar-width` rather than measured: the
// sidebar's box adds its border, and storing that would widen it a pixel on
// every release.
function current_width() {
  const set = Number.parseFloat(app().style.getPropertyValue("--sidebar-width"));
  return Number.isFinite(set) ? set : WIDTH_RESET;
}

export function set_sidebar_width(width, store = true) {
  const upper = Math.max(WIDTH_MIN, WIDTH_MAX_SHARE * window.innerWidth);
  const pixels = Math.round(Math.min(upper, Math.max(WIDTH_MIN, width)));
  app().style.setProperty("--sidebar-width", `${pixels}px`);
  if (store) write_pref("sidebarWidth", String(pixels));
}

function attach_sidebar_resizer(resizer) {
  const stored = Number(read_pref("sidebarWidth"));
  if (Number.isFinite(stored) && stored !== 0) set_sidebar_width(stored, false);

  let dragging = false;
  resizer.addEventListener("pointerdown", (event) => {
    event.preventDefault();
    dragging = true;
    resizer.setPointerCapture?.(event.pointerId);
    document.body.classList.add("resizing");
  });
  resizer.addEventListener("pointermove", (event) => {
    if (!dragging) return;
    set_sidebar_width(event.clientX - $("sidebar").getBoundingClientRect().left, false);
  });
  const release = (event) => {
    if (!dragging) return;
    dragging = false;
    resizer.releasePointerCapture?.(event.pointerId);
    document.body.classList.remove("resizing");
    set_sidebar_width(current_width());
  };
  resizer.addEventListener("pointerup", release);
  resizer.addEventListener("pointercancel", release);
  resizer.addEventListener("dblclick", () => set_sidebar_width(WIDTH_RESET));
  resizer.addEventListener("keydown", (event) => {
    if (event.key !== "ArrowLeft" && event.key !== "ArrowRight") return;
    event.preventDefault();
    set_sidebar_width(current_width() + (event.key === "ArrowLeft" ? -WIDTH_KEY_STEP : WIDTH_KEY_STEP));
  });
}

// Start.

// The refresh runs only while the window has the focus, and once more at
// each focus gain, as the external-change check does.
let refresh_timer = null;

function refresh_periodically(on) {
  if (on && refresh_timer === null) refresh_timer = setInterval(refresh_tree, REFRESH_PERIOD_MS);
  if (!on && refresh_timer !== null) {
    clearInterval(refresh_timer);
    refresh_timer = null;
  }
}

export function init_sidebar(hooks) {
  state.sidebar_hooks = hooks ?? {};
  for (const button of document.querySelectorAll("#sidebar .tabs .tab")) {
    button.addEventListener("click", () => select_sidebar_tab(button.dataset.tab));
  }
  init_recent_menu({
    open: (path) => open_folder_in_sidebar(path).catch(show_error),
    choose: () => choose_folder().catch(show_error),
  });
  tree()?.addEventListener("click", on_tree_click);
  tree()?.addEventListener("contextmenu", on_tree_menu);
  const resizer = $("sidebar-resizer");
  if (resizer) attach_sidebar_resizer(resizer);

  refresh_periodically(document.hasFocus());
  on_focus_changed((focused) => {
    refresh_periodically(focused);
    if (focused) refresh_tree();
  }).catch(() => {});
  invoke("code_editor_name")
    .then((name) => {
      if (typeof name === "string" && name !== "") state.code_editor_label = name;
    })
    .catch(() => {});

  init_folder_search();
  refresh_outline();
}
