// Zoom of the document text and of the sidebar, by Ctrl+wheel and Ctrl+key.
//
// Factors are rounded to two decimals before they are clamped to 0.5 … 3, so
// that repeated steps land on exact values (1 + 0.1 is stored as "1.1"). The
// terminal's font size has its own steps in the terminal panel. Only the
// Control key counts, also where Command is the usual modifier, and nothing
// happens while a dialog is open.
import { step_terminal_font_size, terminal_has_focus } from "../tools/terminal.js";
import { any_dialog_open, read_pref, show_error, write_pref } from "../shell/services.js";

const STEP = 0.1;
const MIN = 0.5;
const MAX = 3;

const factors = { zoom: 1, "sidebar-zoom": 1 };

export function clamp_zoom(factor) {
  const rounded = Math.round(factor * 100) / 100;
  return Math.min(MAX, Math.max(MIN, rounded));
}

function set_zoom(key, factor) {
  const value = clamp_zoom(factor);
  factors[key] = value;
  document.documentElement.style.setProperty(`--${key}`, String(value));
  write_pref(key, String(value));
}

export const set_text_zoom = (factor) => set_zoom("zoom", factor);
export const set_sidebar_zoom = (factor) => set_zoom("sidebar-zoom", factor);
export const text_zoom = () => factors.zoom;
export const sidebar_zoom = () => factors["sidebar-zoom"];

export function restore_zoom() {
  for (const key of Object.keys(factors)) {
    const stored = Number(read_pref(key));
    if (Number.isFinite(stored) && stored !== 0) set_zoom(key, stored);
  }
}

function on_wheel(event) {
  if (!event.ctrlKey) return;
  event.preventDefault();
  if (any_dialog_open()) return;
  const up = event.deltaY < 0;
  const target = event.target instanceof Element ? event.target : null;
  if (target?.closest("#terminal-panel")) {
    step_terminal_font_size(up ? 1 : -1).catch(show_error);
  } else if (target?.closest("#sidebar")) {
    set_sidebar_zoom(sidebar_zoom() + (up ? STEP : -STEP));
  } else {
    set_text_zoom(text_zoom() + (up ? STEP : -STEP));
  }
}

const KEY_STEPS = { "+": 1, "=": 1, "-": -1, 0: 0 };

function on_key(event) {
  if (!event.ctrlKey || event.altKey || !Object.hasOwn(KEY_STEPS, event.key)) return;
  event.preventDefault();
  if (any_dialog_open()) return;
  const step = KEY_STEPS[event.key];
  if (terminal_has_focus()) {
    step_terminal_font_size(step === 0 ? null : step).catch(show_error);
  } else {
    set_text_zoom(step === 0 ? 1 : text_zoom() + step * STEP);
  }
}

export function install_zoom_handlers() {
  document.addEventListener("wheel", on_wheel, { capture: true, passive: false });
  document.addEventListener("keydown", on_key, true);
}
