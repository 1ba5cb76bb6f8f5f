// The folders opened last, newest first, and their menu under the folder
// name. The list is the preference `recentFolders`: JSON text that any other
// program or an older build may have left malformed, so every read checks it.
import { read_pref, write_pref } from "../shell/services.js";
import { last_path_component } from "./tree.js";

const MAX_RECENT = 7;

const TEXTS = Object.freeze({
  label: "Recent folders",
  open: "Open folder...",
});

export function read_recent_folders() {
  let value;
  try {
    value = JSON.parse(read_pref("recentFolders") ?? "[]");
  } catch {
    return [];
  }
  if (!Array.isArray(value)) return [];
  return value.filter((entry) => typeof entry === "string").slice(0, MAX_RECENT);
}

export function write_recent_folders(list) {
  write_pref("recentFolders", JSON.stringify(list.slice(0, MAX_RECENT)));
}

export function remember_recent_folder(path) {
  write_recent_folders([path, ...read_recent_folders().filter((entry) => entry !== path)]);
}

export function forget_recent_folder(path) {
  write_recent_folders(read_recent_folders().filter((entry) => entry !== path));
}

const menu = () => document.getElementById("recent-menu");
const folder_name = () => document.getElementById("folder-name");

export const recent_menu_open = () => menu()?.hidden === false;

export function close_recent_menu() {
  const list = menu();
  if (!list || list.hidden) return;
  list.hidden = true;
  folder_name()?.setAttribute("aria-expanded", "false");
}

function menu_button(content, run) {
  const button = document.createElement("button");
  button.type = "button";
  button.className = "recent-item";
  button.append(...content);
  button.addEventListener("click", () => {
    close_recent_menu();
    run();
  });
  return button;
}

function build_menu(actions) {
  const rows = [];
  const folders = read_recent_folders();
  if (folders.length > 0) {
    const label = document.createElement("div");
    label.className = "recent-label";
    label.textContent = TEXTS.label;
    rows.push(label);
    const current = folder_name()?.title;
    for (const path of folders) {
      const name = document.createElement("span");
      name.className = "recent-name";
      name.textContent = last_path_component(path);
      const full = document.createElement("span");
      full.className = "recent-path";
      full.textContent = path;
      const button = menu_button([name, full], () => actions.open(path));
      button.title = path;
      if (path === current) button.classList.add("current");
      rows.push(button);
    }
    const separator = document.createElement("div");
    separator.className = "recent-sep";
    rows.push(separator);
  }
  rows.push(menu_button([TEXTS.open], () => actions.choose()));
  menu().replaceChildren(...rows);
}

export function toggle_recent_menu(actions) {
  const list = menu();
  if (!list) return;
  if (!list.hidden) {
    close_recent_menu();
    return;
  }
  build_menu(actions);
  list.hidden = false;
  folder_name()?.setAttribute("aria-expanded", "true");
}

// actions: {open(path), choose()}; once, at start.
export function init_recent_menu(actions) {
  folder_name()?.addEventListener("click", () => toggle_recent_menu(actions));
  document.addEventListener("pointerdown", (event) => {
    if (!recent_menu_open()) return;
    const bar = document.getElementById("folder-bar");
    if (!bar || !bar.contains(event.target)) close_recent_menu();
  });
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && recent_menu_open()) close_recent_menu();
  });
}
