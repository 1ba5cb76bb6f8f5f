import { beforeEach, describe, expect, it, vi } from "vitest";
import { key, load_page } from "../test/page.js";

const terminal = vi.hoisted(() => ({ focused: false, steps: [] }));
vi.mock("../tools/terminal.js", async (original) => ({
  ...(await original()),
  terminal_has_focus: () => terminal.focused,
  step_terminal_font_size: async (step) => terminal.steps.push(step),
}));

let zoom;

beforeEach(async () => {
  vi.resetModules();
  load_page();
  Object.assign(terminal, { focused: false, steps: [] });
  zoom = await import("./zoom.js");
});

const property = (name) => document.documentElement.style.getPropertyValue(name);
const wheel = (target, deltaY, modifiers = { ctrlKey: true }) => {
  const event = new WheelEvent("wheel", { deltaY, bubbles: true, cancelable: true, ...modifiers });
  target.dispatchEvent(event);
  return event;
};

describe("clamp_zoom", () => {
  it.each([
    [2.95 + 0.1, 3],
    [0.5 - 0.1, 0.5],
    [1 + 0.1, 1.1],
    [1.234, 1.23],
    [7, 3],
  ])("%d → %d", (factor, expected) => {
    expect(zoom.clamp_zoom(factor)).toBe(expected);
  });
});

describe("the stored factors", () => {
  it.each([
    ["abc", 1, ""],
    ["0", 1, ""],
    ["7", 3, "3"],
    ["1.5", 1.5, "1.5"],
  ])("a stored %s gives %d", (stored, factor, css) => {
    localStorage.setItem("zoom", stored);
    localStorage.setItem("sidebar-zoom", stored);
    zoom.restore_zoom();
    expect([zoom.text_zoom(), zoom.sidebar_zoom()]).toEqual([factor, factor]);
    expect([property("--zoom"), property("--sidebar-zoom")]).toEqual([css, css]);
  });

  it("stores one step up from 1 as 1.1", () => {
    zoom.install_zoom_handlers();
    key(document.body, "=", { ctrlKey: true });
    expect(localStorage.getItem("zoom")).toBe("1.1");
    expect(property("--zoom")).toBe("1.1");
  });
});

describe("Ctrl+wheel", () => {
  beforeEach(() => zoom.install_zoom_handlers());

  it("zooms the text over the document and the sidebar over the sidebar", () => {
    const up = wheel(document.querySelector("#panes"), -100);
    expect(up.defaultPrevented).toBe(true);
    expect([zoom.text_zoom(), zoom.sidebar_zoom()]).toEqual([1.1, 1]);
    wheel(document.querySelector("#sidebar"), -100);
    wheel(document.querySelector("#sidebar"), -100);
    wheel(document.querySelector("#sidebar"), 100);
    expect([zoom.text_zoom(), zoom.sidebar_zoom()]).toEqual([1.1, 1.1]);
    expect(localStorage.getItem("sidebar-zoom")).toBe("1.1");
  });

  it("steps the terminal's font over the terminal panel", () => {
    wheel(document.querySelector("#terminal-panel"), -1);
    wheel(document.querySelector("#terminal-panel"), 1);
    expect(terminal.steps).toEqual([1, -1]);
    expect(zoom.text_zoom()).toBe(1);
  });

  it("stops at both ends", () => {
    zoom.set_text_zoom(2.95);
    wheel(document.body, -1);
    expect(zoom.text_zoom()).toBe(3);
    zoom.set_text_zoom(0.5);
    wheel(document.body, 1);
    expect(zoom.text_zoom()).toBe(0.5);
  });

  it("only prevents the default while a dialog is open, and ignores a wheel without Control", () => {
    const dialog = document.getElementById("help-dialog");
    dialog.showModal();
    expect(wheel(document.body, -1).defaultPrevented).toBe(true);
    dialog.close();
    expect(wheel(document.body, -1, { metaKey: true }).defaultPrevented).toBe(false);
    expect(zoom.text_zoom()).toBe(1);
  });
});

describe("Ctrl+key", () => {
  beforeEach(() => zoom.install_zoom_handlers());

  it.each([
    [["+"], 1.1],
    [["=", "="], 1.2],
    [["-"], 0.9],
    [["=", "0"], 1],
  ])("%j gives %d", (keys, factor) => {
    for (const k of keys) expect(key(document.body, k, { ctrlKey: true }).defaultPrevented).toBe(true);
    expect(zoom.text_zoom()).toBe(factor);
  });

  it("steps the terminal's font while a terminal has the focus", () => {
    terminal.focused = true;
    zoom.set_text_zoom(1.5);
    for (const k of ["=", "-", "0"]) key(document.body, k, { ctrlKey: true });
    expect(terminal.steps).toEqual([1, -1, null]);
    expect(zoom.text_zoom()).toBe(1.5);
  });

  it("counts only Control without Alt, and nothing while a dialog is open", () => {
    expect(key(document.body, "=", { metaKey: true }).defaultPrevented).toBe(false);
    key(document.body, "=", { ctrlKey: true, altKey: true });
    document.getElementById("about-dialog").showModal();
    expect(key(document.body, "=", { ctrlKey: true }).defaultPrevented).toBe(true);
    expect(zoom.text_zoom()).toBe(1);
  });
});
