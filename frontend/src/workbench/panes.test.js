import { undo } from "@milkdown/kit/prose/history";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { install_fake_native } from "../test/fake_native.js";
import { key, load_page } from "../test/page.js";

let native;
let panes;
let setup;

beforeEach(async () => {
  vi.resetModules();
  load_page();
  native = install_fake_native({ initial_file: () => null, clear_session: () => null });
  vi.spyOn(console, "error").mockImplementation(() => {});
  await (await import("./start.js")).start();
  panes = await import("./panes.js");
  setup = await import("../editor/setup.js");
});

afterEach(() => vi.restoreAllMocks());

const titles = () => [...document.querySelectorAll("#panes .pane-title")].map((t) => t.textContent);
const container = () => document.getElementById("panes");
const view = (pane) => setup.editor_view(pane);

describe("titles", () => {
  it("names a new page Untitled, in the pane and the window", () => {
    expect(titles()).toEqual(["Untitled"]);
    expect(document.title).toBe("Untitled | Velmo");
    expect(native.args_of("plugin:window|set_title").at(-1)).toEqual({ title: "Untitled | Velmo" });
  });

  it.each([
    ["/notes/a.md", "a.md"],
    ["C:\\docs\\b.md", "b.md"],
    [null, "Untitled"],
  ])("names the document %s %s", async (path, name) => {
    await panes.load_document(panes.active_pane(), path, "# x\n");
    expect(titles()).toEqual([name]);
    expect(document.title).toBe(`${name} | Velmo`);
  });

  it("marks a changed document and clears the mark when undone back to the loaded text", async () => {
    const pane = panes.active_pane();
    await panes.load_document(pane, "/notes/a.md", "one\r\n");
    expect(pane.savedMarkdown).toBe("one\n");
    view(pane).dispatch(view(pane).state.tr.insertText("x", 1));
    await vi.waitFor(() => expect(titles()).toEqual(["● a.md"]));
    expect(document.title).toBe("● a.md | Velmo");
    undo(view(pane).state, view(pane).dispatch);
    await vi.waitFor(() => expect(titles()).toEqual(["a.md"]));
  });

  it("keeps as saved text what the editor writes back, so opening leaves the pane clean", async () => {
    const pane = panes.active_pane();
    await panes.load_document(pane, "/a.md", "Title\n=====\n* item");
    expect(pane.savedMarkdown).toBe("# Title\n\n* item\n");
    expect(pane.dirty).toBe(false);
  });
});

