import { beforeEach, describe, expect, it, vi } from "vitest";
import { key, load_page } from "../test/page.js";
import { PALETTE_ENTRIES, create_palette, filter_entries } from "./palette.js";

let palette;
let run;

beforeEach(() => {
  load_page();
  run = vi.fn();
  palette = create_palette(run);
});

const labels = () => [...palette.list.querySelectorAll("[role=option]")].map((o) => o.querySelector(".palette-label").textContent);
const selected = () => palette.list.querySelector('[aria-selected="true"]')?.dataset.action ?? null;
const type = (text) => {
  palette.input.value = text;
  palette.input.dispatchEvent(new Event("input"));
};

describe("the palette", () => {
  it("lists 43 entries and none for quit", () => {
    expect(PALETTE_ENTRIES).toHaveLength(43);
    expect(PALETTE_ENTRIES.some((e) => e.id === "quit")).toBe(false);
  });

  it.each([
    ["exp pdf", ["Export: PDF...", "Export: Default PDF settings..."]],
    ["  PDF   exp ", ["Export: PDF...", "Export: Default PDF settings..."]],
    ["theme: sl", ["Theme: Slate"]],
    ["zebra", []],
  ])("filters %j by every word, in table order", (text, expected) => {
    expect(filter_entries(text).map((e) => e.label)).toEqual(expected);
  });

  it("opens with Ctrl+Shift+P or Cmd+Shift+P, not with Alt, empty with the first entry selected", () => {
    key(document.body, "P", { ctrlKey: true, shiftKey: true, altKey: true });
    expect(palette.dialog.open).toBe(false);
    const event = key(document.body, "P", { ctrlKey: true, shiftKey: true });
    expect(event.defaultPrevented).toBe(true);
    expect(palette.dialog.open).toBe(true);
    expect(document.activeElement).toBe(palette.input);
    expect(labels()).toHaveLength(43);
    expect(selected()).toBe("new");
    type("exp pdf");
    palette.dialog.close();
    key(document.body, "p", { metaKey: true, shiftKey: true });
    expect(palette.input.value).toBe("");
    expect(labels()).toHaveLength(43);
  });

  it("wraps the arrows around and selects the first entry again when typing", () => {
    palette.open();
    key(palette.input, "ArrowUp");
    expect(selected()).toBe("about");
    key(palette.input, "ArrowDown");
    expect(selected()).toBe("new");
    key(palette.input, "ArrowDown");
    expect(selected()).toBe("open");
    type("export");
    expect(selected()).toBe("export_html");
  });

  it("closes first, then runs the entry chosen with Enter", () => {
    palette.open();
    type("exp pdf");
    key(palette.input, "ArrowDown");
    run.mockImplementation(() => expect(palette.dialog.open).toBe(false));
    key(palette.input, "Enter");
    expect(run).toHaveBeenCalledWith("pdf_settings");
  });

  it("runs nothing on Enter when no entry is shown", () => {
    palette.open();
    type("zebra");
    expect(labels()).toEqual([]);
    key(palette.input, "Enter");
    expect(run).not.toHaveBeenCalled();
    expect(palette.dialog.open).toBe(true);
  });

  it("runs a clicked entry and shows its key text", () => {
    palette.open();
    type("toggle split");
    const option = palette.list.querySelector("[role=option]");
    expect(option.querySelector(".palette-keys").textContent).toBe("Ctrl+\\");
    option.querySelector(".palette-label").click();
    expect(run).toHaveBeenCalledWith("toggle_split");
    expect(palette.dialog.open).toBe(false);
  });

  it("closes on a press on its backdrop", () => {
    palette.open();
    palette.dialog.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    expect(palette.dialog.open).toBe(false);
  });
});
