// The five colour themes and the toolbar's theme picker.
//
// A theme is a set of custom properties on the page root (styles/themes.css),
// chosen by the root's `data-theme`; "auto" removes the attribute and leaves
// the choice between the github and night colours to the system's appearance.
// Any name is applied unchanged: one without colours of its own looks like
// github and asks for a light window.
import { window_set_theme, write_pref } from "../shell/services.js";

export const THEMES = Object.freeze([
  { name: "auto", label: "Automatic" },
  { name: "github", label: "GitHub" },
  { name: "newsprint", label: "Newsprint" },
  { name: "night", label: "Night" },
  { name: "slate", label: "Slate" },
]);

const DARK_THEMES = new Set(["night", "slate"]);
const BUTTON_ARROW = " ▾";

function window_theme(name) {
  if (name === "auto") return null;
  return DARK_THEMES.has(name) ? "dark" : "light";
}

export function mark_current_theme(name) {
  const list = document.getElementById("theme-list");
  if (!list) return;
  let label = null;
  for (const option of list.querySelectorAll("[data-theme-value]")) {
    const current = option.dataset.themeValue === name;
    option.classList.toggle("current", current);
    option.setAttribute("aria-selected", String(current));
    if (current) label = option.textContent;
  }
  const button = document.getElementById("theme-button");
  if (button && label !== null) button.textContent = label + BUTTON_ARROW;
}

export function set_theme(name) {
  const root = document.documentElement;
  if (name === "auto") root.removeAttribute("data-theme");
  else root.dataset.theme = name;
  window_set_theme(window_theme(name)).catch(() => {});
  mark_current_theme(name);
  write_pref("theme", name);
}

function close_theme_list() {
  document.getElementById("theme-list").hidden = true;
  document.getElementById("theme-button").setAttribute("aria-expanded", "false");
}

export function install_theme_picker() {
  const picker = document.getElementById("theme-picker");
  const button = document.getElementById("theme-button");
  const list = document.getElementById("theme-list");
  list.replaceChildren(
    ...THEMES.map(({ name, label }) => {
      const option = document.createElement("button");
      option.type = "button";
      option.setAttribute("role", "option");
      option.setAttribute("aria-selected", "false");
      option.dataset.themeValue = name;
      option.textContent = label;
      return option;
    }),
  );
  button.addEventListener("click", () => {
    list.hidden = !list.hidden;
    button.setAttribute("aria-expanded", String(!list.hidden));
  });
  list.addEventListener("click", (event) => {
    const option = event.target.closest("[data-theme-value]");
    if (!option) return;
    set_theme(option.dataset.themeValue);
    close_theme_list();
  });
  document.addEventListener("pointerdown", (event) => {
    if (!list.hidden && !picker.contains(event.target)) close_theme_list();
  });
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && !list.hidden) close_theme_list();
  });
}
