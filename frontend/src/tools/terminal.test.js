import { beforeEach, describe, expect, it, vi } from "vitest";
import { install_fake_native } from "../test/fake_native.js";
import { load_page, settle } from "../test/page.js";

// The browser pane as the tests set it: open or not, and its cell element.
const browser = vi.hoisted(() => ({ open: false, cell: null, opened: [] }));
vi.mock("./browser.js", () => ({
  is_browser_open: () => browser.open,
  browser_cell: () => browser.cell,
  open_browser_cell: async (grid, callbacks, address) => {
    browser.opened.push(address);
    browser.open = true;
    browser.cell = document.createElement("div");
    browser.cell.className = "terminal-cell browser-cell";
    grid.append(browser.cell);
  },
  close_browser_cell: () => {},
  set_browser_visible: () => {},
  update_browser_bounds: () => {},
  browser_go_to: () => {},
}));

// An emulator with the calls the cells make, recording what it was given.
function fake_emulator(options) {
  const handlers = { data: [], selection: [] };
  const term = {
    options: { ...options },
    rows: 24,
    cols: 80,
    written: [],
    pasted: [],
    selection: "",
    textarea: null,
    disposed: false,
    open(host) {
      this.textarea = document.createElement("textarea");
      host.append(this.textarea);
    },
    onData: (fn) => handlers.data.push(fn),
    onSelectionChange: (fn) => handlers.selection.push(fn),
    getSelection() {
      return this.selection;
    },
    paste(text) {
      this.pasted.push(text);
      for (const fn of handlers.data) fn(text);
    },
    write(bytes, done) {
      this.written.push(bytes);
      done?.();
    },
    focus() {
      this.textarea.focus();
    },
    reset: vi.fn(),
    clear: vi.fn(),
    selectAll: vi.fn(),
    dispose() {
      this.disposed = true;
    },
    type(text) {
      for (const fn of handlers.data) fn(text);
    },
    select(text) {
      this.selection = text;
      for (const fn of handlers.selection) fn();
    },
  };
  return { term, fit: { fit: vi.fn() } };
}

let native;
let terminal;
let generation;
let pending_start;

async function start({ prefs = {}, handlers = {} } = {}) {
  vi.resetModules();
  load_page();
  for (const [key, value] of Object.entries(prefs)) localStorage.setItem(key, value);
  browser.open = false;
  browser.cell = null;
  browser.opened = [];
  generation = 0;
  pending_start = null;
  native = install_fake_native({
    term_start: () => (pending_start ? pending_start : ++generation),
    term_write: () => null,
    term_resize: () => null,
    term_stop: () => null,
    primary_set: () => null,
    ...handlers,
  });
  terminal = await import("./terminal.js");
  terminal.set_emulator_factory_for_testing(fake_emulator);
}

const $ = (id) => document.getElementById(id);
const cells = () => [...$("terminal-grid").querySelectorAll(".terminal-cell:not(.browser-cell)")];
const ids_of_starts = () => native.args_of("term_start").map((a) => a.id);
const event = (name, payload) => window.__velmo_event(name, payload);

