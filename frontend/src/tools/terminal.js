// The terminal panel below the panes: up to three terminals side by side,
// each an xterm terminal on a native shell session, and the place in the row
// that the browser's cell may take.
//
// A cell's session is matched to its end by the generation that `term_start`
// answers: output of a replaced shell may still arrive and is shown, but only
// the "term-exit" of the current generation closes the cell. An exit can
// beat the start's answer; while the answer is pending (generation 0) the
// exits are kept and checked when it arrives.
import { FitAddon } from "@xterm/addon-fit";
import { Terminal } from "@xterm/xterm";
import "@xterm/xterm/css/xterm.css";
import "../styles/terminal.css";
import { show_context_menu } from "../editor/context_menu.js";
import { bar_button } from "./cell_bar.js";
import { ask, invoke, listen, read_pref, show_error, show_toast, write_pref } from "../shell/services.js";
import {
  browser_cell,
  browser_go_to,
  close_browser_cell,
  is_browser_open,
  open_browser_cell,
  set_browser_visible,
  update_browser_bounds,
} from "./browser.js";

const PLACES = 3;
const SCROLLBACK = 5000;
const FONT_DEFAULT = 13;
const FONT_MIN = 8;
const FONT_MAX = 32;
const MIN_CELL_WIDTH = 120;
const MIN_PANEL_HEIGHT = 120;
const MAX_PANEL_SHARE = 0.8;
const MIDDLE_PASTE_GUARD_MS = 500;

// prettier-ignore
const PALETTE_KEYS = ["black", "red", "green", "yellow", "blue", "magenta", "cyan", "white",
  "brightBlack", "brightRed", "brightGreen", "brightYellow", "brightBlue", "brightMagenta", "brightCyan", "brightWhite"];
const palette = (colours) => Object.fromEntries(PALETTE_KEYS.map((key, i) => [key, colours[i]]));
// prettier-ignore
export const dark_terminal_palette = palette(["#3b4252", "#f07178", "#a6da95", "#eed49f", "#8aadf4", "#c6a0f6",
  "#8bd5ca", "#d4d4d4", "#6e738d", "#ff8b92", "#b8e8a8", "#f5e0a8", "#a4c2ff", "#d9b8ff", "#a5e6dc", "#ffffff"]);
// prettier-ignore
export const light_terminal_palette = palette(["#24292f", "#cf222e", "#1a7f37", "#7d4e00", "#0550ae", "#8250df",
  "#1b7c83", "#6e7781", "#57606a", "#a40e26", "#116329", "#633c01", "#0969da", "#6639ba", "#136061", "#24292f"]);

// Once the scrollback is full the emulator reuses the line that leaves it
// for the new one, yet gives it two fresh objects (combined characters,
// extra attributes) each time: a flood of short lines made tens of MB of
// garbage in seconds that way. Lines without such entries keep their empty
// ones. Reached through the emulator's internals; absent, nothing changes.
const has_entries = (object) => {
  for (const _ in object) return true;
  return false;
};
export function reuse_recycled_lines(term) {
  const line = term._core?._bufferService?.buffer?.lines?.get(0);
  const proto = line && Object.getPrototypeOf(line);
  if (!proto || typeof proto.copyFrom !== "function" || proto.copyFrom.reusing) return;
  const copy_from = proto.copyFrom;
  const reusing = function (source) {
    if (
      this.length !== source.length ||
      !(this._data instanceof Uint32Array) ||
      has_entries(this._combined) ||
      has_entries(source._combined) ||
      has_entries(this._extendedAttrs) ||
      has_entries(source._extendedAttrs)
    )
      return copy_from.call(this, source);
    this._data.set(source._data);
    this.isWrapped = source.isWrapped;
  };
  reusing.reusing = true;
  proto.copyFrom = reusing;
}

// The emulator behind one cell; tests give cells a fake one.
let make_emulator = (options) => {
  const term = new Terminal(options);
  reuse_recycled_lines(term);
  const fit = new FitAddon();
  term.loadAddon(fit);
  return { term, fit };
};

export function set_emulator_factory_for_testing(factory) {
  make_emulator = factory;
}

// The emulators of the cells, left to right: the end-to-end tests and the
// benchmark time and feed them.
export const terminal_emulators_for_testing = () => cells.map((cell) => cell.term);

const cells = [];
let last_focused = null;
let listeners = null;
let folder_provider = () => null;

const panel = () => document.getElementById("terminal-panel");
const grid = () => document.getElementById("terminal-grid");

