// The services every part of the page reports, asks and remembers through.
//
// Native calls and the shell's operations come from the bridge; this module
// adds what the page does on top of them: the one toast, the native question
// before discarding work, the in-page confirmation before a destructive step,
// and the preferences in local storage.
//
// A failing command rejects with the native message text; callers show it
// with `show_error` unless they deliberately ignore the failure.
//
// Preferences are text (numbers as decimal text, switches "true"/"false",
// lists as JSON). Every access is guarded: when storage is unavailable or an
// access throws, a read gives the key's default and a write is dropped, both
// silently. What a stored value means, and how it is clamped, is up to the
// key's owner.

import { dialog_ask } from "./bridge.js";

// Commands, events and the shell's operations, as the bridge gives them.
export {
  app_version,
  dialog_open,
  dialog_save,
  http_fetch,
  invoke,
  listen,
  on_close_requested,
  on_drag_drop,
  on_focus_changed,
  open_url,
  window_close,
  window_destroy,
  window_set_theme,
  window_set_title,
} from "./bridge.js";

// Every native question of the application is titled "Velmo".
export function ask(message, options = {}) {
  return dialog_ask(message, { title: "Velmo", ...options });
}

// The native question before unsaved work is dropped.
export function confirm_discard(message) {
  return dialog_ask(message, { title: "Velmo", kind: "warning", okLabel: "Discard", cancelLabel: "Cancel" });
}

// The twelve keys with the text a read gives when nothing usable is stored.
export const STORAGE_KEYS = Object.freeze({
  theme: "auto",
  autosave: "true",
  remoteImages: "false",
  spellcheck: "both",
  httpEnv: "",
  sidebarWidth: "260",
  recentFolders: "[]",
  terminalFontSize: "13",
  // 32 % of the window height, as the window is when it is asked.
  get terminalHeight() {
    return String(Math.round(window.innerHeight * 0.32));
  },
  splitPercent: "50",
  zoom: "1",
  "sidebar-zoom": "1",
});

export function read_pref(key) {
  if (!Object.hasOwn(STORAGE_KEYS, key)) return null;
  try {
    const text = window.localStorage.getItem(key);
    if (text !== null) return text;
  } catch {
    // Unavailable storage reads as unset.
  }
  return STORAGE_KEYS[key];
}

export function write_pref(key, value) {
  if (!Object.hasOwn(STORAGE_KEYS, key)) return;
  const text = typeof value === "string" ? value : typeof value === "object" ? JSON.stringify(value) : String(value);
  try {
    window.localStorage.setItem(key, text);
  } catch {
    // Nothing is remembered, and nothing is said.
  }
}

const ERROR_MIN_MS = 8000;
let hide_timer = null;

export function show_toast(text, kind = "info", duration = 3500) {
  const toast = document.getElementById("toast");
  if (!toast) return;
  toast.textContent = String(text);
  toast.dataset.kind = kind;
  toast.hidden = false;
  if (hide_timer !== null) clearTimeout(hide_timer);
  hide_timer = null;
  if (duration > 0) {
    const ms = kind === "error" ? Math.max(duration, ERROR_MIN_MS) : duration;
    hide_timer = setTimeout(() => {
      hide_timer = null;
      toast.hidden = true;
    }, ms);
  }
}

// The error toast for a rejected call: the rejection is the native text.
export function show_error(error) {
  show_toast(error instanceof Error ? error.message : String(error), "error");
}

export function any_dialog_open() {
  return document.querySelector("dialog[open]") !== null;
}

// Resolves true for the danger button; Cancel, Escape or a press on the
// overlay outside the box resolve false. While it is shown, Escape and Tab
// are taken in the capture phase so that no other handler of the page sees
// them, and Tab only moves between the two buttons.
export function confirm_danger(message, label) {
  return new Promise((resolve) => {
    const overlay = document.createElement("div");
    overlay.className = "confirm-overlay";
    const box = document.createElement("div");
    box.className = "confirm-box";
    box.setAttribute("role", "alertdialog");
    box.setAttribute("aria-modal", "true");
    const text = document.createElement("p");
    text.textContent = message;
    const buttons = document.createElement("div");
    buttons.className = "confirm-buttons";
    const cancel = document.createElement("button");
    cancel.type = "button";
    cancel.textContent = "Cancel";
    const danger = document.createElement("button");
    danger.type = "button";
    danger.className = "danger";
    danger.textContent = label;
    buttons.append(cancel, danger);
    box.append(text, buttons);
    overlay.append(box);

    const previous = document.activeElement;
    let answered = false;
    const finish = (answer) => {
      if (answered) return;
      answered = true;
      document.removeEventListener("keydown", on_key, true);
      overlay.remove();
      if (previous && typeof previous.focus === "function") previous.focus();
      resolve(answer);
    };
    const on_key = (event) => {
      if (event.key === "Escape") {
        event.preventDefault();
        event.stopImmediatePropagation();
        finish(false);
      } else if (event.key === "Tab") {
        event.preventDefault();
        event.stopImmediatePropagation();
        (document.activeElement === cancel ? danger : cancel).focus();
      }
    };
    cancel.addEventListener("click", () => finish(false));
    danger.addEventListener("click", () => finish(true));
    overlay.addEventListener("mousedown", (event) => {
      if (event.target === overlay) finish(false);
    });
    document.addEventListener("keydown", on_key, true);
    document.body.append(overlay);
    cancel.focus();
  });
}