describe("terminal cells", () => {
  beforeEach(() => start());

  it("disables the + buttons at capacity", async () => {
    const cases = [
      { browser_open: false, terminals: 2, disabled: false },
      { browser_open: false, terminals: 3, disabled: true },
      { browser_open: true, terminals: 2, disabled: true },
      { browser_open: true, terminals: 1, disabled: false },
    ];
    for (const c of cases) {
      await start();
      browser.open = c.browser_open;
      for (let i = 0; i < c.terminals; i++) await terminal.new_terminal(null);
      expect(cells()).toHaveLength(c.terminals);
      const buttons = [...document.querySelectorAll(".terminal-split")];
      expect(buttons.every((b) => b.disabled === c.disabled), JSON.stringify(c)).toBe(true);
    }
  });

  it("gives a new cell the lowest free id, at the right end", async () => {
    for (let i = 0; i < 3; i++) await terminal.new_terminal(null);
    cells()[1].querySelector(".terminal-close").click();
    expect(native.args_of("term_stop")).toEqual([{ id: 1 }]);
    await terminal.new_terminal(null);
    expect(ids_of_starts()).toEqual([0, 1, 2, 1]);
    expect(cells()).toHaveLength(3);
    // The new cell is last: its write goes out under id 1.
    cells()[2].querySelector("textarea").focus();
    await terminal.send_to_current_terminal("x");
    expect(native.args_of("term_write").at(-1)).toEqual({ id: 1, data: "x" });
    expect($("terminal-grid").querySelectorAll(".terminal-divider")).toHaveLength(2);
  });

  it("matches exits to the start's generation", async () => {
    const cases = [
      // [exit while the start is pending, the answer, whether the cell stays]
      { exit: 7, answer: 7, stays: false },
      { exit: 6, answer: 7, stays: true },
    ];
    for (const c of cases) {
      await start();
      let answer;
      pending_start = new Promise((resolve) => (answer = resolve));
      const shown = terminal.show_terminal_panel(null);
      await settle();
      event("term-exit", { id: 0, generation: c.exit });
      expect(cells()).toHaveLength(1);
      answer(c.answer);
      await shown;
      expect(cells().length === 1, JSON.stringify(c)).toBe(c.stays);
    }
  });

  it("keeps a restarted cell open at the replaced shell's exit, closes it at its own", async () => {
    await terminal.show_terminal_panel(null);
    await terminal.restart_terminal_in("/tmp/d");
    expect(cells()[0].querySelector(".terminal-title").textContent).toBe("/tmp/d");
    event("term-exit", { id: 0, generation: 1 });
    expect(cells()).toHaveLength(1);
    event("term-data", { id: 0, data: btoa("hi") });
    expect([...lastWritten()]).toEqual([104, 105]);
    event("term-exit", { id: 0, generation: 2 });
    expect(cells()).toHaveLength(0);
    expect($("terminal-panel").hidden).toBe(true);
  });

  let lastWritten = () => null;
  beforeEach(() => {
    const factory = fake_emulator;
    const made = [];
    terminal.set_emulator_factory_for_testing((options) => {
      const emulator = factory(options);
      made.push(emulator.term);
      return emulator;
    });
    lastWritten = () => made.at(-1).written.at(-1);
  });

  it("hides the panel when the last terminal closes, unless the browser cell exists", async () => {
    for (const with_browser of [false, true]) {
      await start();
      await terminal.show_terminal_panel(null);
      if (with_browser) await terminal.toggle_browser_cell();
      cells()[0].querySelector(".terminal-close").click();
      expect($("terminal-panel").hidden).toBe(!with_browser);
    }
  });
});

describe("output", () => {
  beforeEach(() => start());
  const paced = (payload) => window.__velmo_event_paced("term-data", payload);

  it("writes each chunk's bytes to its own cell and drops chunks of other ids", async () => {
    await terminal.show_terminal_panel(null);
    const [term] = terminal.terminal_emulators_for_testing();
    for (const data of ["ww==", "qQ==", "AP8K", ""]) paced({ id: 0, data });
    paced({ id: 2, data: "eA==" });
    expect(term.written.map((bytes) => [...bytes])).toEqual([[0xc3], [0xa9], [0x00, 0xff, 0x0a], []]);
    expect(new TextDecoder().decode(new Uint8Array([...term.written[0], ...term.written[1]]))).toBe("é");
  });

  it("holds the stream back while the emulator's backlog is large, until its chunk is parsed", async () => {
    await terminal.show_terminal_panel(null);
    const [term] = terminal.terminal_emulators_for_testing();
    const parsed = [];
    term.write = (bytes, done) => parsed.push(done);
    const chunk = { id: 0, data: btoa("y\n".repeat(4096)) };
    const answers = Array.from({ length: 20 }, () => paced(chunk));
    const held = answers.findIndex(Boolean);
    // 8 KB chunks: the seventeenth takes the backlog past 128 KB.
    expect(held).toBe(16);
    let settled = false;
    answers[held].then(() => (settled = true));
    for (const done of parsed.slice(0, held)) done();
    await settle();
    expect(settled).toBe(false);
    parsed[held]();
    await settle();
    expect(settled).toBe(true);
  });
});