export function set_terminal_folder_provider(provider) {
  folder_provider = provider;
}

// ------------------------------------------------------------ preferences

function stored_number(key) {
  try {
    const text = window.localStorage.getItem(key);
    return text === null ? null : Number(text);
  } catch {
    return null;
  }
}

function initial_font_size() {
  const size = Number(read_pref("terminalFontSize"));
  return Number.isFinite(size) && size >= FONT_MIN && size <= FONT_MAX ? size : FONT_DEFAULT;
}

let font_size = initial_font_size();

export function set_terminal_height(height, store = true) {
  const el = panel();
  if (!el) return;
  const h = Math.round(Math.min(window.innerHeight * MAX_PANEL_SHARE, Math.max(MIN_PANEL_HEIGHT, height)));
  el.style.height = `${h}px`;
  el.style.flexBasis = `${h}px`;
  if (store) write_pref("terminalHeight", h);
}

export async function step_terminal_font_size(step) {
  font_size = step === undefined || step === null ? FONT_DEFAULT : Math.min(FONT_MAX, Math.max(FONT_MIN, font_size + step));
  for (const cell of cells) cell.term.options.fontSize = font_size;
  fit_all_terminals();
  write_pref("terminalFontSize", font_size);
}

export const terminal_font_size = () => font_size;

// ----------------------------------------------------------------- colours

export function is_dark_colour(text) {
  const match = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(text);
  if (!match) return true;
  const [r, g, b] = match.slice(1).map((hex) => parseInt(hex, 16));
  return 0.299 * r + 0.587 * g + 0.114 * b < 128;
}

const css_property = (name) => getComputedStyle(document.documentElement).getPropertyValue(name).trim();

function terminal_theme() {
  const background = css_property("--bg");
  return {
    ...(is_dark_colour(background) ? dark_terminal_palette : light_terminal_palette),
    background,
    foreground: css_property("--fg"),
    cursor: css_property("--accent"),
    selectionBackground: css_property("--hover"),
  };
}

export function apply_terminal_theme() {
  if (cells.length === 0) return;
  const theme = terminal_theme();
  for (const cell of cells) cell.term.options.theme = theme;
}

// ---------------------------------------------------------------- the panel

export const terminal_capacity = () => (is_browser_open() ? PLACES - 1 : PLACES);
export const terminal_count = () => cells.length;
export const terminal_panel_visible = () => Boolean(panel() && !panel().hidden);
export const can_add_terminal = () => cells.length < terminal_capacity();

export function terminal_has_focus() {
  const el = panel();
  return terminal_panel_visible() && el.contains(document.activeElement);
}

function set_terminal_panel_hidden(hidden) {
  const el = panel();
  if (!el) return;
  el.hidden = hidden;
  const toggle = document.getElementById("terminal-toggle");
  if (toggle) {
    toggle.classList.toggle("active", !hidden);
    toggle.setAttribute("aria-pressed", hidden ? "false" : "true");
  }
  set_browser_visible(!hidden);
  update_browser_bounds();
}

export async function hide_terminal_panel() {
  set_terminal_panel_hidden(true);
}

export function current_terminal() {
  const active = document.activeElement;
  const holding = cells.find((cell) => active && cell.el.contains(active));
  if (holding) return holding;
  if (last_focused && cells.includes(last_focused)) return last_focused;
  return cells[0] ?? null;
}

function focus_current() {
  current_terminal()?.term.focus();
}

// ----------------------------------------------------------------- events

// Straight from Base64 to bytes where the engine can: the binary string
// that atob makes is garbage of the chunk's size for every event.
export const base64_bytes =
  typeof Uint8Array.fromBase64 === "function"
    ? (text) => Uint8Array.fromBase64(text)
    : (text) => {
        const binary = atob(text);
        const bytes = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
        return bytes;
      };

// The shell paces its output by the promise this answers: while the
// emulator's backlog is small the chunk is taken at once; past it, the next
// chunk waits until this one has been parsed. A flood thus never queues more
// than about the backlog in the page, and Ctrl+C is seen at once.
const PAGE_BACKLOG = 128 * 1024;

function on_term_data(payload) {
  const cell = cells.find((c) => c.id === payload.id);
  if (!cell) return null;
  const bytes = base64_bytes(payload.data);
  cell.backlog += bytes.length;
  let parsed;
  const taken = new Promise((resolve) => (parsed = resolve));
  cell.term.write(bytes, () => {
    cell.backlog -= bytes.length;
    parsed();
  });
  return cell.backlog > PAGE_BACKLOG ? taken : null;
}