describe("split view", () => {
  it("adds an empty Untitled pane and focuses it, then closes it again", async () => {
    const first = panes.active_pane();
    await panes.toggle_split();
    const second = panes.active_pane();
    expect(second).not.toBe(first);
    expect(titles()).toEqual(["Untitled", "Untitled"]);
    expect([...container().children].map((e) => e.className)).toEqual(["pane", "pane-resizer", "pane active"]);
    expect(container().classList.contains("split")).toBe(true);
    expect(second.editorEl.contains(document.activeElement)).toBe(true);

    await panes.toggle_split();
    expect(panes.panes()).toEqual([first]);
    expect([...container().children]).toEqual([first.el]);
    expect(container().classList.contains("split")).toBe(false);
    expect(first.el.classList.contains("active")).toBe(true);
  });

  it("asks before closing a dirty pane, and keeps it on Cancel", async () => {
    await panes.toggle_split();
    const second = panes.active_pane();
    panes.set_dirty(second, true);
    native.table["plugin:dialog|message"] = () => false;
    await panes.toggle_split();
    expect(native.args_of("plugin:dialog|message").map((a) => a.message)).toEqual([
      "Untitled has unsaved changes. Discard them?",
    ]);
    expect(panes.panes()).toHaveLength(2);
  });

  it("empties the only pane when its document is closed", async () => {
    const pane = panes.active_pane();
    await panes.load_document(pane, "/notes/a.md", "text");
    await panes.close_document(pane);
    expect(panes.panes()).toEqual([pane]);
    expect([pane.path, pane.savedMarkdown, titles()[0]]).toEqual([null, "", "Untitled"]);
  });

  it("switches the focus to the other pane", async () => {
    const first = panes.active_pane();
    await panes.toggle_split();
    panes.switch_pane();
    expect(panes.active_pane()).toBe(first);
    expect(first.editorEl.contains(document.activeElement)).toBe(true);
  });

  it("swaps the panes with their scroll offsets, the active document and the split share staying", async () => {
    const first = panes.active_pane();
    await panes.load_document(first, "/left.md", "left");
    await panes.toggle_split();
    const second = panes.active_pane();
    await panes.load_document(second, "/right.md", "right");
    const scroller = (pane) => pane.el.querySelector(".pane-scroller");
    for (const [pane, top] of [[first, 120], [second, 40]]) {
      let value = top;
      Object.defineProperty(scroller(pane), "scrollTop", { get: () => value, set: (v) => (value = v), configurable: true });
    }
    container().style.setProperty("--split", "30");
    panes.swap_panes();
    expect(panes.panes()).toEqual([second, first]);
    expect([...container().children]).toEqual([second.el, document.getElementById("pane-resizer"), first.el]);
    expect([scroller(first).scrollTop, scroller(second).scrollTop]).toEqual([120, 40]);
    expect(panes.active_pane()).toBe(second);
    expect(document.title).toBe("right.md | Velmo");
    expect(container().style.getPropertyValue("--split")).toBe("30");
  });
});

describe("the split resizer", () => {
  let box;
  let separator;
  const split = () => box.style.getPropertyValue("--split");
  const stored = () => localStorage.getItem("splitPercent");
  const attach = () => {
    box = document.createElement("main");
    separator = document.createElement("div");
    box.append(separator);
    document.body.append(box);
    box.getBoundingClientRect = () => ({ left: 100, width: 1000, top: 0, height: 500 });
    panes.attach_split_resizer(box, separator);
  };
  const pointer = (type, clientX) => separator.dispatchEvent(Object.assign(new MouseEvent(type, { clientX, bubbles: true, cancelable: true }), { pointerId: 1 }));

  it.each([
    ["95", "80"],
    ["5", "20"],
    ["abc", ""],
    ["0", ""],
    ["62.5", "62.5"],
  ])("applies a stored %s as %j without storing it again", (value, applied) => {
    localStorage.setItem("splitPercent", value);
    attach();
    expect(split()).toBe(applied);
    expect(stored()).toBe(value);
  });

  it("follows a drag within 20 … 80 and stores the value only on release", () => {
    localStorage.removeItem("splitPercent");
    attach();
    pointer("pointerdown", 600);
    expect(document.body.classList.contains("resizing")).toBe(true);
    pointer("pointermove", 1500);
    expect(split()).toBe("80");
    pointer("pointermove", 0);
    expect(split()).toBe("20");
    pointer("pointermove", 400);
    expect(split()).toBe("30");
    expect(stored()).toBe(null);
    pointer("pointerup", 400);
    expect(stored()).toBe("30");
    expect(document.body.classList.contains("resizing")).toBe(false);
    pointer("pointermove", 900);
    expect(split()).toBe("30");
  });

  it("goes back to 50 on a double-click and moves by 2 with the arrows", () => {
    localStorage.setItem("splitPercent", "79");
    attach();
    expect([separator.tabIndex, separator.getAttribute("role"), separator.getAttribute("aria-label")]).toEqual([
      0, "separator", "Resize panes",
    ]);
    expect(key(separator, "ArrowRight").defaultPrevented).toBe(true);
    expect([split(), stored()]).toEqual(["80", "80"]);
    key(separator, "ArrowLeft");
    expect([split(), stored()]).toEqual(["78", "78"]);
    separator.dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));
    expect([split(), stored()]).toEqual(["50", "50"]);
  });
});
