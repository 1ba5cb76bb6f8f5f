// The browser pane in the last cell of the terminal panel.
//
// The page only draws the cell: a bar (Back, Forward, Reload, the address
// field, hide and close) over an empty placeholder. The native side lays
// its own web view over that placeholder, so the cell keeps the view's
// bounds in step with the placeholder (never over the status bar) and
// shows or hides it with the panel. Native events fill the address field
// and its tooltip and turn downloads into toasts; their three
// subscriptions are made once and live as long as the page.
import { invoke, listen, show_toast } from "../shell/services.js";
import { bar_button } from "./cell_bar.js";

const TRAILING_BOUNDS_MS = 150;

let cell = null;
let placeholder = null;
let address_field = null;
let observer = null;
let visible = false;
let subscribed = false;
let on_close = () => {};
let hide_panel = () => {};
let bounds_timer = null;

export const is_browser_open = () => cell !== null;
// The browser's cell element, or null.
export const browser_cell = () => cell;

// The placeholder's rectangle in page coordinates, cut at the status bar.
export function browser_host_bounds() {
  const rect = placeholder.getBoundingClientRect();
  const statusbar = document.getElementById("statusbar");
  const bottom = statusbar ? statusbar.getBoundingClientRect().top : window.innerHeight;
  return {
    x: rect.left,
    y: rect.top,
    width: rect.width,
    height: Math.max(1, Math.min(rect.height, bottom - rect.top)),
  };
}

function send_bounds() {
  invoke("browser_bounds", browser_host_bounds()).catch(() => {});
}

// One update per call, and one more once the layout has been quiet.
export function update_browser_bounds() {
  if (!placeholder || !visible) return;
  send_bounds();
  clearTimeout(bounds_timer);
  bounds_timer = setTimeout(() => {
    bounds_timer = null;
    if (placeholder && visible) send_bounds();
  }, TRAILING_BOUNDS_MS);
}

export function set_browser_visible(v) {
  visible = v;
  if (!cell) return;
  const call = v ? invoke("browser_show", { url: null, ...browser_host_bounds() }) : invoke("browser_hide");
  call.catch(() => {});
}

function mark_toggle(active) {
  const toggle = document.getElementById("browser-toggle");
  if (!toggle) return;
  toggle.classList.toggle("active", active);
  toggle.setAttribute("aria-pressed", active ? "true" : "false");
}

async function subscribe() {
  await listen("browser-url", ({ url }) => {
    if (address_field && document.activeElement !== address_field)
      address_field.value = url === "about:blank" ? "" : url;
  });
  await listen("browser-title", ({ title }) => {
    if (address_field) address_field.title = title;
  });
  await listen("browser-download", ({ message, error }) => show_toast(message, error ? "error" : "info"));
}

function build_cell() {
  const el = document.createElement("div");
  el.className = "terminal-cell browser-cell";
  const bar = document.createElement("div");
  bar.className = "terminal-bar browser-bar";
  const back = bar_button("browser-back", "←", "Back");
  const forward = bar_button("browser-forward", "→", "Forward");
  const reload = bar_button("browser-reload", "↻", "Reload");
  const field = document.createElement("input");
  field.type = "text";
  field.className = "browser-address";
  field.placeholder = "Address";
  field.spellcheck = false;
  field.setAttribute("autocomplete", "off");
  field.setAttribute("aria-label", "Address");
  const hide = bar_button("terminal-hide", "▾", "Hide panel (Ctrl+Shift+T)");
  const close = bar_button("terminal-close", "✕", "Close browser");
  bar.append(back, forward, reload, field, hide, close);
  const host = document.createElement("div");
  host.className = "browser-host";
  el.append(bar, host);

  const nav = (action) => () => invoke("browser_nav", { action }).catch(() => {});
  back.addEventListener("click", nav("back"));
  forward.addEventListener("click", nav("forward"));
  reload.addEventListener("click", nav("reload"));
  field.addEventListener("keydown", (event) => {
    if (event.key === "Enter") {
      event.preventDefault();
      browser_go_to();
    } else if (event.key === "Escape") {
      field.blur();
    }
  });
  field.addEventListener("focus", () => field.select());
  hide.addEventListener("click", () => hide_panel());
  close.addEventListener("click", () => close_browser_cell());
  return { el, host, field };
}

export async function open_browser_cell(grid, callbacks = {}, address = "about:blank") {
  if (cell) return cell;
  on_close = callbacks.on_close ?? (() => {});
  hide_panel = callbacks.hide_panel ?? (() => {});
  if (!subscribed) {
    await subscribe();
    subscribed = true;
  }
  const built = build_cell();
  grid.append(built.el);
  cell = built.el;
  placeholder = built.host;
  address_field = built.field;
  visible = true;
  mark_toggle(true);

  observer = new ResizeObserver(() => update_browser_bounds());
  observer.observe(placeholder);
  observer.observe(document.body);
  const panel = document.getElementById("terminal-panel");
  if (panel) observer.observe(panel);

  const opened = cell;
  const field = address_field;
  try {
    await invoke("browser_show", { url: address === "about:blank" ? null : address, ...browser_host_bounds() });
  } catch (error) {
    show_toast(error instanceof Error ? error.message : String(error), "error");
    close_browser_cell();
    return opened;
  }
  if (address === "about:blank") field.focus();
  else field.value = address;
  return opened;
}

export function close_browser_cell() {
  if (!cell) return;
  observer?.disconnect();
  observer = null;
  cell.remove();
  cell = null;
  placeholder = null;
  address_field = null;
  clearTimeout(bounds_timer);
  bounds_timer = null;
  mark_toggle(false);
  invoke("browser_close").catch(() => {});
  on_close();
}

export async function browser_go_to(address) {
  if (!address_field) return;
  const field = address_field;
  try {
    const normalized = await invoke("browser_go", { url: address ?? field.value });
    field.value = normalized;
  } catch (error) {
    show_toast(error instanceof Error ? error.message : String(error), "error");
  }
}

if (typeof window !== "undefined") window.addEventListener("resize", () => update_browser_bounds());