function on_term_exit(payload) {
  const cell = cells.find((c) => c.id === payload.id);
  if (!cell) return;
  if (cell.generation === 0) cell.exits.push(payload.generation);
  else if (cell.generation === payload.generation) close_terminal_cell(cell);
}

async function ensure_terminal_listeners() {
  listeners ??= Promise.all([listen("term-data", on_term_data), listen("term-exit", on_term_exit)]).catch((error) => {
    listeners = null;
    throw error;
  });
  await listeners;
}

// ------------------------------------------------------------------- cells

function lowest_free_id() {
  for (let id = 0; id < PLACES; id++) if (!cells.some((cell) => cell.id === id)) return id;
  return null;
}

// The emulator's hidden input keeps what was typed unless emptied; outside
// a composition it is emptied once the emulator has read it.
function keep_input_empty(textarea) {
  if (!textarea) return;
  let composing = false;
  const clear = () => setTimeout(() => !composing && (textarea.value = ""), 0);
  textarea.addEventListener("compositionstart", () => (composing = true));
  textarea.addEventListener("compositionend", () => {
    composing = false;
    clear();
  });
  textarea.addEventListener("input", (event) => {
    if (!event.isComposing && !composing) clear();
  });
}

function attach_mouse_gestures(cell) {
  let middle_pressed_at = -Infinity;
  cell.host.addEventListener(
    "mousedown",
    (event) => {
      if (event.button === 1) middle_pressed_at = Date.now();
    },
    true,
  );
  // The web view's own middle-click paste would come on top of ours.
  cell.host.addEventListener(
    "paste",
    (event) => {
      if (Date.now() - middle_pressed_at > MIDDLE_PASTE_GUARD_MS) return;
      event.preventDefault();
      event.stopImmediatePropagation();
    },
    true,
  );
  cell.host.addEventListener("auxclick", (event) => {
    if (event.button !== 1) return;
    event.preventDefault();
    invoke("primary_get")
      .then((text) => {
        if (text) cell.term.paste(text);
      })
      .catch(() => {});
  });
  cell.host.addEventListener(
    "contextmenu",
    (event) => {
      event.preventDefault();
      event.stopPropagation();
      show_cell_menu(cell, event.clientX, event.clientY);
    },
    true,
  );
}

function show_cell_menu(cell, x, y) {
  const { term } = cell;
  show_context_menu(
    [
      {
        label: "Copy",
        run: async () => {
          const text = term.getSelection();
          if (!text) return;
          await invoke("clipboard_set", { text }).catch(show_error);
        },
      },
      {
        label: "Paste",
        run: async () => {
          const text = await invoke("clipboard_get").catch(() => "");
          if (text) term.paste(text);
          else show_toast("Clipboard empty or unreadable", "error");
          term.focus();
        },
      },
      { separator: true },
      { label: "Select all", run: () => term.selectAll() },
      { label: "Clear", run: () => term.clear() },
    ],
    x,
    y,
  );
}

function create_terminal_cell() {
  const id = lowest_free_id();
  const el = document.createElement("div");
  el.className = "terminal-cell";
  const bar = document.createElement("div");
  bar.className = "terminal-bar";
  const title = document.createElement("span");
  title.className = "terminal-title";
  title.textContent = "Terminal";
  const split = bar_button("terminal-split", "+", "New terminal (Ctrl+Shift+T)");
  const hide = bar_button("terminal-hide", "▾", "Hide terminal (Ctrl+Shift+T)");
  const close = bar_button("terminal-close", "✕", "Close this terminal");
  bar.append(title, split, hide, close);
  const host = document.createElement("div");
  host.className = "terminal-host";
  el.append(bar, host);
  const browser = browser_cell();
  if (browser && browser.parentElement === grid()) grid().insertBefore(el, browser);
  else grid().append(el);

  const { term, fit } = make_emulator({
    fontFamily: css_property("--font-mono") || "monospace",
    fontSize: font_size,
    cursorBlink: true,
    scrollback: SCROLLBACK,
  });
  term.open(host);
  keep_input_empty(term.textarea);

  const cell = { id, el, host, title, term, fit, generation: 0, exits: [], observer: null, backlog: 0 };
  cells.push(cell);
  rebuild_dividers();
  last_focused = cell;

  split.addEventListener("click", () => new_terminal(folder_provider()).catch(() => {}));
  hide.addEventListener("click", () => hide_terminal_panel());
  close.addEventListener("click", () => close_terminal_cell(cell));
  el.addEventListener("focusin", () => (last_focused = cell));
  term.onSelectionChange(() => {
    const text = term.getSelection();
    if (text) invoke("primary_set", { text }).catch(() => {});
  });
  term.onData((data) => {
    invoke("term_write", { id: cell.id, data }).catch(() => {});
  });
  if (typeof ResizeObserver !== "undefined") {
    cell.observer = new ResizeObserver(() => fit_terminal(cell));
    cell.observer.observe(host);
  }
  attach_mouse_gestures(cell);
  update_split_buttons();
  return cell;
}

