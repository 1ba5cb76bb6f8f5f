import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { install_fake_native } from "../test/fake_native.js";
import { load_page } from "../test/page.js";

const terminal = vi.hoisted(() => ({ focused: false, sent: [], in_panel: false, pasted: [] }));
vi.mock("../tools/terminal.js", async (original) => ({
  ...(await original()),
  terminal_has_focus: () => terminal.focused,
  send_to_current_terminal: async (text) => terminal.sent.push(text),
  point_in_terminal_panel: () => terminal.in_panel,
  paste_dropped_paths: async (...args) => terminal.pasted.push(args),
}));

let native;
let actions;

beforeEach(async () => {
  vi.resetModules();
  load_page();
  Object.assign(terminal, { focused: false, sent: [], in_panel: false, pasted: [] });
  native = install_fake_native({ initial_file: () => null, clear_session: () => null });
  vi.spyOn(console, "error").mockImplementation(() => {});
  await (await import("./start.js")).start();
  actions = await import("./actions.js");
});

afterEach(() => vi.restoreAllMocks());

const toast = () => document.getElementById("toast");
const swap_button = () => document.querySelector('#toolbar [data-action="swap_panes"]');

describe("run_action", () => {
  it("gives a focused terminal the control character instead of running the action", async () => {
    terminal.focused = true;
    swap_button().hidden = false; // a refresh would hide it again
    await actions.run_action("new");
    expect(terminal.sent).toEqual(["\x0e"]);
    expect(toast().hidden).toBe(true);
    expect(swap_button().hidden).toBe(false);
  });

  it("runs the action itself while the terminal has no focus", async () => {
    await actions.run_action("print");
    expect(terminal.sent).toEqual([]);
    expect(toast().textContent).toBe("Command load_pdf_settings not found");
  });

  it("does nothing for an unknown id but refresh the toolbar", async () => {
    swap_button().hidden = false;
    await actions.run_action("no_such_action");
    expect(toast().hidden).toBe(true);
    expect(swap_button().hidden).toBe(true);
  });

  it("shows a failing handler's text as an error toast, then refreshes", async () => {
    swap_button().hidden = false;
    await actions.run_action("export_pdf");
    expect(toast().textContent).toBe("Command load_pdf_settings not found");
    expect(toast().dataset.kind).toBe("error");
    expect(swap_button().hidden).toBe(true);
  });

  it("runs http_send on the active pane's editor", async () => {
    await actions.run_action("http_send");
    expect(toast().textContent).toBe("Put the cursor in an http code block");
  });

  it.each([
    ["export_html", "plugin:dialog|save"],
    ["export_pdf", "load_pdf_settings"],
    ["export_docx", "plugin:dialog|save"],
    ["export_odt", "plugin:dialog|save"],
    ["pdf_settings", "load_pdf_settings"],
    ["print", "load_pdf_settings"],
  ])("%s starts its export flow at %s", async (id, first) => {
    await actions.run_action(id);
    expect(toast().textContent).toBe(`Command ${first} not found`);
  });

  it("runs the menu's action ids", async () => {
    const menu = native.args_of("plugin:event|listen").map((a) => a.event);
    expect(menu).toContain("menu");
    window.__velmo_event("menu", "theme_night");
    await vi.waitFor(() => expect(document.documentElement.dataset.theme).toBe("night"));
  });
});

describe("the action table", () => {
  it("has the 44 actions, and the palette all of them but quit", async () => {
    const { PALETTE_ENTRIES } = await import("./palette.js");
    expect(actions.action_table.size).toBe(44);
    expect([...actions.action_table.keys()].filter((id) => id !== "quit").sort()).toEqual(
      PALETTE_ENTRIES.map((e) => e.id).sort(),
    );
  });

  it("gives the six control characters of a terminal", () => {
    expect(Object.entries(actions.TERMINAL_CONTROL_CHARS).map(([id, c]) => [id, c.charCodeAt(0)])).toEqual([
      ["new", 0x0e], ["open", 0x0f], ["save", 0x13], ["close_pane", 0x17], ["print", 0x10], ["quit", 0x11],
    ]);
  });
});

