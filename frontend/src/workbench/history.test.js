import { undo } from "@milkdown/kit/prose/history";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fake_disk, start_on, toast } from "../test/disk.js";

// Each test starts a whole page; the first one also loads its modules, which
// takes a while on a busy machine.
vi.setConfig({ testTimeout: 30000, hookTimeout: 30000 });

// The page rendering: a given page, or the export module's own.
const rendering = vi.hoisted(() => ({ page: null, calls: [] }));
vi.mock("../output/export.js", async (original) => {
  const real = await original();
  return {
    ...real,
    render_html_page: (...args) => {
      rendering.calls.push(args);
      return rendering.page === null ? real.render_html_page(...args) : Promise.resolve(rendering.page);
    },
  };
});

const OLD = 1700000000000;
const NEW = 1700000600000;
let disk;
let page;
let history;

// Every timer of the page is a fake one, so none (a restore's autosave)
// outlives its test.
const TIMERS = { toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] };

beforeEach(async () => {
  vi.useFakeTimers(TIMERS);
  rendering.page = null;
  rendering.calls = [];
  disk = fake_disk({ "/d/a.md": "current\n" });
  const versions = new Map([
    [OLD, "---\ntitle: x\n---\nold text\n"],
    [NEW, "newer text\n"],
  ]);
  disk.handlers.history_list = ({ path }) =>
    path === "/d/a.md" ? [...versions].reverse().map(([id, text]) => ({ id, size: text.length })) : [];
  disk.handlers.history_read = ({ id }) => {
    if (!versions.has(id)) throw "No such file or directory";
    return versions.get(id);
  };
  page = await start_on(disk);
  history = await import("./history.js");
});

afterEach(() => {
  vi.clearAllTimers();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const el = (id) => document.getElementById(id);
const items = () => [...el("history-list").querySelectorAll("button")];
const open_history = async () => {
  await page.documents.open_document("/d/a.md", false);
  await history.show_history();
};
const choose = async (index) => {
  items()[index].click();
  await vi.waitFor(() => expect(el("history-restore").disabled).toBe(false));
};

describe("format_snapshot_size", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [5242880, "5120.0 KB"],
  ])("%i bytes read %s", (bytes, text) => {
    expect(history.format_snapshot_size(bytes)).toBe(text);
  });
});

describe("the history action", () => {
  it("needs a saved document", async () => {
    await history.show_history();
    expect([toast().textContent, toast().dataset.kind, el("history-dialog").open]).toEqual([
      "Save the document first to have a history", "error", false,
    ]);
  });

  it("says so when there are no versions yet", async () => {
    disk.write("/d/b.md", "b\n");
    await page.documents.open_document("/d/b.md", false);
    await history.show_history();
    expect([el("history-dialog").open, items().length, el("history-status").textContent]).toEqual([
      true, 0, "No saved versions yet: a copy is kept when the file is saved.",
    ]);
  });

  it("lists the versions newest first, with local date and size, nothing selected", async () => {
    await open_history();
    expect(items().map((b) => b.textContent)).toEqual([
      `${new Date(NEW).toLocaleString()} (11 B)`,
      `${new Date(OLD).toLocaleString()} (26 B)`,
    ]);
    expect(el("history-status").textContent).toBe("Select a version to preview it.");
    expect([el("history-source-toggle").disabled, el("history-restore").disabled, el("history-source").hidden]).toEqual([
      true, true, true,
    ]);
    expect(el("history-preview").getAttribute("sandbox")).toBe("");
  });

  it("rejects with the listing's failure and opens no dialog", async () => {
    page.native.table.history_list = () => {
      throw "history: no data folder";
    };
    await page.documents.open_document("/d/a.md", false);
    await expect(history.show_history()).rejects.toBe("history: no data folder");
    expect(el("history-dialog").open).toBe(false);
  });
});

describe("a selected version", () => {
  it("is previewed as the rendered page of its body, the toggle swapping to its source and back", async () => {
    rendering.page = "<p>old text</p>";
    await open_history();
    await choose(1);
    expect(items().map((b) => b.getAttribute("aria-current"))).toEqual([null, "true"]);
    await vi.waitFor(() => expect(el("history-preview").srcdoc).toBe("<p>old text</p>"));
    expect(rendering.calls).toEqual([["old text\n", "/d/a.md"]]);
    const toggle = el("history-source-toggle");
    expect([toggle.textContent, el("history-preview").hidden, el("history-source").hidden]).toEqual(["Show source", false, true]);
    toggle.click();
    expect([toggle.textContent, el("history-preview").hidden, el("history-source").value]).toEqual([
      "Show preview", true, "---\ntitle: x\n---\nold text\n",
    ]);
    toggle.click();
    expect(toggle.textContent).toBe("Show source");
  });

  it("shows its source with the rendering's failure when no page can be had", async () => {
    Object.assign(page.native.table, {
      list_math: () => [],
      list_code: () => [],
      render_html: () => {
        throw "render_html: the page could not be rendered";
      },
    });
    await open_history();
    await choose(0);
    await vi.waitFor(() =>
      expect(el("history-status").textContent).toBe("render_html: the page could not be rendered"),
    );
    expect([el("history-source").hidden, el("history-source").value, el("history-source-toggle").textContent]).toEqual([
      false, "newer text\n", "Show preview",
    ]);
    expect(el("history-restore").disabled).toBe(false);
  });

  it("tells a failed read in the status line", async () => {
    page.native.table.history_read = () => {
      throw "No such file or directory";
    };
    await open_history();
    items()[0].click();
    await vi.waitFor(() => expect(el("history-status").textContent).toBe("No such file or directory"));
    expect(el("history-restore").disabled).toBe(true);
  });

  it("is restored as one undo step, after a forced snapshot of the current text", async () => {
    await open_history();
    const pane = page.panes.active_pane();
    await choose(1);
    el("history-restore").click();
    await vi.waitFor(() => expect(page.setup.pane_text(pane)).toBe("---\ntitle: x\n---\n\nold text\n"));
    expect(el("history-dialog").open).toBe(false);
    expect(disk.snapshots).toEqual([{ path: "/d/a.md", content: "current\n", force: true }]);
    expect([pane.path, pane.savedMarkdown, pane.dirty]).toEqual(["/d/a.md", "current\n", true]);
    const view = page.setup.editor_view(pane);
    undo(view.state, view.dispatch);
    expect(page.setup.editor_markdown(pane)).toBe("current\n");
  });

  it("starts from an empty selection at each opening", async () => {
    await open_history();
    await choose(0);
    el("history-close").click();
    await history.show_history();
    expect([el("history-restore").disabled, el("history-source").value, items().map((b) => b.getAttribute("aria-current"))]).toEqual([
      true, "", [null, null],
    ]);
  });
});
