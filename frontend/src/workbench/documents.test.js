import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fake_disk, questions, start_on, titles, toast } from "../test/disk.js";

// Each test starts a whole page; the first one also loads its modules, which
// takes a while on a busy machine.
vi.setConfig({ testTimeout: 30000, hookTimeout: 30000 });

// The sidebar's hooks, as start-up hands them over.
const sidebar = vi.hoisted(() => ({ hooks: null }));
vi.mock("../sidebar/tree.js", async (original) => {
  const tree = await original();
  return {
    ...tree,
    init_sidebar: (hooks) => {
      sidebar.hooks = hooks;
      tree.init_sidebar(hooks);
    },
  };
});

let disk;
let page;

// Every timer of the page is a fake one, so none outlives its test.
const TIMERS = { toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] };

beforeEach(async () => {
  vi.useFakeTimers(TIMERS);
  disk = fake_disk({ "/d/a.md": "alpha\n", "/d/b.md": "beta\n" });
  page = await start_on(disk);
});

afterEach(() => {
  vi.clearAllTimers();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

// Lets answers of the fake command layer arrive; real macrotasks, so that
// faked timers do not move.
const drain = async () => {
  for (let i = 0; i < 20; i++) await new Promise((resolve) => setImmediate(resolve));
};
const active = () => page.panes.active_pane();
const names = () => page.native.names((n) => !n.startsWith("plugin:"));
const bar_text = (pane) => pane.changeBar.querySelector(".external-change-text").textContent;
const reload_button = (pane) => pane.changeBar.querySelector(".external-change-reload");

// Keystrokes in source mode mark the pane at once, without the editor's delay.
async function type(pane, text) {
  if (!pane.sourceMode) await page.source.set_source_mode(pane, true);
  pane.sourceEl.value += text;
  pane.sourceEl.dispatchEvent(new Event("input", { bubbles: true }));
}

async function open(path, other = false) {
  await page.documents.open_document(path, other);
}

describe("open_document", () => {
  it.each([
    { dirty: false, path: "/d/a.md" },
    { dirty: true, path: "/d/a.md" },
  ])("only focuses the pane already showing the path (dirty $dirty)", async ({ dirty, path }) => {
    await open(path);
    if (dirty) await type(active(), "x");
    disk.write(path, "changed on disk\n");
    page.native.calls.length = 0;
    await open(path);
    expect(names()).toEqual([]);
    expect(questions(disk)).toEqual([]);
    expect([page.panes.panes().length, active().dirty]).toEqual([1, dirty]);
  });

  it("adds the second pane for the other pane, without a question", async () => {
    await type(active(), "draft");
    await open("/d/b.md", true);
    expect(titles()).toEqual(["● Untitled", "b.md"]);
    expect(active().path).toBe("/d/b.md");
    expect(questions(disk)).toEqual([]);
  });

  it.each([
    { answer: false, shown: ["a.md", "● Untitled"] },
    { answer: true, shown: ["a.md", "b.md"] },
  ])("with two panes replaces the inactive one, asking when it is dirty (answer $answer)", async ({ answer, shown }) => {
    await open("/d/a.md");
    await type(active(), "x");
    await page.panes.toggle_split();
    await type(active(), "draft");
    page.panes.focus_pane(page.panes.panes()[0]);
    // The second pane is now the inactive one; it has no path, so no autosave saves it.
    disk.answers.ask.push(answer);
    await open("/d/b.md", true);
    expect(questions(disk)).toEqual(["Untitled has unsaved changes. Discard them?"]);
    expect(titles().map((t) => t.replace(/^● (a\.md)$/, "$1"))).toEqual(shown);
  });

  it("rejects with the read's message and changes no pane", async () => {
    await expect(page.documents.open_document("/d/none.md", false)).rejects.toBe(
      "/d/none.md: No such file or directory (os error 2)",
    );
    expect([active().path, titles()]).toEqual([null, ["Untitled"]]);
  });

  it("records the file's time and shows the file in the active pane", async () => {
    await open("/d/a.md");
    expect([active().path, active().knownMtime, titles()]).toEqual(["/d/a.md", disk.times.get("/d/a.md"), ["a.md"]]);
    expect(document.title).toBe("a.md | Velmo");
  });
});

describe("save_document", () => {
  it("proposes untitled.md for an Untitled document and keeps the name chosen", async () => {
    await type(active(), "new text");
    disk.answers.save.push("/d/new.md");
    expect(await page.documents.save_document(active(), false)).toBe(true);
    expect(disk.asked[0].save).toEqual({ filters: [{ name: "Markdown", extensions: ["md", "markdown", "txt"] }], defaultPath: "untitled.md" });
    expect(disk.files.get("/d/new.md")).toBe("new text");
    expect(disk.snapshots).toEqual([{ path: "/d/new.md", content: "new text" }]);
    expect([active().path, active().dirty, active().knownMtime, titles()]).toEqual([
      "/d/new.md", false, disk.times.get("/d/new.md"), ["new.md"],
    ]);
  });

  it("changes nothing when the dialog is cancelled", async () => {
    await type(active(), "draft");
    expect(await page.documents.save_document(active(), false)).toBe(false);
    expect(names().filter((n) => n === "write_text_file")).toEqual([]);
    expect([active().path, active().dirty]).toEqual([null, true]);
  });

  it("fails for a name without an extension, and the pane stays dirty", async () => {
    await type(active(), "draft");
    disk.answers.save.push("/d/notes");
    await expect(page.documents.save_document(active(), false)).rejects.toBe("/d/notes: path not allowed");
    expect([active().path, active().dirty, titles()]).toEqual([null, true, ["● Untitled"]]);
  });

  it("saves under another name, proposing the document's own path", async () => {
    await open("/d/a.md");
    disk.answers.save.push("/d/c.md");
    await page.documents.save_document(active(), true);
    expect(disk.asked[0].save.defaultPath).toBe("/d/a.md");
    expect([active().path, disk.files.get("/d/c.md")]).toEqual(["/d/c.md", "alpha\n"]);
  });

  it("keeps the pane dirty when a keystroke lands while the file is written", async () => {
    await open("/d/a.md");
    await type(active(), "one");
    let finish;
    disk.fail.write_text_file = ({ path, content }) =>
      new Promise((resolve) => {
        finish = () => resolve(disk.write(path, content));
      });
    const saving = page.documents.save_document(active(), false);
    await drain();
    await type(active(), " two");
    finish();
    await saving;
    expect(disk.files.get("/d/a.md")).toBe("alpha\none");
    expect([active().savedMarkdown, active().dirty, titles()]).toEqual(["alpha\none", true, ["● a.md"]]);
  });
});

describe("autosave", () => {
  const writes = () => page.native.args_of("write_text_file");

  it("writes 2,000 ms after the last change, and typing postpones it", async () => {
    await open("/d/a.md");
    await type(active(), "1");
    await vi.advanceTimersByTimeAsync(1500);
    await type(active(), "2");
    await vi.advanceTimersByTimeAsync(1999);
    await drain();
    expect(writes()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await drain();
    expect(writes()).toEqual([{ path: "/d/a.md", content: "alpha\n12" }]);
    expect([active().dirty, titles()]).toEqual([false, ["a.md"]]);
  });

  it("never saves a document without a path", async () => {
    await type(active(), "draft");
    await vi.advanceTimersByTimeAsync(5000);
    await drain();
    expect(names().filter((n) => n === "write_text_file" || n === "file_mtime")).toEqual([]);
    expect(disk.asked).toEqual([]);
  });

  it("shows the change bar instead of saving over a file whose time moved", async () => {
    await open("/d/a.md");
    disk.write("/d/a.md", "theirs\n");
    await type(active(), "mine");
    await vi.advanceTimersByTimeAsync(2000);
    await drain();
    expect(writes()).toEqual([]);
    expect(active().changeBar.hidden).toBe(false);
    expect(bar_text(active())).toBe("a.md was changed outside Velmo. Reloading discards your unsaved changes.");

    // With the bar shown, later changes are not saved either.
    await type(active(), " more");
    await vi.advanceTimersByTimeAsync(5000);
    await drain();
    expect([writes(), disk.files.get("/d/a.md")]).toEqual([[], "theirs\n"]);
  });

  it("tells a failure as Autosave failed, and the pane stays dirty", async () => {
    await open("/d/a.md");
    disk.fail.write_text_file = ({ path }) => {
      throw `${path}: Permission denied (os error 13)`;
    };
    await type(active(), "x");
    await vi.advanceTimersByTimeAsync(2000);
    await drain();
    expect([toast().textContent, toast().dataset.kind]).toEqual(["Autosave failed: /d/a.md: Permission denied (os error 13)", "error"]);
    expect(active().dirty).toBe(true);
  });

  it("is switched off and on by its action, which is remembered", async () => {
    await open("/d/a.md");
    await type(active(), "x");
    page.documents.toggle_autosave();
    expect([toast().textContent, localStorage.getItem("autosave")]).toEqual(["Autosave off", "false"]);
    await vi.advanceTimersByTimeAsync(5000);
    await drain();
    expect(writes()).toEqual([]);
    page.documents.toggle_autosave();
    expect([toast().textContent, localStorage.getItem("autosave")]).toEqual(["Autosave on", "true"]);
    await vi.advanceTimersByTimeAsync(2000);
    await drain();
    expect(writes()).toHaveLength(1);
  });

  it("saves first when the document would be replaced", async () => {
    await open("/d/a.md");
    await type(active(), "x");
    await page.documents.new_document();
    expect([disk.files.get("/d/a.md"), questions(disk), titles()]).toEqual(["alpha\nx", [], ["Untitled"]]);
  });

  it("asks before New discards a dirty Untitled document", async () => {
    await type(active(), "draft");
    await page.documents.new_document();
    expect(questions(disk)).toEqual(["Untitled has unsaved changes. Discard them?"]);
    expect(titles()).toEqual(["● Untitled"]);
  });
});

describe("external changes", () => {
  const check = () => page.documents.check_all_panes();

  it.each([
    { dirty: false, change: "rewrite", text: "a.md was changed outside Velmo.", reload: true },
    { dirty: true, change: "rewrite", text: "a.md was changed outside Velmo. Reloading discards your unsaved changes.", reload: true },
    { dirty: false, change: "delete", text: "a.md was deleted or moved outside Velmo.", reload: false },
  ])("announces a $change (dirty $dirty)", async ({ dirty, change, text, reload }) => {
    await open("/d/a.md");
    if (dirty) await type(active(), "x");
    if (change === "delete") disk.remove("/d/a.md");
    else disk.write("/d/a.md", "theirs\n");
    await check();
    expect([active().changeBar.hidden, bar_text(active()), !reload_button(active()).hidden]).toEqual([false, text, reload]);
  });

  it("announces each new time once: after Ignore the same time stays quiet, a newer one is told", async () => {
    await open("/d/a.md");
    disk.write("/d/a.md", "theirs\n");
    await check();
    active().changeBar.querySelector(".external-change-ignore").click();
    await drain();
    expect(active().changeBar.hidden).toBe(true);
    await check();
    expect(active().changeBar.hidden).toBe(true);
    disk.write("/d/a.md", "theirs again\n");
    await check();
    expect(active().changeBar.hidden).toBe(false);
  });

  it("stops watching after Ignore of a deletion, until the next save", async () => {
    await open("/d/a.md");
    disk.remove("/d/a.md");
    await check();
    page.documents.ignore_external_change(active());
    disk.write("/d/a.md", "back\n");
    await check();
    expect([active().knownMtime, active().changeBar.hidden]).toEqual([null, true]);
    await page.documents.save_document(active(), false);
    expect(active().knownMtime).toBe(disk.times.get("/d/a.md"));
    disk.write("/d/a.md", "theirs\n");
    await check();
    expect(active().changeBar.hidden).toBe(false);
  });

  it("reloads the file's text, clean, keeping the cursor where it was", async () => {
    await open("/d/a.md");
    await page.source.set_source_mode(active(), false);
    const view = page.setup.editor_view(active());
    view.dispatch(view.state.tr.setSelection(view.state.selection.constructor.near(view.state.doc.resolve(3))));
    disk.write("/d/a.md", "alphabet soup\n");
    await check();
    reload_button(active()).click();
    await vi.waitFor(() => expect(page.setup.pane_text(active())).toBe("alphabet soup\n"));
    const after = page.setup.editor_view(active()).state.selection.head;
    expect([after, active().dirty, active().changeBar.hidden, active().knownMtime]).toEqual([
      3, false, true, disk.times.get("/d/a.md"),
    ]);
  });

  it("checks at each focus gain, then every 2,000 ms while the window has the focus", async () => {
    await open("/d/a.md");
    await open("/d/b.md", true);
    const [first, second] = page.panes.panes();
    const shown = () => [first, second].map((pane) => !pane.changeBar.hidden);

    disk.write("/d/a.md", "theirs\n");
    window.__velmo_event("window-focus", { focused: true });
    await drain();
    expect(shown()).toEqual([true, false]);

    disk.write("/d/b.md", "theirs\n");
    await vi.advanceTimersByTimeAsync(1999);
    await drain();
    expect(shown()).toEqual([true, false]);
    await vi.advanceTimersByTimeAsync(1);
    await drain();
    expect(shown()).toEqual([true, true]);

    window.__velmo_event("window-focus", { focused: false });
    page.documents.ignore_external_change(first);
    disk.write("/d/a.md", "theirs again\n");
    await vi.advanceTimersByTimeAsync(6000);
    await drain();
    expect(shown()).toEqual([false, true]);
  });
});

describe("deleting from the sidebar", () => {
  // The sidebar's own deletion, its question answered with Delete.
  async function delete_files(paths) {
    const done = (await import("../sidebar/tree.js")).delete_files(paths);
    document.querySelector(".confirm-box .danger").click();
    await done;
  }

  it("closes the pane of the file that went and keeps the one whose move failed", async () => {
    await open("/d/a.md");
    await open("/d/b.md", true);
    page.panes.focus_pane(page.panes.panes()[0]);
    await type(active(), " edited");
    disk.fail.delete_file = ({ path }) => {
      if (path === "/d/a.md") throw "/d/a.md: the Trash is full";
      disk.remove(path);
    };
    await delete_files(["/d/a.md", "/d/b.md"]);
    await drain();
    expect(titles()).toEqual(["● a.md"]);
    expect(page.setup.pane_text(active())).toBe("alpha\n edited");
    expect([disk.files.has("/d/a.md"), disk.files.has("/d/b.md")]).toEqual([true, false]);
    // The failed move holds no later save back.
    await type(active(), "!");
    await vi.advanceTimersByTimeAsync(2000);
    await drain();
    expect(disk.files.get("/d/a.md")).toBe("alpha\n edited!");
  });

  it("drops the write of an autosave already past its time check when the delete starts", async () => {
    await open("/d/a.md");
    await type(active(), " edited");
    let answer_time;
    const time = disk.times.get("/d/a.md");
    disk.fail.file_mtime = () => new Promise((resolve) => (answer_time = () => resolve(time)));
    await vi.advanceTimersByTimeAsync(2000);
    await drain();
    expect(answer_time).toBeTypeOf("function");
    let answer_delete;
    disk.fail.delete_file = ({ path }) => {
      disk.remove(path);
      return new Promise((resolve) => (answer_delete = resolve));
    };
    const deleting = delete_files(["/d/a.md"]);
    await drain();
    answer_time();
    await drain();
    answer_delete();
    await deleting;
    await drain();
    expect(page.native.args_of("write_text_file")).toEqual([]);
    expect(disk.files.has("/d/a.md")).toBe(false);
  });
  it.each([
    { trash: "fails", panes: ["● a.md", "b.md"], on_disk: true },
    { trash: "succeeds", panes: ["b.md"], on_disk: false },
  ])("when the move to the Trash $trash", async ({ trash, panes, on_disk }) => {
    await open("/d/a.md");
    await open("/d/b.md", true);
    page.panes.focus_pane(page.panes.panes()[0]);
    await type(active(), " edited");
    if (trash === "fails") disk.fail.delete_file = () => {
      throw "/d/a.md: the Trash is full";
    };
    await delete_files(["/d/a.md"]);
    await vi.advanceTimersByTimeAsync(5000);
    await drain();
    expect(titles()).toEqual(panes);
    expect(questions(disk)).toEqual([]);
    expect(disk.files.has("/d/a.md")).toBe(on_disk);
    if (trash === "fails") expect(page.setup.pane_text(page.panes.panes()[0])).toBe("alpha\n edited");
    // The held-back autosave did not write the file behind the Trash's back.
    expect(page.native.args_of("write_text_file")).toEqual([]);
  });

  it("empties the only pane instead", async () => {
    await open("/d/a.md");
    await type(active(), "x");
    await delete_files(["/d/a.md"]);
    expect([titles(), active().path, questions(disk)]).toEqual([["Untitled"], null, []]);
  });
});