describe("the browser's place", () => {
  beforeEach(() => start());

  for (const ok of [false, true]) {
    it(`asks before ending the rightmost shell (${ok ? "End shell" : "Cancel"})`, async () => {
      native.table["plugin:dialog|message"] = () => ok;
      for (let i = 0; i < 3; i++) await terminal.new_terminal(null);
      await terminal.toggle_browser_cell();
      const [asked] = native.args_of("plugin:dialog|message");
      expect(asked).toMatchObject({
        message: "The browser needs the third terminal slot: the rightmost shell will be ended.",
        kind: "warning",
        okLabel: "End shell",
        cancelLabel: "Cancel",
        title: "Velmo",
      });
      expect($("terminal-panel").hidden).toBe(false);
      expect(cells()).toHaveLength(ok ? 2 : 3);
      expect(native.args_of("term_stop")).toEqual(ok ? [{ id: 2 }] : []);
      expect(browser.opened).toEqual(ok ? ["about:blank"] : []);
    });
  }
});

describe("preferences", () => {
  it("uses a stored font size only from 8 to 32 and stores the steps", async () => {
    await start({ prefs: { terminalFontSize: "40" } });
    expect(terminal.terminal_font_size()).toBe(13);
    await start({ prefs: { terminalFontSize: "32" } });
    await terminal.step_terminal_font_size(1);
    expect(terminal.terminal_font_size()).toBe(32);
    expect(localStorage.getItem("terminalFontSize")).toBe("32");
    await terminal.step_terminal_font_size();
    expect(terminal.terminal_font_size()).toBe(13);
  });

  it("applies a stored height above 80 % of the window as 80 %, without storing it", async () => {
    await start({ prefs: { terminalHeight: "5000" } });
    expect($("terminal-panel").style.height).toBe(`${Math.round(window.innerHeight * 0.8)}px`);
    expect(localStorage.getItem("terminalHeight")).toBe("5000");
  });
});

describe("small functions", () => {
  beforeEach(() => start());

  it("quotes dropped paths as shell words", async () => {
    await terminal.show_terminal_panel(null);
    await terminal.paste_dropped_paths(["/tmp/a b.txt", "/tmp/c.md"], 0, 0);
    expect(native.args_of("term_write").at(-1).data).toBe("'/tmp/a b.txt' /tmp/c.md ");
    expect(terminal.shell_word("it's")).toBe("'it'\\''s'");
    expect(terminal.shell_word("")).toBe("''");
  });

  it("tells dark backgrounds", () => {
    const cases = [
      ["rgb(0,0,0)", true],
      ["#fff", true],
      ["", true],
      ["#ffffff", false],
      ["#1E1E1E", true],
      ["#F6F8FA", false],
    ];
    for (const [colour, dark] of cases) expect(terminal.is_dark_colour(colour), colour).toBe(dark);
  });

  it("drags a divider within the smallest widths", () => {
    const cases = [
      // a, o, d → left, right
      [300, 600, 50, [350, 250]],
      [300, 600, -250, [120, 480]],
      [300, 600, 400, [480, 120]],
    ];
    for (const [a, o, d, grow] of cases) expect(terminal.divider_grow(a, o, d)).toEqual(grow);
  });

  it("sends the selection to PRIMARY and typed input to the shell", async () => {
    await terminal.show_terminal_panel(null);
    const cell = cells()[0];
    lastTerm().select("abc");
    lastTerm().select("");
    expect(native.args_of("primary_set")).toEqual([{ text: "abc" }]);
    lastTerm().type("ls\r");
    await settle();
    expect(native.args_of("term_write").at(-1)).toEqual({ id: 0, data: "ls\r" });
    expect(cell.querySelector(".terminal-title").textContent).toBe("Terminal");
  });

  let lastTerm = () => null;
  beforeEach(() => {
    const made = [];
    terminal.set_emulator_factory_for_testing((options) => {
      const emulator = fake_emulator(options);
      made.push(emulator.term);
      return emulator;
    });
    lastTerm = () => made.at(-1);
  });

  it("shows the cell menu and toasts an empty clipboard on Paste", async () => {
    native.table.clipboard_get = () => "";
    await terminal.show_terminal_panel(null);
    const host = document.querySelector(".terminal-host");
    host.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 5, clientY: 5 }));
    const menu = $("context-menu");
    expect(menu.hidden).toBe(false);
    const items = [...menu.children].map((el) => (el.tagName === "HR" ? "---" : el.textContent));
    expect(items).toEqual(["Copy", "Paste", "---", "Select all", "Clear"]);
    [...menu.querySelectorAll("button")].find((b) => b.textContent === "Paste").click();
    await settle();
    await settle();
    expect($("toast").textContent).toBe("Clipboard empty or unreadable");
    expect(lastTerm().pasted).toEqual([]);
  });
});