async function start_cell_session(cell, folder) {
  cell.generation = 0;
  cell.exits = [];
  fit_terminal(cell);
  cell.term.reset();
  const generation = await invoke("term_start", {
    id: cell.id,
    cwd: folder ?? null,
    rows: cell.term.rows,
    cols: cell.term.cols,
  });
  if (!cells.includes(cell)) {
    // Closed while it started: the new shell would run unseen.
    if (!cells.some((c) => c.id === cell.id)) invoke("term_stop", { id: cell.id }).catch(() => {});
    return;
  }
  cell.generation = generation;
  cell.title.textContent = folder || "Terminal";
  cell.title.title = folder || "";
  if (cell.exits.includes(generation)) close_terminal_cell(cell);
}

function fit_terminal(cell) {
  if (!terminal_panel_visible()) return;
  try {
    cell.fit.fit();
  } catch {
    // A host without a size yet (hidden, or not laid out): nothing to fit.
  }
  invoke("term_resize", { id: cell.id, rows: cell.term.rows, cols: cell.term.cols }).catch(() => {});
}

function fit_all_terminals() {
  for (const cell of cells) fit_terminal(cell);
}

export function close_terminal_cell(cell) {
  const at = cells.indexOf(cell);
  if (at < 0) return;
  cells.splice(at, 1);
  cell.observer?.disconnect();
  invoke("term_stop", { id: cell.id }).catch(() => {});
  cell.term.dispose();
  cell.el.remove();
  rebuild_dividers();
  if (last_focused === cell) last_focused = cells[0] ?? null;
  update_split_buttons();
  if (cells.length === 0 && !browser_cell()) {
    set_terminal_panel_hidden(true);
  } else {
    fit_all_terminals();
    focus_current();
  }
}

function update_split_buttons() {
  const full = cells.length >= terminal_capacity();
  for (const el of grid()?.querySelectorAll(".terminal-split") ?? []) el.disabled = full;
}

// ------------------------------------------------------------- operations

export async function show_terminal_panel(folder = null) {
  set_terminal_panel_hidden(false);
  await ensure_terminal_listeners();
  if (cells.length === 0 && !browser_cell()) {
    const cell = create_terminal_cell();
    apply_terminal_theme();
    await start_cell_session(cell, folder);
  }
  apply_terminal_theme();
  fit_all_terminals();
  focus_current();
}

export async function new_terminal(folder = null) {
  if (cells.length === 0 && !browser_cell()) return show_terminal_panel(folder);
  if (cells.length >= terminal_capacity()) return;
  set_terminal_panel_hidden(false);
  await ensure_terminal_listeners();
  const cell = create_terminal_cell();
  apply_terminal_theme();
  fit_all_terminals();
  await start_cell_session(cell, folder);
  cell.term.focus();
}

export async function restart_terminal_in(folder = null) {
  set_terminal_panel_hidden(false);
  await ensure_terminal_listeners();
  const cell = current_terminal() ?? create_terminal_cell();
  apply_terminal_theme();
  await start_cell_session(cell, folder);
  fit_all_terminals();
  cell.term.focus();
}

function on_browser_cell_closed() {
  rebuild_dividers();
  update_split_buttons();
  if (cells.length === 0) set_terminal_panel_hidden(true);
  else fit_all_terminals();
}

export async function toggle_browser_cell(address) {
  if (is_browser_open()) {
    if (address) {
      set_terminal_panel_hidden(false);
      browser_go_to(address);
    } else if (!terminal_panel_visible()) {
      set_terminal_panel_hidden(false);
    } else {
      close_browser_cell();
    }
    return;
  }
  set_terminal_panel_hidden(false);
  if (cells.length >= PLACES) {
    const end_shell = await ask("The browser needs the third terminal slot: the rightmost shell will be ended.", {
      kind: "warning",
      okLabel: "End shell",
      cancelLabel: "Cancel",
    });
    if (!end_shell) return;
    close_terminal_cell(cells[cells.length - 1]);
  }
  await open_browser_cell(
    grid(),
    { on_close: on_browser_cell_closed, hide_panel: hide_terminal_panel },
    address || "about:blank",
  );
  rebuild_dividers();
  update_split_buttons();
  fit_all_terminals();
  update_browser_bounds();
}

