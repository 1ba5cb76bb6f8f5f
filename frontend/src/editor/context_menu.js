// The page's own right-click menu, shared by the editor, the folder tree and
// the terminals; and the editor's menu with spelling suggestions.
// FIXME: not_available_yet: the editor's menu is not built yet; the editor
// element gets none.
//
// Items are plain objects:
//   {separator: true}                       a rule
//   {title}                                 a small heading
//   {row: [button, ...]}                    buttons side by side
//   {label, items}                          a submenu
//   {label, hint, alert, run}               a button; `run` may be async
//
// There is one menu element for the page; every menu replaces the content of
// the one before, and closing empties it.
import { show_error } from "../workbench/services.js";

// Distance kept from the window's edges, and the overlap of a submenu with
// its entry so that the pointer crosses no gap on its way in.
const EDGE = 4;
const OVERLAP = 2;

const menu_element = () => document.getElementById("context-menu");

// Input fields and text areas keep the web view's own menu (spelling,
// paste); everywhere else the page draws its own or none. Once, at start.
export function install_page_context_menu() {
  document.addEventListener("contextmenu", (event) => {
    const target = event.target;
    if (target instanceof Element && target.closest("input, textarea")) return;
    event.preventDefault();
  });
}

let closing_installed = false;

function install_closing(menu) {
  if (closing_installed) return;
  closing_installed = true;
  // The editor keeps its focus and selection while a menu button is pressed.
  menu.addEventListener("mousedown", (event) => event.preventDefault());
  document.addEventListener(
    "pointerdown",
    (event) => {
      if (!menu.hidden && !menu.contains(event.target)) hide_context_menu();
    },
    true,
  );
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && !menu.hidden) hide_context_menu();
  });
  window.addEventListener("blur", hide_context_menu);
  window.addEventListener("resize", hide_context_menu);
}

function render_button(item) {
  const button = document.createElement("button");
  button.type = "button";
  button.setAttribute("role", "menuitem");
  const label = document.createElement("span");
  label.textContent = item.label;
  button.append(label);
  if (item.hint) {
    const hint = document.createElement("kbd");
    hint.textContent = item.hint;
    button.append(hint);
  }
  if (item.alert) button.dataset.alert = item.alert;
  button.addEventListener("click", async () => {
    hide_context_menu();
    try {
      await item.run?.();
    } catch (error) {
      show_error(error);
    }
  });
  return button;
}

function place_submenu(entry, sub) {
  sub.hidden = false;
  const box = entry.getBoundingClientRect();
  const { width, height } = sub.getBoundingClientRect();
  let left = box.right - OVERLAP;
  if (left + width + EDGE > window.innerWidth) left = box.left - OVERLAP - width;
  left = Math.max(EDGE, left);
  const top = Math.max(EDGE, Math.min(box.top - EDGE, window.innerHeight - height - EDGE));
  sub.style.left = `${left}px`;
  sub.style.top = `${top}px`;
}

function render_submenu(item) {
  const holder = document.createElement("div");
  holder.className = "sub";
  const entry = document.createElement("button");
  entry.type = "button";
  entry.setAttribute("role", "menuitem");
  entry.setAttribute("aria-haspopup", "menu");
  const label = document.createElement("span");
  label.textContent = item.label;
  const hint = document.createElement("kbd");
  hint.textContent = ">";
  entry.append(label, hint);
  const sub = document.createElement("div");
  sub.className = "sub-menu";
  sub.setAttribute("role", "menu");
  sub.hidden = true;
  sub.append(...item.items.map(render_item));
  const open = () => place_submenu(entry, sub);
  holder.addEventListener("mouseenter", open);
  entry.addEventListener("focus", open);
  entry.addEventListener("click", open);
  holder.addEventListener("mouseleave", () => {
    sub.hidden = true;
  });
  holder.append(entry, sub);
  return holder;
}

function render_item(item) {
  if (item.separator) return document.createElement("hr");
  if (item.title !== undefined) {
    const title = document.createElement("div");
    title.className = "title";
    title.textContent = item.title;
    return title;
  }
  if (item.row) {
    const row = document.createElement("div");
    row.className = "row";
    row.append(...item.row.map(render_button));
    return row;
  }
  if (item.items) return render_submenu(item);
  return render_button(item);
}

// (x, y) in viewport pixels, as a pointer event gives them.
export function show_context_menu(items, x, y) {
  const menu = menu_element();
  if (!menu) return;
  install_closing(menu);
  menu.replaceChildren(...items.map(render_item));
  menu.hidden = false;
  const { width, height } = menu.getBoundingClientRect();
  const left = Math.max(EDGE, Math.min(x, window.innerWidth - width - EDGE));
  const top = Math.max(EDGE, Math.min(y, window.innerHeight - height - EDGE));
  menu.style.left = `${left}px`;
  menu.style.top = `${top}px`;
}

export function hide_context_menu() {
  const menu = menu_element();
  if (!menu || menu.hidden) return;
  menu.hidden = true;
  menu.replaceChildren();
}

export function attach_editor_context_menu(_element, _dictionaries) {}