describe("the toolbar", () => {
  it("runs a button's action on click, and a press keeps the focus where it is", async () => {
    const button = document.querySelector('#toolbar [data-action="toggle_split"]');
    const press = new MouseEvent("mousedown", { bubbles: true, cancelable: true });
    button.dispatchEvent(press);
    expect(press.defaultPrevented).toBe(true);
    button.click();
    await vi.waitFor(() => expect(document.querySelectorAll("#panes > .pane")).toHaveLength(2));
    await vi.waitFor(() => expect(button.getAttribute("aria-pressed")).toBe("true"));
    expect(button.classList.contains("active")).toBe(true);
    expect(swap_button().hidden).toBe(false);
  });

  it("shows 12 buttons at start, Swap panes hidden", () => {
    expect(document.querySelectorAll("#toolbar [data-action]")).toHaveLength(13);
    expect(document.querySelectorAll("#toolbar [data-action]:not([hidden])")).toHaveLength(12);
    expect(swap_button().hidden).toBe(true);
  });
});

describe("the close request", () => {
  const request = async () => {
    const event = { prevented: false, preventDefault() { this.prevented = true; } };
    await actions.handle_close_request(event);
    return event.prevented;
  };
  const make_dirty = async (count) => {
    const panes = await import("./panes.js");
    if (count === 2) await panes.toggle_split();
    for (const pane of panes.panes().slice(0, count)) panes.set_dirty(pane, true);
  };

  it.each([
    { dirty: 1, answer: false, question: "You have unsaved changes. Discard them?", closes: false },
    { dirty: 2, answer: false, question: "2 documents have unsaved changes. Discard them?", closes: false },
    { dirty: 1, answer: true, question: "You have unsaved changes. Discard them?", closes: true },
    { dirty: 0, answer: null, question: null, closes: true },
  ])("with $dirty dirty, answer $answer", async ({ dirty, answer, question, closes }) => {
    await make_dirty(dirty);
    native.table["plugin:dialog|message"] = () => answer;
    native.calls.length = 0;
    const prevented = await request();
    const asked = native.args_of("plugin:dialog|message");
    expect(asked.map((a) => a.message)).toEqual(question ? [question] : []);
    if (question) expect(asked[0]).toMatchObject({ title: "Velmo", kind: "warning", okLabel: "Discard", cancelLabel: "Cancel" });
    expect(prevented).toBe(!closes);
    expect(native.names((n) => !n.startsWith("plugin:dialog"))).toEqual(closes ? ["clear_session"] : []);
  });

  it("closes even when clearing the session fails", async () => {
    native.table.clear_session = () => {
      throw "session.json: permission denied";
    };
    expect(await request()).toBe(false);
    expect(toast().hidden).toBe(true);
  });
});

describe("a file drop", () => {
  it("counts only the drop, in page pixels, and goes to the terminal panel under it", async () => {
    window.devicePixelRatio = 2;
    terminal.in_panel = true;
    await actions.handle_drop({ type: "over", paths: ["/a.png"], position: { x: 200, y: 100 } });
    expect(terminal.pasted).toEqual([]);
    await actions.handle_drop({ type: "drop", paths: ["/a.png"], position: { x: 200, y: 100 } });
    expect(terminal.pasted).toEqual([[["/a.png"], 100, 50]]);
  });
});

describe("terminal_start_folder", () => {
  it.each([
    ["/notes/a.md", "/notes"],
    ["C:\\docs\\b.md", "C:\\docs"],
    ["/a.md", null],
    [null, null],
  ])("for the document %s is %s", async (path, folder) => {
    const { active_pane } = await import("./panes.js");
    active_pane().path = path;
    expect(actions.terminal_start_folder()).toBe(folder);
  });
});