// --------------------------------------------------------------- dividers

// The grow factors of the two cells beside a divider: `a` the left one's
// width at the press, `o` the two widths together, `d` the distance moved.
export function divider_grow(a, o, d) {
  const t = Math.min(o - MIN_CELL_WIDTH, Math.max(MIN_CELL_WIDTH, a + d));
  return [t, o - t];
}

function row_cells() {
  return [...(grid()?.children ?? [])].filter((el) => el.classList.contains("terminal-cell"));
}

function follow_pointer(handle, event, on_move, on_end) {
  event.preventDefault();
  handle.setPointerCapture?.(event.pointerId);
  const move = (e) => on_move(e);
  const end = () => {
    handle.releasePointerCapture?.(event.pointerId);
    for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) handle.removeEventListener(type, end);
    handle.removeEventListener("pointermove", move);
    on_end?.();
  };
  handle.addEventListener("pointermove", move);
  for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) handle.addEventListener(type, end);
}

function make_divider() {
  const divider = document.createElement("div");
  divider.className = "terminal-divider";
  divider.setAttribute("role", "separator");
  divider.setAttribute("aria-orientation", "vertical");
  divider.addEventListener("pointerdown", (event) => {
    const row = row_cells();
    const r = row.indexOf(divider.nextElementSibling);
    if (r < 1) return;
    const widths = row.map((el) => el.getBoundingClientRect().width);
    row.forEach((el, i) => (el.style.flex = `${Math.max(MIN_CELL_WIDTH, widths[i])} 1 0px`));
    const a = widths[r - 1];
    const o = a + widths[r];
    const x = event.clientX;
    follow_pointer(divider, event, (e) => {
      const [left, right] = divider_grow(a, o, e.clientX - x);
      row[r - 1].style.flexGrow = String(left);
      row[r].style.flexGrow = String(right);
    });
  });
  return divider;
}

function rebuild_dividers() {
  const el = grid();
  if (!el) return;
  for (const divider of el.querySelectorAll(".terminal-divider")) divider.remove();
  row_cells().forEach((cell, i) => {
    cell.style.flex = "";
    if (i > 0) el.insertBefore(make_divider(), cell);
  });
}

// ------------------------------------------------------------ other inputs

export function shell_word(path) {
  return /^[A-Za-z0-9_@%+=:,./-]+$/.test(path) ? path : `'${path.replaceAll("'", "'\\''")}'`;
}

const contains_point = (el, x, y) => {
  const r = el.getBoundingClientRect();
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
};

export function point_in_terminal_panel(x, y) {
  return terminal_panel_visible() && contains_point(panel(), x, y);
}

export async function paste_dropped_paths(paths, x, y) {
  const cell = cells.find((c) => contains_point(c.el, x, y)) ?? current_terminal();
  if (!cell) return;
  cell.term.paste(`${paths.map(shell_word).join(" ")} `);
  cell.term.focus();
}

// Writing to a terminal ignores failures by design.
export async function send_to_current_terminal(text) {
  const cell = current_terminal();
  if (cell) await invoke("term_write", { id: cell.id, data: text }).catch(() => {});
}

// ------------------------------------------------------------------ load

function wire_panel() {
  const el = panel();
  const resizer = document.getElementById("terminal-resizer");
  if (!el || !resizer) return;
  const stored = stored_number("terminalHeight");
  if (stored !== null && stored > 0) set_terminal_height(stored, false);
  resizer.addEventListener("pointerdown", (event) => {
    const y = event.clientY;
    const height = el.getBoundingClientRect().height;
    follow_pointer(
      resizer,
      event,
      (e) => set_terminal_height(height + (y - e.clientY), false),
      () => set_terminal_height(el.getBoundingClientRect().height, true),
    );
  });
  new MutationObserver(apply_terminal_theme).observe(document.documentElement, {
    attributes: true,
    attributeFilter: ["data-theme"],
  });
  window.matchMedia?.("(prefers-color-scheme: dark)").addEventListener?.("change", apply_terminal_theme);
}

if (typeof document !== "undefined") wire_panel();
